#pragma once
// The QN84 plain USB2 CCD camera: window fixed at 2584 x 1960 over the whole 2894 x 2060 frame, register words with their own shadow.
#include "drivers/usb2/Usb2CcdModel.h"

class CRadUvaQN84Sdk : public CUsb2CcdModel {
public:
    CRadUvaQN84Sdk();
};
