/*
 * Defines the destructor that the header declares, with nothing to release.
 */
#include "drivers/direct/RadUvaUSB3KodakLib.h"

CRadUvaUSB3KodakLib::~CRadUvaUSB3KodakLib() = default;
