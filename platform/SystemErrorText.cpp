#include "platform/SystemErrorText.h"

#include "platform/WideText.h"
#include "platform/WinTypes.h"

#include <cstring>
#include <locale.h>
#include <string.h>

namespace {

// The locales tried for a language, best first; "C" always exists and
// speaks English.
const char* const kJapaneseLocales[] = {"ja_JP.UTF-8", "ja_JP.utf8", "C.UTF-8", "C"};
const char* const kEnglishLocales[] = {"en_US.UTF-8", "C.UTF-8", "C"};

// A locale for the message texts of langId; (locale_t)0 when none opened.
locale_t OpenMessageLocale(uint16_t langId)
{
    const bool japanese = langId == LANGID_JAPANESE;
    const char* const* names = japanese ? kJapaneseLocales : kEnglishLocales;
    const size_t count = japanese ? std::size(kJapaneseLocales) : std::size(kEnglishLocales);
    for (size_t i = 0; i < count; ++i)
        if (locale_t locale = newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, names[i], locale_t(0)))
            return locale;
    return locale_t(0);
}

}  // namespace

std::u16string SystemErrorText(int32_t error, uint16_t langId)
{
    // A code without a name is one the system does not know.
    if (!strerrorname_np(error))
        return {};
    locale_t locale = OpenMessageLocale(langId);
    if (!locale)
        return {};
    const std::string text = strerror_l(error, locale);
    freelocale(locale);
    return FromUtf8(text);
}
