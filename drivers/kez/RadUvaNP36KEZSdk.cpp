/*
 * Passes kind 94 to the shared CCD base, then calls Construct.
 */
#include "drivers/kez/RadUvaNP36KEZSdk.h"

CRadUvaNP36KEZSdk::CRadUvaNP36KEZSdk() : CRadUvaKEZCcdSdk(94)
{
    Construct();
}
