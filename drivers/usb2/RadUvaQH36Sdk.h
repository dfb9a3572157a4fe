#pragma once
// The QH36 plain USB2 CCD camera: window fixed at 2560 x 1920 over the whole 2894 x 2027 frame.
#include "drivers/usb2/Usb2CcdModel.h"

class CRadUvaQH36Sdk : public CUsb2CcdModel {
public:
    CRadUvaQH36Sdk();
};
