// Camera discovery on any bytes: the input read as GUID text, the first 64
// bytes as the information block two simulated FX3 cameras answer with, and the rest as
// the identity of an unused USB disk (vendor, model, revision and serial,
// one a line).
#include "camera/CameraList.h"
#include "camera/GuidString.h"
#include "camera/SdkObjectMaker.h"
#include "camera/UsbDeviceDirectory.h"
#include "drivers/j5/ZorCy3Cam.h"
#include "media/Capture.h"
#include "drivers/j5/Roic64Sdk.h"
#include "platform/BlockDeviceList.h"
#include "tests/fuzz/Fx3FuzzBench.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

namespace {

class CFuzzSources : public CSdkObjectMaker, public CBlockDeviceLister, public CUsbDeviceDirectory {
public:
    std::unique_ptr<CCapture> MakeCapture() override { return nullptr; }
    std::unique_ptr<CRoic64Sdk> MakeRoic() override { return nullptr; }
    std::unique_ptr<CZorCy3Cam> MakeFx3Device() override { return std::make_unique<CZorCy3Cam>(); }
    std::vector<BLOCKDEVICE> ListUnusedUsbDisks() const override { return {m_Disk, m_Disk}; }
    std::vector<USBDEVICEENTRY> ListDevices() const override { return {}; }

    uint8_t m_Block[FX3_DEVICE_INFO_SIZE] = {};
    BLOCKDEVICE m_Disk;
};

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

    // Two FX3 cameras that answer with the block.
    static CFx3FuzzTable table;
    static CFakeClock clock;
    table.Write("", 0);
    zmtest::CSimUsbBackend usb(clock);
    for (int i = 0; i < 2; ++i)
        std::memcpy(usb.Add(0x3100, "")->m_Info, sources.m_Block, FX3_DEVICE_INFO_SIZE);
    SetSdkObjectMaker(&sources);
    SetBlockDeviceLister(&sources);
    SetUsbDeviceDirectory(&sources);
    CCameraList list;
    const int32_t count = list.Enumerate();
    SetUsbDeviceDirectory(nullptr);
    SetBlockDeviceLister(nullptr);
    SetSdkObjectMaker(nullptr);

    FuzzCheck(count == list.m_EntryCount && size_t(count) == list.m_Entries.size());
    for (const CAMERALISTENTRY& entry : list.m_Entries) {
        FuzzCheck(std::find(entry.DisplayName, entry.DisplayName + CAMERALIST_NAME_LENGTH, u'\0') !=
              entry.DisplayName + CAMERALIST_NAME_LENGTH);
        FuzzCheck(entry.UnitNumber >= 0 && entry.CameraKind > 0);
    }
    return 0;
}
