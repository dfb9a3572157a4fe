#pragma once
// The Japanese string table, built into the program.
#include "platform/ResourceModule.h"

const CResourceModule* GetJapaneseResource();
