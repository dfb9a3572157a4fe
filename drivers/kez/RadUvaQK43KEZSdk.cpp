/*
 * Gives the shared base kind 88; Construct finishes the set-up.
 */
#include "drivers/kez/RadUvaQK43KEZSdk.h"

CRadUvaQK43KEZSdk::CRadUvaQK43KEZSdk() : CRadUvaKEZCcdSdk(88)
{
    Construct();
}
