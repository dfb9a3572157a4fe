#pragma once
// The cooled infrared camera of kind 17: the PK74ZELT camera under another name.
#include "drivers/kez/RadUvaPK74ZELTSdk.h"

class CRadUvaPK74ZELTTECSdk : public CRadUvaPK74ZELTSdk {
public:
    CRadUvaPK74ZELTTECSdk();
};
