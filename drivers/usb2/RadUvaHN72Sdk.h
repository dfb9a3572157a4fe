#pragma once
// The HN72 plain USB2 CMOS camera: 3664 x 2748, the classic window registers at 16-bit addresses, version read once per unit.
#include "drivers/usb2/Usb2Cmos16Model.h"

class CRadUvaHN72Sdk : public CUsb2Cmos16Model {
public:
    CRadUvaHN72Sdk();
};
