/*
 * Converts collector values between their stored and displayed forms. A stored sex code becomes a
 * caption, and termination becomes a status caption. The editor's sex choice becomes either a code
 * or a QString-typed NULL. A 终止日期 from either engine is read into a QDateTime.
 */
#include "collectors/Collector.h"

using namespace Qt::StringLiterals;

QString Collector::sexText() const
{
    if (sexIsNull)
        return {};
    return sex == u"M"_s ? u"男"_s : u"女"_s;
}

QString CollectorHit::statusText() const
{
    if (!collector.terminated)
        return u"在岗"_s;
    if (!collector.terminatedAt.isValid())
        return u"已终止"_s;
    return u"已终止 "_s + collector.terminatedAt.toString(u"yyyy-MM-dd"_s);
}

QVariant CollectorInput::sexValue() const
{
    // A null QVariant typed as QString, not an empty text, so that 性别 gets NULL and not "".
    if (!sexChosen)
        return QVariant(QMetaType::fromType<QString>());
    return male ? u"M"_s : u"F"_s;
}

QDateTime momentFromDatabase(const QVariant &value)
{
    // isNull catches a null of any type; isValid catches a QVariant holding nothing at all.
    if (value.isNull() || !value.isValid())
        return {};
    if (value.metaType() == QMetaType::fromType<QDateTime>())
        return value.toDateTime();
    if (value.metaType() == QMetaType::fromType<QDate>())
        return value.toDate().startOfDay();
    QString text = value.toString().trimmed();
    // SQLite files hold "yyyy-MM-ddTHH:mm:ss", sometimes with a blank for the T.
    if (text.size() > 10 && text.at(10) == u' ')
        text[10] = u'T';
    QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    // A text with only a day part fails as a date-time and is taken instead as the start of that
    // day; a text that is neither stays invalid.
    if (!moment.isValid()) {
        const QDate day = QDate::fromString(text, Qt::ISODate);
        if (day.isValid())
            moment = day.startOfDay();
    }
    return moment;
}
