#include "drivers/direct/ZCMSdkLib.h"

CZCMSdkLib::~CZCMSdkLib() = default;
