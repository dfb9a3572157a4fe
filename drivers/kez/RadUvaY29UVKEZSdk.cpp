/*
 * Selects kind 86 in the shared base and runs its construction.
 */
#include "drivers/kez/RadUvaY29UVKEZSdk.h"

CRadUvaY29UVKEZSdk::CRadUvaY29UVKEZSdk() : CRadUvaKEZCcdSdk(86)
{
    Construct();
}
