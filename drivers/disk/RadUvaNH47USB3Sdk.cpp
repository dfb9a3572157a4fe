/*
 * Selects row 48 for the KAI template, over its half-transfer base.
 */
#include "drivers/disk/RadUvaNH47USB3Sdk.h"

CRadUvaNH47USB3Sdk::CRadUvaNH47USB3Sdk() : TKaiCamera(48) {}
