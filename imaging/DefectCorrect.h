#pragma once
// Defect-pixel correction of raw 8- and 16-bit frames: a pixel that differs
// from the mean of its four neighbours by at least the threshold takes that
// mean. The positions can be recorded in the block and replayed on later
// frames. Works in place on the destination's ROI, with the IMGCORRPARAM
// block (SensorDecode.h).
#include "imaging/BandPool.h"
#include "imaging/SensorDecode.h"

// Defect-list modes of IMGCORRPARAM::listMode.
enum : int32_t {
    DEFECT_LIST_NONE = 0,
    DEFECT_LIST_RECORD = 1,
    DEFECT_LIST_REPLAY = 2,
};

// The source descriptor must be given and pass the size test but is not
// read; callers pass the destination again. Changes to count and defects stay
// in the caller's block, which must serve one call at a time.
IMGRESULT ImgCorrectDefects(IMGDESC* dst, IMGDESC* src, IMGPARAM* param, void* reserved,
                            intptr_t user);

// The same with the vector kernels of a feature word (CpuInfo.h) and the
// detection pass on pool when given (the same pixels, count and list).
IMGRESULT ImgCorrectDefectsFor(int32_t cpuFeatures, IMGDESC* dst, IMGDESC* src, IMGPARAM* param,
                               CBandPool* pool = nullptr);
