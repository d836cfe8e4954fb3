// Any text: the identity-number check never fails and answers with one of its
// messages; an accepted 18-digit number has a valid date and the check
// character computed here independently.
#include "IdCardCheck.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {
const QStringList messages = {
    u"身份证号码输入有误！"_s,
    u"身份证号码输入有误！月份不正确！"_s,
    u"身份证号码输入有误！日期不正确！"_s,
    u"身份证号码输入有误！月份和日期不匹配！"_s,
    u"身份证号码输入有误！2月份沒有30天"_s,
    u"身份证号码输入有误！2月份沒有31天"_s,
    u"身份证号码输入有误！尾数检验码不正确！"_s,
};

QChar expectedCheck(const QString &digits)
{
    // Weight of position i (1-based) is 2^(18-i) mod 11.
    int sum = 0;
    for (int i = 0; i < 17; ++i) {
        int weight = 1;
        for (int k = 0; k < 17 - i; ++k)
            weight = weight * 2 % 11;
        sum += (digits.at(i).unicode() - u'0') * weight;
    }
    const int check = (12 - sum % 11) % 11;
    return check == 10 ? u'X' : QChar(u'0' + check);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString verdict = CheckCIDC18(text);
    if (!verdict.isEmpty() && !messages.contains(verdict))
        std::abort();

    bool digits = text.size() == 18;
    for (int i = 0; digits && i < 17; ++i)
        digits = text.at(i) >= u'0' && text.at(i) <= u'9';
    if (digits && verdict.isEmpty()) {
        const int month = text.mid(10, 2).toInt();
        const int day = text.mid(12, 2).toInt();
        if (month < 1 || month > 12 || day < 1 || day > 31 || text.at(17) != expectedCheck(text))
            std::abort();
    }
    return 0;
}
