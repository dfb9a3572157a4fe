/*
 * Selects row 39 for the CCD group, which supplies all behaviour.
 */
#include "drivers/disk/RadUvaHN28USB3Sdk.h"

CRadUvaHN28USB3Sdk::CRadUvaHN28USB3Sdk() : CRadUvaUSB3CCDLib(39) {}
