/*
 * Picks the driver object that fits the camera's kind and reads the cooler level through it.
 */
#include "dialogs/PanelCamera.h"

#include "camera/CameraContext.h"
#include "drivers/j5/RadUvaU3J5Base.h"
#include "drivers/kez/ZCMSdkLibKEZ.h"

CRadUvaU3J5Base* PanelJ5(const CCameraContext& camera)
{
    return camera.IsJ5Kind() ? camera.m_pJ5.get() : nullptr;
}

CZCMSdkLibKEZ* PanelKezCooler(const CCameraContext& camera)
{
    if (!kKezCoolerKinds.Has(camera.m_Kind))
        return nullptr;
    // The cast gives null when the USB2 object is absent or of another class.
    return dynamic_cast<CZCMSdkLibKEZ*>(camera.m_pUsb2.get());
}

int32_t PanelCoolerState(const CCameraContext& camera, int32_t none)
{
    if (kKezCoolerKinds.Has(camera.m_Kind)) {
        CZCMSdkLibKEZ* kez = PanelKezCooler(camera);
        // A listed kind without its board ends here with none.
        return kez ? int32_t(kez->GetPertierVoltage()) : none;
    }
    if (CRadUvaU3J5Base* j5 = PanelJ5(camera))
        return j5->GetPeltier();
    return none;
}
