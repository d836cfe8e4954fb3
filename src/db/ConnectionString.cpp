#include "db/ConnectionString.h"

#include <QHash>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Splits `key=value;key='value';...` in one pass over the text. Keys are
// case-insensitive; a value may be enclosed in single or double quotes (a
// doubled quote inside stands for one), which also lets it contain ';'. A
// piece without '=' is skipped; a later key wins over an earlier one.
QHash<QString, QString> splitPairs(const QString &text)
{
    QHash<QString, QString> pairs;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype keyStart = i;
        while (i < n && text.at(i) != u'=' && text.at(i) != u';')
            ++i;
        if (i >= n)
            break;
        if (text.at(i) == u';') {
            ++i;
            continue;
        }
        const QString key = text.mid(keyStart, i - keyStart).trimmed().toLower();
        ++i; // past '='
        while (i < n && isBlank(text.at(i)))
            ++i;
        QString value;
        if (i < n && (text.at(i) == u'\'' || text.at(i) == u'"')) {
            const QChar quote = text.at(i++);
            qsizetype runStart = i;
            while (i < n) {
                if (text.at(i) != quote) {
                    ++i;
                    continue;
                }
                value += QStringView(text).mid(runStart, i - runStart);
                if (i + 1 < n && text.at(i + 1) == quote) {
                    value += quote;
                    i += 2;
                    runStart = i;
                    continue;
                }
                runStart = -1;
                ++i;
                break;
            }
            if (runStart >= 0) // no closing quote: the rest is the value
                value += QStringView(text).mid(runStart, n - runStart);
            while (i < n && text.at(i) != u';')
                ++i;
        } else {
            const qsizetype valueStart = i;
            while (i < n && text.at(i) != u';')
                ++i;
            value = text.mid(valueStart, i - valueStart).trimmed();
        }
        ++i; // past ';'
        if (!key.isEmpty())
            pairs.insert(key, value);
    }
    return pairs;
}

QString firstOf(const QHash<QString, QString> &pairs, std::initializer_list<const char16_t *> keys)
{
    for (const char16_t *key : keys) {
        const auto it = pairs.constFind(QString::fromUtf16(key));
        if (it != pairs.constEnd())
            return it.value();
    }
    return {};
}

// SQLOLEDB[.1], SQLNCLI[10|11][.1], MSOLEDBSQL[19][.1]: the OLE DB providers
// the suite's programs name for SQL Server.
bool isSqlServerProvider(const QString &provider)
{
    static const QRegularExpression names(u"^(sqloledb|sqlncli\\d*|msoledbsql\\d*)(\\.\\d+)?$"_s,
                                          QRegularExpression::CaseInsensitiveOption);
    return names.match(provider).hasMatch() || provider.compare(u"sqlserver"_s, Qt::CaseInsensitive) == 0;
}

bool isYes(const QString &value, bool sspiToo)
{
    const QString v = value.trimmed().toLower();
    return v == u"yes"_s || v == u"true"_s || (sspiToo && v == u"sspi"_s);
}

// "[tcp:]host[\instance][,port]" in its parts; `instanceTail` keeps the
// backslash, so that host + instanceTail is the address without port.
struct ServerParts
{
    QString host;
    QString instanceTail;
    QString port;
};

ServerParts splitServer(const QString &server)
{
    ServerParts parts;
    QString rest = server;
    const qsizetype comma = rest.lastIndexOf(u',');
    if (comma > 0) {
        parts.port = rest.mid(comma + 1).trimmed();
        rest = rest.left(comma).trimmed();
    }
    if (rest.startsWith(u"tcp:"_s, Qt::CaseInsensitive))
        rest = rest.mid(4);
    const qsizetype slash = rest.indexOf(u'\\');
    parts.host = slash < 0 ? rest : rest.left(slash);
    parts.instanceTail = slash < 0 ? QString() : rest.mid(slash);
    return parts;
}

bool isLocalName(const QString &host)
{
    const QString h = host.trimmed();
    return h == u"."_s || h.compare(u"(local)"_s, Qt::CaseInsensitive) == 0
           || h.compare(u"localhost"_s, Qt::CaseInsensitive) == 0;
}

// ODBC attribute values go in braces so that ';', '=' or '}' in them cannot
// end the value early.
QString braced(const QString &value)
{
    QString escaped = value;
    escaped.replace(u"}"_s, u"}}"_s);
    return u'{' + escaped + u'}';
}

QString loginPart(const ConnectionTarget &target)
{
    if (target.integratedSecurity)
        return u";Trusted_Connection=Yes"_s;
    return u";UID="_s + braced(target.user) + u";PWD="_s + braced(target.password);
}

} // namespace

ConnectionTarget ConnectionTarget::parse(const QString &connectionString, bool windowsSignInAvailable)
{
    ConnectionTarget target;
    const QHash<QString, QString> pairs = splitPairs(connectionString);
    const QString provider = pairs.value(u"provider"_s).trimmed();

    if (provider.compare(u"SQLite"_s, Qt::CaseInsensitive) == 0) {
        target.file = firstOf(pairs, {u"data source", u"database"});
        if (target.file.isEmpty()) {
            target.problem = u"连接字符串未指定数据库文件 (Data Source)"_s;
            return target;
        }
        target.kind = Kind::SQLite;
        return target;
    }
    if (!isSqlServerProvider(provider)) {
        target.problem = provider.isEmpty()
            ? u"连接字符串未指定数据库提供程序 (Provider)"_s
            : u"不支持的数据库提供程序: %1（可用：SQLOLEDB、SQLNCLI11、MSOLEDBSQL 或 SQLite）"_s.arg(provider);
        return target;
    }

    target.server = firstOf(pairs, {u"data source", u"server", u"address", u"addr", u"network address"});
    const ServerParts parts = splitServer(target.server);
    target.host = parts.host;
    target.instance = parts.instanceTail.mid(1);
    target.port = parts.port;
    target.database = firstOf(pairs, {u"initial catalog", u"database"});
    target.integratedSecurity = isYes(pairs.value(u"integrated security"_s), true)
                                || isYes(pairs.value(u"trusted_connection"_s), false);
    if (!target.integratedSecurity) {
        target.user = firstOf(pairs, {u"user id", u"uid", u"user"});
        target.password = firstOf(pairs, {u"password", u"pwd"});
    }
    bool ok = false;
    const int timeout = firstOf(pairs, {u"connect timeout", u"connection timeout"}).trimmed().toInt(&ok);
    target.connectTimeoutSeconds = ok && timeout > 0 ? timeout : 0;

    if (target.integratedSecurity && !windowsSignInAvailable) {
        // Signing in without a name would only fail later, less clearly.
        target.problem = u"连接字符串要求 Windows 身份验证 (Integrated Security / Trusted_Connection)，"
                         u"但此数据库驱动程序不支持 Windows 身份验证；请改用 User ID 和 Password"_s;
        return target;
    }
    target.kind = Kind::SqlServer;
    return target;
}

QString buildSuiteConnectionString(const QString &server, const QString &user, const QString &password,
                                   const QString &database)
{
    return u"Provider=SQLOLEDB.1;Password="_s + password + u";Persist Security Info=False;User ID="_s + user
           + u";Initial Catalog='"_s + database + u"';Data Source='"_s + server + u"'"_s;
}

QString odbcConnectionString(const ConnectionTarget &target, const OdbcDriver &driver)
{
    const ServerParts parts = splitServer(target.server);
    const bool local = isLocalName(parts.host) && !driver.localNamesNative;
    // Only TCP reaches a server from here: the local names become loopback.
    const QString host = local ? u"127.0.0.1"_s : parts.host;
    const QString &instancePart = parts.instanceTail;

    if (driver.family == OdbcDriver::Family::FreeTds) {
        // FreeTDS wants the port apart and resolves "host\instance" itself.
        const QString server = host + instancePart;
        QString odbc = u"DRIVER="_s + braced(driver.name) + u";SERVER="_s + braced(server);
        if (!parts.port.isEmpty())
            odbc += u";PORT="_s + braced(parts.port);
        // An empty language lets the server answer in the login's default
        // language, as the suite's other programs show its messages.
        return odbc + u";DATABASE="_s + braced(target.database) + loginPart(target)
               + u";TDS_Version=7.4;ClientCharset=UTF-8;Language="_s;
    }

    // Microsoft's drivers: "tcp:host,port", or "host\instance" (resolved
    // through the server's browser service), or the host alone.
    const QString server = parts.port.isEmpty() ? host + instancePart : u"tcp:"_s + host + u',' + parts.port;
    QString odbc = u"DRIVER="_s + braced(driver.name) + u";SERVER="_s + braced(server) + u";DATABASE="_s
                   + braced(target.database) + loginPart(target);
    if (driver.trustServerCertificate)
        odbc += u";Encrypt=yes;TrustServerCertificate=yes"_s;
    return odbc;
}

QString odbcConnectionString(const ConnectionTarget &target, const QString &driver)
{
    return odbcConnectionString(target, OdbcDriver::fromName(driver));
}
