/*
 * Passes kind 87 to the shared CCD base, then calls Construct.
 */
#include "drivers/kez/RadUvaNH94KEZSdk.h"

CRadUvaNH94KEZSdk::CRadUvaNH94KEZSdk() : CRadUvaKEZCcdSdk(87)
{
    Construct();
}
