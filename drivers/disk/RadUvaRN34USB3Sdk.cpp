/*
 * Constructs the shared KAI template camera as kind 46, adding nothing else.
 */
#include "drivers/disk/RadUvaRN34USB3Sdk.h"

CRadUvaRN34USB3Sdk::CRadUvaRN34USB3Sdk() : TKaiCamera(46) {}
