#pragma once
// Whole-file reading and replacing. A file is replaced through a temporary
// file in the same folder that is written, flushed to disk and renamed over
// the old one, so that a failed write never loses the old file.
#include <string>
#include <string_view>

// Replaces the file at path (UTF-8) with data. A symbolic link is followed and
// its target replaced; the old file's permissions are kept. Returns false,
// leaving the old file as it was, when any step fails or the old file is read
// only (no write permission at all, or none for this user).
bool WriteFileAtomic(const std::string& path, std::string_view data);

// Reads the whole file into data. Returns false when it cannot be opened or
// read (data is then empty).
bool ReadWholeFile(const std::string& path, std::string& data);
