/*
 * Serves the eight combinations of direction, tree and band from four constant tables, because
 * analysis in one tree uses the same taps as synthesis in the other.
 */
#include "imaging/fusion/WaveletKingsbury.h"

namespace FUSION {

namespace {

constexpr float Low[10] = {0.03516384f, 0.0f,       -0.08832942f, 0.23389032f, 0.7602724f,
                           0.5875183f,  0.0f,       -0.11430184f, 0.0f,        0.0f};
// LowReversed with its odd-indexed taps negated, hence -0.7602724 at index 5; a change to one
// table has to be carried into the other three.
constexpr float High[10] = {0.0f,       0.0f,        -0.11430184f, 0.0f, 0.5875183f,
                            -0.7602724f, 0.23389032f, 0.08832942f,  0.0f, -0.03516384f};
constexpr float LowReversed[10] = {0.0f,       0.0f,        -0.11430184f, 0.0f, 0.5875183f,
                                   0.7602724f, 0.23389032f, -0.08832942f, 0.0f, 0.03516384f};
constexpr float HighReversed[10] = {-0.03516384f, 0.0f,       0.08832942f, 0.23389032f, -0.7602724f,
                                    0.5875183f,   0.0f,       -0.11430184f, 0.0f,       0.0f};

}  // namespace

const float* CWaveletKingsbury::GetFilter(int32_t flags) const
{
    // Tree b analysis sets just one of the two bits compared below and gets the reversed tables;
    // tree b synthesis sets neither and gets the forward ones.
    const bool high = flags & WAVELET_HIGHPASS;
    // Tree a analyses forwards and synthesises backwards; tree b the reverse.
    const bool forward = bool(flags & WAVELET_ANALYSIS) == bool(flags & WAVELET_TREE_A);
    if (high)
        return forward ? High : HighReversed;
    return forward ? Low : LowReversed;
}

}  // namespace FUSION
