#pragma once
// Text in the Windows "ANSI" code page of the camera family's machines, the
// Japanese one: decoded as Shift-JIS, or byte for byte as Latin-1 when the
// bytes are not valid Shift-JIS. The settings reader and the camera's
// firmware texts share this rule.
#include <string>
#include <string_view>

std::u16string DecodeAnsiText(std::string_view bytes);
