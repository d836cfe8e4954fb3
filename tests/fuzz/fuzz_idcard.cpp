// Any text: the identity-number check never fails and answers with one of its
// messages; an accepted 18-digit number has a valid date and the check
// character worked out independently (IdCardOracle.h, shared with the tests).
#include "IdCardOracle.h"
#include "collectors/IdCardCheck.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    static const QStringList messages = IdCardOracle::allMessages();
    const QString verdict = CheckCIDC18(text);
    if (!verdict.isEmpty() && !messages.contains(verdict))
        std::abort();

    bool digits = text.size() == 18;
    for (int i = 0; digits && i < 17; ++i)
        digits = text.at(i) >= u'0' && text.at(i) <= u'9';
    if (digits && verdict.isEmpty()) {
        const int month = text.mid(10, 2).toInt();
        const int day = text.mid(12, 2).toInt();
        if (month < 1 || month > 12 || day < 1 || day > 31 || text.at(17) != IdCardOracle::checkCharFor(text))
            std::abort();
    }
    return 0;
}
