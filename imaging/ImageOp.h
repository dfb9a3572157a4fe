#pragma once
// The shape shared by every image operation: the image descriptor, the
// parameter-block header, the result codes and the fixed order of checks.
// Operations read and write only the memory their descriptors and block point
// to; they use no Qt and no application state.
#include <cstdint>

// Descriptor of one image and its region of interest. Rows are counted in
// memory order from bits (row r starts at bits + r * stride); for bottom-up
// bitmaps memory row 0 is the lowest picture row. The ROI is half-open.
struct IMGRECT {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

struct IMGDESC {
    uint32_t size;  // 48
    int32_t width;
    int32_t height;
    int32_t stride;
    int32_t bitCount;  // IMGBITCOUNT
    void* bits;
    IMGRECT roi;
};
static_assert(sizeof(IMGDESC) == 48);

inline constexpr uint32_t IMGDESC_SIZE = 48;

// IMGBITCOUNT: 8 grey or raw sample; 16 one sample with IMGDATABITS
// significant bits, right-aligned; 24 B,G,R; 32 B,G,R,X; 48 B,G,R 16-bit;
// 64 B,G,R,X 16-bit.
inline constexpr int32_t IMGDATABITS_DEFAULT = 10;

// Header that begins every parameter block.
struct IMGPARAM {
    uint32_t size;  // bytes of the whole block
    int32_t type;   // IMGPARAMTYPE
};
static_assert(sizeof(IMGPARAM) == 8);

enum IMGPARAMTYPE : int32_t {
    IMGPARAM_DEFAULT = 1,
    IMGPARAM_BAYER = 2,
    IMGPARAM_RESIZE = 3,
    IMGPARAM_LUT = 4,
    IMGPARAM_CONVERT = 5,
    IMGPARAM_CORRECT = 6,
    IMGPARAM_STATS = 7,
    IMGPARAM_FLIP = 8,
    IMGPARAM_FILL = 9,
    IMGPARAM_FORMAT = 10,
};

// Least block size of each type.
inline constexpr uint32_t IMGPARAM_BAYER_SIZE = 72;
inline constexpr uint32_t IMGPARAM_RESIZE_SIZE = 28;
inline constexpr uint32_t IMGPARAM_LUT_SIZE = 96;
inline constexpr uint32_t IMGPARAM_CONVERT_SIZE = 24;
inline constexpr uint32_t IMGPARAM_CORRECT_SIZE = 88;
inline constexpr uint32_t IMGPARAM_STATS_SIZE = 320;
inline constexpr uint32_t IMGPARAM_FLIP_SIZE = 24;
inline constexpr uint32_t IMGPARAM_FILL_SIZE = 20;
inline constexpr uint32_t IMGPARAM_FORMAT_SIZE = 24;

enum IMGRESULT : int32_t {
    IMG_OK = 0,
    IMG_ERR_NULL = 1,
    IMG_ERR_PARAMTYPE = 2,
    IMG_ERR_SIZE = 3,
    IMG_ERR_WIDTH = 4,
    IMG_ERR_HEIGHT = 5,
    IMG_ERR_STRIDE = 6,
    IMG_ERR_FORMAT = 7,
    IMG_ERR_NOBITS = 8,
    IMG_ERR_ROI = 9,
    // 10 is not used.
    IMG_ERR_NOTIMPL = 11,
    IMG_ERR_MODE = 12,
};

// An operation: destination, source (null where none), parameter block,
// reserved (null) and user value (0); the last two are handed on unchanged.
using IMGOPFUNC = IMGRESULT (*)(IMGDESC* dst, IMGDESC* src, IMGPARAM* param, void* reserved,
                                intptr_t user);

// Checks one descriptor: width, height, stride (0, or |stride| below the
// bytes of width pixels of bitCount), bitCount, bits, then the ROI.
IMGRESULT CheckImgDesc(const IMGDESC* desc);

// How an operation uses its source descriptor.
enum class ImgSource {
    None,      // ignored
    Required,  // must be given; size-tested and checked
    Optional,  // checked when given, never size-tested
};

struct IMGCALL {
    const IMGDESC* dst;
    const IMGDESC* src;
    const IMGPARAM* param;
    ImgSource source;
    int32_t type;        // the operation's own block type
    uint32_t leastSize;  // its least block size
};

// Steps 1 to 5 of the check order shared by every operation: missing
// pointers, descriptor sizes, block type, block size, then CheckImgDesc on
// the destination and on the source. *useDefaults tells whether the block asks
// for the operation's own defaults (its size is then not tested).
IMGRESULT ImgCheckCall(const IMGCALL& call, bool* useDefaults);

// The caller's block as its own type, or the defaults made by init into
// local when the block asks for defaults. Operations that report through
// their block write into what the writable form gives.
template <class Block, class Init>
const Block* ImgResolveBlock(const IMGPARAM* param, bool useDefaults, Block& local, Init init)
{
    if (!useDefaults)
        return reinterpret_cast<const Block*>(param);
    init(&local);
    return &local;
}
template <class Block, class Init>
Block* ImgResolveBlock(IMGPARAM* param, bool useDefaults, Block& local, Init init)
{
    if (!useDefaults)
        return reinterpret_cast<Block*>(param);
    init(&local);
    return &local;
}

// Pixel-to-pixel operations process the smaller of the two ROI widths and
// heights.
inline int32_t ImgRoiWidth(const IMGDESC& d) { return d.roi.right - d.roi.left; }
inline int32_t ImgRoiHeight(const IMGDESC& d) { return d.roi.bottom - d.roi.top; }

// First byte of row r of an image.
inline uint8_t* ImgRow(const IMGDESC& d, int32_t r)
{
    return static_cast<uint8_t*>(d.bits) + intptr_t(r) * d.stride;
}

// Bytes per pixel of a layout, 0 for an unknown one.
int32_t ImgBytesPerPixel(int32_t bitCount);
