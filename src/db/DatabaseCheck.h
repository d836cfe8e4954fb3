#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Looks at a database the way the program will use it, without writing
// anything: the engine, its text settings, the tables and columns the
// program's statements need, the rights to read and write them, and how many
// of the 9,999 collector accounts are taken. No windows: `parquell
// --check-database` prints the lines, and tests read them.
class DatabaseCheck
{
public:
    enum class Level { Ok, Note, Problem };
    struct Line
    {
        Level level = Level::Ok;
        QString text;
    };
    struct Report
    {
        QList<Line> lines;
        bool canWork = false; // no line is a Problem
        QStringList problems() const;
    };

    static Report run(const QString &connectionString);
};
