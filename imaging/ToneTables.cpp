#include "imaging/ToneTables.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <mutex>

namespace {

// Exponent of the logarithmic curve: g / 100 up to 100, then 1 + (g - 100) / 10,
// kept within 0.001 .. 99.999.
double LogCurveExponent(int32_t gamma)
{
    double e = gamma <= 100 ? gamma / 100.0 : 1.0 + (gamma - 100) / 10.0;
    if (e <= 0.001)
        e = 0.001;
    if (e > 99.999)
        e = 99.999;
    return e;
}

// Entry i of the logarithmic curve with top value T: with t the curve's
// logarithm at i, the entry is j - 1 for the first j >= 3 with
// log10(j - 2) <= t <= log10(j), 1 when t < 0, and T when no j qualifies.
// Both tests are monotone in j, so the first j is the smallest j >= 3 with
// log10(j) >= t, found from 10^t and settled with the same log10 tests.
uint16_t LogCurveEntry(int32_t i, double e, double L, int32_t T)
{
    const double t = (std::log10(double(i)) - L) * e + L;
    if (t < 0)
        return 1;
    const double guess = std::ceil(std::pow(10.0, t));
    int64_t j = guess < 3 ? 3 : guess > T + 1.0 ? T + 1 : int64_t(guess);
    while (j > 3 && std::log10(double(j - 1)) >= t)
        --j;
    while (j <= T && std::log10(double(j)) < t)
        ++j;
    if (j > T || std::log10(double(j - 2)) > t)
        return uint16_t(T);
    return uint16_t(j - 1);
}

ToneTable BuildLogGammaTable(int32_t gamma, uint32_t range)
{
    const int32_t T = int32_t(range) - 1;
    const double e = LogCurveExponent(gamma);
    const double L = std::log10(double(T));
    ToneTable table(range);
    table[0] = 0;
    for (int32_t i = 1; i <= T; ++i)
        table[i] = LogCurveEntry(i, e, L, T);
    return table;
}

// Full-range 16-bit samples: (i / 0xFFFF) ^ (100 / g) * 0xFFFF.
ToneTable BuildPowerGammaTable(int32_t gamma)
{
    constexpr double kTop = 0xFFFF;
    const double exponent = gamma == 0 ? std::numeric_limits<double>::infinity() : 100.0 / gamma;
    ToneTable table(0x10000);
    table[0] = 0;
    for (int32_t i = 1; i <= 0xFFFF; ++i) {
        const double x = std::pow(i / kTop, exponent) * kTop;
        table[i] = x > kTop ? 0xFFFF : uint16_t(x);
    }
    return table;
}

}  // namespace

ToneTable BuildGammaTable(int32_t gamma, uint32_t range)
{
    return range == 0x10000 ? BuildPowerGammaTable(gamma) : BuildLogGammaTable(gamma, range);
}

namespace {

// The tables of one tone mode, keyed by their setting and range: a live
// stream with fixed settings builds each once.
template <ToneTable (*Build)(int32_t, uint32_t)>
std::shared_ptr<const ToneTable> CachedTable(int32_t value, uint32_t range)
{
    struct Slot {
        int32_t value = 0;
        uint32_t range = 0;
        std::shared_ptr<const ToneTable> table;
    };
    static std::mutex lock;
    static std::array<Slot, 8> cache;
    static size_t next = 0;
    {
        std::lock_guard guard(lock);
        for (const Slot& s : cache)
            if (s.table && s.value == value && s.range == range)
                return s.table;
    }
    // Built outside the lock; two threads that miss at once build the same
    // table twice, which is harmless.
    auto table = std::make_shared<const ToneTable>(Build(value, range));
    std::lock_guard guard(lock);
    cache[next] = {value, range, table};
    next = (next + 1) % cache.size();
    return table;
}

}  // namespace

std::shared_ptr<const ToneTable> CachedGammaTable(int32_t gamma, uint32_t range)
{
    return CachedTable<BuildGammaTable>(gamma, range);
}

std::shared_ptr<const ToneTable> CachedContrastTable(int32_t contrast, uint32_t range)
{
    return CachedTable<BuildContrastTable>(contrast, range);
}

std::shared_ptr<const ToneTable> CachedBrightnessTable(int32_t brightness, uint32_t range)
{
    return CachedTable<BuildBrightnessTable>(brightness, range);
}

ToneTable BuildContrastTable(int32_t contrast, uint32_t range)
{
    const int64_t k = range == 256 ? 1 : range == 1024 ? 4 : range == 0x10000 ? 256 : 16;
    const int64_t d = int64_t(contrast) * k;
    const int64_t M = range;
    ToneTable table(range, 0);
    if (d > M / 2 - 1)
        return table;
    const double scale = double(M) / double(M - 2 * d);
    for (int64_t i = 0; i < M; ++i) {
        if (i < d)
            table[i] = 0;
        else if (i > M - 1 - d)
            table[i] = uint16_t(M - 1);
        else
            table[i] = uint16_t(scale * double(i - d));
    }
    return table;
}

float BrightnessFactor(int32_t brightness)
{
    double f = 1.0;
    if (brightness >= 1)
        f = 1.0 + brightness * 10.0 / 255.0;
    else if (brightness < 0)
        f = 1.0 - std::fabs(double(brightness)) / 255.0;
    return float(f);
}

ToneTable BuildBrightnessTable(int32_t brightness, uint32_t range)
{
    const float f = BrightnessFactor(brightness);
    const float top = float(range - 1);
    ToneTable table(range);
    for (uint32_t s = 0; s < range; ++s) {
        const float v = float(s) * f;
        table[s] = v >= top ? uint16_t(range - 1) : v <= 0.0f ? 0 : uint16_t(v);
    }
    return table;
}
