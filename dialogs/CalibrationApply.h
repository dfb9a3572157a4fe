#pragma once
// The calibration in use taken over into the style of new measurements.
#include "measure/MeasureBase.h"
#include "measure/ScaleParam.h"

// Moves to calibration select of chain (stopping at the last) and gives
// style its unit, decimals and lengths per pixel: x / |right + left| and
// y / |bottom + top| of its reference cross. A zero length or span keeps
// that axis' old value. Returns false (style unchanged) on an empty chain.
bool ApplyCalibration(CScaleChain& chain, int32_t select, CMeasureBase& style);
