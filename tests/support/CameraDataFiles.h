#pragma once
// Camera data files for the tests: the text of a file from its rows (the
// crc32 line added), a data folder ($XDG_DATA_HOME) of the test's own in
// which the program looks for them, and the files of the cameras'
// programmes with every hole filled by a test value, which the unit tests
// and the fuzz targets that run the programmes share.
#include "drivers/j5/sensors/SensorProgramme.h"
#include "drivers/kez/KezProgramme.h"
#include "platform/CameraDataFile.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum class KEZCCDPATH : uint8_t;
struct KEZCCDMODEL;
struct KEZRHMODEL;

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

// ---- the USB3-J5 heads ------------------------------------------------------------------------

// The holes of a head's sequence, each filled with `value`.
CameraDataRows SensorProgrammeRows(std::span<const SENSORSTEP> steps, uint32_t value);

// ---- the KEZ-board models ---------------------------------------------------------------------

// A sequencer's test word for hole i: 0x4000 + i.
uint16_t KezTestWord(size_t i);
// A sequencer file: every hole filled by `hole`, the given words repeated.
std::string KezTestSequencerText(size_t count, const std::vector<KEZGIVENWORD>& given, std::string (*name)(size_t),
                                 uint16_t (*hole)(size_t));
// The words the QH28 and YH26 sequencers are given, the YH26's word pairs
// in their places, and their files with test words.
extern const std::vector<KEZGIVENWORD> kQH28Given;
extern const std::vector<KEZGIVENWORD> kYH26Given;
std::string QH28SequencerText();
std::string YH26SequencerText();

// A test value for a hole of a CCD model's programme: fits its register.
uint32_t KezCcdTestValue(KEZCCDPATH path, uint32_t address);
// "<model>-timing.txt" for the model's programme (one row changed when asked).
std::string KezCcdTimingText(const KEZCCDMODEL& model, uint32_t changed = ~0u, uint32_t changedValue = 0);

// "<model>-programme.txt" of RH24/RH43-KEZ: sequencer values 0x1000 + the
// address's low bits, the given first entries, and a base table of the
// telling rows plus registers from 100 on (value 7), register << 16 | value,
// written as the register and value holes of steps 3073 on; `edit` may
// change the base table's entries before they are written.
std::string KezRhProgrammeText(const KEZRHMODEL& row, void (*edit)(std::vector<uint32_t>&) = nullptr,
                               uint32_t firstSequencerValue = ~0u);

// The Q75's start-up list of 304 writes: the three given, the ten named,
// then test writes to 0x1000 + i with value i & 0xFF (the last to
// lastAddress when given).
std::string Q75StartupText(const std::array<KEZNAMEDWRITE, 10>& named, size_t count = 304, uint32_t lastAddress = 0);
// The ten writes the Q75's list must hold.
std::array<KEZNAMEDWRITE, 10> Q75Named();

// A windowed model's start-up list of `count` writes: the named ones first,
// then test writes to 0x300 + i with value i (the last to lastAddress when
// given).
std::string WindowedStartupText(size_t count, const std::vector<KEZNAMEDWRITE>& named, uint32_t lastAddress = 0);

class CCameraDataHome {
public:
    CCameraDataHome();
    // Writes text as the file name in ZorMeasure/camera-data/.
    void Write(const std::string& name, const std::string& text) const;
    std::string Folder() const { return m_Home / "ZorMeasure/camera-data"; }

    // The USB3-J5 heads' initialisations (MT9F001, RH24 and the KAI heads),
    // every hole 0.
    void WriteSensorInitData() const;
    // Every programme the cameras read from their files, each hole a test
    // value, and the Y87REDE console's access code: each camera runs all
    // of its programmes.
    void WriteEveryProgramme() const;

private:
    CTempFolder m_Home;
    CScopedEnv m_Env;
};

}  // namespace zmtest
