/*
 * Gives the shared base kind 89; Construct finishes the set-up.
 */
#include "drivers/kez/RadUvaQN76KEZSdk.h"

CRadUvaQN76KEZSdk::CRadUvaQN76KEZSdk() : CRadUvaKEZCcdSdk(89)
{
    Construct();
}
