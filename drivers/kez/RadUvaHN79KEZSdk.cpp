/*
 * Picks table row 95, then Construct() opens unit 0.
 */
#include "drivers/kez/RadUvaHN79KEZSdk.h"

CRadUvaHN79KEZSdk::CRadUvaHN79KEZSdk() : CRadUvaKEZCcdSdk(95)
{
    Construct();
}
