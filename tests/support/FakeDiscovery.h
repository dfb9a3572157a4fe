#pragma once
// The devices that camera discovery finds, simulated: unused USB disks, USB
// devices tagged by the site's udev rules, video devices, ROIC boards and
// FX3 cameras. While a CFakeDiscovery lives, every discovery source answers
// from it; the FX3 cameras are simulated bridges behind the USB seam, in a
// device table of the fake's own, and their waits run on a fake clock.
#include "camera/SdkObjectMaker.h"
#include "camera/UsbDeviceDirectory.h"
#include "drivers/j5/ZorCy3Cam.h"
#include "platform/BlockDeviceList.h"
#include "tests/support/FakeClock.h"
#include "tests/support/SimRoicBoard.h"
#include "tests/support/SimUsbBackend.h"
#include "tests/support/TestFx3Table.h"

#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zmtest {

// One FX3 camera on the bus.
struct FAKEFX3CAMERA {
    FAKEFX3CAMERA(uint16_t id, std::string text, bool quiet = false, std::string number = "")
        : productId(id), model(std::move(text)), silent(quiet), serial(std::move(number))
    {
    }
    uint16_t productId = 0;
    std::string model;    // up to 16 bytes of model text
    bool silent = false;  // never answers the identification
    std::string serial;   // "" for a bridge without one
};

class CFakeDiscovery : public CSdkObjectMaker, public CBlockDeviceLister, public CUsbDeviceDirectory {
public:
    CFakeDiscovery();
    ~CFakeDiscovery() override;
    CFakeDiscovery(const CFakeDiscovery&) = delete;
    CFakeDiscovery& operator=(const CFakeDiscovery&) = delete;

    // ---- what is attached -------------------------------------------------
    std::vector<BLOCKDEVICE> m_Disks;            // the unused USB disks
    std::vector<USBDEVICEENTRY> m_UsbDevices;
    std::set<std::pair<int32_t, int32_t>> m_Unopenable;  // (bus, address) libusb cannot open
    std::vector<std::u16string> m_VideoNames;    // "" for a device without a name
    std::vector<FAKEFX3CAMERA> m_Fx3Cameras;
    void SetRoicBoards(int32_t count);
    // The ROIC boards' ports as the given paths (simulated boards' ptys);
    // set again while the program runs as boards come and go.
    void SetRoicPorts(std::vector<std::string> ports);

    // A USB2 driver camera unit tagged by the udev rules.
    void AddUsb2Unit(const std::string& deviceBase, int32_t unit, bool opens = true);
    // A USB3 disk camera: a disk whose identity holds the words and `model`.
    void AddDiskCamera(const std::string& model, const std::string& serial = "0001");

    // ---- what discovery did -------------------------------------------------
    // Port resets of all FX3 cameras: one per identification try.
    int32_t Fx3Resets() const;
    uint32_t ElapsedMs() const { return m_Clock.Now() - m_Start; }
    // The simulated bridge of m_Fx3Cameras[i], plugged in at the first use.
    std::shared_ptr<CSimFx3Device> Fx3Device(size_t i);
    // The process's USB backend while the fake lives (other simulated USB
    // devices are plugged in here).
    CSimUsbBackend& UsbBus() { return m_Usb; }

    // ---- sources --------------------------------------------------------------
    std::unique_ptr<CCapture> MakeCapture() override;
    std::unique_ptr<CZorCy3Cam> MakeFx3Device() override;
    std::vector<BLOCKDEVICE> ListUnusedUsbDisks() const override { return m_Disks; }
    std::vector<USBDEVICEENTRY> ListDevices() const override { return m_UsbDevices; }
    bool Opens(const USBDEVICEENTRY& device) const override;

private:
    void PlugFx3Cameras();

    CFakeClock m_Clock;
    uint32_t m_Start;
    CSimUsbBackend m_Usb;
    CTestFx3Table m_Table;
    std::vector<std::shared_ptr<CSimFx3Device>> m_Fx3Devices;
    std::unique_ptr<CRoicPorts> m_RoicPorts;
    int32_t m_NextAddress = 2;
};

}  // namespace zmtest
