#include "drivers/direct/RadUvaNP36KEZSdk.h"

CRadUvaNP36KEZSdk::CRadUvaNP36KEZSdk() : CRadUvaKEZCcdSdk(94)
{
    Construct();
}
