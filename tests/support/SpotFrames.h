#pragma once
// Frames for the automatic counter: a plain background with rectangular
// spots of another value.
#include "imaging/DibImage.h"

#include <vector>

namespace zmtest {

constexpr int kSpotBackground = 200;
constexpr int kSpotValue = 50;

struct SPOT {
    int x, y, w, h;  // picture coordinates
};

// A memory-only frame of 8, 16, 24 or 32 bits: every byte kSpotBackground,
// every byte of a spot pixel kSpotValue.
CDibImage MakeSpotFrame(int bits, int width, int height, const std::vector<SPOT>& spots);
// The same written into image (created or re-created as needed).
void FillSpotFrame(CDibImage& image, int bits, int width, int height, const std::vector<SPOT>& spots);

}  // namespace zmtest
