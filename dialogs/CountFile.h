#pragma once
// The counter list saved as text: one line per row, "%d\t%s\r\n" or
// "%d,%s\r\n" with the row number from 1 and the count, in the Japanese ANSI
// code page (CP932), no byte-order mark.
#include <QString>
#include <string>
#include <vector>

// The file's bytes; false when a line cannot be converted.
bool FormatCountFile(const std::vector<QString>& counts, bool tabs, std::string& bytes);
// Writes the file anew through an atomic replace, so a failed write leaves an
// old file whole. Returns false on failure.
bool WriteCountFile(const std::u16string& path, const std::vector<QString>& counts, bool tabs);
