#pragma once
// Shared pieces of the bilinear (mode 3) and bicubic (mode 4) kernels.
//
// Both are separable sums in double precision: a destination sample is
//   sum over the row taps r of (sum over the column taps c of p(r, c) x wc) x wr,
// each sum taken from its first tap on, then clamped to 0..255 and truncated.
// For mode 3 this is the bilinear formula's
//   (p(y0,x0)(1-fx) + p(y0,x1)fx)(1-fy) + (p(y1,x1)fx + p(y1,x0)(1-fx))fy
// term for term (an addition does not depend on the order of its operands).
// The table-driven kernels form the column sums of each source row once and
// keep them while following destination rows use the same source row.
#include <cstdint>
#include <vector>

#include "imaging/kernels/ResizeKernels.h"

inline constexpr int kMaxInterpTaps = 4;

// One axis position: up to four source indices of the region and their weights.
struct InterpTaps {
    int32_t index[kMaxInterpTaps];
    double weight[kMaxInterpTaps];
};

// Mode 3: x = p x scale, x0 = trunc(x), weights 1 - fx and fx, the second tap
// at x0 + 1 or, at the region's end, x0 again.
InterpTaps BilinearTaps(int64_t p, double scale, int64_t count);

// Mode 4: cubic convolution of parameter -1 over t - 1, t, t + 1, t + 2, with
// positions before the region or past its end replaced by t.
InterpTaps BicubicTaps(int64_t p, double scale, int64_t count);

using InterpTapFunc = InterpTaps (*)(int64_t, double, int64_t);

// Columns of a gather group of four consecutive samples of a row, for the
// vector kernels: per tap a 16-byte window start and a byte shuffle that puts
// each sample into a 32-bit lane; base < 0 when the samples do not fit one
// window.
struct InterpGroup {
    int32_t base[kMaxInterpTaps];
    uint8_t shuffle[kMaxInterpTaps][16];
};

// The same for eight consecutive samples and all taps at once, for the
// AVX-512 kernel: one window of up to 64 bytes and a byte permutation that
// puts tap t of sample q at byte 8t + q; base < 0 when the window cannot hold
// them. Bit b of inside is set when window byte b lies inside the source row.
struct InterpGroup8 {
    int32_t base;
    uint64_t inside;
    uint8_t index[8 * kMaxInterpTaps];
};
static_assert(sizeof(InterpGroup8) == 48);

struct InterpTables {
    int taps = 0;
    int channels = 0;
    int64_t count = 0;  // samples of a destination row: columns x channels
    // Per tap and sample: byte offset into the source row (from the region's
    // first byte) and weight.
    std::vector<int32_t> offset[kMaxInterpTaps];
    std::vector<double> weight[kMaxInterpTaps];
    std::vector<InterpGroup> groups;   // count / 4 groups
    std::vector<InterpGroup8> groups8;  // count / 8 groups, when asked for
    std::vector<InterpTaps> rows;     // per destination row
};

// What the passes read of the tables, as plain pointers: the vector passes
// are built for another instruction set and share no inline code with the
// rest of the program.
struct InterpView {
    int taps;
    int64_t count;
    const int32_t* offset[kMaxInterpTaps];
    const double* weight[kMaxInterpTaps];
    const InterpGroup* groups;
    int64_t groupCount;
    const InterpGroup8* groups8;
    int64_t groupCount8;
};

// Which gather groups the passes read.
enum class InterpGroups { None, Four, Eight };

// Builds the tables; throws std::bad_alloc when memory is short.
void BuildInterpTables(const ResizeJob& job, int taps, InterpTapFunc tapFunc, InterpGroups groups,
                       InterpTables* tables);

// Column sums of one source row into out[0 .. count).
using InterpHorizontalFunc = void (*)(const uint8_t* srcRow, const InterpView& view, double* out);
// Row sums of the column sums into count bytes.
using InterpVerticalFunc = void (*)(const double* const* rows, const double* weights, int taps, int64_t count,
                                    uint8_t* dst);

// The plain passes over samples [begin, end) only; the vector passes use
// them for the samples their vectors do not cover.
void InterpHorizontalRange(const uint8_t* srcRow, const InterpView& view, int64_t begin, int64_t end, double* out);
void InterpVerticalRange(const double* const* rows, const double* weights, int taps, int64_t begin, int64_t end,
                         uint8_t* dst);
void InterpBilinearRange(const uint8_t* row0, const uint8_t* row1, const InterpView& view, const double* weights,
                         int64_t begin, int64_t end, uint8_t* dst);

void InterpHorizontalPlain(const uint8_t* srcRow, const InterpView& view, double* out);
void InterpVerticalPlain(const double* const* rows, const double* weights, int taps, int64_t count, uint8_t* dst);
void InterpHorizontalAvx2(const uint8_t* srcRow, const InterpView& view, double* out);
void InterpVerticalAvx2(const double* const* rows, const double* weights, int taps, int64_t count, uint8_t* dst);
void InterpHorizontalAvx512(const uint8_t* srcRow, const InterpView& view, double* out);
void InterpVerticalAvx512(const double* const* rows, const double* weights, int taps, int64_t count, uint8_t* dst);

// Both passes of the bilinear kernel for two source rows that are not cached:
// the column sums go straight into the row sum without being stored.
using InterpBilinearFunc = void (*)(const uint8_t* row0, const uint8_t* row1, const InterpView& view,
                                    const double* weights, uint8_t* dst);
void InterpBilinearPlain(const uint8_t* row0, const uint8_t* row1, const InterpView& view, const double* weights,
                         uint8_t* dst);
void InterpBilinearAvx2(const uint8_t* row0, const uint8_t* row1, const InterpView& view, const double* weights,
                        uint8_t* dst);
void InterpBilinearAvx512(const uint8_t* row0, const uint8_t* row1, const InterpView& view, const double* weights,
                          uint8_t* dst);

// The passes of one kernel and the groups they need.
struct InterpPasses {
    InterpHorizontalFunc horizontal;
    InterpVerticalFunc vertical;
    InterpBilinearFunc bilinear;
    InterpGroups groups;
};
inline constexpr InterpPasses kInterpPlain{InterpHorizontalPlain, InterpVerticalPlain, InterpBilinearPlain,
                                           InterpGroups::None};
inline constexpr InterpPasses kInterpAvx2{InterpHorizontalAvx2, InterpVerticalAvx2, InterpBilinearAvx2,
                                          InterpGroups::Four};
inline constexpr InterpPasses kInterpAvx512{InterpHorizontalAvx512, InterpVerticalAvx512, InterpBilinearAvx512,
                                            InterpGroups::Eight};


// Clamping and truncation of one result.
static inline uint8_t InterpToByte(double v) { return uint8_t(int(v < 0.0 ? 0.0 : v > 255.0 ? 255.0 : v)); }

// Runs the table-driven kernel with the given passes.
void ResizeInterpTables(const ResizeJob& job, int taps, InterpTapFunc tapFunc, const InterpPasses& passes);
