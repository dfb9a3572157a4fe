#pragma once
// Camera data files for the tests: the text of a file from its rows (the
// crc32 line added), and a data folder ($XDG_DATA_HOME) of the test's own in
// which the program looks for them.
#include "platform/CameraDataFile.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zmtest {

using CameraDataRows = std::vector<std::pair<std::string, uint32_t>>;

// "name value" rows in hex, then "crc32 <hex>" over them.
std::string CameraDataText(const CameraDataRows& rows);

// The checked-in camera data files of the tests (tests/support/camera-data).
std::string CameraDataFixture(const std::string& name);

// The stamp of the programme's file once the file system's clock has ticked
// past the file's last change (within a few milliseconds; at most 5 s), so
// that data read from it from then on may be kept; not settled when the
// file is missing.
CAMERADATASTAMP SettledCameraDataStamp(std::string_view model, std::string_view programme);

class CCameraDataHome {
public:
    CCameraDataHome();
    // Writes text as the file name in ZorMeasure/camera-data/.
    void Write(const std::string& name, const std::string& text) const;
    std::string Folder() const { return m_Home / "ZorMeasure/camera-data"; }

private:
    CTempFolder m_Home;
    CScopedEnv m_Env;
};

}  // namespace zmtest
