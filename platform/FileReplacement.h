#pragma once
// The replacement of one file: a new file in the target's folder that takes
// the target's name only when everything was written, so that a failed save
// never loses the old file. Every save of the program goes through it.
#include <string>
#include <string_view>

class CFileReplacement {
public:
    CFileReplacement() = default;
    CFileReplacement(const CFileReplacement&) = delete;
    CFileReplacement& operator=(const CFileReplacement&) = delete;
    // A new file that was not put in place is removed.
    ~CFileReplacement();

    // Opens the new file for path (UTF-8). A symbolic link stays: the file
    // it leads to is replaced, and a replaced file keeps its permissions. A
    // folder, and an old file that is read only (no write permission at all,
    // or none for this user), are refused. An existing device or pipe is
    // opened for writing as it is, as it cannot be replaced. The handle, or
    // -1.
    int Open(const std::string& path);
    int Handle() const { return m_Fd; }
    // Writes all bytes to the new file; false on any failure.
    bool Write(std::string_view data);
    // Closes the new file (the close checked; with durable its data are
    // flushed to disk first) and puts it in place (with durable the folder
    // is flushed too). While a CReplaceGroup is open on this thread the
    // finished file is handed to the group instead, which puts it in place
    // with the others. False, with the new file removed and the old one left
    // as it was, when any step failed.
    bool Commit(bool durable);
    // Closes and removes the new file; the old one stays.
    void Discard();

    // The flush to disk (fsync); tests replace it, null restores it.
    using SyncFunction = int (*)(int fd);
    static void SetSyncFunction(SyncFunction function);
    // Flushes an open file with that function; pipes and devices, which
    // have nothing to flush, pass.
    static bool SyncFile(int fd);
    // Flushes the folder that names path.
    static bool SyncFolderOf(const std::string& path);
    // The file a replacement of path replaces: the target of a symbolic
    // link, else path.
    static std::string ResolveTarget(const std::string& path);
    // Writes all of data to fd, resuming after interruptions; false on any
    // failure.
    static bool WriteAll(int fd, std::string_view data);
    // True when the file at path exists and is read only: no write
    // permission at all, or none for this user.
    static bool IsReadOnly(const std::string& path);

private:
    int m_Fd = -1;
    std::string m_Temporary;  // empty when writing in place
    std::string m_Target;
};
