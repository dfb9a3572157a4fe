#pragma once
// Mask sets for the tests: references of random pixels, files of them, and
// the bytes of an image to compare.
#include "tests/support/ImageFixtures.h"
#include "tests/support/TempFolder.h"
#include "view/DefectMask.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

inline void FillRandomBytes(CDibImage& image, uint32_t seed)
{
    std::mt19937 rng(seed);
    for (size_t i = 0; i < image.ImageSize(); ++i)
        image.m_pBits[i] = uint8_t(rng());
}

// Dark and bright references of sets[2] (8 bits for set 0, 16 for set 1) of
// one size, with random pixels.
inline void MakeReferences(DEFECTMASK* sets, int32_t width, int32_t height, uint32_t seed)
{
    for (int i = 0; i < 2; ++i) {
        const int32_t bits = i == 0 ? 8 : 16;
        for (CDibImage* image : {&sets[i].DarkFrame, &sets[i].BrightFrame}) {
            ASSERT_TRUE(image->CreateMemory(width, height, bits));
            FillRandomBytes(*image, seed++);
        }
    }
}

// A mask file `name` in folder with references of the given size; its path.
inline std::u16string WriteReferencesFile(const CTempFolder& folder, const std::string& name, int32_t width,
                                          int32_t height, uint32_t seed)
{
    DEFECTMASK sets[2];
    MakeReferences(sets, width, height, seed);
    const std::u16string path = WidePath(folder, name);
    EXPECT_EQ(WriteMaskFile(path.c_str(), sets), 1);
    return path;
}

inline std::string Bytes(const CDibImage& image)
{
    return image.IsEmpty() ? std::string()
                           : std::string(reinterpret_cast<const char*>(image.m_pBits), image.ImageSize());
}
