/*
 * Loads a fixture script statement by statement through a QSqlDatabase, ending the process at the
 * first statement that fails.
 */
#include "SqlScript.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

using namespace Qt::StringLiterals;

void runSqlScript(QSqlDatabase &db, const QString &script)
{
    // Splits only where ';' is followed by optional whitespace up to a line end or the end of the
    // script, so a ';' within a line stays inside its statement.
    const QStringList statements = script.split(QRegularExpression(u";\\s*(\\n|$)"_s), Qt::SkipEmptyParts);
    for (const QString &statement : statements) {
        QString sql;
        for (const QString &line : statement.split(u'\n')) {
            // Only whole comment lines are dropped; a "--" after code on the same line stays in
            // the statement.
            if (!line.trimmed().startsWith(u"--"_s))
                sql += line + u'\n';
        }
        // A piece made only of comment lines or blanks runs nothing.
        if (sql.trimmed().isEmpty())
            continue;
        QSqlQuery query(db);
        if (!query.exec(sql))
            qFatal("statement failed: %s\n%s", qPrintable(query.lastError().text()), qPrintable(sql));
    }
}
