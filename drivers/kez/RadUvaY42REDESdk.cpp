#include "drivers/direct/RadUvaY42REDESdk.h"

CRadUvaY42REDESdk::CRadUvaY42REDESdk() : CRadUvaY42ZELTSdk(RowOfKind(6)) {}
