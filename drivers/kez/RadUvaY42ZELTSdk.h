#pragma once
// The cooled infrared camera of kind 4, 320 x 256.
#include "drivers/kez/KezInfraredModel.h"

class CRadUvaY42ZELTSdk : public CKezInfraredModel {
public:
    CRadUvaY42ZELTSdk();

protected:
    using CKezInfraredModel::CKezInfraredModel;
};
