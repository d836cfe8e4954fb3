/*
 * Turns connection strings into targets and builds them back. The parser reads key=value pairs,
 * the Provider key picks SQLite or SQL Server, and each field takes the first of its alias keys
 * that is present. Any other provider yields an Unsupported target that carries a message.
 * buildSuiteConnectionString writes the suite's own format, and odbcConnectionString rewrites a
 * SQL Server target for an ODBC driver, with every value in braces.
 */
#include "ConnectionString.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace {

// Splits `key=value;key='value';...`. Keys are case-insensitive; a value may be
// enclosed in single or double quotes (a doubled quote inside stands for one),
// which also lets it contain ';'.
QHash<QString, QString> splitPairs(const QString &text)
{
    QHash<QString, QString> pairs;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const qsizetype eq = text.indexOf(u'=', i);
        const qsizetype semi = text.indexOf(u';', i);
        // A ';' before the next '=' means the piece has no '=': in "junk;a=1" the piece "junk" is
        // skipped.
        if (eq < 0 || (semi >= 0 && semi < eq)) {
            // A piece without '=': skip it.
            if (semi < 0)
                break;
            i = semi + 1;
            continue;
        }
        // Keys are lowered so the lookups below use lowercase names; insert lets a later duplicate
        // key replace an earlier one.
        const QString key = text.mid(i, eq - i).trimmed().toLower();
        i = eq + 1;
        while (i < n && text.at(i) == u' ')
            ++i;
        QString value;
        if (i < n && (text.at(i) == u'\'' || text.at(i) == u'"')) {
            const QChar quote = text.at(i++);
            while (i < n) {
                if (text.at(i) == quote) {
                    // A doubled quote is one literal quote: 'it''s' yields it's.
                    if (i + 1 < n && text.at(i + 1) == quote) {
                        value += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text.at(i++);
            }
            // Any text after the closing quote, up to the next ';', is dropped, so 'a'b gives a.
            const qsizetype end = text.indexOf(u';', i);
            i = end < 0 ? n : end + 1;
        } else {
            const qsizetype end = text.indexOf(u';', i);
            // Unquoted values are trimmed; with no ';' after it, the value takes the rest of the
            // string.
            value = text.mid(i, end < 0 ? -1 : end - i).trimmed();
            i = end < 0 ? n : end + 1;
        }
        // A piece with an empty key, such as "=x", is not stored.
        if (!key.isEmpty())
            pairs.insert(key, value);
    }
    return pairs;
}

QString firstOf(const QHash<QString, QString> &pairs, std::initializer_list<const char16_t *> keys)
{
    // Keys are tried in the order given, so for SQL Server "data source" wins over "server" when
    // both are present.
    for (const char16_t *key : keys) {
        const auto it = pairs.constFind(QString::fromUtf16(key));
        if (it != pairs.constEnd())
            return it.value();
    }
    return {};
}

bool isSqlServerProvider(const QString &provider)
{
    const QString p = provider.toLower();
    // Provider names are compared lowercase by prefix, so SQLOLEDB.1 or SQLNCLI11 both match,
    // while "sqlserver" must match in full.
    return p.startsWith(u"sqloledb"_s) || p.startsWith(u"sqlncli"_s) || p.startsWith(u"msoledbsql"_s)
           || p == u"sqlserver"_s;
}

// ODBC attribute values go in braces so that ';', '=' or '}' in them cannot
// end the value early.
QString braced(const QString &value)
{
    QString escaped = value;
    // Only '}' needs doubling inside braces: a}b becomes {a}}b}.
    escaped.replace(u"}"_s, u"}}"_s);
    return u'{' + escaped + u'}';
}

} // namespace

ConnectionTarget ConnectionTarget::parse(const QString &connectionString)
{
    ConnectionTarget target;
    const QHash<QString, QString> pairs = splitPairs(connectionString);
    const QString provider = pairs.value(u"provider"_s).trimmed();

    // SQLite needs a file; without one, the target stays Unsupported with the problem set.
    if (provider.compare(u"SQLite"_s, Qt::CaseInsensitive) == 0) {
        target.file = firstOf(pairs, {u"data source", u"database"});
        if (target.file.isEmpty()) {
            target.problem = u"连接字符串未指定数据库文件 (Data Source)"_s;
            return target;
        }
        target.kind = Kind::SQLite;
        return target;
    }
    if (isSqlServerProvider(provider)) {
        target.kind = Kind::SqlServer;
        target.server = firstOf(pairs, {u"data source", u"server", u"address", u"addr", u"network address"});
        target.database = firstOf(pairs, {u"initial catalog", u"database"});
        target.user = firstOf(pairs, {u"user id", u"uid", u"user"});
        target.password = firstOf(pairs, {u"password", u"pwd"});
        return target;
    }
    target.problem = provider.isEmpty() ? u"连接字符串未指定数据库提供程序 (Provider)"_s
                                        : u"不支持的数据库提供程序: "_s + provider;
    return target;
}

QString buildSuiteConnectionString(const QString &server, const QString &user, const QString &password,
                                   const QString &database)
{
    // The database and server go in single quotes, which splitPairs strips when the string is read
    // back.
    return u"Provider=SQLOLEDB.1;Password="_s + password + u";Persist Security Info=False;User ID="_s + user
           + u";Initial Catalog='"_s + database + u"';Data Source='"_s + server + u"'"_s;
}

QString odbcConnectionString(const ConnectionTarget &target, const QString &driver)
{
    QString server = target.server;
    QString port;
    // FreeTDS wants the port apart; "host\instance" it resolves itself.
    const qsizetype comma = server.lastIndexOf(u',');
    // With comma > 0, "db1,1433" splits into server db1 and port 1433; with no comma, or only a
    // leading one, the server stays whole.
    if (comma > 0) {
        port = server.mid(comma + 1).trimmed();
        server = server.left(comma).trimmed();
    }
    QString odbc = u"DRIVER="_s + braced(driver) + u";SERVER="_s + braced(server);
    // PORT is added only when a port was split off.
    if (!port.isEmpty())
        odbc += u";PORT="_s + braced(port);
    odbc += u";DATABASE="_s + braced(target.database) + u";UID="_s + braced(target.user) + u";PWD="_s
            + braced(target.password) + u";TDS_Version=7.4;ClientCharset=UTF-8"_s
            // An empty language lets the server answer in the login's default
            // language, as the suite's other programs show its messages.
            + u";Language="_s;
    return odbc;
}
