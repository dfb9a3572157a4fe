#pragma once
// Whole-file reading and replacing. A file is replaced through a temporary
// file in the same folder that is written, flushed to disk and renamed over
// the old one, so that a failed write never loses the old file.
#include <cstddef>
#include <string>
#include <string_view>

// Replaces the file at path (UTF-8) with data through a CFileReplacement,
// flushed to disk. A symbolic link is followed and its target replaced; the
// old file's permissions are kept. Returns false, leaving the old file as it
// was, when any step fails or the old file is read only (no write
// permission at all, or none for this user).
bool WriteFileAtomic(const std::string& path, std::string_view data);

// Adds data to the end of the file at path (made when missing) with
// O_APPEND; on a failed write the file is cut back to its old length. With
// durable the file and its folder are flushed to disk before returning.
// False when any step failed or the file is read only. While a
// CReplaceGroup is open on this thread, the data go to the end of the
// group's new file for path instead.
bool AppendFileChecked(const std::string& path, std::string_view data, bool durable);

// Makes a write past the file-size limit (ulimit -f) fail with EFBIG, which
// the writer reports, instead of ending the program with SIGXFSZ. Called
// once at start.
void IgnoreFileSizeSignal();

// Reads the whole of a regular file of at most maxBytes bytes into data. A
// FIFO, a device, a folder or anything larger is refused without blocking
// and without reading it. Returns false when the file is refused or cannot
// be opened or read (data is then empty).
bool ReadWholeFile(const std::string& path, std::string& data, size_t maxBytes);

// Size limits of the whole-file reads: settings and string-table files, and
// the cross-line file (far beyond what either ever holds).
inline constexpr size_t kMaxSettingsFileBytes = 16u << 20;
inline constexpr size_t kMaxCrossLineFileBytes = 16u << 20;
inline constexpr size_t kMaxUserDirsFileBytes = 1u << 20;
