// CCameraContext: the camera's cooler. The USB3-J5 object switches it; the
// cooled USB2 models of the KEZ board take a cooler voltage; every other kind
// has none and answers 0.
#include "camera/CameraContext.h"

#include "drivers/j5/RadUvaU3J5Base.h"
#include "drivers/kez/ZCMSdkLibKEZ.h"

namespace {

// USB2 models with a cooler. Kind 5 has the board but no cooler.
constexpr KindSet kUsb2PeltierKinds = "3, 4, 6, 17";

}  // namespace

int32_t CCameraContext::SetPeltier(int32_t value)
{
    if (CRadUvaU3J5Base* j5 = ServingJ5())
        return j5->SetPeltier(value);
    if (CZCMSdkLibKEZ* kez = ServingKEZ(kUsb2PeltierKinds))
        return kez->SetPertierVoltage(value);
    return 0;
}
