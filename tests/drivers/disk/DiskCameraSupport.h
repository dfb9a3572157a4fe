#pragma once
// A disk camera object of a small frame over simulated disks, for the tests
// of the disk-interface base.
#include "drivers/disk/DiskCameraModels.h"
#include "drivers/disk/RadUvaUSB3Lib.h"
#include "platform/Sleep.h"
#include "tests/support/Await.h"
#include "tests/support/SimDiskCamera.h"
#include "tests/support/TempFolder.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace zmtest {

constexpr uint16_t kQP32Code = 0x0270;
constexpr int32_t kSmallWidth = 64;
constexpr int32_t kSmallHeight = 48;

inline SIMDISKMODEL SmallModel(int32_t fps = 0)
{
    SIMDISKMODEL model;
    model.modelCode = kQP32Code;
    model.width = kSmallWidth;
    model.height = kSmallHeight;
    model.fps = fps;
    return model;
}

// The QP32's identity with a small frame.
class CSmallDiskCamera : public CRadUvaUSB3Lib {
public:
    explicit CSmallDiskCamera(uint16_t modelCode = kQP32Code, int32_t width = kSmallWidth,
                              int32_t height = kSmallHeight)
    {
        ConstructModel({35, "CSmallDiskCamera", "QP32", modelCode, width, height});
    }
    ~CSmallDiskCamera() override { CloseDevice(); }

    void SetWindow(int32_t width, int32_t height, int32_t mode)
    {
        m_RoiWidth = width;
        m_RoiHeight = height;
        m_RoiMode = mode;
    }
    using CRadUvaUSB3Lib::CopyOut;
    using CRadUvaUSB3Lib::ReadRegisterWord;
    using CRadUvaUSB3Lib::WriteRegisterWord;
};

// Disks in a fresh folder, the lister of the process while it lives.
struct CDiskBench {
    CTempFolder folder;
    CSimDiskLister disks{folder.Path()};
};

// A camera of a kind with its full frame, frames following its window
// registers when the model has them.
inline SIMDISKMODEL ModelOfKind(int32_t kind, uint16_t widthRegister = 0, uint16_t heightRegister = 0)
{
    const DISKCAMERAMODEL& row = *DiskCameraModelOf(kind);
    SIMDISKMODEL model;
    model.modelCode = row.modelCode;
    model.width = row.width;
    model.height = row.height;
    model.fps = 0;
    model.widthRegister = widthRegister;
    model.heightRegister = heightRegister;
    return model;
}

// The camera code's fixed waits take no time and are added up while it lives.
class CCountedSleeps {
public:
    CCountedSleeps()
    {
        s_Total = 0;
        SetSleepFunction(&Count);
    }
    ~CCountedSleeps() { SetSleepFunction(nullptr); }
    uint64_t Total() const { return s_Total.load(); }

private:
    static void Count(uint32_t ms) { s_Total += ms; }
    static inline std::atomic<uint64_t> s_Total{0};
};

}  // namespace zmtest
