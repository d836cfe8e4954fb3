#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The tables and columns of the suite's database that the program's
// statements read or write (sign-in, post lookup, the collector form).
struct TableUse
{
    QString table;
    QStringList columns;
    bool written = false; // the program inserts and updates rows here
};

const QList<TableUse> &schemaUse();
