#pragma once
// Simulated cameras that go away and come back as a real unit does: the
// driver's link to the unit goes with the unit, so after a replug the
// camera starts only once it has been opened again; and a unit that has
// just come back may refuse its first starts (still settling). One of the
// disk family, whose driver notices that its disk went, and one of the
// USB2 family, whose driver does not say so.
#include "drivers/disk/RadUvaUSB3Lib.h"
#include "drivers/usb2/link/Usb2Protocol.h"
#include "tests/support/SimCameras.h"

#include <atomic>
#include <cstdint>

namespace zmtest {

// The driver's link to its unit: dead from the unplug until the unit is
// opened again while present; starts refused while it is dead and as many
// times as set after a replug.
class CUnitLink {
public:
    void Lose() { m_Dead = true; }
    void Reopen() { m_Dead = false; }
    bool Dead() const { return m_Dead.load(); }
    void RefuseStarts(int32_t count) { m_RefusedStarts = count; }
    // Whether this start is refused; a refusal set after a replug is used up.
    bool RefusesStart();

private:
    std::atomic<bool> m_Dead{false};
    std::atomic<int32_t> m_RefusedStarts{0};
};

// What a replug test does with its camera, whichever family it is of.
class CReplugCamera {
public:
    virtual SIMCAMERA& Simulated() = 0;
    virtual CCallRecorder& Recorder() = 0;
    CUnitLink& Link() { return m_Link; }
    // Pulled out: waits answer errors, the link is dead.
    void Unplug();
    // Plugged in again; its next `refusedStarts` starts are refused even
    // after it was opened again.
    void Replug(int32_t refusedStarts = 0);

protected:
    ~CReplugCamera() = default;

private:
    CUnitLink m_Link;
};

// Sim with the link: Open fails while the unit is away and mends the link
// when it is there; a start on a dead link, or a refused one, answers
// `Refused` and starts no frames.
template <class Sim, int32_t Refused>
class TReplugCamera : public Sim, public CReplugCamera {
public:
    using Sim::Open;

    SIMCAMERA& Simulated() override { return *this; }
    CCallRecorder& Recorder() override { return *this; }

    int32_t Open(int32_t index) override
    {
        this->Reply("Open", index);
        if (!this->Present(index))
            return 1;
        Link().Reopen();
        return 0;
    }
    int32_t StartCapture() override
    {
        if (!Link().RefusesStart())
            return Sim::StartCapture();
        this->Reply("StartCapture");
        return Refused;
    }
};

// A disk camera: its start command cannot be written on a dead link, and
// the driver knows its disk is gone until it is opened again.
class CReplugDiskCamera : public TReplugCamera<CSimUsb3DiskCamera, USB3DISK_NOT_STARTED> {
public:
    bool IsDeviceGone() override { return Link().Dead(); }
    // A disk reading as the camera is there while the camera is plugged in.
    bool IsUnitAttached(int32_t index) override { return Present(index); }
};

// A USB2 camera: its frame size cannot be sent on a dead link; the driver
// does not tell that its device went.
using CReplugUsb2Camera = TReplugCamera<CSimUsb2Camera, USB2_ERR_FRAME>;

}  // namespace zmtest
