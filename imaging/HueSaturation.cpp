/*
 * Shifts hue, saturation and lightness by two separate integer rules. For byte pixels, HslByteRule
 * builds the tables once per call and hands them to a row function; HslBytePixel works out a
 * single pixel from the same tables. For 16-bit samples, HslSampleRule computes every pixel
 * directly on values reduced to 0..255. The rules differ in effect: the byte rule scales chroma,
 * so greys stay grey, while the sample rule adds to saturation.
 */
#include "imaging/HueSaturation.h"

#include <algorithm>
#include <array>

#include "imaging/RoiRows.h"
#include "imaging/kernels/HslKernels.h"

namespace {

// HslGreyTable: the packed pixel whose three bytes are n.
constexpr uint32_t Grey(uint32_t n) { return n * 0x010101u; }

// The widest settings whose tables stay inside their index ranges. Saturation
// above the upper limit already gives every pixel all the chroma its
// lightness leaves room for.
constexpr int32_t kLightnessLimit = 256;
constexpr int32_t kSaturationLow = -256;
// At this limit the factor is 256, so even a chroma of 1 becomes 256, above the largest lightRoom
// of 255.
constexpr int32_t kSaturationHigh = 65280;

// Turns degrees into a position on a circle of 1530 steps, six sectors of 255. The mask wraps
// negative angles: 60 gives sector 1, fraction 0, and -60 gives position -255, wrapped to 1275,
// which is sector 5, fraction 0.
void BuildHueShift(int32_t hue, HSLBYTETABLES* t)
{
    const uint32_t h16 = uint32_t(int64_t(hue) * 65280 / 360) & 0xFFFF;
    const int32_t h6 = int32_t((h16 * 6) >> 8);
    int32_t d = h6 % 512;
    if (d >= 256)
        d -= 512;
    const int32_t e = ((h6 + 256) >> 9) % 3;
    int32_t D = d + 510 * e;
    if (D < 0)
        D += 1530;
    if (D >= 1530)
        D -= 1530;
    t->sectorShift = D / 255;
    t->fractionShift = D % 255;
}

}  // namespace

void BuildHslByteTables(int32_t hue, int32_t saturation, int32_t lightness, HSLBYTETABLES* t)
{
    const int32_t L = std::clamp(lightness, -kLightnessLimit, kLightnessLimit);
    // 64 bits, because the table product reaches 65536 * 256 * 255, beyond int32_t.
    const int64_t S = std::clamp(saturation, kSaturationLow, kSaturationHigh);
    const int32_t q = 256 - (L < 0 ? -L : L);
    // The index is max + min of a pixel. XOR with 511 mirrors it, so positive settings shrink the
    // distance to white and the others the distance to black: index 100 becomes 305 at lightness
    // 128 and 50 at -128.
    const int32_t m = L > 0 ? 511 : 0;
    for (int32_t i = 0; i < 512; ++i) {
        const int32_t c = ((((i ^ m) * q) + 128) >> 8) ^ m;
        t->lightSum[i] = c;
        // The largest chroma that keeps both ends in 0..255: a sum of 305 leaves 206, which spans
        // 49 to 255.
        t->lightRoom[i] = c < 256 ? c : 511 - c;
        t->lightPacked[i] = t->lightSum[i] | t->lightRoom[i] << 16;
    }
    for (int32_t i = 0; i < 256; ++i)
        t->saturation[i] = int32_t(((S + 256) * 256 * i + 32768) >> 16);
    BuildHueShift(hue, t);
}

uint32_t HslBytePixel(uint32_t B, uint32_t G, uint32_t R, const HSLBYTETABLES& t)
{
    uint32_t max = R, other = G;
    int32_t base = 1;
    int32_t delta = int32_t(G) - int32_t(B);
    if (R < G) {
        max = G;
        other = R;
        base = 3;
        delta = int32_t(B) - int32_t(R);
    }
    if (B > max) {
        max = B;
        base = 5;
        delta = int32_t(R) - int32_t(G);
    }
    const uint32_t min = std::min(B, other);
    const uint32_t c = max - min;
    const int32_t sum = t.lightSum[max + min];
    const int32_t chroma = std::min(t.lightRoom[max + min], t.saturation[c]);
    // chroma never exceeds lightRoom, so low + span stays within 255 and adding span to a packed
    // byte cannot carry into the next.
    const int32_t low = (sum - chroma) >> 1;
    const int32_t span = ((sum + chroma) >> 1) - low;
    uint32_t v = Grey(uint32_t(low));
    if (c != 0) {
        // A negative delta belongs to the sector before, counted from its start. k is not wrapped
        // and runs from 0 to 11, so the sector tables must cover that range.
        int32_t k = t.sectorShift + base;
        int32_t along = delta;
        if (delta < 0) {
            --k;
            along += int32_t(c);
        }
        int32_t f = int32_t((uint32_t(along) * kHslReciprocal[c] + 0x8000) >> 16) + t.fractionShift;
        if (f >= 255) {
            ++k;
            f -= 255;
        }
        v += (Grey(uint32_t(span)) & kHslSectorMask[k]) + uint32_t((f * span + 128) >> 8) * uint32_t(kHslSectorStep[k]);
    }
    return v;
}

void HslByteRule(const IMGDESC& dst, const IMGDESC& src, int32_t pixelBytes, int32_t hue, int32_t saturation,
                 int32_t lightness, HslByteRowFn row)
{
    HSLBYTETABLES tables;
    BuildHslByteTables(hue, saturation, lightness, &tables);
    const IMGEXTENT e = ImgCommonExtent(dst, src);
    for (int32_t y = 0; y < e.height; ++y)
        row(ImgRoiRow(src, y), ImgRoiRow(dst, y), size_t(e.width), pixelBytes, tables);
}

namespace {

// Channel value of the sample rule for channel hue x.
int64_t SampleChannel(int64_t x, int64_t m1, int64_t m2)
{
    int64_t v = m1;
    if (x >= 0 && x < 60)
        v = m1 + (((m2 - m1) * x) >> 6);
    else if (x >= 60 && x < 180)
        v = m2;
    else if (x >= 180 && x < 240)
        v = m1 + (((m2 - m1) * (240 - x)) >> 6);
    return std::clamp<int64_t>(v, 0, 255);
}

void SamplePixel(const uint16_t* s, uint16_t* d, int32_t hueShift, int32_t satShift, int32_t lightShift)
{
    // Samples beyond 10 bits would leave the 0..255 range the rule divides
    // by; they count as full scale.
    const int32_t b = std::min(s[0] >> 2, 255), g = std::min(s[1] >> 2, 255), r = std::min(s[2] >> 2, 255);
    const int32_t mx = std::max({b, g, r}), mn = std::min({b, g, r});
    int64_t lum = (mx + mn) >> 1, hue = 0, sat = 0;
    if (mx != mn) {
        const int32_t c = mx - mn;
        // Neither divisor can be 0 here, as max and min differ. Max 200 and min 100 give lum 150
        // and sat 25500 / 210 = 121.
        sat = lum < 128 ? c * 255 / (mx + mn) : c * 255 / (510 - mx - mn);
        if (r == mx)
            hue = (g - b) * 64 / c;
        else if (g == mx)
            hue = (b - r) * 64 / c + 120;
        else
            hue = (r - g) * 64 / c + 240;
        if (hue < 0)
            hue += 360;
        else if (hue >= 360)
            hue -= 360;
    }
    hue += hueShift;
    lum += lightShift;
    sat += satShift;
    int64_t out[3];  // blue, green, red
    // A grey pixel arrives with sat 0, so a positive shift colours it, starting from hue 0.
    if (sat <= 0) {
        out[0] = out[1] = out[2] = std::clamp<int64_t>(lum, 0, 255);
    } else {
        const int64_t sc = std::min<int64_t>(sat, 255);
        // m2 and m1 are the upper and lower channel levels: lum 150 and sat 121 give 201 and 99.
        const int64_t m2 = lum < 128 ? ((sc + 255) * lum) >> 8 : sc + lum - ((sc * lum) >> 8);
        const int64_t m1 = 2 * lum - m2;
        out[2] = SampleChannel((hue + 120) % 360, m1, m2);
        out[1] = SampleChannel(hue % 360, m1, m2);
        out[0] = SampleChannel((hue - 120) % 360, m1, m2);
    }
    // Back to the 10-bit scale with the low two bits zero, so 1023 returns as 1020 even without
    // shifts. A fourth sample is not written.
    for (int k = 0; k < 3; ++k)
        d[k] = uint16_t(out[k] << 2);
}

}  // namespace

void HslSampleRule(const IMGDESC& dst, const IMGDESC& src, int32_t pixelSamples, int32_t hue, int32_t saturation,
                   int32_t lightness)
{
    const IMGEXTENT e = ImgCommonExtent(dst, src);
    for (int32_t y = 0; y < e.height; ++y) {
        const uint16_t* s = reinterpret_cast<const uint16_t*>(ImgRoiRow(src, y));
        uint16_t* d = reinterpret_cast<uint16_t*>(ImgRoiRow(dst, y));
        for (int32_t x = 0; x < e.width; ++x, s += pixelSamples, d += pixelSamples)
            SamplePixel(s, d, hue, saturation, lightness);
    }
}
