#include "drivers/j5/Roic64Sdk.h"

CRoic64Sdk::~CRoic64Sdk() = default;
