#pragma once
// The choice of the user-interface language at start-up.
#include <cstdint>
#include <string_view>

enum : int32_t {
    LANGUAGE_NONE = -1,  // nothing stored yet
    LANGUAGE_JAPANESE = 0,
    LANGUAGE_ENGLISH = 1,
};

// Chooses the language from the command line (the text after the program
// name: exactly "/English" or "/Japanese"), else the stored choice, else the
// user's language. Updates the stored choice the way the next start should
// see it and returns the language in effect. A stored value other than -1, 0
// and 1 counts as nothing stored.
int32_t ChooseLanguage(std::u16string_view commandLine, int32_t& languageSelect, uint16_t userLangId);
