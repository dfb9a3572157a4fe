#pragma once
// An image window capturing from a simulated USB2 InGaAs camera that uses
// defect masks (flat field and defect fill), at its default frame size.
#include "tests/view/CaptureFixtures.h"
#include "tests/view/MaskFixtures.h"

#include <atomic>

namespace zmtest {

// A USB2 InGaAs kind with both corrections.
inline constexpr int32_t kMaskCameraKind = CAMKIND_Y42ZELT;

// Camera 0 as that kind, delivering its default frame of the given depth
// (8 or 16 bits) at fps, "Color" 0 for 8 bits and 1 for 16.
inline CSimUsb2Camera* SetUpMaskCamera(int32_t bits = 8, int32_t fps = 100)
{
    CCameraContext& camera = theApp.m_Camera[0];
    camera.m_Kind = kMaskCameraKind;
    const int32_t width = camera.GetDefaultWidth();
    const int32_t height = camera.GetDefaultHeight();
    CSimUsb2Camera* sim = SetUpUsb2Camera(kMaskCameraKind, width, height);
    sim->source.SetDepth(bits);
    sim->source.SetFrameRate(fps);
    camera.m_Color = bits == 16 ? 1 : 0;
    return sim;
}

// "FilterOn" as the mask-filter panel writes it while the capture thread reads it.
inline void SetFilterOn(int32_t on)
{
    std::atomic_ref<int32_t>(theApp.m_Camera[0].m_FilterOn).store(on);
}

}  // namespace zmtest
