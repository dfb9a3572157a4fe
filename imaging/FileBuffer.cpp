/*
 * Holds one source or target at a time: a file or Qt resource in memory, or an open descriptor.
 * Every load and open starts with Close, which frees the buffer of an earlier load and drops an
 * uncommitted replacement. Loads end in SetData, which sets the pointers and sizes that callers
 * read; a writer goes from an open call through its writes to Commit. The sync setting belongs to
 * the thread, not to one object.
 */
#include "imaging/FileBuffer.h"

#include "platform/FileReplacement.h"
#include "platform/WideText.h"

#include <QResource>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const RESOURCEMODULE kProgramModule = {":/zm/"};
const RESOURCEMODULE kEnglishModule = {":/zm/eng/"};

// Resource types are looked up without regard to case.
std::string UpperAscii(std::u16string_view text)
{
    std::string result = ToUtf8(text);
    // Runs on the UTF-8 bytes: those of a multi-byte character are all above 0x7F, so only ASCII
    // letters change, whatever the locale.
    for (char& c : result)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return result;
}

}  // namespace

// The pictures live in a static library; their registration is pulled in
// here (outside any namespace, as the resource system requires).
static void InitPictures()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(Pictures);
        return true;
    }();
    (void)done;
}

HMODULE GetProgramModule()
{
    return &kProgramModule;
}

HMODULE GetLanguageModule(int32_t language)
{
    return language == 1 ? &kEnglishModule : &kProgramModule;
}

std::string PathToUtf8(const char16_t* path)
{
    return path ? ToUtf8(std::u16string_view(path, TextLength(path))) : std::string();
}

CFileBuffer::~CFileBuffer()
{
    Close();
}

void CFileBuffer::Close()
{
    m_Size = 0;
    m_Size64 = 0;
    if (m_pStream) {
        std::fclose(m_pStream);
        m_pStream = nullptr;
    }
    // The replacement owns the descriptor while m_Replacing is set; closing it here as well could
    // hit a number since given to another file.
    if (m_Replacing)
        m_Replacement.Discard();  // closes the handle, removes the new file
    else if (m_hFile != INVALID_FILE)
        ::close(m_hFile);
    m_hFile = INVALID_FILE;
    m_Replacing = false;
    std::free(m_pOwned);
    m_pOwned = nullptr;
    m_pData = m_pCursor = m_pEnd = nullptr;
}

void CFileBuffer::SetData(const uint8_t* data, uint64_t size)
{
    // Takes no ownership: a heap buffer must also be in m_pOwned, or Close will not free it.
    // m_pEnd is one past the last byte.
    m_pData = data;
    m_pCursor = data;
    m_pEnd = data + size;
    m_Size = uint32_t(size);
    m_Size64 = size;
}

const uint8_t* CFileBuffer::Load(const char16_t* name, const char16_t* resourceType, int shareMode)
{
    return LoadFrom(name, nullptr, resourceType, shareMode);
}

const uint8_t* CFileBuffer::LoadFrom(const char16_t* name, HMODULE module, const char16_t* resourceType, int)
{
    Close();
    if (!name)
        return nullptr;
    if (resourceType)
        return LoadResource(std::u16string(name, TextLength(name)), module, resourceType);
    return LoadFile(name);
}

const uint8_t* CFileBuffer::LoadFrom(uint32_t id, HMODULE module, const char16_t* resourceType, int)
{
    Close();
    if (!resourceType)
        return nullptr;
    return LoadResource(FromUtf8(std::to_string(id)), module, resourceType);
}

const uint8_t* CFileBuffer::LoadResource(const std::u16string& name, HMODULE module, const char16_t* resourceType)
{
    InitPictures();
    // With the English module, type "png" and name "5" give ":/zm/eng/PNG/5". The name keeps its
    // case.
    const std::string path = std::string(module ? module->root : kProgramModule.root)
                             + UpperAscii(std::u16string_view(resourceType, TextLength(resourceType))) + "/"
                             + ToUtf8(name);
    const QResource resource(QString::fromStdString(path));
    if (!resource.isValid() || !resource.data())
        return nullptr;
    // Uncompressed data are used where they lie and m_pOwned stays null; compressed data need a
    // buffer that lasts until Close.
    if (resource.compressionAlgorithm() == QResource::NoCompression) {
        SetData(resource.data(), uint64_t(resource.size()));
        return m_pData;
    }
    const QByteArray data = resource.uncompressedData();
    // At least one byte is requested, since malloc(0) may return null and an empty resource would
    // then look like a failure.
    m_pOwned = static_cast<uint8_t*>(std::malloc(size_t(std::max<qsizetype>(data.size(), 1))));
    if (!m_pOwned)
        return nullptr;
    std::memcpy(m_pOwned, data.constData(), size_t(data.size()));
    SetData(m_pOwned, uint64_t(data.size()));
    return m_pData;
}

const uint8_t* CFileBuffer::LoadFile(const char16_t* path)
{
    if (OpenRead(path) == INVALID_FILE)
        return nullptr;
    struct stat info = {};
    // Only regular files below 4 GiB: the size field is 32 bits.
    if (::fstat(m_hFile, &info) != 0 || !S_ISREG(info.st_mode) || uint64_t(info.st_size) > UINT32_MAX) {
        Close();
        return nullptr;
    }
    const size_t size = size_t(info.st_size);
    m_pOwned = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (!m_pOwned) {
        Close();
        return nullptr;
    }
    // read may deliver less than asked, so the loop resumes at done; the sizes set at the end
    // count the bytes really read.
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(m_hFile, m_pOwned + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            Close();
            return nullptr;
        }
        if (n == 0)
            break;  // the file shrank meanwhile
        done += size_t(n);
    }
    ::close(m_hFile);
    // Cleared so that a later Close does not close the same descriptor number again.
    m_hFile = INVALID_FILE;
    SetData(m_pOwned, done);
    return m_pData;
}

FILEHANDLE CFileBuffer::OpenRead(const char16_t* path)
{
    Close();
    if (!path)
        return INVALID_FILE;
    m_hFile = ::open(PathToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (m_hFile != INVALID_FILE)
        QuerySize();
    return m_hFile;
}

FILEHANDLE CFileBuffer::OpenWrite(const char16_t* path)
{
    Close();
    if (!path)
        return INVALID_FILE;
    // O_TRUNC empties an existing file at once, so its old content is gone even if no Commit
    // follows. The umask narrows mode 0666.
    m_hFile = ::open(PathToUtf8(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (m_hFile != INVALID_FILE)
        QuerySize();
    return m_hFile;
}

FILEHANDLE CFileBuffer::OpenReplace(const char16_t* path)
{
    Close();
    // The size is not queried here, so both size fields stay 0 until QuerySize is called.
    m_hFile = m_Replacement.Open(PathToUtf8(path));
    m_Replacing = m_hFile != INVALID_FILE;
    return m_hFile;
}

bool WriteAllToFile(FILEHANDLE handle, const void* data, size_t bytes)
{
    return handle != INVALID_FILE
           && CFileReplacement::WriteAll(handle, std::string_view(static_cast<const char*>(data), bytes));
}

bool CFileBuffer::Write(const void* data, size_t bytes)
{
    return WriteAllToFile(m_hFile, data, bytes);
}

bool CFileBuffer::WriteAt(uint64_t offset, const void* data, size_t bytes)
{
    if (m_hFile == INVALID_FILE) {
        errno = EBADF;
        return false;
    }
    const auto* p = static_cast<const uint8_t*>(data);
    while (bytes > 0) {
        const ssize_t n = ::pwrite(m_hFile, p, bytes, off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        // No progress counts as a full disk; retrying could loop forever.
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        p += n;
        offset += uint64_t(n);
        bytes -= size_t(n);
    }
    return true;
}

bool CFileBuffer::TruncateAt(uint64_t size)
{
    if (m_hFile == INVALID_FILE) {
        errno = EBADF;
        return false;
    }
    // ftruncate leaves the write position alone. After cutting 100 written bytes to 40, a Write
    // without the seek would start at 100 and leave a gap of zeros.
    return ::ftruncate(m_hFile, off_t(size)) == 0 && ::lseek(m_hFile, off_t(size), SEEK_SET) == off_t(size);
}

namespace {

thread_local bool t_SyncOnCommit = false;

}  // namespace

bool CFileBuffer::SetSyncOnCommit(bool on)
{
    return std::exchange(t_SyncOnCommit, on);
}

void CFileBuffer::SetSyncFunction(SyncFunction function)
{
    CFileReplacement::SetSyncFunction(function);
}

bool CFileBuffer::Commit()
{
    if (m_hFile == INVALID_FILE)
        return false;
    bool ok = false;
    if (m_Replacing) {
        ok = m_Replacement.Commit(t_SyncOnCommit);
    } else {
        const bool synced = !t_SyncOnCommit || CFileReplacement::SyncFile(m_hFile);
        // close stands before synced so that a failed flush cannot skip it and leak the
        // descriptor.
        ok = ::close(m_hFile) == 0 && synced;
    }
    // Both branches are done with the descriptor, so these fields are reset before Close, which
    // would otherwise release it a second time.
    m_hFile = INVALID_FILE;
    m_Replacing = false;
    Close();
    return ok;
}

bool CFileBuffer::QuerySize()
{
    struct stat info = {};
    if (m_hFile == INVALID_FILE || ::fstat(m_hFile, &info) != 0)
        return false;
    m_Size64 = uint64_t(info.st_size);
    // Keeps the low 32 bits only: a 5 GiB file gives 1073741824 here, so large files need
    // m_Size64.
    m_Size = uint32_t(m_Size64);
    return true;
}
