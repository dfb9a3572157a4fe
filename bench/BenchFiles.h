#pragma once
// Shared by the benchmarks that work on files: a folder that goes with the
// program, and a camera-like test picture.
#include "imaging/DibImage.h"
#include "tests/support/TestRunMark.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

// A fresh folder under base (made with mkdtemp from prefix, the run's mark
// and the process id, TestEntryName in TestRunMark.h), removed with its
// files when the object goes: in /dev/shm they would hold memory until the
// next reboot. The tool that runs the benchmarks (bench.sh) removes what
// carries its mark when it ends. Path() is base itself when the folder
// could not be made.
class CBenchFolder {
public:
    CBenchFolder(const std::filesystem::path& base, const char* prefix)
    {
        std::string pattern = (base / (zmtest::TestEntryName(prefix) + "-XXXXXX")).string();
        m_Made = ::mkdtemp(pattern.data()) != nullptr;
        m_Path = m_Made ? pattern : base.string();
    }
    ~CBenchFolder()
    {
        std::error_code ignored;
        if (m_Made)
            std::filesystem::remove_all(m_Path, ignored);
    }
    CBenchFolder(const CBenchFolder&) = delete;
    CBenchFolder& operator=(const CBenchFolder&) = delete;
    const std::string& Path() const { return m_Path; }
    bool Made() const { return m_Made; }

private:
    std::string m_Path;
    bool m_Made = false;
};

// The folder for benchmark files that must lie on disk, not in a memory
// file system: /var/tmp where there is one.
inline std::filesystem::path OnDiskBase()
{
    return std::filesystem::exists("/var/tmp") ? "/var/tmp" : "/tmp";
}

// A 24-bit picture with smooth areas, edges and some noise, as a camera
// frame has.
inline CDibImage CameraPicture(int width, int height)
{
    CDibImage made;
    made.CreateMemory(width, height, 24);
    uint32_t noise = 12345;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = made.Row(y);
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int n = int(noise >> 29);
            const bool block = ((x / 300) + (y / 200)) % 3 == 0;
            row[3 * x] = uint8_t((x * 255 / width + n) & 255);
            row[3 * x + 1] = uint8_t(((block ? 200 : 60) + (y * 50 / height) + n) & 255);
            row[3 * x + 2] = uint8_t(((x + y) / 32 * 7 + n) & 255);
        }
    }
    return made;
}
