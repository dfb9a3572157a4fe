#pragma once
// The driver objects the parameter panels talk to besides the camera
// record: the USB3-J5 object of a USB3-J5 camera and the cooler board of
// the USB2 infrared cameras, each null when the camera has none.
#include "camera/CameraKind.h"

#include <cstdint>

class CCameraContext;
class CRadUvaU3J5Base;
class CZCMSdkLibKEZ;

// The USB2 infrared kinds whose board drives the cooler itself.
constexpr KindSet kKezCoolerKinds = "3, 4, 6, 17";

CRadUvaU3J5Base* PanelJ5(const CCameraContext& camera);
// The board of a kind in kKezCoolerKinds.
CZCMSdkLibKEZ* PanelKezCooler(const CCameraContext& camera);
// The cooler's drive level as the camera holds it: the USB2 board's level
// (8 bits) for kKezCoolerKinds, the USB3-J5 object's cooler state for
// USB3-J5 kinds; `none` for every other camera.
int32_t PanelCoolerState(const CCameraContext& camera, int32_t none);
