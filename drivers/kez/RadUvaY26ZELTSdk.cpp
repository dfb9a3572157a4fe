/*
 * Selects the kind 3 row for the shared infrared model class.
 */
#include "drivers/kez/RadUvaY26ZELTSdk.h"

CRadUvaY26ZELTSdk::CRadUvaY26ZELTSdk() : CKezInfraredModel(RowOfKind(3)) {}
