// Any connection string: parsing never fails; plain values survive a round
// trip through the suite's format; the ODBC string keeps every value inside
// its braces, as each driver family reads braces.
#include "db/ConnectionString.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {
bool plain(const QString &value)
{
    for (QChar c : value) {
        if (c == u';' || c == u'\'' || c == u'"' || c == u'=' || c.isSpace() || c.isNull())
            return false;
    }
    return true;
}

// Reads back the ODBC attributes as the driver does. Microsoft's drivers:
// a braced value ends at a lone '}', "}}" standing for '}'. FreeTDS: a braced
// value ends at the first "};" (or a '}' that ends the string).
bool bracesBalanced(const QString &odbc, bool freeTds)
{
    qsizetype i = 0;
    while (i < odbc.size()) {
        const qsizetype eq = odbc.indexOf(u'=', i);
        if (eq < 0)
            return false;
        i = eq + 1;
        if (i < odbc.size() && odbc.at(i) == u'{' && freeTds) {
            const qsizetype close = odbc.indexOf(u"};"_s, i + 1);
            if (close < 0) {
                if (!odbc.endsWith(u'}') || odbc.size() - 1 <= i)
                    return false;
                i = odbc.size();
            } else {
                i = close + 1;
            }
        } else if (i < odbc.size() && odbc.at(i) == u'{') {
            ++i;
            for (;;) {
                if (i >= odbc.size())
                    return false;
                if (odbc.at(i) == u'}') {
                    if (i + 1 < odbc.size() && odbc.at(i + 1) == u'}') {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
        } else {
            while (i < odbc.size() && odbc.at(i) != u';')
                ++i;
        }
        if (i < odbc.size() && odbc.at(i) != u';')
            return false;
        ++i;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const ConnectionTarget target = ConnectionTarget::parse(text);
    if (target.kind == ConnectionTarget::Kind::Unsupported && target.problem.isEmpty())
        std::abort();
    if (target.kind == ConnectionTarget::Kind::SqlServer
        && (!bracesBalanced(odbcConnectionString(target, u"FreeTDS"_s), true)
            || !bracesBalanced(odbcConnectionString(target, u"ODBC Driver 18 for SQL Server"_s), false)))
        std::abort();

    // The same bytes as four settings values.
    const QStringList parts = text.split(u'\x01');
    if (parts.size() == 4) {
        const QString built = buildSuiteConnectionString(parts[0], parts[1], parts[2], parts[3]);
        const ConnectionTarget back = ConnectionTarget::parse(built);
        // The suite's format escapes nothing, so only plain values come back
        // unchanged; a value holding ";Provider=..." is the user's own doing.
        if (plain(parts[0]) && plain(parts[1]) && plain(parts[2]) && plain(parts[3])
            && (back.kind != ConnectionTarget::Kind::SqlServer || back.server != parts[0] || back.user != parts[1]
                || back.password != parts[2] || back.database != parts[3]))
            std::abort();
    }
    return 0;
}
