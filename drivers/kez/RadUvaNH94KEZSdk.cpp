#include "drivers/direct/RadUvaNH94KEZSdk.h"

CRadUvaNH94KEZSdk::CRadUvaNH94KEZSdk() : CRadUvaKEZCcdSdk(87)
{
    Construct();
}
