/*
 * Constructs the shared KAI template camera as kind 47, adding nothing else.
 */
#include "drivers/disk/RadUvaQH34USB3Sdk.h"

CRadUvaQH34USB3Sdk::CRadUvaQH34USB3Sdk() : TKaiCamera(47) {}
