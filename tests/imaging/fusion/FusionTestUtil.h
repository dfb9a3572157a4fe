#pragma once
// Helpers of the fusion tests: planes and images made from formulas, a
// deterministic texture, blurring, and comparisons.
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "imaging/fusion/Plane.h"

namespace FusionTest {

using FUSION::CPlane;

// A compact plane whose sample (x, y) is f(x, y).
inline CPlane MakePlane(int32_t width, int32_t height, const std::function<float(int32_t, int32_t)>& f)
{
    CPlane plane(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            plane.At(x, y) = f(x, y);
    return plane;
}

// Reproducible noise in [0, 1).
inline float Noise(uint32_t x, uint32_t y, uint32_t seed = 1)
{
    uint32_t h = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u ^ seed * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A4D2Fu;
    h ^= h >> 15;
    return static_cast<float>(h >> 8) / 16777216.0f;
}

// A textured plane in [0, 255]: noise over a few stripes and waves.
inline CPlane TexturePlane(int32_t width, int32_t height, uint32_t seed = 1)
{
    return MakePlane(width, height, [seed](int32_t x, int32_t y) {
        const float wave = 60.0f * std::sin(0.7f * x + 0.3f * y) + 40.0f * std::sin(0.23f * y - 0.5f * x);
        return 127.0f + wave + 25.0f * (Noise(x, y, seed) - 0.5f) * 2.0f;
    });
}

inline float MaxDifference(const CPlane& a, const CPlane& b)
{
    float worst = 0.0f;
    for (int32_t y = 0; y < a.Height(); ++y)
        for (int32_t x = 0; x < a.Width(); ++x)
            worst = std::fmax(worst, std::fabs(a.At(x, y) - b.At(x, y)));
    return worst;
}

inline bool SameSamples(const CPlane& a, const CPlane& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int32_t y = 0; y < a.Height(); ++y)
        for (int32_t x = 0; x < a.Width(); ++x)
            if (a.At(x, y) != b.At(x, y))
                return false;
    return true;
}

// A colour image of bytes, rows of `stride` bytes, pixelBytes per pixel.
struct Image {
    int32_t width = 0;
    int32_t height = 0;
    int32_t pixelBytes = 3;
    int64_t stride = 0;
    std::vector<uint8_t> bytes;

    Image(int32_t w, int32_t h, int32_t bytesPerPixel = 3)
        : width(w), height(h), pixelBytes(bytesPerPixel),
          stride(bytesPerPixel == 3 ? (int64_t(w) * 24 + 31) / 32 * 4 : int64_t(w) * 4),
          bytes(size_t(stride * h), 0)
    {
    }
    uint8_t* Pixel(int32_t x, int32_t y) { return bytes.data() + y * stride + x * pixelBytes; }
    const uint8_t* Pixel(int32_t x, int32_t y) const { return bytes.data() + y * stride + x * pixelBytes; }
};

inline uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(std::fmin(255.0f, std::fmax(0.0f, v)))); }

// A textured colour image: each channel its own texture.
inline Image TextureImage(int32_t width, int32_t height, int32_t pixelBytes = 3)
{
    Image image(width, height, pixelBytes);
    const CPlane channels[3] = {TexturePlane(width, height, 11), TexturePlane(width, height, 22),
                                TexturePlane(width, height, 33)};
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            for (int32_t c = 0; c < 3; ++c)
                image.Pixel(x, y)[c] = ToByte(channels[c].At(x, y));
    return image;
}

// A textured scene as a camera sees it: one texture in all channels, tinted.
inline Image TintedTextureImage(int32_t width, int32_t height)
{
    Image image(width, height);
    const CPlane texture = TexturePlane(width, height, 5);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const float t = texture.At(x, y);
            image.Pixel(x, y)[0] = ToByte(0.8f * t + 20.0f);
            image.Pixel(x, y)[1] = ToByte(0.9f * t + 10.0f);
            image.Pixel(x, y)[2] = ToByte(t);
        }
    return image;
}

// Box blur of radius r, clamped at the borders, applied `passes` times to
// the columns x in [from, to) only.
inline Image Blur(const Image& source, int32_t from, int32_t to, int32_t r = 2, int32_t passes = 2)
{
    Image image = source;
    for (int32_t pass = 0; pass < passes; ++pass) {
        const Image input = image;
        for (int32_t y = 0; y < image.height; ++y)
            for (int32_t x = from; x < to; ++x)
                for (int32_t c = 0; c < 3; ++c) {
                    int32_t sum = 0, count = 0;
                    for (int32_t dy = -r; dy <= r; ++dy)
                        for (int32_t dx = -r; dx <= r; ++dx) {
                            const int32_t xx = std::min(std::max(x + dx, 0), image.width - 1);
                            const int32_t yy = std::min(std::max(y + dy, 0), image.height - 1);
                            sum += input.Pixel(xx, yy)[c];
                            ++count;
                        }
                    image.Pixel(x, y)[c] = static_cast<uint8_t>((sum + count / 2) / count);
                }
    }
    return image;
}

// Sum of squared 4-neighbour Laplacians over the columns [from, to) (rows
// and columns at the image's edge left out), all channels.
inline double Sharpness(const Image& image, int32_t from, int32_t to)
{
    double sum = 0.0;
    for (int32_t y = 1; y + 1 < image.height; ++y)
        for (int32_t x = std::max(from, 1); x < std::min(to, image.width - 1); ++x)
            for (int32_t c = 0; c < 3; ++c) {
                const int32_t l = 4 * image.Pixel(x, y)[c] - image.Pixel(x - 1, y)[c] - image.Pixel(x + 1, y)[c] -
                                  image.Pixel(x, y - 1)[c] - image.Pixel(x, y + 1)[c];
                sum += double(l) * l;
            }
    return sum;
}

}  // namespace FusionTest
