#pragma once
// All-in-focus fusion of a series of colour images of one scene taken at
// different focus: each image is split into luma and two chroma planes, padded
// to powers of two, and fused plane by plane by the engine the method names;
// the result is converted back into pixels.
//
// Pixel buffers are 24-bit images (blue, green, red; rows of
// ((width * 24 + 31) / 32) * 4 bytes) or 32-bit ones (four bytes a pixel, rows
// of width * 4 bytes), rows in memory order. One object is used by one thread
// at a time; with a band pool, the conversions and the engines' work run in
// row bands on its threads, with the same pixels as without; the three
// planes' engines, which share nothing, then work at the same time.
#include <cstdint>
#include <memory>

#include "imaging/fusion/FusionImageContainer.h"

class CFusionImage {
public:
    // The program fuses with the Laplacian pyramid; the wavelet engines are
    // chosen only here.
    explicit CFusionImage(FUSIONMETHOD method = FUSIONMETHOD_LAPLACE);
    virtual ~CFusionImage();
    CFusionImage(const CFusionImage&) = delete;
    CFusionImage& operator=(const CFusionImage&) = delete;

    // Size of every image of the series. The planes are made anew, padded to
    // powers of two (at least 2), all 0; the engines are not touched. False
    // (and sizes of 0) when planes of that size cannot be had, or would hold
    // more than 2^30 samples.
    bool SetSize(int32_t width, int32_t height);
    // Converts the image into the planes and feeds them to their engines.
    // Returns the last engine's result: 0 taken, 4 not fused (also for a bit
    // count other than 24 or 32, no pixels or no size).
    int32_t AddImage(int32_t bitCount, const void* pixels);
    // Reads the engines' results into the planes and converts the image's
    // region into the pixels. Ends the series: Reset before the next image.
    void GetResult(int32_t bitCount, void* pixels);
    // New engines for a new series; planes, sizes and pool are kept.
    void Reset();
    // The pool the work runs on from now on (none: the calling thread alone).
    void SetPool(CBandPool* pool);
    CBandPool* GetPool() const { return m_Pool; }

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    int32_t GetPaddedWidth() const { return m_PaddedWidth; }
    int32_t GetPaddedHeight() const { return m_PaddedHeight; }
    FUSIONMETHOD GetMethod() const { return m_Method; }
    const CFusionImageContainer& GetContainer() const { return *m_Container; }

    // Row length in bytes of a buffer of the bit count.
    static int64_t RowBytes(int32_t bitCount, int32_t width);
    // Smallest power of two that is at least the side, never below 2.
    static int64_t PaddedSide(int32_t side);

private:
    // Runs work over the planes [from, to): the three engines at once on the
    // pool, or one after the other on the calling thread when an engine has
    // a progress receiver.
    void ForEachPlane(const BANDBODY& work) const;

    int32_t m_Height = 0;
    int32_t m_Width = 0;
    int32_t m_PaddedHeight = 0;
    int32_t m_PaddedWidth = 0;
    std::unique_ptr<CFusionImageContainer> m_Container;
    FUSIONMETHOD m_Method;
    CBandPool* m_Pool = nullptr;
};
