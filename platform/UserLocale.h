#pragma once
// The user's language as a language identifier: 1041 for a Japanese locale,
// 1033 for any other.
#include <cstdint>
#include <string_view>

uint16_t GetUserDefaultLangID();
// The identifier for a locale name such as "ja_JP.UTF-8" or "de_DE".
uint16_t LangIdFromLocaleName(std::string_view locale);
