#pragma once
// The OpenCV reference of the all-in-focus benchmarks: the fusion engine's
// colour transforms and the Laplacian pyramid of one float plane.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <vector>

// The forward and inverse colour transforms of the fusion engine, applied to
// the bytes in memory order (3 x 4: weights and offset).
inline const float kForward[12] = {0.256788f,  0.504129f,  0.097906f,  16.0f,  -0.148223f, -0.290993f,
                                   0.439216f,  128.0f,     0.439216f,  -0.367788f, -0.071427f, 128.0f};
inline const float kInverse[12] = {1.164383f, 0.0f, 1.596027f, -222.921f, 1.164383f, -0.391762f, -0.812968f, 135.576f,
                                   1.164383f, 2.017232f, 0.0f, -276.836f};

using PYRAMID = std::vector<cv::Mat>;  // detail levels, then the low band

inline PYRAMID Decompose(const cv::Mat& plane, int levels)
{
    PYRAMID pyramid;
    cv::Mat current = plane;
    for (int k = 0; k < levels; ++k) {
        cv::Mat down, up;
        cv::pyrDown(current, down);
        cv::pyrUp(down, up, current.size());
        pyramid.push_back(current - up);
        current = down;
    }
    pyramid.push_back(current);
    return pyramid;
}

// Keeps the detail of largest magnitude and sums the low bands.
inline void FuseInto(PYRAMID& running, const PYRAMID& added)
{
    const size_t levels = running.size() - 1;
    for (size_t k = 0; k < levels; ++k) {
        const cv::Mat stronger = cv::abs(added[k]) > cv::abs(running[k]);
        added[k].copyTo(running[k], stronger);
    }
    running[levels] += added[levels];
}

// The plane of a pyramid whose low band sums count images.
inline cv::Mat Collapse(const PYRAMID& pyramid, int count)
{
    const int levels = int(pyramid.size()) - 1;
    cv::Mat current = pyramid[size_t(levels)] / double(count);
    for (int k = levels - 1; k >= 0; --k) {
        cv::Mat up;
        cv::pyrUp(current, up, pyramid[size_t(k)].size());
        current = up + pyramid[size_t(k)];
    }
    return current;
}
