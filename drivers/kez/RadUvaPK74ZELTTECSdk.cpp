/*
 * Passes the row of kind 17 through the PK74ZELT class's inherited constructor.
 */
#include "drivers/kez/RadUvaPK74ZELTTECSdk.h"

CRadUvaPK74ZELTTECSdk::CRadUvaPK74ZELTTECSdk() : CRadUvaPK74ZELTSdk(RowOfKind(17)) {}
