#include "collectors/ImportedExport.h"

#include "collectors/RosterExport.h"

using namespace Qt::StringLiterals;

bool exportImportedAccounts(const QString &path, const QList<RosterLine> &lines, QString *error)
{
    return RosterExport::write(path, lines, false, error);
}

QString importedAccountsFileName(const QString &officeName)
{
    return officeName + u"新收费员账号.csv"_s;
}

QString importedAccountsFilter()
{
    return u"CSV 文件 (*.csv)"_s;
}
