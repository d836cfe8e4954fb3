#include "collectors/ImportedExport.h"

#include "collectors/RosterExport.h"
#include "collectors/RosterXlsx.h"

#include <QDate>

using namespace Qt::StringLiterals;

bool exportImportedAccounts(const QString &path, const QString &officeName, const QList<RosterLine> &lines,
                            QString *error)
{
    if (path.endsWith(u".csv"_s, Qt::CaseInsensitive))
        return RosterExport::write(path, lines, false, error);
    return RosterXlsx::write(path, officeName, lines, false, error);
}

QString importedAccountsFileName(const QString &officeName)
{
    return officeName + u"新收费员账号-"_s + QDate::currentDate().toString(u"yyyyMMdd"_s) + u".xlsx"_s;
}
