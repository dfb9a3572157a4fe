#pragma once
// Row kernels of the USB2 frame path: the grey replication of a line's first
// sample bytes and the unpacking of 16-bit words by a model's rule. The plain
// kernels are the rules as written; the 256-bit kernels give the same bytes.
#include <cstdint>

// Each of `count` pixels gets the byte at in[i * step] (step 1 or 2) as
// blue, green and red.
void Usb2GreyRowPlain(uint8_t* out, const uint8_t* in, int64_t count, int32_t step);
void Usb2GreyRowAvx2(uint8_t* out, const uint8_t* in, int64_t count, int32_t step);

// `count` words by the unpack rule (0 identity, 1 ten-bit, 2 twelve-bit).
void Usb2UnpackRowPlain(uint16_t* out, const uint16_t* in, int64_t count, int32_t rule);
void Usb2UnpackRowAvx2(uint16_t* out, const uint16_t* in, int64_t count, int32_t rule);

// One line of a luma-chroma frame (luma in each word's first byte, the
// pair's red and blue difference in the second bytes of its first and second
// words) to `width` blue, green, red pixels: two fields as they come, or a
// progressive frame with the video-range matrix, each value truncated from
// its exact value and held to 0..255. The last pixel of an odd width has
// neutral chroma.
void Usb2LumaChromaRowPlain(uint8_t* out, const uint8_t* words, int64_t width, bool fields);
void Usb2LumaChromaRowAvx2(uint8_t* out, const uint8_t* words, int64_t width, bool fields);

// Two-tap lines, rebuilt in place: pair k of the line (bytes 2k, 2k + 1)
// gives pixel k from its first byte and pixel width - 1 - k from its second
// (the other way round with the mirror); an odd width's last byte stays the
// middle pixel. The front half is written straight into the line (pixel k
// only once bytes 2k and 2k + 1 are read), the back half through `scratch`
// (width bytes) and copied back at the end. The plain kernel starts at pair
// `fromPair`, the front pairs before it already in place.
void Usb2UnfoldRowPlain(uint8_t* row, uint8_t* scratch, int64_t width, bool mirror, int64_t fromPair = 0);
void Usb2UnfoldRowAvx2(uint8_t* row, uint8_t* scratch, int64_t width, bool mirror);

// `width` pixels of YCbCr 4:2:2 pairs (Cb, Y0, Cr, Y1) to blue, green, red:
// B = Y + 2.032 Cb, G = Y - 0.395 Cb - 0.581 Cr, R = Y + 1.14 Cr with Cb, Cr
// less 128, the exact value truncated and held to 0..255 (integer
// arithmetic: Y + floor(2032 Cb / 1000) and so on).
void Usb2YuvRowPlain(uint8_t* out, const uint8_t* pairs, int64_t width);
void Usb2YuvRowAvx2(uint8_t* out, const uint8_t* pairs, int64_t width);
