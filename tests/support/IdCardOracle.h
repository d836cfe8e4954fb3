#pragma once

// The identity-number check character worked out independently of the
// program, and the messages the program's check can give. Header-only and
// Qt Core only, so that the fuzz targets use it as well as the test suites.

#include <QChar>
#include <QString>
#include <QStringList>

namespace IdCardOracle {

// Going from position 17 down to 1, the weights are the powers of two modulo
// 11 (2, 4, 8, 5, 10, 9, 7, 3, 6, 1, 2, 4, 8, 5, 10, 9, 7), and the check value
// c in 0..10 is the one that makes (sum + c) leave remainder 1 modulo 11,
// written as 'X' when it is 10. Non-digits and missing positions count 0.
inline QChar checkCharFor(const QString &body)
{
    int sum = 0;
    int weight = 1;
    for (int position = 17; position >= 1; --position) {
        weight = weight * 2 % 11;
        const QChar c = position <= body.size() ? body.at(position - 1) : QChar();
        const int digit = (c >= u'0' && c <= u'9') ? c.unicode() - u'0' : 0;
        sum += digit * weight;
    }
    const int value = (12 - sum % 11) % 11;
    return value == 10 ? QChar(u'X') : QChar(u'0' + value);
}

inline QString withCheck(const QString &body)
{
    return body + checkCharFor(body);
}

// Any check character other than the right one.
inline QString withWrongCheck(const QString &body)
{
    return body + (checkCharFor(body) == u'1' ? QChar(u'2') : QChar(u'1'));
}

// The messages, spelled out in full rather than assembled, so that a changed
// word in the program shows.
inline QString badNumber()
{
    return QStringLiteral(u"身份证号码输入有误！");
}
inline QString badMonth()
{
    return QStringLiteral(u"身份证号码输入有误！月份不正确！");
}
inline QString badDay()
{
    return QStringLiteral(u"身份证号码输入有误！日期不正确！");
}
inline QString monthDayMismatch()
{
    return QStringLiteral(u"身份证号码输入有误！月份和日期不匹配！");
}
inline QString february(int day)
{
    return day == 30 ? QStringLiteral(u"身份证号码输入有误！2月份沒有30天")
                     : QStringLiteral(u"身份证号码输入有误！2月份沒有31天");
}
inline QString badCheckChar()
{
    return QStringLiteral(u"身份证号码输入有误！尾数检验码不正确！");
}

// Every message the check can give.
inline QStringList allMessages()
{
    return {badNumber(), badMonth(), badDay(), monthDayMismatch(), february(30), february(31), badCheckChar()};
}

} // namespace IdCardOracle
