/*
 * Hands camera kind 45 to the shared TKaiCamera base class.
 */
#include "drivers/disk/RadUvaYP65USB3Sdk.h"

CRadUvaYP65USB3Sdk::CRadUvaYP65USB3Sdk() : TKaiCamera(45) {}
