#include "db/SqlDialect.h"

#include <QVariant>

using namespace Qt::StringLiterals;

QString SqlDialect::topRows(qint64 count, QVariantList *values) const
{
    if (m_engine != Engine::SqlServer)
        return {};
    *values << count;
    return u"Top (?) "_s;
}

QString SqlDialect::limitRows(qint64 count, QVariantList *values) const
{
    if (m_engine != Engine::SQLite)
        return {};
    *values << count;
    return u" Limit ?"_s;
}

QString SqlDialect::len(const QString &expression) const
{
    if (m_engine == Engine::SqlServer)
        return u"Len("_s + expression + u')';
    // SQLite's rtrim() drops blanks only, as LEN ignores only those.
    return u"length(rtrim("_s + expression + u"))"_s;
}

QString SqlDialect::checkLock() const
{
    return m_engine == Engine::SqlServer ? u" WITH (UPDLOCK, HOLDLOCK)"_s : QString();
}

QString SqlDialect::escapeLike(const QString &text)
{
    QString out;
    out.reserve(text.size() * 2);
    for (const QChar c : text) {
        if (c == u'!' || c == u'%' || c == u'_' || c == u'[')
            out += u'!';
        out += c;
    }
    return out;
}

QString SqlDialect::sameText(const QString &column, const QVariant &value, QVariantList *values) const
{
    *values << value << value;
    if (m_engine == Engine::SQLite) // '=' compares texts byte for byte
        return u"("_s + column + u" = ? Or ("_s + column + u" Is Null And ? Is Null))"_s;
    // The column's text in UTF-16 against the value's, byte for byte, so that
    // a change of case counts; trailing blanks do not, as SQL Server pads
    // texts to compare them (and char columns hold them padded).
    return u"(Convert(varbinary(max), RTrim(Convert(nvarchar(max), "_s + column
           + u"))) = Convert(varbinary(max), RTrim(Convert(nvarchar(max), ?))) Or ("_s + column
           + u" Is Null And ? Is Null))"_s;
}

QString SqlDialect::accountIs(const QString &column, const QString &account, QVariantList *values) const
{
    if (m_engine == Engine::SqlServer) {
        *values << account;
        return column + u" = ?"_s;
    }
    // The index serves the range from "0427" to just before "0427!" (a blank
    // sorts before "!"); RTRIM then drops what differs by more than trailing
    // blanks.
    *values << account << account + u'!' << account;
    return u"("_s + column + u" >= ? And "_s + column + u" < ? And RTRIM("_s + column + u") = ?)"_s;
}

QString SqlDialect::in(const QString &expression, const QStringList &texts, QVariantList *values)
{
    if (texts.isEmpty())
        return u"1 = 0"_s;
    QString condition = expression + u" In (?"_s;
    *values << texts.first();
    for (qsizetype i = 1; i < texts.size(); ++i) {
        condition += u",?"_s;
        *values << texts.at(i);
    }
    return condition + u')';
}

QString SqlDialect::accountIn(const QString &column, const QStringList &accounts, QVariantList *values) const
{
    if (m_engine == Engine::SqlServer)
        return in(column, accounts, values);
    QString condition;
    for (const QString &account : accounts)
        condition += (condition.isEmpty() ? QString() : u" Or "_s) + accountIs(column, account, values);
    return condition.isEmpty() ? u"1 = 0"_s : u'(' + condition + u')';
}

QString SqlDialect::allAccountsAsText() const
{
    if (m_engine == Engine::SqlServer)
        return u"Select (Select ',' + 登录账号 From 临停收费员"
               u" Where 登录账号 Between '0001' And '9999' For Xml Path(''))"_s;
    return u"Select group_concat(登录账号, ',') From 临停收费员 Where RTRIM(登录账号) Between '0001' And '9999'"_s;
}

bool SqlDialect::isDuplicateKey(qint64 number) const
{
    if (m_engine == Engine::SqlServer)
        return number == 2601 || number == 2627;
    return number == 2067 || number == 1555 || number == 19; // SQLITE_CONSTRAINT_UNIQUE / _PRIMARYKEY
}
