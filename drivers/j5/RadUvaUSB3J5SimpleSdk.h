#pragma once
// The USB3-J5 camera class that the camera access layer creates.
#include "drivers/j5/RadUvaU3J5Base.h"

class CRadUvaUSB3J5SimpleSdk : public CRadUvaU3J5Base {
public:
    CRadUvaUSB3J5SimpleSdk() = default;
    ~CRadUvaUSB3J5SimpleSdk() override;
};
