#include "session/DatabaseConnector.h"

#include "db/Database.h"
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
    messageBoxes().inform(u"信息文本"_s, u"错误信息："_s + elideForMessage(error.description));
    return false;
}

bool LoadDbSettingsAndConnect(const QString &handOffConnection)
{
    DbConnectString() = handOffConnection.isEmpty() ? signInConnectionString() : handOffConnection;
    if (OpenDatabase())
        return true;
    messageBoxes().inform(u"连接提示"_s, u"数据库连接失败!"_s);
    return false;
}
