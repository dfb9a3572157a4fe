#pragma once
// Drawings burnt into 16-bit samples as an 8-bit grey picture takes them,
// checked against the same drawings that the image window burns into two
// 8-bit grey pictures, one black and one white: where neither changed the
// picture keeps its sample; where both hold one grey g the drawing covers
// the pixel wholly and the sample is g at the data bits, rounded
// ((g x full + 127) / 255); elsewhere (an antialiased edge) the sample lies
// between the two greys at the data bits. No sample leaves the data bits.
#include "imaging/DibImage.h"

#include <cstdint>
#include <functional>
#include <string>

class CImageDlg;

namespace zmtest {

// The drawings the window burns into a saved picture, burnt into an 8-bit
// picture of width x height of one grey level.
CDibImage BurntGreyPicture(CImageDlg& window, int32_t width, int32_t height, uint8_t level);

// The first sample of burnt (16-bit, dataBits in the low bits of the word,
// or at its top with rightAligned 0) that is not as the two 8-bit pictures
// say, as text; empty when every one is. picture(x, y): the N-bit value the
// picture held at (x, y) from the top.
std::string FirstMisburntSample(const CDibImage& burnt, const CDibImage& overBlack, const CDibImage& overWhite,
                                int32_t dataBits, int32_t rightAligned,
                                const std::function<int32_t(int32_t x, int32_t y)>& picture);

}  // namespace zmtest
