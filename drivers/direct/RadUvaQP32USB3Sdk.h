#pragma once
// The QP32 disk-interface camera (kind 35, CMOS, 3488 x 2616): identity and
// frame; it streams with the base.
#include "drivers/direct/RadUvaUSB3Lib.h"

class CRadUvaQP32USB3Sdk : public CRadUvaUSB3Lib {
public:
    CRadUvaQP32USB3Sdk();
    ~CRadUvaQP32USB3Sdk() override;
};
