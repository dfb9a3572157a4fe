/*
 * Owns the life of an image's pixel block, from allocation through copying to release, and hands
 * the pixels to outside operations and procedures. The public creation calls check their
 * arguments, destroy the old content, write the layout and then allocate; drawable layouts also
 * get a painter over the block, and a failure after the old content is gone leaves the image
 * empty. The pixel pointer, the mapped buffer, the painter and the stride describe one block and
 * have to change together. The bridges at the end pass on descriptors, or raw pointers with
 * rectangles, and one of them clips and converts picture rows to memory rows first.
 */
#include "imaging/DibImage.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace {

// Pixel blocks are aligned for the vector kernels.
constexpr size_t kBitsAlignment = 64;

// CDibImage::PixelBytesMadeOnThisThread.
thread_local uint64_t t_PixelBytesMade = 0;

// A cleared pixel block. It comes from calloc, which hands a large block
// over in fresh pages from the system without writing them (an image of
// tens of megabytes is not cleared byte by byte and then written again);
// its start is moved up to the alignment, and the address calloc gave is
// kept just before it for FreeBits.
uint8_t* AllocateBits(size_t bytes)
{
    // Rounds up to whole 64-byte units, at least one: 100 bytes become 128, and calloc is asked
    // for 192, the extra 64 leaving room for the move below.
    const size_t rounded = (std::max<size_t>(bytes, 1) + kBitsAlignment - 1) / kBitsAlignment * kBitsAlignment;
    void* block = std::calloc(rounded + kBitsAlignment, 1);
    if (!block)
        return nullptr;
    // Adding the full 64 before masking moves the start up even when calloc's address is already
    // aligned, so there is room in front for the saved pointer: 0x1000 and 0x1010 both give
    // 0x1040.
    auto* bits = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(block) + kBitsAlignment) &
                                            ~uintptr_t(kBitsAlignment - 1));
    std::memcpy(bits - sizeof(block), &block, sizeof(block));
    return bits;
}

void FreeBits(uint8_t* bits)
{
    if (!bits)
        return;
    void* block = nullptr;
    // free must get the address calloc returned, not the aligned one, so only blocks from
    // AllocateBits may come here.
    std::memcpy(&block, bits - sizeof(block), sizeof(block));
    std::free(block);
}

void ResetHeader(BITMAPINFOHEADER& header)
{
    header = {};
    header.biSize = sizeof(BITMAPINFOHEADER);
}

// The default block handed to an operation when the caller gives none.
struct DEFAULTPARAM {
    IMGPARAM header;
    int32_t zero;
};
static_assert(sizeof(DEFAULTPARAM) == 12);

}  // namespace

int32_t DibStride(int32_t width, int32_t bitCount)
{
    // Computed in 64 bits so that a wide row cannot wrap before the range check. Five pixels of 24
    // bits take 15 bytes, and (15 + 3) with the two low bits cleared gives 16.
    const int64_t stride = (int64_t(width) * (bitCount / 8) + 3) & ~int64_t(3);
    return stride > INT32_MAX ? 0 : int32_t(stride);
}

CDibImage::CDibImage()
{
    ResetHeader(m_Header);
    std::memset(m_ColorTable, 0, sizeof(m_ColorTable));
}

CDibImage::CDibImage(const CDibImage& other) : CDibImage()
{
    // A failed copy is not reported here; the new image is then simply empty, which IsEmpty shows.
    Copy(&other);
}

CDibImage::~CDibImage()
{
    Destroy();
}

void CDibImage::Swap(CDibImage& other)
{
    // The painter and its view refer to the pixel block, not to the CDibImage holding them, so
    // they stay valid after changing owners. m_Mapped has to travel with m_pBits because
    // ReleasePixels looks at it to decide how the block is freed.
    std::swap(m_Header, other.m_Header);
    std::swap(m_hDC, other.m_hDC);
    std::swap(m_hBitmap, other.m_hBitmap);
    std::swap(m_hBrush, other.m_hBrush);
    std::swap(m_hFont, other.m_hFont);
    std::swap(m_hPen, other.m_hPen);
    std::swap(m_pBits, other.m_pBits);
    std::swap(m_Mapped, other.m_Mapped);
    std::swap(m_Width, other.m_Width);
    std::swap(m_Height, other.m_Height);
    std::swap(m_Stride, other.m_Stride);
    std::swap(m_BitCount, other.m_BitCount);
    std::swap(m_hOldBrush, other.m_hOldBrush);
    std::swap(m_hOldFont, other.m_hOldFont);
    std::swap(m_hOldPen, other.m_hOldPen);
    std::swap(m_ColorTable, other.m_ColorTable);
}

int CDibImage::Destroy()
{
    // The order matters: the slots put displaced objects back through the painter, so they go
    // first, and the painter and its view use the pixel memory, so they go before the block.
    ReleaseSlots();
    ReleasePainter();
    ReleasePixels();
    m_Width = 0;
    m_Height = 0;
    m_Stride = 0;
    m_BitCount = 0;
    ResetHeader(m_Header);
    return 0;
}

bool CDibImage::AllocatePixels(DIBBLOCK block)
{
    if (block == DIBBLOCK::Mapped) {
        // The mapped buffer owns the block and m_pBits only points into it; for a heap block
        // m_Mapped stays empty.
        m_Mapped = CMappedBuffer(ImageSize());
        m_pBits = m_Mapped.get();
    } else {
        m_pBits = AllocateBits(ImageSize());
    }
    if (!m_pBits)
        return false;
    // Counts successful allocations only and is not lowered on release, so callers compare two
    // readings.
    t_PixelBytesMade += ImageSize();
    return true;
}

uint64_t CDibImage::PixelBytesMadeOnThisThread()
{
    return t_PixelBytesMade;
}

void CDibImage::ReleasePixels()
{
    if (m_Mapped)
        m_Mapped.reset();
    else
        FreeBits(m_pBits);
    m_pBits = nullptr;
}

// Callers run AcceptableLayout first, which already proves the stride positive, so they ignore the
// result. biSize and biCompression are left to the caller.
bool CDibImage::SetLayout(int32_t width, int32_t height, int32_t bitCount)
{
    m_Header.biWidth = width;
    m_Header.biHeight = height;
    m_Header.biPlanes = 1;
    m_Header.biBitCount = uint16_t(bitCount);
    m_Width = width;
    m_Height = height;
    m_BitCount = uint16_t(bitCount);
    m_Stride = DibStride(width, bitCount);
    return m_Stride > 0;
}

namespace {

// The checks every creation call shares; they come before anything is
// destroyed.
bool AcceptableLayout(int32_t width, int32_t height, int32_t bitCount)
{
    if (width < 1 || height < 1 || bitCount < 8 || bitCount > 64)
        return false;
    // The product is taken in 64 bits; 16384 x 16384 is exactly 2^28 and still passes.
    if (int64_t(width) * height > kDibMaxPixels)
        return false;
    // The pixel limit alone does not bound a row: 2^28 x 1 pixels of 64 bits need 2^31 bytes, one
    // more than a stride can hold, and are refused here.
    return DibStride(width, bitCount) > 0;
}

}  // namespace

bool CDibImage::Create(int32_t width, int32_t height, int32_t bitCount, DIBBLOCK block)
{
    if (!AcceptableLayout(width, height, bitCount))
        return false;
    Destroy();
    SetLayout(width, height, bitCount);
    m_Header.biCompression = BI_RGB;
    return CreateSection(nullptr, block);
}

bool CDibImage::CreateFromInfo(const BITMAPINFOHEADER* header)
{
    if (!header || !AcceptableLayout(header->biWidth, header->biHeight, header->biBitCount))
        return false;
    // Taken before Destroy, which resets m_Header, in case the caller passed this image's own
    // header.
    const BITMAPINFOHEADER copy = *header;
    Destroy();
    m_Header = copy;
    SetLayout(copy.biWidth, copy.biHeight, copy.biBitCount);
    return CreateSection(nullptr);
}

bool CDibImage::CreateLike(const CDibImage& other)
{
    // An image cannot be made like itself, since Destroy would wipe the layout about to be read.
    if (&other == this || !AcceptableLayout(other.m_Width, other.m_Height, other.m_BitCount))
        return false;
    Destroy();
    m_Header = other.m_Header;
    SetLayout(other.m_Width, other.m_Height, other.m_BitCount);
    return CreateSection(&other);
}

bool CDibImage::CreateMemory(int32_t width, int32_t height, int32_t bitCount, DIBBLOCK block)
{
    if (!AcceptableLayout(width, height, bitCount))
        return false;
    Destroy();
    SetLayout(width, height, bitCount);
    m_Header.biCompression = BI_RGB;
    if (!AllocatePixels(block)) {
        Destroy();
        return false;
    }
    if (bitCount == 8)
        SetPalette(0, nullptr, 0, 0);
    return true;
}

bool CDibImage::CreateSection(const CDibImage* reference, DIBBLOCK block)
{
    if (!AllocatePixels(block)) {
        Destroy();
        return false;
    }
    // MakePainter also succeeds for layouts without a paint format, so a 48-bit image passes here
    // with m_hDC still null.
    if (!MakePainter()) {
        Destroy();
        return false;
    }
    if (m_BitCount == 8) {
        if (reference && reference->m_hDC)
            SetPalette(2, reference->m_ColorTable, 0, 256);
        else
            SetPalette(0, nullptr, 0, 0);
    }
    return true;
}

bool CDibImage::Copy(const CDibImage* source)
{
    if (!source || source == this || !AcceptableLayout(source->m_Width, source->m_Height, source->m_BitCount))
        return false;
    // A drawable source gives a drawable copy; the whole block is copied, row
    // padding included, so the copy is byte for byte the source.
    if (source->m_hDC || !source->m_pBits) {
        // The new block comes from the heap even when the source's is mapped.
        if (!CreateLike(*source))
            return false;
    } else {
        if (!CreateMemory(source->m_Width, source->m_Height, source->m_BitCount))
            return false;
        // CreateMemory wrote a fresh header and, for 8 bits, a grey ramp; both give way to the
        // source's.
        m_Header = source->m_Header;
        std::memcpy(m_ColorTable, source->m_ColorTable, sizeof(m_ColorTable));
    }
    if (!source->m_pBits)
        return false;
    std::memcpy(m_pBits, source->m_pBits, ImageSize());
    return true;
}

bool CDibImage::CopyInPlace(const CDibImage& source)
{
    // Equal width, height and bit count imply an equal stride, so one ImageSize fits both blocks.
    // The existing view and painter stay valid because the block is not replaced.
    if (&source == this || IsEmpty() || source.IsEmpty() || source.m_Width != m_Width ||
        source.m_Height != m_Height || source.m_BitCount != m_BitCount || (source.m_hDC == nullptr) != (m_hDC == nullptr))
        return false;
    m_Header = source.m_Header;
    std::memcpy(m_ColorTable, source.m_ColorTable, sizeof(m_ColorTable));
    std::memcpy(m_pBits, source.m_pBits, ImageSize());
    return true;
}

bool CDibImage::SetPalette(int mode, const RGBQUAD* colours, int first, int count)
{
    if (mode == 0) {
        for (int i = 0; i < 256; ++i)
            m_ColorTable[i] = RGBQUAD{uint8_t(i), uint8_t(i), uint8_t(i), 0};
    } else if (mode == 2 && colours) {
        // Clamping first before count keeps the copy inside the table: first 250 with count 20
        // copies 6 entries, and first 300 copies none.
        first = std::clamp(first, 0, 256);
        count = std::clamp(count, 0, 256 - first);
        std::memcpy(m_ColorTable + first, colours, size_t(count) * sizeof(RGBQUAD));
    }
    return true;
}

IMGDESC CDibImage::Describe(const RECT* roi) const
{
    IMGDESC desc = {};
    desc.size = IMGDESC_SIZE;
    desc.width = m_Width;
    desc.height = m_Height;
    desc.stride = m_Stride;
    desc.bitCount = m_BitCount;
    desc.bits = m_pBits;
    // A given region is passed on as it is, without clipping to the image.
    if (roi)
        desc.roi = IMGRECT{roi->left, roi->top, roi->right, roi->bottom};
    else
        desc.roi = IMGRECT{0, 0, m_Width, m_Height};
    return desc;
}

IMGRESULT CDibImage::ApplyOperation(IMGOPFUNC operation, const CDibImage* second, IMGPARAM* param,
                                    const RECT* roi, const RECT* secondRoi, void* reserved, intptr_t user)
{
    if (!operation)
        return IMG_ERR_NULL;
    IMGDESC dst = Describe(roi);  // the resize operations write their converted regions into it
    IMGDESC src = {};
    if (second)
        src = second->Describe(secondRoi);
    // This block lives only for the call, so whatever an operation reports into it is lost; a
    // caller who wants results passes its own.
    DEFAULTPARAM defaults = {{sizeof(DEFAULTPARAM), IMGPARAM_DEFAULT}, 0};
    if (!param)
        param = &defaults.header;
    return operation(&dst, second ? &src : nullptr, param, reserved, user);
}

bool CDibImage::ClipRects(const CDibImage* source, RECT* srcRect, int* x, int* y) const
{
    // The overlap, in source picture coordinates, of the source rectangle, the
    // source image and the destination image moved back by the placement.
    const int64_t dx = int64_t(*x) - srcRect->left;
    // dx and dy turn source coordinates into destination ones, in 64 bits so that extreme
    // placements cannot overflow. Example: a whole 50 x 40 source placed at (-10, 60) on a 100 x
    // 80 image gives dx -10 and dy 60, so columns 10 to 50 and picture rows 0 to 20 overlap. The
    // results are *x = 0, *y = 80 - (20 + 60) = 0 and source memory rows 20 to 40.
    const int64_t dy = int64_t(*y) - srcRect->top;
    const int64_t left = std::max<int64_t>({srcRect->left, 0, -dx});
    const int64_t top = std::max<int64_t>({srcRect->top, 0, -dy});
    const int64_t right = std::min<int64_t>({srcRect->right, source->m_Width, m_Width - dx});
    const int64_t bottom = std::min<int64_t>({srcRect->bottom, source->m_Height, m_Height - dy});
    if (left >= right || top >= bottom) {
        *srcRect = RECT{0, 0, 0, 0};
        *x = 0;
        *y = 0;
        return false;
    }
    *x = int(left + dx);
    *y = int(m_Height - (bottom + dy));
    *srcRect = RECT{int32_t(left), int32_t(source->m_Height - bottom), int32_t(right),
                    int32_t(source->m_Height - top)};
    // Both areas now start at their lowest memory row, so a procedure can step upwards through
    // source and destination together.
    return true;
}

intptr_t CDibImage::ApplyBlitProc(BLITPROC procedure, const CDibImage* source, const RECT* srcRect, int x, int y,
                                  intptr_t user1, intptr_t user2)
{
    if (!source || !source->m_pBits || !m_pBits)
        return 0;
    // Works on a copy because ClipRects rewrites the rectangle; x and y are this call's own
    // parameters and are overwritten too.
    RECT rect = srcRect ? *srcRect : RECT{0, 0, source->m_Width, source->m_Height};
    if (!ClipRects(source, &rect, &x, &y) || !procedure)
        return 0;
    return procedure(m_pBits, source->m_pBits, &rect, x, y, uint16_t(BytesPerPixel()),
                     uint16_t(source->BytesPerPixel()), m_Stride, source->m_Stride, user1, user2);
}

intptr_t CDibImage::ApplyStretchProc(STRETCHPROC procedure, const CDibImage* source, const RECT* srcRect,
                                     const RECT* dstRect, intptr_t user1, intptr_t user2)
{
    if (!procedure || !source || !source->m_pBits || !m_pBits)
        return 0;
    RECT dst = dstRect ? *dstRect : RECT{0, 0, m_Width, m_Height};
    RECT src = srcRect ? *srcRect : RECT{0, 0, source->m_Width, source->m_Height};
    // The procedure gets the destination rectangle first, the reverse of this method's parameters.
    // Both stay in the caller's coordinates, and the two image sizes go along because nothing has
    // been clipped.
    return procedure(m_pBits, source->m_pBits, &dst, &src, SIZE{m_Width, m_Height},
                     SIZE{source->m_Width, source->m_Height}, uint16_t(BytesPerPixel()),
                     uint16_t(source->BytesPerPixel()), m_Stride, source->m_Stride, user1, user2);
}
