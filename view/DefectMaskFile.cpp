// The mask file (".msk"): header, then the dark and bright references of set
// 0 (8 bits) and of set 1 (16 bits) as bottom-up pixel blocks.
#include "imaging/FileBuffer.h"
#include "view/DefectMask.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the mask file is read and written as it is in memory");

namespace {

// The planes in file order: set, member and depth.
struct MASKPLANE {
    int32_t set;
    CDibImage DEFECTMASK::*member;
    int32_t bitCount;
};
// The order is part of the file format: entry i describes both the i-th size field of the header
// and the i-th pixel block, on reading and on writing.
constexpr MASKPLANE kPlanes[4] = {
    {0, &DEFECTMASK::DarkFrame, 8},
    {0, &DEFECTMASK::BrightFrame, 8},
    {1, &DEFECTMASK::DarkFrame, 16},
    {1, &DEFECTMASK::BrightFrame, 16},
};

// Widened before the multiplication, so a large size cannot wrap round to a value that happens to
// equal a 32-bit size field.
int64_t PlaneBytes(int32_t width, int32_t height, int32_t bitCount)
{
    return int64_t(DibStride(width, bitCount)) * height;
}

// Lets the four size fields be indexed like kPlanes. This rests on their being adjacent, which the
// packed layout and the asserted offsets 24 and 36 fix.
const int32_t* SizeFields(const MASKFILEHEADER& header)
{
    return &header.DarkSize8;
}

bool HeaderFits(const MASKFILEHEADER& header, int32_t width, int32_t height)
{
    if (std::memcmp(header.Magic, kMaskFileMagic, sizeof(header.Magic)) != 0)
        return false;
    if (header.Width < 1 || header.Height < 1 || header.Width != width || header.Height != height)
        return false;
    // Limits the pixel count before the plane sizes are worked out and before the caller allocates
    // anything.
    if (int64_t(header.Width) * header.Height > kDibMaxPixels)
        return false;
    for (int i = 0; i < 4; ++i)
        if (SizeFields(header)[i] != PlaneBytes(header.Width, header.Height, kPlanes[i].bitCount))
            return false;
    return true;
}

// Reads exactly `bytes` bytes; false at the end of the file or on an error.
bool ReadExactly(int fd, void* data, size_t bytes)
{
    auto* at = static_cast<uint8_t*>(data);
    // One read may deliver fewer bytes than asked for, so the loop moves on by what came until
    // nothing is left.
    while (bytes > 0) {
        const ssize_t n = ::read(fd, at, bytes);
        // A signal that arrives before any data is not an error; the same read is tried again.
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means the file ended early, so a truncated plane fails just like a read error.
        if (n <= 0)
            return false;
        at += n;
        bytes -= size_t(n);
    }
    return true;
}

// An open regular file; a pipe or device is refused without blocking.
class CMaskReader {
public:
    explicit CMaskReader(const char16_t* path)
    {
        const std::string name = PathToUtf8(path);
        if (name.empty())
            return;
        // O_NONBLOCK lets the open of a pipe with no writer return at once; the fstat below then
        // turns it away by its type.
        m_Fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        struct stat info = {};
        if (m_Fd >= 0 && (::fstat(m_Fd, &info) != 0 || !S_ISREG(info.st_mode))) {
            ::close(m_Fd);
            // Marks the reader as closed: Read then fails and the destructor does not close the
            // descriptor a second time.
            m_Fd = -1;
        }
    }
    ~CMaskReader()
    {
        if (m_Fd >= 0)
            ::close(m_Fd);
    }
    // A copy would share the descriptor, and both destructors would close it.
    CMaskReader(const CMaskReader&) = delete;
    CMaskReader& operator=(const CMaskReader&) = delete;

    // Each call goes on where the last one stopped, so the header and the planes must be asked for
    // in file order.
    bool Read(void* data, size_t bytes) { return m_Fd >= 0 && ReadExactly(m_Fd, data, bytes); }

private:
    int m_Fd = -1;
};

bool ReferencesWritable(const DEFECTMASK* sets)
{
    // Every plane is measured against this one. It is also the first plane of the loop, so an
    // empty one is refused there.
    const CDibImage& first = sets[0].DarkFrame;
    for (const MASKPLANE& plane : kPlanes) {
        const CDibImage& image = sets[plane.set].*plane.member;
        if (image.IsEmpty() || image.m_BitCount != plane.bitCount || image.m_Width != first.m_Width
            || image.m_Height != first.m_Height)
            return false;
    }
    return true;
}

}  // namespace

int32_t ReadMaskFile(const char16_t* path, int32_t width, int32_t height, int32_t sensorDepth, DEFECTMASK* sets)
{
    CMaskReader file(path);
    MASKFILEHEADER header = {};
    if (!file.Read(&header, sizeof(header)) || !HeaderFits(header, width, height))
        return 0;
    // Planes go into local sets first, so a failure at the third plane, say, leaves the caller's
    // sets untouched.
    DEFECTMASK loaded[2];
    for (const MASKPLANE& plane : kPlanes) {
        CDibImage& image = loaded[plane.set].*plane.member;
        if (!image.CreateMemory(width, height, plane.bitCount) || !file.Read(image.m_pBits, image.ImageSize()))
            return 0;
    }
    for (int i = 0; i < 2; ++i) {
        // The result is not checked: a map that cannot be built stays empty while the references
        // are still taken.
        RebuildDefectMaps(loaded[i], sensorDepth);
        // The caller's former images end up in the local set and are released on return.
        SwapDefectMask(sets[i], loaded[i]);
    }
    return 1;
}

int32_t WriteMaskFile(const char16_t* path, const DEFECTMASK* sets)
{
    // Checked before the file is opened, so unsuitable references never reach the file stage.
    if (!ReferencesWritable(sets))
        return 0;
    MASKFILEHEADER header = {};
    std::memcpy(header.Magic, kMaskFileMagic, sizeof(header.Magic));
    header.Width = sets[0].DarkFrame.m_Width;
    header.Height = sets[0].DarkFrame.m_Height;
    int32_t* sizes = &header.DarkSize8;
    for (int i = 0; i < 4; ++i)
        sizes[i] = int32_t((sets[kPlanes[i].set].*kPlanes[i].member).ImageSize());
    CFileBuffer file;
    if (file.OpenReplace(path) == INVALID_FILE || !file.Write(&header, sizeof(header)))
        return 0;
    for (const MASKPLANE& plane : kPlanes) {
        const CDibImage& image = sets[plane.set].*plane.member;
        if (!file.Write(image.m_pBits, image.ImageSize()))
            return 0;
    }
    // The new file takes the old one's place only here; each earlier return leaves without a
    // commit.
    return file.Commit() ? 1 : 0;
}
