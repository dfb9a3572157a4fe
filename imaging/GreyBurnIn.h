#pragma once
// Drawings burnt into a picture of 16-bit grey samples as an 8-bit grey
// picture takes them: each covered pixel takes the grey of the drawing's
// colour, scaled to the samples' data bits.
//
// The drawings are painted twice, with the same painter calls, into two
// 8-bit grey layers of the picture's size: one black beforehand, one white.
// For each pixel the pair gives how much the drawing covers it, c = 1 -
// (over white - over black) / 255, and the grey it lays there, over black
// (the grey of its colour times c). Burning writes into every pixel that
// the drawing touched
//     sample x (1 - c) + over black x full / 255,
// full being the largest sample of the data bits: a pixel the drawing
// covers wholly takes the grey an 8-bit picture takes there, scaled (white
// 65535 at 16 bits, 4095 at 12), and an antialiased edge (text, smooth
// curves) lies between the picture's sample and that grey, as it does on
// an 8-bit picture. Untouched pixels keep their samples; every written
// sample stays within the data bits, in the samples' alignment.
#include "imaging/DibImage.h"

#include <cstdint>

class QPainter;

class CGreyBurnIn {
public:
    // Two layers of width x height; false when they cannot be made.
    bool Create(int32_t width, int32_t height);
    // The painters of the layers, upright in picture coordinates as the
    // picture's own would be; null before Create.
    QPainter* OverBlack() const { return m_OverBlack.m_hDC; }
    QPainter* OverWhite() const { return m_OverWhite.m_hDC; }
    // Writes the drawings into samples, a 16-bit image of the layers' size
    // whose samples hold dataBits (8 to 16) right-aligned, or at the top of
    // the word with rightAligned 0. False (nothing written) for another
    // image.
    bool BurnInto(CDibImage& samples, int32_t dataBits, int32_t rightAligned);

private:
    CDibImage m_OverBlack;
    CDibImage m_OverWhite;
};
