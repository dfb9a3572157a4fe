#pragma once
// A simulated USB2 camera on a simulated bus with a test clock, and a camera
// object that has its unit selected.
#include "drivers/usb2/link/Usb2RegisterPath.h"
#include "tests/support/FakeClock.h"
#include "tests/support/SimUsb2Device.h"
#include "tests/support/SimUsbBackend.h"
#include "tests/support/Usb2BareCamera.h"

#include <memory>
#include <vector>

namespace zmtest {

struct CUsb2Rig {
    explicit CUsb2Rig(SIMUSB2MODEL model = {"ZA12"}, int32_t unit = 0)
        : device(usb.AddPeripheral(std::make_shared<CSimUsb2Device>(model, unit))),
          camera(model.deviceBase.c_str())
    {
        camera.SetDeviceIndex(unit);
    }
    // The transfers of one pipe.
    std::vector<SIMUSB2TRANSFER> On(uint32_t pipe) const
    {
        std::vector<SIMUSB2TRANSFER> found;
        for (const SIMUSB2TRANSFER& transfer : device->Transcript()) {
            if (transfer.pipe == pipe)
                found.push_back(transfer);
        }
        return found;
    }
    // The command blocks sent, each cut after its last non-zero byte.
    std::vector<std::vector<uint8_t>> Commands() const
    {
        std::vector<std::vector<uint8_t>> blocks;
        for (const SIMUSB2TRANSFER& transfer : On(0)) {
            std::vector<uint8_t> block = transfer.data;
            while (!block.empty() && block.back() == 0)
                block.pop_back();
            blocks.push_back(block);
        }
        return blocks;
    }

    CFakeClock clock;
    CSimUsbBackend usb{clock};
    std::shared_ptr<CSimUsb2Device> device;
    CUsb2BareCamera camera;
};

}  // namespace zmtest
