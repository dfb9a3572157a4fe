// The FX3 device table as another process may have left it: the input is the
// shared table's bytes. Attach, the table's readers, enumeration, selection
// and the opening of entries must stay inside the table and its paths.
#include "drivers/j5/ZorCy3Cam.h"
#include "tests/fuzz/Fx3FuzzBench.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CFx3FuzzTable table;
    static CFakeClock clock;
    table.Write(data, size);
    zmtest::CSimUsbBackend usb(clock);
    usb.Add(0x3100, "Y54ZELT", "S1");
    usb.Add(0x3120, "Q87ZELT");

    CZorCy3Cam camera;
    const int32_t before = camera.GetEntryCount();
    FuzzCheck(before >= 0 && before <= FX3_MAX_DEVICES);
    const int32_t count = camera.EnumerateDevices();
    FuzzCheck(count >= before && count <= FX3_MAX_DEVICES);
    for (int32_t i = -1; i <= FX3_MAX_DEVICES; ++i) {
        FX3DEVICEENTRY entry;
        if (camera.GetEntry(i, entry)) {
            const char16_t* path = entry.DevicePath;
            FuzzCheck(std::find(path, path + FX3_PATH_LENGTH, u'\0') != path + FX3_PATH_LENGTH);
        }
        FX3HANDLE handle;
        FuzzCheck(camera.OpenTableEntry(&handle, i, 0) == (handle != nullptr));
        FuzzCheck(i < count || !camera.IsTableEntryUsable(i));
    }
    for (int32_t j = 0; j < std::min(count, 4); ++j) {
        if (camera.SelectDevice(j)) {
            uint8_t block[FX3_DEVICE_INFO_SIZE];
            camera.ReadDeviceInfo(block);
        }
    }
    return 0;
}
