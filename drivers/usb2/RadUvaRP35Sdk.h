#pragma once
// The RP35 plain USB2 CCD camera: 640 x 480.
#include "drivers/usb2/Usb2CcdModel.h"

class CRadUvaRP35Sdk : public CUsb2CcdModel {
public:
    CRadUvaRP35Sdk();
};
