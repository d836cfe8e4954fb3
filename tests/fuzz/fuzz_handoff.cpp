// Any command line: the hand-off parser never fails, and what it accepts is
// exactly ten values and the connection part, taken from the text as it stands.
#include "session/LaunchHandOff.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<LaunchHandOff> handOff = LaunchHandOff::parse(text);
    if (!handOff)
        return 0;
    if (handOff->sessionValues.size() != 10)
        std::abort();
    // The accepted pieces rebuild the start of the text.
    const QString rebuilt = handOff->sessionValues.join(u"{}"_s);
    if (!text.startsWith(rebuilt))
        std::abort();
    for (const QString &value : handOff->sessionValues) {
        if (value.contains(u"【】"_s))
            std::abort();
    }
    if (handOff->connectionString.contains(u"【】"_s))
        std::abort();
    return 0;
}
