/*
 * Decides, one character at a time, whether a text can be encoded in a Windows code page.
 * codePageHolds skips ASCII, takes a surrogate pair as one character and asks holdsOne, which
 * converts it with WideCharToMultiByte on Windows and iconv elsewhere. The first character that
 * fails is handed back and ends the scan.
 */
#include "db/platform/CodePage.h"

#ifdef Q_OS_WIN
#include <qt_windows.h>
#else
#include <cerrno>
#include <iconv.h>
#endif

namespace {

#ifndef Q_OS_WIN
// The glibc name of a Windows code page.
QByteArray iconvName(int codePage)
{
    switch (codePage) {
    case 936:
        return "CP936";
    case 950:
        return "CP950";
    case 54936:
        return "GB18030";
    case 65001:
        return "UTF-8";
    case 1252:
        return "CP1252";
    default:
        // Other pages get glibc's CP-prefixed name; a name iconv does not know makes iconv_open
        // fail.
        return "CP" + QByteArray::number(codePage);
    }
}
#endif

bool holdsOne(int codePage, QStringView character)
{
#ifdef Q_OS_WIN
    // GB18030 and UTF-8 hold every character and refuse any flag or
    // used-default pointer (error 87); the others must not map to a look-alike.
    const bool unicodeCoded = codePage == 54936 || codePage == 65001;
    BOOL usedDefault = FALSE;
    char buffer[16];
    const int written = WideCharToMultiByte(UINT(codePage), unicodeCoded ? 0 : WC_NO_BEST_FIT_CHARS,
                                            reinterpret_cast<const wchar_t *>(character.utf16()), int(character.size()),
                                            buffer, sizeof buffer, nullptr, unicodeCoded ? nullptr : &usedDefault);
    // A zero result or a substituted default character both mean the page lacks the character.
    return written > 0 && !usedDefault;
#else
    iconv_t converter = iconv_open(iconvName(codePage).constData(), "UTF-16LE");
    // Without a converter, only a single ASCII unit counts as held.
    if (converter == iconv_t(-1))
        return character.size() == 1 && character.at(0).unicode() < 0x80;
    QByteArray in(reinterpret_cast<const char *>(character.utf16()), character.size() * 2);
    char out[16];
    char *inPtr = in.data();
    size_t inLeft = size_t(in.size());
    char *outPtr = out;
    size_t outLeft = sizeof out;
    const size_t converted = iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(converter);
    // A failed conversion or input left unconverted means the character is not held.
    return converted != size_t(-1) && inLeft == 0;
#endif
}

} // namespace

bool codePageHolds(int codePage, const QString &text, QString *firstMissing)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() < 0x80)
            continue;
        // A surrogate pair is one character.
        const qsizetype length = (c.isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QStringView character = QStringView(text).mid(i, length);
        if (!holdsOne(codePage, character)) {
            if (firstMissing)
                *firstMissing = character.toString();
            return false;
        }
        // Steps past the low surrogate already checked with its pair.
        i += length - 1;
    }
    return true;
}
