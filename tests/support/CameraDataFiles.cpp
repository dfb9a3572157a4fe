#include "tests/support/CameraDataFiles.h"

#include "platform/CameraDataFile.h"
#include "tests/support/TestPaths.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace zmtest {

std::string CameraDataText(const CameraDataRows& rows)
{
    std::string text;
    char line[64];
    for (const auto& [name, value] : rows) {
        std::snprintf(line, sizeof line, "%s %x\n", name.c_str(), value);
        text += line;
    }
    // The checked-in files, made with Python's zlib, check the CRC itself.
    std::snprintf(line, sizeof line, "crc32 %08x\n", CameraDataCrc32(text));
    return text + line;
}

std::string CameraDataFixture(const std::string& name)
{
    return ReadFileBytes(TestSupportDir() + "/camera-data/" + name);
}

CAMERADATASTAMP SettledCameraDataStamp(std::string_view model, std::string_view programme)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    CAMERADATASTAMP stamp;
    while (StampCameraData(model, programme, stamp) && !stamp.settled && std::chrono::steady_clock::now() < end)
        std::this_thread::yield();
    return stamp;
}

CCameraDataHome::CCameraDataHome() : m_Env("XDG_DATA_HOME", m_Home.Path())
{
    std::filesystem::create_directories(Folder());
}

void CCameraDataHome::Write(const std::string& name, const std::string& text) const
{
    WriteFileBytes(Folder() + "/" + name, text);
}

}  // namespace zmtest
