/*
 * Hands the row of kind 4 to the shared infrared model.
 */
#include "drivers/kez/RadUvaY42ZELTSdk.h"

CRadUvaY42ZELTSdk::CRadUvaY42ZELTSdk() : CKezInfraredModel(RowOfKind(4)) {}
