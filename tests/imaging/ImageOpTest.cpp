// The check order every image operation follows, one row per outcome.
#include "imaging/ImageOp.h"

#include "imaging/ApplyLut.h"
#include "imaging/Binarize.h"
#include "imaging/DefectCorrect.h"
#include "imaging/Demosaic.h"
#include "imaging/GradientFill.h"
#include "imaging/ImageStats.h"
#include "imaging/OrientationDepth.h"
#include "imaging/ReduceTo8.h"
#include "imaging/SensorDecode.h"
#include "imaging/WhiteBalance.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Stand-ins for operations of each source kind, with the block type 6
// (least size 88); they only run the common checks.
template <ImgSource Source>
IMGRESULT ProbeOp(const IMGDESC* dst, const IMGDESC* src, IMGPARAM* param, void*, intptr_t)
{
    bool useDefaults = false;
    return ImgCheckCall({dst, src, param, Source, IMGPARAM_CORRECT, IMGPARAM_CORRECT_SIZE}, &useDefaults);
}

struct Block88 {
    IMGPARAM header;
    uint8_t rest[80];
};
static_assert(sizeof(Block88) == 88);

uint8_t g_Pixels[16 * 8];

// Rows of whole 32-bit words, as bitmaps hold them.
int32_t DibStrideOf(int32_t width, int32_t bitCount)
{
    return (width * bitCount + 31) / 32 * 4;
}

IMGDESC GoodDesc()
{
    return IMGDESC{IMGDESC_SIZE, 4, 8, 16, 32, g_Pixels, {0, 0, 4, 8}};
}

// One call: sound descriptors and a sound block, changed by a case.
struct Call {
    IMGDESC dst = GoodDesc();
    IMGDESC src = GoodDesc();
    Block88 block = {{sizeof(Block88), IMGPARAM_CORRECT}, {}};
    bool dropDst = false;
    bool dropSrc = false;
    bool dropBlock = false;
};

struct CheckCase {
    const char* name;
    void (*change)(Call& c);
    ImgSource source;
    IMGRESULT expected;
};

#define CHANGE(...) [](Call & c) { (void)c; __VA_ARGS__; }

const CheckCase kCheckOrder[] = {
    {"all present and sound", CHANGE(), ImgSource::Required, IMG_OK},
    {"no destination", CHANGE(c.dropDst = true), ImgSource::Required, IMG_ERR_NULL},
    {"no block", CHANGE(c.dropBlock = true), ImgSource::None, IMG_ERR_NULL},
    {"no required source", CHANGE(c.dropSrc = true), ImgSource::Required, IMG_ERR_NULL},
    {"nothing at all", CHANGE(c.dropDst = c.dropSrc = c.dropBlock = true), ImgSource::Required, IMG_ERR_NULL},
    {"missing optional source", CHANGE(c.dropSrc = true), ImgSource::Optional, IMG_OK},
    {"null before size", CHANGE(c.dst.size = 47; c.dropBlock = true), ImgSource::None, IMG_ERR_NULL},
    {"destination size 47", CHANGE(c.dst.size = 47), ImgSource::Required, IMG_ERR_SIZE},
    {"size before block type", CHANGE(c.dst.size = 47; c.block.header.type = 5), ImgSource::Required,
     IMG_ERR_SIZE},
    {"required source size 47", CHANGE(c.src.size = 47), ImgSource::Required, IMG_ERR_SIZE},
    {"optional source not size-tested", CHANGE(c.src.size = 0), ImgSource::Optional, IMG_OK},
    {"ignored source not looked at", CHANGE(c.src = IMGDESC{}), ImgSource::None, IMG_OK},
    {"foreign block type", CHANGE(c.block.header.type = 5), ImgSource::Required, IMG_ERR_PARAMTYPE},
    {"block type before its size", CHANGE(c.block.header = {4, 5}), ImgSource::Required, IMG_ERR_PARAMTYPE},
    {"block size 87", CHANGE(c.block.header.size = 87), ImgSource::Required, IMG_ERR_SIZE},
    {"larger block", CHANGE(c.block.header.size = 4096), ImgSource::Required, IMG_OK},
    {"defaults with size 0", CHANGE(c.block.header = {0, IMGPARAM_DEFAULT}), ImgSource::Required, IMG_OK},
    {"block before descriptor", CHANGE(c.block.header.size = 87; c.dst.width = 0), ImgSource::Required,
     IMG_ERR_SIZE},
    {"width 0 and no bits", CHANGE(c.dst.width = 0; c.dst.bits = nullptr), ImgSource::Required, IMG_ERR_WIDTH},
    {"height 0", CHANGE(c.dst.height = 0; c.dst.stride = 0), ImgSource::Required, IMG_ERR_HEIGHT},
    {"stride 0", CHANGE(c.dst.stride = 0; c.dst.bitCount = 0), ImgSource::Required, IMG_ERR_STRIDE},
    {"stride below the row", CHANGE(c.dst.stride = 15; c.dst.bits = nullptr), ImgSource::Required,
     IMG_ERR_STRIDE},
    {"stride of just the row", CHANGE(c.dst.width = 3; c.dst.stride = 12; c.dst.roi.right = 3),
     ImgSource::Required, IMG_OK},
    {"upward stride below the row", CHANGE(c.dst.stride = -15), ImgSource::Required, IMG_ERR_STRIDE},
    {"upward stride of a row", CHANGE(c.dst.stride = -16), ImgSource::Required, IMG_OK},
    {"height before stride", CHANGE(c.dst.height = 0; c.dst.stride = 4), ImgSource::Required, IMG_ERR_HEIGHT},
    {"source stride below the row", CHANGE(c.src.stride = 4), ImgSource::Required, IMG_ERR_STRIDE},
    {"optional source stride", CHANGE(c.src.stride = 4), ImgSource::Optional, IMG_ERR_STRIDE},
    {"bit count 0", CHANGE(c.dst.bitCount = 0; c.dst.bits = nullptr), ImgSource::Required, IMG_ERR_FORMAT},
    {"no bits", CHANGE(c.dst.bits = nullptr; c.dst.roi = {}), ImgSource::Required, IMG_ERR_NOBITS},
    {"empty region", CHANGE(c.dst.roi = {2, 2, 2, 3}), ImgSource::Required, IMG_ERR_ROI},
    {"destination before source", CHANGE(c.dst.roi = {}; c.src.width = 0), ImgSource::Required, IMG_ERR_ROI},
    {"source width 0", CHANGE(c.src.width = 0), ImgSource::Required, IMG_ERR_WIDTH},
    {"optional source checked", CHANGE(c.src.bits = nullptr), ImgSource::Optional, IMG_ERR_NOBITS},
    {"ignored source not checked", CHANGE(c.src.bits = nullptr), ImgSource::None, IMG_OK},
};

IMGRESULT RunCase(const CheckCase& k)
{
    Call c;
    k.change(c);
    const IMGDESC* d = c.dropDst ? nullptr : &c.dst;
    const IMGDESC* s = c.dropSrc ? nullptr : &c.src;
    IMGPARAM* p = c.dropBlock ? nullptr : &c.block.header;
    switch (k.source) {
    case ImgSource::None: return ProbeOp<ImgSource::None>(d, s, p, nullptr, 0);
    case ImgSource::Required: return ProbeOp<ImgSource::Required>(d, s, p, nullptr, 0);
    case ImgSource::Optional: return ProbeOp<ImgSource::Optional>(d, s, p, nullptr, 0);
    }
    return IMG_OK;
}

}  // namespace

TEST(ImageOp, CheckOrderTable)
{
    for (const CheckCase& c : kCheckOrder)
        EXPECT_EQ(RunCase(c), c.expected) << c.name;
}

TEST(ImageOp, DefaultsAreReportedAndSizeIgnored)
{
    IMGDESC dst = GoodDesc();
    const IMGPARAM defaults = {0, IMGPARAM_DEFAULT};
    bool useDefaults = false;
    EXPECT_EQ(ImgCheckCall({&dst, nullptr, &defaults, ImgSource::None, IMGPARAM_STATS, IMGPARAM_STATS_SIZE},
                           &useDefaults),
              IMG_OK);
    EXPECT_TRUE(useDefaults);
    Block88 own = {};
    own.header = {sizeof(own), IMGPARAM_CORRECT};
    EXPECT_EQ(ImgCheckCall({&dst, nullptr, &own.header, ImgSource::None, IMGPARAM_CORRECT, 88}, &useDefaults),
              IMG_OK);
    EXPECT_FALSE(useDefaults);
}

TEST(ImageOp, RegionOfInterestTable)
{
    struct {
        IMGRECT roi;
        IMGRESULT expected;
    } const cases[] = {
        {{0, 0, 4, 8}, IMG_OK},    {{3, 7, 4, 8}, IMG_OK},    {{0, 0, 5, 8}, IMG_ERR_ROI},
        {{4, 0, 4, 8}, IMG_ERR_ROI}, {{0, -1, 4, 8}, IMG_ERR_ROI}, {{0, 0, 4, 0}, IMG_ERR_ROI},
        {{-1, 0, 4, 8}, IMG_ERR_ROI}, {{0, 0, 4, 9}, IMG_ERR_ROI}, {{2, 0, 1, 8}, IMG_ERR_ROI},
        {{0, 8, 4, 8}, IMG_ERR_ROI},
    };
    for (const auto& c : cases) {
        IMGDESC d = GoodDesc();
        d.roi = c.roi;
        EXPECT_EQ(CheckImgDesc(&d), c.expected)
            << c.roi.left << "," << c.roi.top << "," << c.roi.right << "," << c.roi.bottom;
    }
}

TEST(ImageOp, BlockSizesAndLayouts)
{
    EXPECT_EQ(offsetof(IMGDESC, bits), 24u);
    EXPECT_EQ(offsetof(IMGDESC, roi), 32u);
    struct {
        int32_t bitCount;
        int32_t bytes;
    } const layouts[] = {{8, 1}, {16, 2}, {24, 3}, {32, 4}, {48, 6}, {64, 8}, {0, 0}, {12, 0}};
    for (const auto& l : layouts)
        EXPECT_EQ(ImgBytesPerPixel(l.bitCount), l.bytes) << l.bitCount;
}

namespace {

// A descriptor of width 100 and 2 rows over bytes rows of stride bytes; the
// bytes after its rows stay as filled unless an operation writes past them.
struct GUARDED {
    explicit GUARDED(int32_t stride, int32_t bitCount) : bytes(4096, 0xA5)
    {
        desc = {IMGDESC_SIZE, 100, 2, stride, bitCount, bytes.data(), {0, 0, 100, 2}};
    }
    std::vector<uint8_t> bytes;
    IMGDESC desc;
};

}  // namespace

// A descriptor whose rows are closer together than its pixels need is
// refused by every operation that checks its descriptors, before a byte is
// written, as destination and as source. (The two resize operations check
// none: their callers hand them images' own descriptors.)
TEST(ImageOp, ShortStrideRefusedByEveryOperation)
{
    struct {
        const char* name;
        IMGOPFUNC op;
        bool readsSource;
    } const ops[] = {
        {"ImgGradientFill", ImgGradientFill, false},
        {"ImgApplyLut", ImgApplyLut, true},
        {"ImgBinarize", ImgBinarize, true},
        {"ImgConvertFromRgb", ImgConvertFromRgb, true},
        {"ImgCorrectDefects", ImgCorrectDefects, false},
        {"ImgDemosaic", ImgDemosaic, true},
        {"ImgWindowMean", ImgWindowMean, false},
        {"ImgHistogram", ImgHistogram, false},
        {"ImgEdgeStrength", ImgEdgeStrength, true},
        {"ImgApplyOrientation", ImgApplyOrientation, true},
        {"ImgShiftToDataBits", ImgShiftToDataBits, true},
        {"ImgReduceDepth", ImgReduceDepth, true},
        {"ImgShiftFromDataBitsSwapRBFlip", ImgShiftFromDataBitsSwapRBFlip, true},
        {"ImgReduceTo8", ImgReduceTo8, true},
        {"ImgMirror", ImgMirror, false},
        {"ImgExpandRows", ImgExpandRows, false},
        {"ImgSensorDecode", ImgSensorDecode, true},
        {"ImgWhiteBalance", ImgWhiteBalance, false},
    };
    IMGPARAM defaults = {sizeof(IMGPARAM), IMGPARAM_DEFAULT};
    for (const auto& o : ops)
        for (int32_t bitCount : {8, 24, 48}) {
            // 100 pixels in rows 4 bytes apart: 100 to 600 bytes a row.
            GUARDED shortDst(4, bitCount), sound(DibStrideOf(100, bitCount), bitCount);
            const std::vector<uint8_t> before = shortDst.bytes;
            EXPECT_EQ(o.op(&shortDst.desc, &sound.desc, &defaults, nullptr, 0), IMG_ERR_STRIDE)
                << o.name << " " << bitCount;
            EXPECT_EQ(shortDst.bytes, before) << o.name << " " << bitCount;
            if (!o.readsSource)
                continue;
            GUARDED shortSrc(-4, bitCount), dst(DibStrideOf(100, bitCount), bitCount);
            shortSrc.desc.bits = shortSrc.bytes.data() + 8;
            EXPECT_EQ(o.op(&dst.desc, &shortSrc.desc, &defaults, nullptr, 0), IMG_ERR_STRIDE)
                << o.name << " source " << bitCount;
        }
}
