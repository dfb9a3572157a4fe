#pragma once
// The bench of the FX3 tests: a test clock, simulated bridges on the USB
// seam and a device table of the test's own.
#include "drivers/j5/Fx3DeviceTable.h"
#include "drivers/j5/ZorCy3Cam.h"
#include "tests/support/FakeClock.h"
#include "tests/support/SimUsbBackend.h"
#include "tests/support/TestFx3Table.h"

#include <memory>
#include <string>

namespace zmtest {

class CFx3Bench {
public:
    CFx3Bench() : m_Usb(m_Clock), m_Table("zmtest-fx3t-") {}
    CFx3Bench(const CFx3Bench&) = delete;
    CFx3Bench& operator=(const CFx3Bench&) = delete;

    // A camera device on the first bridge, selected, with its buffer, and the
    // bridge's transcript emptied.
    std::unique_ptr<CZorCy3Cam> OpenCamera(const std::shared_ptr<CSimFx3Device>& device)
    {
        auto camera = std::make_unique<CZorCy3Cam>();
        camera->EnumerateDevices();
        camera->SelectDevice(0);
        camera->AllocateTransferBuffer();
        device->ClearTranscript();
        return camera;
    }

    CFakeClock m_Clock;
    CSimUsbBackend m_Usb;
    CTestFx3Table m_Table;
};

}  // namespace zmtest
