#pragma once

#include "ScriptedMessageBoxes.h"

#include <QString>
#include <QStringList>

// Recorded message boxes as comparable lines, "ask/question [title] text" or
// "tell/information [title] text", so that a test compares title, icon, kind
// and text in one QCOMPARE and a failure shows all of them.
QString line(const ScriptedMessageBoxes::Shown &shown);
QStringList lines(const ScriptedMessageBoxes &boxes);

// The line of a question, or of a notice, under the program's usual title.
QString ask(const QString &text);
QString tell(const QString &text);
