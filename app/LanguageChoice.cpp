/*
 * Settles the start-up language in order of precedence and writes the result back through
 * languageSelect; once that holds 0 or 1, later calls no longer consult userLangId.
 */
#include "app/LanguageChoice.h"

#include "platform/WinTypes.h"

int32_t ChooseLanguage(std::u16string_view commandLine, int32_t& languageSelect, uint16_t userLangId)
{
    if (commandLine == u"/Japanese") {
        languageSelect = LANGUAGE_JAPANESE;
        return LANGUAGE_JAPANESE;
    }
    if (commandLine == u"/English")
        languageSelect = LANGUAGE_ENGLISH;
    if (languageSelect == LANGUAGE_JAPANESE || languageSelect == LANGUAGE_ENGLISH)
        return languageSelect;
    languageSelect = userLangId == LANGID_JAPANESE ? LANGUAGE_JAPANESE : LANGUAGE_ENGLISH;
    return languageSelect;
}
