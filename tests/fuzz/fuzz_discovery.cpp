// Camera discovery on any bytes: the input read as GUID text, the first 64
// bytes as the information block an FX3 camera answers with, and the rest as
// the identity of an unused USB disk (vendor, model, revision and serial,
// one a line).
#include "camera/CameraList.h"
#include "camera/GuidString.h"
#include "camera/SdkObjectMaker.h"
#include "camera/UsbDeviceDirectory.h"
#include "drivers/j5/ZorCy3Cam.h"
#include "media/Capture.h"
#include "platform/BlockDeviceList.h"
#include "platform/Sleep.h"
#include "drivers/j5/Roic64Sdk.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

namespace {

class CFuzzFx3 : public CZorCy3Cam {
public:
    explicit CFuzzFx3(const uint8_t* block) { std::memcpy(m_Block, block, FX3_DEVICE_INFO_SIZE); }
    int32_t EnumerateDevices() override { return 2; }
    int32_t SelectDevice(int32_t) override { return 1; }
    int32_t AllocateTransferBuffer() override { return 1; }
    int32_t ReadDeviceInfo(uint8_t* block) override
    {
        std::memcpy(block, m_Block, FX3_DEVICE_INFO_SIZE);
        return 1;
    }

private:
    uint8_t m_Block[FX3_DEVICE_INFO_SIZE];
};

class CFuzzSources : public CSdkObjectMaker, public CBlockDeviceLister, public CUsbDeviceDirectory {
public:
    std::unique_ptr<CCapture> MakeCapture() override { return nullptr; }
    std::unique_ptr<CRoic64Sdk> MakeRoic() override { return nullptr; }
    std::unique_ptr<CZorCy3Cam> MakeFx3Device() override { return std::make_unique<CFuzzFx3>(m_Block); }
    std::vector<BLOCKDEVICE> ListUnusedUsbDisks() const override { return {m_Disk, m_Disk}; }
    std::vector<USBDEVICEENTRY> ListDevices() const override { return {}; }

    uint8_t m_Block[FX3_DEVICE_INFO_SIZE] = {};
    BLOCKDEVICE m_Disk;
};

void NoSleep(uint32_t) {}

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // GUID text, both as bytes and as UTF-16LE.
    std::u16string bytes(data, data + size);
    GUID guid = {};
    ParseGuidString(&guid, bytes);
    std::u16string wide(size / 2, u'\0');
    std::memcpy(wide.data(), data, wide.size() * 2);
    ParseGuidString(&guid, wide);

    static CFuzzSources sources;
    std::memset(sources.m_Block, 0, sizeof sources.m_Block);
    std::memcpy(sources.m_Block, data, std::min<size_t>(size, FX3_DEVICE_INFO_SIZE));
    std::istringstream rest(size > FX3_DEVICE_INFO_SIZE
                                ? std::string(reinterpret_cast<const char*>(data) + FX3_DEVICE_INFO_SIZE,
                                              size - FX3_DEVICE_INFO_SIZE)
                                : std::string());
    sources.m_Disk = {"sdb", "/dev/sdb", "", "", "", ""};
    std::getline(rest, sources.m_Disk.vendor);
    std::getline(rest, sources.m_Disk.model);
    std::getline(rest, sources.m_Disk.revision);
    std::getline(rest, sources.m_Disk.serial);

    SetSleepFunction(NoSleep);
    SetSdkObjectMaker(&sources);
    SetBlockDeviceLister(&sources);
    SetUsbDeviceDirectory(&sources);
    CCameraList list;
    const int32_t count = list.Enumerate();
    SetUsbDeviceDirectory(nullptr);
    SetBlockDeviceLister(nullptr);
    SetSdkObjectMaker(nullptr);
    SetSleepFunction(nullptr);

    Check(count == list.m_EntryCount && size_t(count) == list.m_Entries.size());
    for (const CAMERALISTENTRY& entry : list.m_Entries) {
        Check(std::find(entry.DisplayName, entry.DisplayName + CAMERALIST_NAME_LENGTH, u'\0') !=
              entry.DisplayName + CAMERALIST_NAME_LENGTH);
        Check(entry.UnitNumber >= 0 && entry.CameraKind > 0);
    }
    return 0;
}
