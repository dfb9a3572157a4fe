#pragma once
// Frames that a sensor delivers as YCbCr 4:2:2 (the PK65): the active
// lines begin at a fixed byte of the frame and lie a fixed tail apart; each
// pixel pair is Cb, Y0, Cr, Y1.
#include <cstddef>
#include <cstdint>

struct USB2YUVFRAME {
    const uint8_t* frame = nullptr;
    size_t frameBytes = 0;   // bytes of the frame the sensor filled
    size_t start = 4252;     // the first line's first byte
    size_t lineTail = 1048;  // bytes after each line's 2 x width
    int32_t width = 0;
    int32_t lines = 0;
    int32_t cpuFeatures = 0;  // CPU_* bits choosing the row kernel (every choice gives the same bytes)
};

// Packed blue, green, red bytes, width x 3 a line. Grey (colour 0): three
// copies of Y. Colour: B = Y + 2.032 Cb, G = Y - 0.395 Cb - 0.581 Cr,
// R = Y + 1.14 Cr with Cb, Cr less 128, the exact value truncated and
// held to 0..255. A pixel whose pair's bytes lie past the frame is black. 14 when the
// frame or the output is missing, else 0.
int32_t ConvertYuvFrameToBgr(const USB2YUVFRAME& source, uint8_t* output, int32_t color);
