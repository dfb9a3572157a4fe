#pragma once
// Test images and places for test files.
#include "imaging/DibImage.h"
#include "imaging/ImageFileProblem.h"
#include "tests/support/TempFolder.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct REFIMAGE;

// The wide path of a file in a test folder.
std::u16string WidePath(const CTempFolder& folder, const std::string& name);

// Samples of a picture in file order: sample c (0 = R or grey, 1 = G, 2 = B,
// 3 = fourth) of pixel (x, y), y counted from the top.
int PictureSample(const CDibImage& image, int x, int y, int c);
void SetPictureSample(CDibImage& image, int x, int y, int c, int value);
// The blue, green and red bytes of pixel (x, y) of a 24-bit picture, y
// counted in the picture's stored row order.
std::array<uint8_t, 3> PixelAt(const CDibImage& image, int32_t x, int32_t y);
// Samples per pixel of a layout (1, 3 or 4) and the bytes of one sample.
int SamplesPerPixel(int bitCount);
int BytesPerSample(int bitCount);

// A memory-only test picture: every sample a different value below 2^bits
// (bits = 8 for byte samples, N for 16-bit samples), the top-left pixel red
// (full red, no green or blue) or, for grey, full white.
CDibImage MakePattern(int width, int height, int bitCount, int bits);
// A width x height grey picture of bitCount (8 or 24) bits in background,
// crossed by vertical and horizontal lines one pixel thin in line, 40 pixels
// apart, the first at 20: a picture whose thin lines a reduction must keep.
CDibImage GridPicture(int width, int height, int bitCount, uint8_t background, uint8_t line);
// The file view of an image: top-down, R,G,B(,A), each sample shifted left.
REFIMAGE FileView(const CDibImage& image, int shiftLeft);

// Picture files that cannot be opened, as a user meets them among others:
// a PNG of 0 bytes, a TIFF whose first directory holds no entry, a text named
// .jpg and a BMP that claims 60000 x 60000 pixels. Each with its bytes and
// what the program should tell of it.
struct DAMAGEDPICTURE {
    const char* Name;
    std::string Bytes;
    IMAGEFILEPROBLEM Problem;
};
std::vector<DAMAGEDPICTURE> DamagedPictures();
// Writes them into folder.
void WriteDamagedPictures(const CTempFolder& folder);

// Picture files cut short at a third of their bytes, as a copy that
// stopped leaves them, each beside the whole file it was cut from: the
// program's own JPEG, PNG and TIFF of 8 and 16 bits and BMP (its TIFF puts
// the directory last, so the cut loses it), and a TIFF of strips whose
// directory comes first (the cut loses strips).
struct CUTPICTURE {
    std::string Whole;  // file names in the folder
    std::string Cut;
};
std::vector<CUTPICTURE> WriteCutPictures(const CTempFolder& folder, int width, int height);
// The first third of a file's bytes.
std::string FirstThird(const std::string& bytes);
// A TIFF of 8- or 16-bit grey samples with its directory first, its rows in
// strips of 8 rows, or in tiles of 16 x 16 pixels.
std::string DirectoryFirstTiff(int width, int height, int bits, bool tiled);
