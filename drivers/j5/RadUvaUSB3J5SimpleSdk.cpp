/*
 * Anchors the defaulted virtual destructor in this one translation unit.
 */
#include "drivers/j5/RadUvaUSB3J5SimpleSdk.h"

CRadUvaUSB3J5SimpleSdk::~CRadUvaUSB3J5SimpleSdk() = default;
