#pragma once
// Hands fuzz input to readers that take a path: the bytes go into an
// anonymous in-memory file named by its /proc path. Files a target writes
// itself go into a folder of the process's own.
#include "tests/support/TempFolder.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

class CFuzzFile {
public:
    CFuzzFile(const uint8_t* data, size_t size) : m_Fd(::memfd_create("fuzz", MFD_CLOEXEC))
    {
        size_t done = 0;
        while (m_Fd >= 0 && done < size) {
            const ssize_t n = ::write(m_Fd, data + done, size - done);
            if (n <= 0)
                break;
            done += size_t(n);
        }
        m_Path = u"/proc/self/fd/";
        for (char c : std::to_string(m_Fd))
            m_Path += char16_t(c);
    }
    ~CFuzzFile()
    {
        if (m_Fd >= 0)
            ::close(m_Fd);
    }
    CFuzzFile(const CFuzzFile&) = delete;
    CFuzzFile& operator=(const CFuzzFile&) = delete;

    const char16_t* Path() const { return m_Path.c_str(); }

private:
    int m_Fd;
    std::u16string m_Path;
};

// The path of `name` in the process's own folder under the temporary folder
// ($TMPDIR, else /tmp), which goes with everything in it when the process
// ends.
inline std::string FuzzTempPath(std::string_view name)
{
    static const CTempFolder folder;
    return folder / name;
}
