#pragma once
// Raw camera frames into ordinary images: rows delivered packed are spread
// out to the image's stride (ImgExpandRows), the two fields of interlaced
// sensors are merged and YUV 4:2:2 frames become colour (ImgSensorDecode).
// Both take the IMGCORRPARAM block, which defect correction shares.
#include <cstdint>
#include <vector>

#include "imaging/ImageOp.h"
#include "platform/WinTypes.h"

// Block of type IMGPARAM_CORRECT. The defaults are those of the block the
// operations use for IMGPARAM_DEFAULT.
struct IMGCORRPARAM {
    uint32_t size = IMGPARAM_CORRECT_SIZE;
    int32_t type = IMGPARAM_CORRECT;
    int32_t flip = 0;            // ImgSensorDecode: picture upside down
    int32_t mode = 0;            // ImgExpandRows: 6 = even packing; ImgSensorDecode: layout 1-5, 7, 8
    int32_t thresholdScale = 1;  // 16-bit defect threshold unit: 256 when set, else 16
    int32_t reserved1 = 0;
    int32_t bayerNeighbours8 = 1;  // 8-bit defects: neighbours two pixels away
    int32_t threshold = 50;        // least difference from the neighbour mean that counts
    int32_t count = 0;             // pixels replaced, accumulated by the caller's block
    int32_t bayerNeighbours = 0;   // neighbours two pixels away at both depths
    int32_t reserved2 = 0;
    int32_t gainR = 100;
    int32_t gainG = 100;
    int32_t gainB = 100;
    int32_t listMode = 0;        // 0 detect, 1 detect and record, 2 replay
    std::vector<POINT> defects;  // positions relative to the ROI's left and top
};
static_assert(sizeof(IMGCORRPARAM) == IMGPARAM_CORRECT_SIZE);

// ImgSensorDecode layouts.
enum : int32_t {
    SENSOR_MERGE_1600 = 1,
    SENSOR_MERGE_STRIDE = 2,
    SENSOR_MERGE_2894A = 3,
    SENSOR_MERGE_2894B = 4,
    SENSOR_MERGE_2560 = 5,
    SENSOR_EXPAND_EVEN = 6,  // ImgExpandRows only
    SENSOR_YUV422 = 7,
    SENSOR_YUV422_ALT = 8,
};

IMGRESULT ImgExpandRows(IMGDESC* dst, IMGDESC* src, IMGPARAM* param, void* reserved,
                        intptr_t user);
IMGRESULT ImgSensorDecode(IMGDESC* dst, IMGDESC* src, IMGPARAM* param, void* reserved,
                          intptr_t user);

// ImgSensorDecode with the kernels a given feature word allows.
IMGRESULT ImgSensorDecodeFor(int32_t cpuFeatures, const IMGDESC* dst, const IMGDESC* src, const IMGPARAM* param);
