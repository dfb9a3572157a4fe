#pragma once
// A KAI-sensor disk camera object of a kind over its simulated disk, with
// the camera code's waits counted, a tick clock that stands still (a wait
// for the capture thread ends when it comes round, however loaded the
// machine) and a watchdog.
#include "drivers/disk/RadUvaNH47USB3Sdk.h"
#include "drivers/disk/RadUvaPN35USB3Sdk.h"
#include "drivers/disk/RadUvaQH34USB3Sdk.h"
#include "drivers/disk/RadUvaRH67USB3Sdk.h"
#include "drivers/disk/RadUvaRN34USB3Sdk.h"
#include "drivers/disk/RadUvaYP65USB3Sdk.h"
#include "tests/drivers/disk/DiskCameraSupport.h"
#include "tests/support/FakeClock.h"
#include "tests/support/Watchdog.h"

#include <memory>
#include <utility>
#include <vector>

namespace zmtest {

using WRITES = std::vector<std::pair<uint16_t, uint16_t>>;

inline std::unique_ptr<CRadUvaUSB3Lib> MakeKai(int32_t kind)
{
    switch (kind) {
    case 43:
        return std::make_unique<CRadUvaPN35USB3Sdk>();
    case 44:
        return std::make_unique<CRadUvaRH67USB3Sdk>();
    case 45:
        return std::make_unique<CRadUvaYP65USB3Sdk>();
    case 46:
        return std::make_unique<CRadUvaRN34USB3Sdk>();
    case 47:
        return std::make_unique<CRadUvaQH34USB3Sdk>();
    default:
        return std::make_unique<CRadUvaNH47USB3Sdk>();
    }
}

struct CKai {
    explicit CKai(int32_t kind)
        : disk(bench.disks.AddCamera(DiskCameraModelOf(kind)->pattern, Model(kind))), camera(MakeKai(kind))
    {
    }
    static SIMDISKMODEL Model(int32_t kind)
    {
        SIMDISKMODEL model = ModelOfKind(kind);
        model.registers16 = true;
        return model;
    }
    CWatchdog watchdog;
    CFakeClock clock;
    CCountedSleeps sleeps;
    CDiskBench bench;
    CSimDiskCamera& disk;
    std::unique_ptr<CRadUvaUSB3Lib> camera;
};

}  // namespace zmtest
