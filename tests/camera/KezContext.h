#pragma once
// A KEZ-board camera's object made by the access layer on a simulated
// camera of `profile`. Without `open` the camera is off the bus while the
// object is built (so no full-frame buffers are made) and comes back
// afterwards.
#include "camera/CameraContext.h"
#include "tests/support/CameraDataFiles.h"
#include "tests/support/FakeClock.h"
#include "tests/support/SimKezProfiles.h"
#include "tests/support/SimUsbBackend.h"

#include <gtest/gtest.h>

#include <mutex>

namespace zmtest {

struct CKezContext {
    CKezContext(const SIMKEZPROFILE& profile, bool open) : sim(AddSimKezCamera(usb, profile))
    {
        if (!open)
            sim.device->Unplug();
        EXPECT_EQ(context.CreateSdkObject(profile.kind, 0), 1) << profile.kind;
        if (!open)
            sim.device->Replug();
    }
    uint32_t Sensor(uint32_t reg) const
    {
        std::lock_guard<std::mutex> guard(sim.device->Lock());
        return sim.device->m_Sensor[reg];
    }
    uint32_t Fpga(uint32_t reg) const
    {
        std::lock_guard<std::mutex> guard(sim.device->Lock());
        return sim.device->m_Fpga[reg];
    }

    CCameraDataHome data;
    CFakeClock clock;
    CSimUsbBackend usb{clock};
    SIMKEZCAMERA sim;
    CCameraContext context;
};

}  // namespace zmtest
