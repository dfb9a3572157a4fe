#pragma once
// Wide (UTF-16) text helpers. Fixed-size char16_t buffers hold the program's
// texts and paths; these helpers copy into them with truncation and convert
// to and from UTF-8 for the operating system.
#include <cstddef>
#include <string>
#include <string_view>

// Length of a terminated text, never reading past cap units.
size_t TextLength(const char16_t* text, size_t cap = size_t(-1));

// Copies src into dst (cap units including the terminator), cutting it to
// cap - 1 units. Returns the number of units copied.
size_t CopyText(char16_t* dst, size_t cap, std::u16string_view src);

template <size_t N>
size_t CopyText(char16_t (&dst)[N], std::u16string_view src)
{
    return CopyText(dst, N, src);
}

template <size_t N>
std::u16string_view TextView(const char16_t (&text)[N])
{
    return std::u16string_view(text, TextLength(text, N));
}

std::string ToUtf8(std::u16string_view text);
// Appends text to out as UTF-8 (an unpaired surrogate as U+FFFD).
void AppendUtf8(std::string& out, std::u16string_view text);
std::u16string FromUtf8(std::string_view text);
