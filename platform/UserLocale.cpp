/*
 * Maps the locale named by the environment to one of two language identifiers.
 */
#include "platform/UserLocale.h"

#include "platform/WinTypes.h"

#include <cstdlib>

uint16_t LangIdFromLocaleName(std::string_view locale)
{
    // The character after "ja" must end the language part: "ja_JP.UTF-8" matches, "jav" does not.
    const bool ja = locale.substr(0, 2) == "ja"
                    && (locale.size() == 2 || locale[2] == '_' || locale[2] == '.' || locale[2] == '@');
    return ja ? LANGID_JAPANESE : LANGID_ENGLISH_US;
}

uint16_t GetUserDefaultLangID()
{
    // The same precedence as the C library's message catalogues.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        // A variable set to an empty string is passed over like an unset one.
        if (v && *v)
            return LangIdFromLocaleName(v);
    }
    return LANGID_ENGLISH_US;
}
