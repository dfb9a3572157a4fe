/*
 * Builds the shared infrared model from the row of kind 5.
 */
#include "drivers/kez/RadUvaPK74ZELTSdk.h"

CRadUvaPK74ZELTSdk::CRadUvaPK74ZELTSdk() : CKezInfraredModel(RowOfKind(5)) {}
