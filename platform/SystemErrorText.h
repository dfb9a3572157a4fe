#pragma once
// The system's own text for an error code (errno), as a message box shows it
// to the user.
#include <cstdint>
#include <string>

// The text of error in language langId (LANGID_JAPANESE or
// LANGID_ENGLISH_US): the C library's message in that language's locale
// when the locale is installed, else in English. Empty when the system has
// no text for the code (it would only say "Unknown error N").
std::u16string SystemErrorText(int32_t error, uint16_t langId);
