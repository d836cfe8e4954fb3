/*
 * Writes the imported collectors with their new accounts to CSV when the path ends in .csv in any
 * case, and otherwise to a workbook. It also supplies the suggested file name and the save
 * dialog's filters, workbook first.
 */
#include "collectors/ImportedExport.h"

#include "collectors/FormMessages.h"
#include "collectors/RosterExport.h"
#include "collectors/RosterXlsx.h"

using namespace Qt::StringLiterals;

bool exportImportedAccounts(const QString &path, const QString &officeName, const QList<Collector> &lines,
                            QString *error)
{
    if (path.endsWith(u".csv"_s, Qt::CaseInsensitive))
        return RosterExport::write(path, lines, false, error);
    return RosterXlsx::write(path, officeName, lines, false, error);
}

QString importedAccountsFileName(const QString &officeName)
{
    return officeName + u"新收费员账号.xlsx"_s;
}

QString importedAccountsFilter()
{
    return FormMessages::xlsxFilter + u";;"_s + FormMessages::csvFilter;
}
