#pragma once
// The NP36 plain USB2 CCD camera: 1280 x 950, no pixel clock.
#include "drivers/usb2/Usb2CcdModel.h"

class CRadUvaNP36Sdk : public CUsb2CcdModel {
public:
    CRadUvaNP36Sdk();
};
