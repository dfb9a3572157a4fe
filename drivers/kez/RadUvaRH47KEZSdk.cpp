/*
 * Binds the shared base class to kind 90 and runs its construction sequence.
 */
#include "drivers/kez/RadUvaRH47KEZSdk.h"

CRadUvaRH47KEZSdk::CRadUvaRH47KEZSdk() : CRadUvaKEZCcdSdk(90)
{
    Construct();
}
