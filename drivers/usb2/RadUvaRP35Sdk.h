#pragma once
// The RP35 plain USB2 CCD camera: 640 x 480.
#include "drivers/direct/Usb2CcdModel.h"

class CRadUvaRP35Sdk : public CUsb2CcdModel {
public:
    CRadUvaRP35Sdk();
};
