#pragma once

#include "collectors/RosterQueries.h"

#include <QList>
#include <QString>

// The imported collectors with their new accounts, written for the clerk to
// hand out: the roster export's own file, without passwords.
bool exportImportedAccounts(const QString &path, const QList<RosterLine> &lines, QString *error);

// The file name the save dialog suggests, and its filter.
QString importedAccountsFileName(const QString &officeName);
QString importedAccountsFilter();
