#pragma once
// The file object of the image-file readers and writers: a whole file or a
// program resource in memory, or a file handle open for writing.
//
// Writers that must never destroy an existing file on failure use
// OpenReplace, Write and Commit: the data go to a new file in the target's
// folder, which replaces the target only after every write and the close
// succeeded.
#include "platform/FileReplacement.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// A module whose resources LoadFrom reads, named by its folder among the Qt
// resources. Null stands for the program's own module.
struct RESOURCEMODULE {
    const char* root;
};
using HMODULE = const RESOURCEMODULE*;

// The program's own module (it also carries the Japanese pictures).
HMODULE GetProgramModule();
// The module of a user-interface language: 0 Japanese (the program's own),
// 1 English.
HMODULE GetLanguageModule(int32_t language);

// A file descriptor; -1 when none is open.
using FILEHANDLE = int;
inline constexpr FILEHANDLE INVALID_FILE = -1;

class CFileBuffer {
public:
    CFileBuffer() = default;
    CFileBuffer(const CFileBuffer&) = delete;
    CFileBuffer& operator=(const CFileBuffer&) = delete;
    ~CFileBuffer();

    // Closes the stream and the handle, frees the owned data and zeroes the
    // sizes. An uncommitted replacement file is removed. Safe when empty.
    void Close();

    // LoadFrom with the program's own module.
    const uint8_t* Load(const char16_t* name, const char16_t* resourceType = nullptr, int shareMode = 0);
    // Without a resource type: reads the file name whole into an owned buffer
    // (files of 4 GiB or more are refused). With one: the resource of that
    // type and name in the module, not copied. Returns the data, or null.
    const uint8_t* LoadFrom(const char16_t* name, HMODULE module, const char16_t* resourceType, int shareMode = 0);
    // The resource with an integer id.
    const uint8_t* LoadFrom(uint32_t id, HMODULE module, const char16_t* resourceType, int shareMode = 0);

    // Opens an existing file for reading; the handle, or INVALID_FILE.
    FILEHANDLE OpenRead(const char16_t* path);
    // Opens a file for writing, truncating an existing one or creating it.
    FILEHANDLE OpenWrite(const char16_t* path);
    // Opens a new file in the folder of path that Commit puts in its place
    // (CFileReplacement: a link's target is replaced, the link kept; a read
    // only file is refused; an existing device or pipe is opened for writing
    // as it is).
    FILEHANDLE OpenReplace(const char16_t* path);
    // Writes all bytes to the open handle; false on any failure.
    bool Write(const void* data, size_t bytes);
    // Closes the handle (the close checked) and, for OpenReplace, puts the
    // new file in place (CFileReplacement::Commit, within a CReplaceGroup
    // open on this thread when there is one); on failure the new file is
    // removed and the target left as it was.
    bool Commit();
    // While on, Commit on this thread first flushes the new file's data to
    // disk, so that the name never points at a file the disk does not hold
    // yet. Returns the previous setting.
    static bool SetSyncOnCommit(bool on);
    // The flush Commit uses (CFileReplacement's); tests replace it, null
    // restores it.
    using SyncFunction = CFileReplacement::SyncFunction;
    static void SetSyncFunction(SyncFunction function);
    // Reads the open file's size into the size fields; false when that fails.
    bool QuerySize();
    // Writes all bytes at a file offset without moving the write position;
    // false on any failure, with errno telling why. Bytes that were written
    // before a failure stay.
    bool WriteAt(uint64_t offset, const void* data, size_t bytes);
    // Cuts the open file to size bytes and moves the write position there.
    bool TruncateAt(uint64_t size);

    FILEHANDLE m_hFile = INVALID_FILE;
    FILE* m_pStream = nullptr;
    uint8_t* m_pOwned = nullptr;        // buffer owned by the object
    const uint8_t* m_pData = nullptr;   // loaded data (owned buffer or resource)
    const uint8_t* m_pCursor = nullptr;
    const uint8_t* m_pEnd = nullptr;
    uint32_t m_Size = 0;
    uint64_t m_Size64 = 0;

private:
    const uint8_t* LoadResource(const std::u16string& name, HMODULE module, const char16_t* resourceType);
    const uint8_t* LoadFile(const char16_t* path);
    void SetData(const uint8_t* data, uint64_t size);

    CFileReplacement m_Replacement;  // the new file of OpenReplace
    bool m_Replacing = false;        // m_hFile is m_Replacement's
};

// Writes all bytes to a file handle, resuming after interruptions; false on
// any failure.
bool WriteAllToFile(FILEHANDLE handle, const void* data, size_t bytes);

// The UTF-8 path of a wide path; empty for null.
std::string PathToUtf8(const char16_t* path);
