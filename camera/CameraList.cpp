// Camera discovery: five steps, one per family, each local in its failures.
#include "camera/CameraList.h"

#include "camera/CameraContext.h"
#include "camera/CameraModelTable.h"
#include "camera/DiskCameraPatterns.h"
#include "camera/SdkClassTable.h"
#include "camera/SdkObjectMaker.h"
#include "camera/UsbDeviceDirectory.h"
#include "drivers/j5/ZorCy3Cam.h"
#include "media/Capture.h"
#include "platform/AnsiText.h"
#include "platform/BlockDeviceList.h"
#include "platform/Sleep.h"
#include "platform/WideText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t kFx3Tries = 10;
// The wait follows each failed try, the last one included, so a device that never answers holds up
// Enumerate for at least 10 x 300 ms = 3 seconds.
constexpr uint32_t kFx3RetryMs = 300;

CAMERALISTENTRY MakeEntry(int32_t interfaceKind, int32_t kind, int32_t unit, std::u16string_view name)
{
    CAMERALISTENTRY entry = {interfaceKind, kind, unit, {}};
    CopyText(entry.DisplayName, name.substr(0, CAMERALIST_NAME_LENGTH - 1));
    return entry;
}

std::u16string RowText(const char16_t (&field)[64])
{
    return std::u16string(TextView(field));
}

// The identified FX3 device: product id and model text.
struct FX3IDENTITY {
    uint16_t productId = 0;
    std::u16string name;
};

bool IdentifyFx3Device(CZorCy3Cam& fx3, FX3IDENTITY& identity)
{
    for (int32_t attempt = 0; attempt < kFx3Tries; ++attempt) {
        // Cleared again on each try, so bytes left by an earlier read cannot pass the check on
        // product id and name below.
        uint8_t block[FX3_DEVICE_INFO_SIZE] = {};
        fx3.AllocateTransferBuffer();
        if (fx3.ReadDeviceInfo(block)) {
            // The product id is stored low byte first: bytes 0x34, 0x12 give 0x1234.
            const uint16_t productId = uint16_t(block[2] | block[3] << 8);
            if (productId != 0 && block[8] != 0) {
                identity.productId = productId;
                // The name field may fill all 16 bytes without a terminating zero, so strnlen sets
                // the length and the read ends at block[23].
                identity.name = DecodeAnsiText(std::string_view(reinterpret_cast<const char*>(block + 8),
                                                                strnlen(reinterpret_cast<const char*>(block + 8), 16)));
                return true;
            }
        }
        Sleep(kFx3RetryMs);
    }
    return false;
}

}  // namespace

void CCameraList::Clear()
{
    m_Entries.clear();
    m_EntryCount = 0;
}

int32_t CCameraList::Enumerate()
{
    Clear();
    AddUsb3DiskCameras();
    AddUsb2Cameras();
    AddVideoDevices();
    AddRoicBoards();
    AddJ5Cameras();
    return m_EntryCount;
}

int32_t CCameraList::AddEntries(int32_t interfaceKind, int32_t code, std::u16string_view name)
{
    if (interfaceKind == CAMIF_DIRECTSHOW)
        return AddEntry(interfaceKind, code, name, code);
    if (interfaceKind == CAMIF_USB2DRIVER) {
        const int32_t units = ProbeUnits(code);
        for (int32_t i = 0; i < units; ++i)
            AddEntry(interfaceKind, code, name, m_ProbedUnits[i]);
    }
    // Also reached when no unit answered or the interface kind is neither of the two, so the 1
    // does not prove that an entry was added; m_EntryCount does.
    return 1;
}

int32_t CCameraList::AddEntry(int32_t interfaceKind, int32_t code, std::u16string_view name, int32_t unit)
{
    if (interfaceKind == CAMIF_DIRECTSHOW)
        m_Entries.push_back(MakeEntry(interfaceKind, 1, code, name));
    else
        m_Entries.push_back(MakeEntry(interfaceKind, code, unit, name));
    m_EntryCount = int32_t(m_Entries.size());
    return 1;
}

int32_t CCameraList::ProbeUnits(int32_t row)
{
    // The buffer is shared by all calls and holds only the latest probe, so AddEntries reads it
    // before probing another row. Answering units are packed to the front: if units 0 and 2
    // answer, it starts 0, 2 and the count is 2. The zeros after that are filler, not unit 0.
    std::fill(std::begin(m_ProbedUnits), std::end(m_ProbedUnits), 0);
    const std::string base = ToUtf8(RowText(GetCameraModelInfo(row).DeviceBaseName));
    // A row number outside the model table also ends here, because GetCameraModelInfo then returns
    // a row with empty texts.
    if (base.empty())
        return 0;
    const CUsbDeviceDirectory& directory = GetUsbDeviceDirectory();
    const std::vector<USBDEVICEENTRY> devices = directory.ListDevices();
    int32_t count = 0;
    for (int32_t unit = 0; unit < CAMERALIST_UNITS; ++unit) {
        // Opens stands last in the test, so only devices with the right base name and unit number
        // are opened.
        const bool answers = std::any_of(devices.begin(), devices.end(), [&](const USBDEVICEENTRY& d) {
            return d.deviceBase == base && d.unit == unit && directory.Opens(d);
        });
        if (answers)
            m_ProbedUnits[count++] = unit;
    }
    return count;
}

int32_t CCameraList::EnumDirectShowDevices(char16_t (*names)[CAMERALIST_VIDEO_NAME_LENGTH])
{
    // names is only a pointer here, so the size is spelled out for all 8 slots and the caller must
    // supply that many. Clearing comes before every return because AddVideoDevices passes an
    // uninitialised array.
    std::memset(names, 0, sizeof(char16_t) * CAMERALIST_VIDEO_SLOTS * CAMERALIST_VIDEO_NAME_LENGTH);
    std::unique_ptr<CCapture> capture = GetSdkObjectMaker().MakeCapture();
    if (!capture)
        return 0;
    char16_t found[CAPTURE_MAX_DEVICES][CAPTURE_NAME_LENGTH] = {};
    const int32_t count = capture->EnumDeviceNames(found);
    if (count <= 0) {
        std::printf("no device\n");
        return 0;
    }
    for (int32_t n = 0; n < std::min(count, CAMERALIST_VIDEO_SLOTS); ++n)
        CopyText(names[n], CAMERALIST_VIDEO_NAME_LENGTH, TextView(found[n]));
    return 1;
}

// Step 1: the unused USB disks whose identity names a camera of ours.
void CCameraList::AddUsb3DiskCameras()
{
    int32_t perKind[DISKCAMERA_KIND_COUNT] = {};
    int32_t kind33Matches = 0;
    for (const BLOCKDEVICE& disk : GetBlockDeviceLister().ListUnusedUsbDisks()) {
        const std::string value = DiskEnumValue(disk);
        if (!IsDiskCameraValue(value))
            continue;
        for (const DISKCAMERAPATTERN& row : DiskCameraPatterns()) {
            if (value.find(row.pattern) == std::string::npos)
                continue;
            // Kind 33 takes its first, third, fifth ... matching value only.
            if (row.kind == CAMKIND_NH97_USB3 && kind33Matches++ % 2 != 0)
                continue;
            // Units count the accepted disks of one kind in listing order. A skipped match of kind
            // 33 does not advance the counter: its first and third matches become units 0 and 1.
            int32_t& unit = perKind[row.kind - DISKCAMERA_FIRST_KIND];
            AddEntry(CAMIF_USB3DISK, row.kind, row.name, unit++);
        }
    }
}

// Step 2: the model rows with a driver whose units are there.
void CCameraList::AddUsb2Cameras()
{
    const std::vector<USBDEVICEENTRY> devices = GetUsbDeviceDirectory().ListDevices();
    for (int32_t row = 0; row < CAMERA_MODEL_ROWS; ++row) {
        const CAMERAMODELINFO& info = GetCameraModelInfo(row);
        // The key decides, not the base name: USB3 rows such as 9 have a base name but no service
        // key, and without this test they could be listed as USB2 cameras.
        if (RowText(info.ServiceEnumKey).empty())
            continue;
        const std::string base = ToUtf8(RowText(info.DeviceBaseName));
        const bool counted = std::any_of(devices.begin(), devices.end(),
                                         [&](const USBDEVICEENTRY& d) { return !base.empty() && d.deviceBase == base; });
        if (counted)
            AddEntries(CAMIF_USB2DRIVER, row, RowText(info.ModelDisplayName));
    }
}

// Step 3: the video devices, by their position in the device list.
void CCameraList::AddVideoDevices()
{
    char16_t names[CAMERALIST_VIDEO_SLOTS][CAMERALIST_VIDEO_NAME_LENGTH];
    if (!EnumDirectShowDevices(names))
        return;
    for (int32_t n = 0; n < CAMERALIST_VIDEO_SLOTS; ++n) {
        // Empty slots are skipped but not closed up, because n is the number the device is opened
        // by: with names in slots 0 and 2, the units are 0 and 2.
        if (names[n][0])
            AddEntries(CAMIF_DIRECTSHOW, n, TextView(names[n]));
    }
}

// Step 4: the ROIC boards that a temporary controller object counts.
void CCameraList::AddRoicBoards()
{
    CCameraContext context;
    if (context.CreateSdkObject(CAMKIND_QK75REDE_ROIC, 1)) {
        const int32_t boards = context.EnumerateDevices();
        const std::u16string name = RowText(GetCameraModelInfo(CAMKIND_QK75REDE_ROIC).ModelDisplayName);
        for (int32_t j = 0; j < boards; ++j)
            AddEntry(CAMIF_ROIC, CAMKIND_QK75REDE_ROIC, name, j);
    }
    context.DestroySdkObject();
}

// Step 5: the FX3 devices, each identified and numbered by its table entry's
// instance, the number the camera object opens it by. An entry whose device
// cannot be selected (unplugged) is skipped.
void CCameraList::AddJ5Cameras()
{
    std::unique_ptr<CZorCy3Cam> fx3 = GetSdkObjectMaker().MakeFx3Device();
    if (!fx3)
        return;
    const int32_t count = fx3->EnumerateDevices();
    for (int32_t j = 0; j < count; ++j) {
        FX3DEVICEENTRY entry;
        // The order matters: SelectDevice makes j the device that IdentifyFx3Device then reads,
        // and GetEntry must fill entry before Instance is tested.
        if (!fx3->SelectDevice(j) || !fx3->GetEntry(j, entry) || entry.Instance < 0)
            continue;
        FX3IDENTITY identity;
        if (!IdentifyFx3Device(*fx3, identity))
            continue;
        const int32_t kind = J5KindOfProductId(identity.productId);
        if (kind == 0)
            continue;
        // The unit is the entry's Instance and not j, and the two can differ. The name is the text
        // read from the device, not the one in the model table.
        AddEntry(CAMIF_USB3J5, kind, identity.name, entry.Instance);
    }
}

int32_t CountPresentDevicesByName(std::u16string_view name)
{
    const std::string wanted = ToUtf8(name);
    int32_t count = 0;
    for (const USBDEVICEENTRY& device : GetUsbDeviceDirectory().ListDevices()) {
        // The product string counts only when the friendly name is empty. A device whose friendly
        // name differs from the wanted one is not counted, even if its product string matches.
        const std::string& shown = device.friendlyName.empty() ? device.product : device.friendlyName;
        // A device with neither name is left out, so an empty name gives 0 rather than the number
        // of unnamed devices.
        count += !shown.empty() && shown == wanted;
    }
    return count;
}
