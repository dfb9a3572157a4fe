#pragma once
// The infrared camera of kind 5, 128 x 128: one line more is sent than delivered.
#include "drivers/kez/KezInfraredModel.h"

class CRadUvaPK74ZELTSdk : public CKezInfraredModel {
public:
    CRadUvaPK74ZELTSdk();

protected:
    using CKezInfraredModel::CKezInfraredModel;
};
