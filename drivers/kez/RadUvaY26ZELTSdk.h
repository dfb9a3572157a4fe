#pragma once
// The cooled infrared camera of kind 3, 640 x 512, with its per-unit FPGA settings.
#include "drivers/kez/KezInfraredModel.h"

class CRadUvaY26ZELTSdk : public CKezInfraredModel {
public:
    CRadUvaY26ZELTSdk();

protected:
    using CKezInfraredModel::CKezInfraredModel;
};
