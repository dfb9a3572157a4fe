/*
 * Defines the virtual destructor, which deletion through a base pointer needs.
 */
#include "drivers/direct/RadUvaUSB3Lib.h"

CRadUvaUSB3Lib::~CRadUvaUSB3Lib() = default;
