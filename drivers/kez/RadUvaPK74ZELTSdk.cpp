#include "drivers/direct/RadUvaPK74ZELTSdk.h"

CRadUvaPK74ZELTSdk::CRadUvaPK74ZELTSdk() : CKezInfraredModel(RowOfKind(5)) {}
