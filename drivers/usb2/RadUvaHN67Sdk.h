#pragma once
// The HN67 plain USB2 CCD camera: 1360 x 1024.
#include "drivers/usb2/Usb2CcdModel.h"

class CRadUvaHN67Sdk : public CUsb2CcdModel {
public:
    CRadUvaHN67Sdk();
    using CUsb2CcdModel::SetROI;
    // The HN67's window setter also takes the number of ring slots (its
    // Open makes 10): 1 refused, nothing changed.
    int32_t SetROI(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode, int32_t ringCount);
};
