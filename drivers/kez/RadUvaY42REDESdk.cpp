/*
 * Reuses the base camera's behaviour with the row of kind 6.
 */
#include "drivers/kez/RadUvaY42REDESdk.h"

CRadUvaY42REDESdk::CRadUvaY42REDESdk() : CRadUvaY42ZELTSdk(RowOfKind(6)) {}
