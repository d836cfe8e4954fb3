#pragma once

#include "collectors/Collector.h"

#include <QList>
#include <QString>

// The imported collectors with their new accounts, written for the clerk to
// hand out: the roster export's own workbook (or CSV, when the name ends in
// .csv), without passwords. `officeName` fills the 管理处 column.
bool exportImportedAccounts(const QString &path, const QString &officeName, const QList<Collector> &lines,
                            QString *error);

// The file name the save dialog suggests, and its filters.
QString importedAccountsFileName(const QString &officeName);
QString importedAccountsFilter();
