/*
 * Selects row 42 for the CCD group, which supplies all behaviour.
 */
#include "drivers/disk/RadUvaHN79USB3Sdk.h"

CRadUvaHN79USB3Sdk::CRadUvaHN79USB3Sdk() : CRadUvaUSB3CCDLib(42) {}
