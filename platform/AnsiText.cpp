/*
 * Decodes bytes strictly as Shift-JIS first and falls back to Latin-1, which accepts any byte.
 */
#include "platform/AnsiText.h"

#include <QString>
#include <QStringDecoder>

namespace {

std::u16string FromQString(const QString& text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
}

}  // namespace

std::u16string DecodeAnsiText(std::string_view bytes)
{
    const QByteArrayView view(bytes.data(), qsizetype(bytes.size()));
    // Stateless makes a lead byte cut off at the end count as an error, so such text takes the
    // fallback too.
    QStringDecoder shiftJis("Shift_JIS", QStringDecoder::Flag::Stateless);
    if (shiftJis.isValid()) {
        const QString text = shiftJis(view);
        if (!shiftJis.hasError())
            return FromQString(text);
    }
    return FromQString(QString::fromLatin1(view));
}
