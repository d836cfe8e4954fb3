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

// Integrated Security and Trusted_Connection name the same thing, and sites
// write SSPI for either.
bool isYes(const QString &value)
{
    const QString v = value.trimmed().toLower();
    return v == u"yes"_s || v == u"true"_s || v == u"sspi"_s;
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

// ODBC attribute values go in braces so that ';' or '=' in them cannot end
// the value early. Microsoft's drivers read "}}" inside braces as one '}'.
// FreeTDS ends a braced value at the first "};" and keeps "}}" as it is, so
// there a value goes in unchanged and one holding "};" cannot be passed.
QString braced(const QString &value, OdbcDriver::Family family)
{
    if (family == OdbcDriver::Family::FreeTds)
        return u'{' + value + u'}';
    QString escaped = value;
    escaped.replace(u"}"_s, u"}}"_s);
    return u'{' + escaped + u'}';
}

bool passes(const QString &value, OdbcDriver::Family family)
{
    if (value.contains(QChar(u'\0')))
        return false;
    return family != OdbcDriver::Family::FreeTds || !value.contains(u"};"_s);
}

// One attribute of the ODBC string: its key, its value as given, and which
// field of the connection string it came from (for the message when it
// cannot be passed).
struct Attribute
{
    QString key;
    QString value;
    const char16_t *field;
};

} // namespace

ConnectionTarget ConnectionTarget::parse(const QString &connectionString, bool windowsSignInAvailable)
{
    ConnectionTarget target;
    const QHash<QString, QString> pairs = splitPairs(connectionString);
    const QString provider = pairs.value(u"provider"_s).trimmed();
    target.provider = provider;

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
        target.problem
            = provider.isEmpty()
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
    target.integratedSecurity
        = isYes(pairs.value(u"integrated security"_s)) || isYes(pairs.value(u"trusted_connection"_s));
    if (!target.integratedSecurity) {
        target.user = firstOf(pairs, {u"user id", u"uid", u"user"});
        target.password = firstOf(pairs, {u"password", u"pwd"});
    }
    bool ok = false;
    const int timeout = firstOf(pairs, {u"connect timeout", u"connection timeout"}).trimmed().toInt(&ok);
    target.connectTimeoutSeconds = ok && timeout > 0 ? timeout : 0;
    const int commandTimeout = firstOf(pairs, {u"command timeout"}).trimmed().toInt(&ok);
    target.commandTimeoutSeconds = ok && commandTimeout > 0 ? commandTimeout : 0;

    if (target.integratedSecurity && !windowsSignInAvailable) {
        // Signing in without a name would only fail later, less clearly.
        target.problem = u"连接字符串要求 Windows 身份验证 (Integrated Security / Trusted_Connection)，"
                         u"但此数据库驱动程序不支持 Windows 身份验证；请改用 User ID 和 Password"_s;
        return target;
    }
    target.kind = Kind::SqlServer;
    return target;
}

namespace {

// A value that the plain shape reads back as it is: no ';', no quote at its
// start (nor, quoted in ', any ' in it), no blanks at its ends.
bool readsBackPlain(const QString &value)
{
    if (value.contains(u';') || value != value.trimmed())
        return false;
    return !value.startsWith(u'\'') && !value.startsWith(u'"');
}

// A value in quotes, the quote doubled inside, as the parser above reads it.
QString quoted(const QString &value, QChar quote)
{
    QString inner = value;
    inner.replace(quote, QString(2, quote));
    return quote + inner + quote;
}

} // namespace

QString buildSuiteConnectionString(const QString &server, const QString &user, const QString &password,
                                   const QString &database)
{
    // The suite writes the password and the user plain, and the catalogue and
    // the server in single quotes; anything else is quoted so that it cannot
    // end early or run into the next pair.
    const auto plainOrQuoted = [](const QString &value) { return readsBackPlain(value) ? value : quoted(value, u'"'); };
    const auto singleQuoted = [](const QString &value) { return quoted(value, u'\''); };
    return u"Provider=SQLOLEDB.1;Password="_s + plainOrQuoted(password) + u";Persist Security Info=False;User ID="_s
           + plainOrQuoted(user) + u";Initial Catalog="_s + singleQuoted(database) + u";Data Source="_s
           + singleQuoted(server);
}

namespace {

// The values of the ODBC string, in the order the full string shows them.
QList<Attribute> attributesOf(const ConnectionTarget &target, const OdbcDriver &driver)
{
    const ServerParts parts = splitServer(target.server);
    const bool local = isLocalName(parts.host) && !driver.localNamesNative;
    // Only TCP reaches a server from here: the local names become loopback.
    const QString host = local ? u"127.0.0.1"_s : parts.host;
    const QString &instancePart = parts.instanceTail;
    QList<Attribute> values;
    if (driver.family == OdbcDriver::Family::FreeTds) {
        // FreeTDS wants the port apart and resolves "host\instance" itself.
        values << Attribute{u"SERVER"_s, host + instancePart, u"服务器 (Data Source)"};
        if (!parts.port.isEmpty())
            values << Attribute{u"PORT"_s, parts.port, u"服务器 (Data Source) 的端口"};
    } else {
        // Microsoft's drivers: "tcp:host,port", or "host\instance" (resolved
        // through the server's browser service), or the host alone.
        const QString server = parts.port.isEmpty() ? host + instancePart : u"tcp:"_s + host + u',' + parts.port;
        values << Attribute{u"SERVER"_s, server, u"服务器 (Data Source)"};
    }
    values << Attribute{u"DATABASE"_s, target.database, u"数据库 (Initial Catalog)"};
    if (!target.integratedSecurity) {
        values << Attribute{u"UID"_s, target.user, u"用户名 (User ID)"};
        values << Attribute{u"PWD"_s, target.password, u"密码 (Password)"};
    }
    return values;
}

// The driver's own settings: no value of the user's.
QString optionsOf(const OdbcDriver &driver)
{
    // FreeTDS: an empty language lets the server answer in the login's
    // default language, as the suite's other programs show its messages.
    if (driver.family == OdbcDriver::Family::FreeTds)
        return u";TDS_Version=7.4;ClientCharset=UTF-8;Language="_s;
    // Driver 18 encrypts and checks the certificate by default.
    return driver.trustServerCertificate ? u";Encrypt=yes;TrustServerCertificate=yes"_s : QString();
}

} // namespace

OdbcConnectParts odbcConnectParts(const ConnectionTarget &target, const OdbcDriver &driver)
{
    const OdbcDriver::Family family = driver.family;
    const QList<Attribute> values = attributesOf(target, driver);
    OdbcConnectParts out;
    for (const Attribute &a : values) {
        if (!passes(a.value, family)) {
            out.problem = u"连接字符串的%1含有此数据库驱动程序无法传递的字符（“};”或空字符），未尝试登录；"
                          u"请修改该值，或改用其他 ODBC 驱动程序"_s.arg(QString::fromUtf16(a.field));
            return out;
        }
    }
    // Qt's driver puts ";UID=" before the user name it is given: the value
    // part starts with that name's value and carries the rest.
    QString rest;
    QString userValue = braced(QString(), family);
    for (const Attribute &a : values) {
        if (a.key == u"UID"_s)
            userValue = braced(a.value, family);
        else
            rest += u';' + a.key + u'=' + braced(a.value, family);
    }
    if (target.integratedSecurity)
        rest += u";Trusted_Connection=Yes"_s;
    out.driverPart = u"DRIVER="_s + braced(driver.name, family) + optionsOf(driver);
    // A closing ';' ends the last braced value where FreeTDS looks for "};".
    out.valuePart = userValue + rest + u';';
    return out;
}

QString odbcConnectionString(const ConnectionTarget &target, const OdbcDriver &driver, QString *problem)
{
    const OdbcConnectParts parts = odbcConnectParts(target, driver);
    if (problem)
        *problem = parts.problem;
    if (!parts.problem.isEmpty())
        return {};
    // The same attributes in the order a reader expects: driver, server,
    // database, login, then the driver's options.
    QString out = u"DRIVER="_s + braced(driver.name, driver.family);
    for (const Attribute &a : attributesOf(target, driver))
        out += u';' + a.key + u'=' + braced(a.value, driver.family);
    if (target.integratedSecurity)
        out += u";Trusted_Connection=Yes"_s;
    return out + optionsOf(driver);
}

QString odbcConnectionString(const ConnectionTarget &target, const QString &driver, QString *problem)
{
    return odbcConnectionString(target, OdbcDriver::fromName(driver), problem);
}
