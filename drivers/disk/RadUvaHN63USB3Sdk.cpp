/*
 * Selects row 41 for the CCD group, which supplies all behaviour.
 */
#include "drivers/disk/RadUvaHN63USB3Sdk.h"

CRadUvaHN63USB3Sdk::CRadUvaHN63USB3Sdk() : CRadUvaUSB3CCDLib(41) {}
