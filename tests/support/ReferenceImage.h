#pragma once
// Image files read and written by independent libraries (Pillow, OpenCV from
// Debian's Python) for the tests, through tests/support/reference_image.py.
// One helper process serves the whole test program.
#include <cstdint>
#include <string>
#include <vector>

// Pixels as the reference libraries see a file: top-down rows of samples in
// R,G,B(,A) order or grey; 16-bit samples little-endian.
struct REFIMAGE {
    int width = 0;
    int height = 0;
    int channels = 0;
    int bytesPerSample = 0;
    std::vector<uint8_t> data;

    // Sample c of pixel (x, y), y counted from the top.
    int Sample(int x, int y, int c) const;
    void SetSample(int x, int y, int c, int value);
    static REFIMAGE Make(int width, int height, int channels, int bytesPerSample);
};

// library: "pil" or "cv". False (with the helper's message) on failure.
bool ReadReferenceImage(const char* library, const std::string& path, REFIMAGE* image,
                        std::string* error = nullptr);
bool WriteReferenceImage(const char* library, const std::string& path, const REFIMAGE& image,
                         std::string* error = nullptr);
