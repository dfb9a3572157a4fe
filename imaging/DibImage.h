#pragma once
// The in-memory image: the unit of every frame, file and display operation.
//
// Pixels are a bottom-up bitmap (memory row 0 is the lowest picture row), rows
// m_Stride bytes apart, in the layouts of IMGBITCOUNT. An image of 8, 16, 24
// or 32 bits is a drawable image: it carries a painter (m_hDC) on a QImage
// view of the same memory (m_hBitmap), flipped so that drawing in picture
// coordinates (y down from the top) lands upright. Other bit counts, and
// images made by CreateMemory, are memory-only: plain pixels without a
// painter; the pixel operations work the same on both kinds. Areas, fills,
// rectangle outlines, axis-parallel lines and text cover the same pixels as
// on a top-down surface; slanted lines and curves may differ by a pixel where
// the rasteriser breaks a tie, and single points drawn with drawPoint land a
// row higher (fill a 1 x 1 rectangle for an exact pixel).
//
// The image operations (ApplyOperation) and the pixel procedures
// (ApplyBlitProc, ApplyStretchProc) reach the pixels through the bridges below.
#include "imaging/ImageOp.h"
#include "imaging/PixelProc.h"
#include "platform/MappedBuffer.h"
#include "platform/WinTypes.h"

#include <cstddef>
#include <cstdint>

class QBrush;
class QFont;
class CBandPool;
class QImage;
class QPainter;
class QPen;

// Where an image's pixel block comes from: the heap, cleared; or mapped from
// the system, where it reads as zeros and takes memory only as it is
// written, with a page on either side that faults when touched. Mapped
// blocks suit images made once and written many times, such as the frame
// rings of a capture, whose start then clears nothing.
enum class DIBBLOCK { Heap, Mapped };

class CDibImage {
public:
    CDibImage();
    // Makes the image a copy of other (CDibImage::Copy).
    CDibImage(const CDibImage& other);
    CDibImage& operator=(const CDibImage&) = delete;
    ~CDibImage();

    // ---- lifetime --------------------------------------------------------
    // Releases everything; the image becomes empty. Returns 0.
    int Destroy();
    // Each creation call first checks its arguments (a refused call leaves
    // the image as it was), then destroys the current content. Images of more
    // than 2^28 pixels are refused, as are bit counts below 8 or above 64.
    bool Create(int32_t width, int32_t height, int32_t bitCount, DIBBLOCK block = DIBBLOCK::Heap);
    // Takes width, height and bit count from a bottom-up header (copied as it
    // is); top-down headers are refused.
    bool CreateFromInfo(const BITMAPINFOHEADER* header);
    // Same header, size and bit count as other (and its colour table for 8
    // bits); pixels are zero.
    bool CreateLike(const CDibImage& other);
    // A memory-only image with zeroed pixels.
    bool CreateMemory(int32_t width, int32_t height, int32_t bitCount, DIBBLOCK block = DIBBLOCK::Heap);
    // Makes the image an exact copy of source: a drawable source gives a
    // drawable copy, a memory-only source a memory-only copy.
    bool Copy(const CDibImage* source);
    // Copy without remaking anything: when this image already has source's
    // size, bit count and kind (drawable or memory-only), takes its header,
    // colour table and pixels into the pixels it has, keeping its painter
    // and drawing tools; false (nothing changed) otherwise.
    bool CopyInPlace(const CDibImage& source);
    // The last step of Create, CreateFromInfo and CreateLike: allocates the
    // pixels for m_Header and, for a drawable bit count, makes the painter.
    // An 8-bit image takes reference's colour table, or the grey ramp.
    bool CreateSection(const CDibImage* reference, DIBBLOCK block = DIBBLOCK::Heap);
    // Exchanges everything with other: pixels, painter and layout move
    // together, nothing is copied.
    void Swap(CDibImage& other);
    // The bytes of pixels images have been given on the calling thread since
    // it started: what a step costs in pictures made shows as the growth.
    static uint64_t PixelBytesMadeOnThisThread();

    // ---- pixels ----------------------------------------------------------
    bool IsEmpty() const { return m_pBits == nullptr; }
    int32_t BytesPerPixel() const { return m_BitCount / 8; }
    size_t ImageSize() const { return size_t(m_Stride) * size_t(m_Height); }
    // First byte of a memory row (0 = bottom row of the picture).
    uint8_t* Row(int32_t memoryRow) const { return m_pBits + ptrdiff_t(memoryRow) * m_Stride; }
    // First byte of a picture row (0 = top row).
    uint8_t* PictureRow(int32_t pictureRow) const { return Row(m_Height - 1 - pictureRow); }
    // The descriptor of this image for one operation call; roi null = whole.
    IMGDESC Describe(const RECT* roi) const;
    // The 256-entry colour table of an 8-bit image.
    const RGBQUAD* ColorTable() const { return m_ColorTable; }
    // A QImage over the pixels (no copy), rows in memory order, so the
    // picture appears upside down in it; null for a layout Qt lacks (48 and
    // 64 bits). Valid while the image lives unchanged.
    QImage MemoryView() const;
    // The picture upright in 32-bit RGB, the layout a window's surface
    // takes without conversion (8-bit pixels through the colour table),
    // written into picture, which keeps its memory when its size and layout
    // already fit. Null for a layout Qt lacks. With a pool the rows are
    // written in bands on it.
    void UprightRgb32(QImage& picture, CBandPool* pool = nullptr) const;

    // ---- drawing (picture coordinates; null rectangle = whole) -------------
    // Copies srcRect of source to (x, y). Returns non-zero on success.
    int Blt(const CDibImage* source, const RECT* srcRect, int x, int y);
    // Draws the source's pixel block (a memory-only source too) at (x, y);
    // srcRect's left and top count columns and rows from the source's bottom
    // row, as the bitmap-to-device transfer of the platform counts them.
    int BltBits(const CDibImage* source, const RECT* srcRect, int x, int y);
    // Scales srcRect of source into dstRect of this image.
    int Stretch(const CDibImage* source, const RECT* dstRect, const RECT* srcRect);
    // Fills rect with a solid colour (0x00BBGGRR).
    int Fill(const RECT* rect, COLORREF colour);
    // Mode 0: grey ramp into all 256 entries; mode 2: count entries from
    // colours into the table from entry first; other modes do nothing.
    bool SetPalette(int mode, const RGBQUAD* colours, int first, int count);
    // Replace the font, pen or brush that drawing uses. False on a
    // memory-only image (nothing is held then).
    bool SetFont(const LOGFONTW& font);
    bool SetPen(int style, int width, COLORREF colour);
    bool SetSolidPen(int width, COLORREF colour);
    bool SetBrush(const QBrush& brush);

    // ---- bridges ---------------------------------------------------------
    // Runs an image operation with this image as destination and second (or
    // null) as source; null regions are the whole images; a null block asks
    // the operation for its defaults. Returns the operation's result.
    // The block is the caller's to read back: operations that report (white
    // balance, statistics, defect correction) write into it.
    IMGRESULT ApplyOperation(IMGOPFUNC operation, const CDibImage* second = nullptr, IMGPARAM* param = nullptr,
                             const RECT* roi = nullptr, const RECT* secondRoi = nullptr, void* reserved = nullptr,
                             intptr_t user = 0);
    // Clips srcRect (picture coordinates of source, null = whole) placed at
    // (x, y) against both images and calls the procedure on the overlap in
    // memory rows. Returns its result, or 0 when there is nothing to do.
    intptr_t ApplyBlitProc(BLITPROC procedure, const CDibImage* source, const RECT* srcRect, int x, int y,
                           intptr_t user1, intptr_t user2);
    // Calls a stretching procedure from srcRect of source onto dstRect of
    // this image (null = whole images); no clipping, no row conversion.
    intptr_t ApplyStretchProc(STRETCHPROC procedure, const CDibImage* source, const RECT* srcRect,
                              const RECT* dstRect, intptr_t user1, intptr_t user2);
    // The clipping step of ApplyBlitProc. On overlap: *x is the first
    // destination column, *y the first destination memory row and *srcRect
    // the source area in memory rows; true. Otherwise all zero and false.
    bool ClipRects(const CDibImage* source, RECT* srcRect, int* x, int* y) const;

    // ---- files -----------------------------------------------------------
    // BMP: the whole file, or bytes of a file image / packed bitmap. A
    // drawable image keeps its size and gets the bitmap drawn into it.
    int LoadBmpFile(const char16_t* path);
    int LoadBmpMemory(const uint8_t* data, size_t size);
    int LoadPackedDib(const uint8_t* data, size_t size);
    int SaveBmpFile(const char16_t* path) const;
    // GIF and any other picture Qt's readers know, as a 24-bit image.
    int LoadPictureFile(const char16_t* path);
    // A picture of resource type "PNG" of the program's own module.
    int LoadPngResource(int id, const char16_t* type);

    // ---- fields ----------------------------------------------------------
    BITMAPINFOHEADER m_Header;
    QPainter* m_hDC = nullptr;      // painter on m_hBitmap; null when memory-only
    QImage* m_hBitmap = nullptr;    // view of m_pBits; null when memory-only
    QBrush* m_hBrush = nullptr;     // selected brush, owned
    QFont* m_hFont = nullptr;       // selected font, owned
    QPen* m_hPen = nullptr;         // selected pen, owned
    uint8_t* m_pBits = nullptr;     // pixel block, owned
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Stride = 0;
    uint16_t m_BitCount = 0;
    QBrush* m_hOldBrush = nullptr;  // what the selected brush displaced
    QFont* m_hOldFont = nullptr;
    QPen* m_hOldPen = nullptr;
    RGBQUAD m_ColorTable[256];      // colour table of 8-bit images

private:
    CMappedBuffer m_Mapped;         // holds m_pBits when made with DIBBLOCK::Mapped
    // Checks the size and fills m_Header, the sizes and the stride.
    bool SetLayout(int32_t width, int32_t height, int32_t bitCount);
    bool AllocatePixels(DIBBLOCK block);
    void ReleasePixels();
    void ReleaseSlots();
    // Drawing side: the view and painter of a drawable image.
    bool MakePainter();
    void ReleasePainter();
};

// Picture-row stride of a layout: (width * whole bytes per pixel + 3) with
// the two low bits cleared; 0 when it does not fit in 32 bits.
int32_t DibStride(int32_t width, int32_t bitCount);

// The largest image any creation call accepts, in pixels.
inline constexpr int64_t kDibMaxPixels = int64_t(1) << 28;

// The largest picture read through Qt's readers (GIF and the like), in
// pixels: 4096 x 4096. A GIF of a few bytes can declare a picture of
// 65,535 x 65,535 pixels, and the reader fills the whole of it, so that such
// a file would cost seconds and hundreds of megabytes before it showed
// anything; camera pictures come in the formats of their own readers.
inline constexpr int64_t kPictureMaxPixels = int64_t(1) << 24;
