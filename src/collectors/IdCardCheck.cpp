#include "collectors/IdCardCheck.h"

#include <QStringView>

namespace {

constexpr qsizetype kBodyLength = 17;

// Weight of each of the first 17 positions in the check-character sum.
constexpr int kWeights[kBodyLength] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};

// Check character indexed by (weighted sum mod 11).
constexpr char16_t kCheckChars[11] = {u'1', u'0', u'X', u'9', u'8', u'7', u'6', u'5', u'4', u'3', u'2'};

bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
}

// Only ASCII digits count; full-width or other script digits are not numbers here.
bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// Bounds-checked slice by 1-based position; whatever part lies beyond the end
// of the text is simply missing, so a short text gives a short (or empty) slice.
QStringView slice(QStringView text, qsizetype position, qsizetype length)
{
    const qsizetype start = position - 1;
    if (start < 0 || start >= text.size() || length <= 0)
        return {};
    return text.sliced(start, qMin(length, text.size() - start));
}

// Lenient test for "does this read as a number". Accepted grammar:
//
//   text     := blank* sign? mantissa exponent? blank*
//   sign     := '+' | '-'
//   mantissa := digit+ ('.' digit*)? | '.' digit+        (at least one digit)
//   exponent := ('e' | 'E') sign? digit+
//
// blank is an ASCII space, tab, CR, LF, VT or FF; digit is ASCII 0-9.
// Anything else (other letters, Chinese characters, a second '.', a dangling
// exponent marker) fails, as does empty or blank-only text.
bool isNumericText(QStringView s)
{
    const qsizetype n = s.size();
    qsizetype i = 0;
    const auto at = [&](qsizetype k) { return k < n ? s[k].unicode() : char16_t(0); };

    while (i < n && isBlank(at(i)))
        ++i;
    if (at(i) == u'+' || at(i) == u'-')
        ++i;

    qsizetype mantissaDigits = 0;
    while (i < n && isDigit(at(i))) {
        ++i;
        ++mantissaDigits;
    }
    if (i < n && at(i) == u'.') {
        ++i;
        while (i < n && isDigit(at(i))) {
            ++i;
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0)
        return false;

    if (i < n && (at(i) == u'e' || at(i) == u'E')) {
        ++i;
        if (at(i) == u'+' || at(i) == u'-')
            ++i;
        qsizetype exponentDigits = 0;
        while (i < n && isDigit(at(i))) {
            ++i;
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return false;
    }

    while (i < n && isBlank(at(i)))
        ++i;
    return i == n;
}

// Lenient text-to-number for a short slice: blanks are ignored wherever they
// are, an optional sign is honoured, then decimal digits are read until the
// first character that cannot continue the number. A slice that does not start
// with a number (after blanks) is worth 0. The fraction of "1.5" or ".5" is
// dropped; that never changes a month or day verdict because every valid month
// and day is a whole number of at least 1.
int leadingNumber(QStringView s)
{
    constexpr int cap = 1000000; // slices are two characters; this only guards overflow
    qsizetype i = 0;
    const qsizetype n = s.size();
    const auto skipBlanks = [&] {
        while (i < n && isBlank(s[i].unicode()))
            ++i;
    };

    skipBlanks();
    bool negative = false;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) {
        negative = s[i] == u'-';
        ++i;
    }

    int value = 0;
    for (;;) {
        skipBlanks();
        if (i >= n || !isDigit(s[i].unicode()))
            break;
        value = qMin(cap, value * 10 + (s[i].unicode() - u'0'));
        ++i;
    }
    return negative ? -value : value;
}

int digitValue(QChar c)
{
    return isDigit(c.unicode()) ? c.unicode() - u'0' : 0;
}

QChar expectedCheckChar(QStringView text)
{
    int sum = 0;
    const qsizetype count = qMin(kBodyLength, text.size());
    for (qsizetype i = 0; i < count; ++i)
        sum += digitValue(text[i]) * kWeights[i];
    return QChar(kCheckChars[sum % 11]);
}

} // namespace

QString CheckCIDC18(const QString &text)
{
    const QStringView view(text);

    if (!isNumericText(slice(view, 1, kBodyLength)))
        return QStringLiteral(u"身份证号码输入有误！");

    const int month = leadingNumber(slice(view, 11, 2));
    if (month < 1 || month > 12)
        return QStringLiteral(u"身份证号码输入有误！月份不正确！");

    const int day = leadingNumber(slice(view, 13, 2));
    if (day < 1 || day > 31)
        return QStringLiteral(u"身份证号码输入有误！日期不正确！");

    if ((month == 4 || month == 6 || month == 9 || month == 11) && day == 31)
        return QStringLiteral(u"身份证号码输入有误！月份和日期不匹配！");

    // February 29 is accepted whatever the year; the year digits are not judged.
    if (month == 2 && (day == 30 || day == 31))
        return QStringLiteral(u"身份证号码输入有误！2月份沒有") + QString::number(day) + QStringLiteral(u"天");

    // The check character is compared with the very last character of the
    // whole text, so extra trailing characters (even a blank) are rejected,
    // and the comparison is case-sensitive: 'x' is not 'X'.
    if (view.isEmpty() || view.back() != expectedCheckChar(view))
        return QStringLiteral(u"身份证号码输入有误！尾数检验码不正确！");

    return QString();
}
