/*
 * Keeps the last connection string in a function-local static and opens the shared Database from
 * it. When opening fails the user sees the error box, and LoadDbSettingsAndConnect adds its
 * failure notice after it.
 */
#include "session/DatabaseConnector.h"

#include "db/Database.h"
#include "session/ConnectorMessages.h"
#include "session/DbSettings.h"
#include "session/MessageBoxes.h"
#include "session/MessageText.h"

using namespace Qt::StringLiterals;

QString &DbConnectString()
{
    static QString connectString;
    return connectString;
}

bool OpenDatabase()
{
    DbError error;
    if (Database::shared().open(DbConnectString(), &error))
        return true;
    messageBoxes().inform(ConnectorMessages::errorTitle, ConnectorMessages::error(error));
    return false;
}

bool LoadDbSettingsAndConnect(const QString &handOffConnection)
{
    // The string is stored before opening, so DbConnectString() holds it even when the open fails.
    DbConnectString() = handOffConnection.isEmpty() ? signInConnectionString() : handOffConnection;
    if (OpenDatabase())
        return true;
    messageBoxes().inform(ConnectorMessages::failedTitle, ConnectorMessages::failed);
    return false;
}
