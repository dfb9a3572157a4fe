/*
 * Passes kind 93 to the CCD base, then calls Construct.
 */
#include "drivers/kez/RadUvaHN63KEZSdk.h"

CRadUvaHN63KEZSdk::CRadUvaHN63KEZSdk() : CRadUvaKEZCcdSdk(93)
{
    Construct();
}
