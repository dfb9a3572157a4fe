/*
 * Selects row 43 for the KAI template, over the plain base.
 */
#include "drivers/disk/RadUvaPN35USB3Sdk.h"

CRadUvaPN35USB3Sdk::CRadUvaPN35USB3Sdk() : TKaiCamera(43) {}
