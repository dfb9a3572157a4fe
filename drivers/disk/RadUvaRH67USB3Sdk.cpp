/*
 * Constructs the shared KAI template camera as kind 44, adding nothing else.
 */
#include "drivers/disk/RadUvaRH67USB3Sdk.h"

CRadUvaRH67USB3Sdk::CRadUvaRH67USB3Sdk() : TKaiCamera(44) {}
