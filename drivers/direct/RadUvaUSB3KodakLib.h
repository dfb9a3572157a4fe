#pragma once
// The KAI-sensor camera whose frames arrive in two transfers (NH47) groups
// under this class.
#include "drivers/direct/RadUvaUSB3Lib.h"

class CRadUvaUSB3KodakLib : public CRadUvaUSB3Lib {
public:
    ~CRadUvaUSB3KodakLib() override;
};
