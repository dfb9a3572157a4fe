/*
 * Passes kind 85 to the CCD base, then runs Construct.
 */
#include "drivers/kez/RadUvaYH62KEZSdk.h"

CRadUvaYH62KEZSdk::CRadUvaYH62KEZSdk() : CRadUvaKEZCcdSdk(85)
{
    Construct();
}
