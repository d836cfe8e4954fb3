#include "collectors/platform/GbkText.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <QStringDecoder>
#endif

std::optional<QString> decodeGbk(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QString();
#ifdef Q_OS_WIN
    // Qt's decoders for legacy code pages need ICU, which Windows builds of
    // Qt often lack; the system converts code page 54936 (GB18030) itself.
    // A system without it (Wine) still has GBK (936), what Excel writes.
    const UINT codePage = IsValidCodePage(54936) ? 54936 : 936;
    const int length
        = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.constData(), int(bytes.size()), nullptr, 0);
    if (length <= 0)
        return std::nullopt;
    QString text(length, Qt::Uninitialized);
    MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.constData(), int(bytes.size()),
                        reinterpret_cast<wchar_t *>(text.data()), length);
    return text;
#else
    QStringDecoder decoder("GB18030");
    if (!decoder.isValid())
        return std::nullopt;
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
#endif
}
