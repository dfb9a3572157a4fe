/*
 * Combines images coefficient by coefficient into a running destination. Low bands are only summed
 * while images come in, so the destination holds no mean until FinishLowpass has divided the sum
 * after the last image. Detail bands are settled at each step and need no finishing.
 */
#include "imaging/fusion/MaxSelectRule.h"

#include <cmath>

#include "imaging/fusion/Fusion.h"

namespace FUSION {

void CMaxSelectRule::FuseLowpass(const CPlane& destination, const CPlane& source) { destination.Add(source); }

void CMaxSelectRule::FuseHighpass(const CPlane& destination, const CPlane& source)
{
    for (int32_t y = 0; y < source.Height(); ++y) {
        float* d = destination.Row(y);
        const float* s = source.Row(y);
        // Magnitudes are compared but the signed value is kept: 2 against a source of -3 becomes
        // -3.
        for (int32_t x = 0; x < source.Width(); ++x)
            d[x] = std::fabs(s[x]) > std::fabs(d[x]) ? s[x] : d[x];
    }
}

void CMaxSelectRule::FuseLowpassComplex(const CPlane& destinationReal, const CPlane& destinationImaginary,
                                        const CPlane& sourceReal, const CPlane& sourceImaginary)
{
    FuseLowpass(destinationReal, sourceReal);
    FuseLowpass(destinationImaginary, sourceImaginary);
}

void CMaxSelectRule::FuseHighpassComplex(const CPlane& destinationReal, const CPlane& destinationImaginary,
                                         const CPlane& sourceReal, const CPlane& sourceImaginary)
{
    for (int32_t y = 0; y < sourceReal.Height(); ++y) {
        float* dr = destinationReal.Row(y);
        float* di = destinationImaginary.Row(y);
        const float* sr = sourceReal.Row(y);
        const float* si = sourceImaginary.Row(y);
        for (int32_t x = 0; x < sourceReal.Width(); ++x) {
            const float source = std::sqrt(sr[x] * sr[x] + si[x] * si[x]);
            const float destination = std::sqrt(dr[x] * dr[x] + di[x] * di[x]);
            // One decision per position keeps both parts from the same image: source (3, 4) has
            // modulus 5 and replaces (4.5, 0) whole, although 4.5 is the larger real part.
            const bool take = source > destination;
            dr[x] = take ? sr[x] : dr[x];
            di[x] = take ? si[x] : di[x];
        }
    }
}

void CMaxSelectRule::FinishLowpass(const CPlane& plane, const CFusion& engine)
{
    // Three images that sum to 6 at a position give 2. The Laplacian engine calls this only for
    // more than one image, as dividing by 1 would change nothing.
    const float count = static_cast<float>(engine.GetImageCount());
    for (int32_t y = 0; y < plane.Height(); ++y) {
        float* row = plane.Row(y);
        for (int32_t x = 0; x < plane.Width(); ++x)
            row[x] /= count;
    }
}

void CMaxSelectRule::FinishHighpass(const CPlane&, const CFusion&) {}

void CMaxSelectRule::FinishLowpassComplex(const CPlane& real, const CPlane& imaginary, const CFusion& engine)
{
    FinishLowpass(real, engine);
    FinishLowpass(imaginary, engine);
}

void CMaxSelectRule::FinishHighpassComplex(const CPlane&, const CPlane&, const CFusion&) {}

// The rule keeps no state of its own, so a new object is a full copy.
CRef<CFusionRule> CMaxSelectRule::Clone() const { return new CMaxSelectRule; }

}  // namespace FUSION
