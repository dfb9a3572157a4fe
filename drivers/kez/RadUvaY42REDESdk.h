#pragma once
// The infrared camera of kind 6: the Y42ZELT camera under another name.
#include "drivers/kez/RadUvaY42ZELTSdk.h"

class CRadUvaY42REDESdk : public CRadUvaY42ZELTSdk {
public:
    CRadUvaY42REDESdk();
};
