#include "tests/support/SimDiskModels.h"

#include "drivers/disk/DiskCameraModels.h"
#include "drivers/disk/RadUvaQH28USB3Sdk.h"
#include "drivers/disk/RadUvaQH32USB3Sdk.h"
#include "drivers/disk/RadUvaRK64USB3Sdk.h"

#include <algorithm>
#include <iterator>

namespace zmtest {

namespace {

struct SIMKIND {
    int32_t kind;
    bool registers16;
    uint16_t chipVersion;  // a chip with a frame per start command, or 0
    bool freeRunning;
    int32_t rowBytes;
    bool twoOutputs = false;
    bool halfTransfers = false;
};

constexpr SIMKIND kKinds[] = {
    {34, true, QH32_SWITCHING_CHIP, false, 0},  // QH32
    {35, false, 0, false, 0},                   // QP32
    {36, true, RK64_SWITCHING_CHIP, false, 0},  // RK64
    {37, true, QH28_SWITCHING_CHIP, false, 0},  // QH28
    {38, true, 0, true, 672},                   // QN76
    {39, false, 0, true, 0},                    // HN28
    {40, false, 0, true, 0},                    // RN83
    {41, true, 0, true, 0},                     // HN63
    {42, true, 0, true, 0},                     // HN79
    {43, true, 0, false, 0, true},              // PN35
    {44, true, 0, false, 0, true},              // RH67
    {45, true, 0, false, 0, true},              // YP65
    {46, true, 0, false, 0, true},              // RN34
    {47, true, 0, false, 0, true},              // QH34
    {48, true, 0, false, 0, true, true},        // NH47
    {33, true, 0, false, 0},                    // NH97 (each of its two disks)
};

// The sensors whose drivers write the output size to 0x034C (width) and
// 0x034E (height): their frames follow the window asked.
constexpr int32_t kOutputSizeKinds[] = {35, 36, 37};  // QP32, RK64, QH28
constexpr uint16_t kOutputWidthRegister = 0x034C;
constexpr uint16_t kOutputHeightRegister = 0x034E;

}  // namespace

SIMDISKMODEL SimDiskModelOfKind(int32_t kind, int32_t fps)
{
    const DISKCAMERAMODEL& row = *DiskCameraModelOf(kind);
    SIMDISKMODEL model;
    model.modelCode = row.modelCode;
    model.width = row.width;
    model.height = row.height;
    model.fps = fps;
    for (const SIMKIND& k : kKinds) {
        if (k.kind != kind)
            continue;
        model.registers16 = k.registers16;
        model.chipVersion = k.chipVersion;
        model.framePerStart = k.chipVersion != 0;
        model.freeRunning = k.freeRunning;
        model.rowBytes = k.rowBytes;
        model.twoOutputs = k.twoOutputs;
        model.halfTransfers = k.halfTransfers;
    }
    if (std::find(std::begin(kOutputSizeKinds), std::end(kOutputSizeKinds), kind) != std::end(kOutputSizeKinds)) {
        model.widthRegister = kOutputWidthRegister;
        model.heightRegister = kOutputHeightRegister;
    }
    return model;
}

}  // namespace zmtest
