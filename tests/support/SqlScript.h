#pragma once

#include <QString>

class QSqlDatabase;

// Runs a script of statements, each ending with ';' at a line end; lines
// starting with "--" are comments. Stops the process on a failing statement:
// fixtures that do not load make every later result meaningless.
void runSqlScript(QSqlDatabase &db, const QString &script);
