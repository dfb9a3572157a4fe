// The two wavelet engines: which coefficients are averaged and which go to
// the strongest image.
#include <gtest/gtest.h>

#include <cmath>

#include "FusionTestUtil.h"
#include "imaging/fusion/FusionCDWT.h"
#include "imaging/fusion/FusionDWT.h"

using namespace FUSION;
using FusionTest::TexturePlane;

namespace {

// Init has to come before the first image. The engine is returned without a call to GetResult, so
// the tests see its coefficients as they stand after the last image. The check is an EXPECT
// because an ASSERT cannot be used in a function that returns a value.
template <class Engine>
CRef<Engine> EngineWith(std::initializer_list<CPlane> images)
{
    CRef<Engine> engine = new Engine;
    engine->Init();
    for (const CPlane& image : images)
        EXPECT_EQ(engine->AddImage(image), 0);
    return engine;
}

// Counts of positions inside and outside the low region that failed.
struct Mismatch {
    int32_t low = 0;
    int32_t detail = 0;
};

}  // namespace

// Fuses two images, and also each one alone, then rebuilds the fused coefficients from the two
// single ones. The low region is a size of its own, not simply the last low-low band: seven
// halvings of 1024 leave 8 x 8 but the region is 16 x 16, while at 2048 x 16 the band is 1024 x 8
// and only its first 16 columns are summed.
TEST(FusionDWTTest, LowRegionAveragedDetailByMagnitude)
{
    // 16 x 16: one level, the low region is the 8 x 8 low-low band; 1024 x
    // 1024: seven levels and a 16 x 16 low region; 2048 x 16: one level but a
    // low region of 16 x 8.
    struct Case {
        int32_t width, height, levels, lowWidth, lowHeight;
    };
    const Case cases[] = {{16, 16, 1, 8, 8}, {1024, 1024, 7, 16, 16}, {2048, 16, 1, 16, 8}};
    for (const Case& c : cases) {
        const CPlane a = TexturePlane(c.width, c.height, 1);
        const CPlane b = TexturePlane(c.width, c.height, 2);
        const auto fused = EngineWith<CFusionDWT>({a, b});
        const auto onlyA = EngineWith<CFusionDWT>({a});
        const auto onlyB = EngineWith<CFusionDWT>({b});
        EXPECT_EQ(fused->GetLevelCount(), c.levels);
        const CPlane& f = fused->GetCoefficients();
        const CPlane& ta = onlyA->GetCoefficients();
        const CPlane& tb = onlyB->GetCoefficients();
        // Failures are counted and checked once per region, since the largest case has over a
        // million samples.
        Mismatch wrong;
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x) {
                // The low region holds the plain sum va + vb, not yet divided by the number of
                // images. Elsewhere the comparison is strict, so on equal magnitudes the earlier
                // image keeps its coefficient: 3 followed by -3 stays 3.
                const float va = ta.At(x, y), vb = tb.At(x, y);
                if (x < c.lowWidth && y < c.lowHeight)
                    wrong.low += f.At(x, y) != va + vb;
                else
                    wrong.detail += f.At(x, y) != (std::fabs(vb) > std::fabs(va) ? vb : va);
            }
        EXPECT_EQ(wrong.low, 0) << c.width << "x" << c.height;
        EXPECT_EQ(wrong.detail, 0) << c.width << "x" << c.height;
    }
}

TEST(FusionDWTTest, CloneTakesTheCoarsePartScaled)
{
    const auto engine = EngineWith<CFusionDWT>({TexturePlane(64, 64)});
    const CPlane& source = engine->GetCoefficients();
    CRef<CFusion> same = engine->Clone(1);
    // A cast to a reference throws if the clone is of another class, so the checks below cannot
    // run on the wrong type.
    const auto& copy = dynamic_cast<const CFusionDWT&>(*same);
    EXPECT_EQ(copy.GetLevelCount(), 3);
    EXPECT_TRUE(FusionTest::SameSamples(copy.GetCoefficients(), source));
    EXPECT_FALSE(copy.GetCoefficients().SharesBufferWith(source));

    CRef<CFusion> coarse = engine->Clone(2);
    const auto& half = dynamic_cast<const CFusionDWT&>(*coarse);
    EXPECT_EQ(half.GetLevelCount(), 2);
    ASSERT_EQ(half.GetCoefficients().Width(), 32);
    ASSERT_EQ(half.GetCoefficients().Height(), 32);
    // Column 31 is the last of the half-size clone. It matches the same position in the source, so
    // the clone is the top-left part scaled by 1 / 2, not a resampled plane.
    EXPECT_EQ(half.GetCoefficients().At(31, 5), source.At(31, 5) * 0.5f);
}

// The real and imaginary parts must come from the same image. With a = (3, 4) and b = (4.5, 0) the
// moduli are 5 and 4.5, so a wins whole; choosing part by part would give (4.5, 4), which belongs
// to neither image.
TEST(FusionCDWTTest, ComplexCoefficientsGoWholeToTheLargerModulus)
{
    const CPlane a = TexturePlane(64, 64, 1);
    const CPlane b = TexturePlane(64, 64, 2);
    const auto fused = EngineWith<CFusionCDWT>({a, b});
    const auto onlyA = EngineWith<CFusionCDWT>({a});
    const auto onlyB = EngineWith<CFusionCDWT>({b});
    for (int32_t row = 0; row < 2; ++row) {
        const DUALPAIR& f = fused->GetPair(row);
        const DUALPAIR& pa = onlyA->GetPair(row);
        const DUALPAIR& pb = onlyB->GetPair(row);
        EXPECT_EQ(f.levels, 3);
        Mismatch wrong;
        int32_t fromB = 0;
        for (int32_t y = 0; y < 64; ++y)
            for (int32_t x = 0; x < 64; ++x) {
                const float ra = pa.real.At(x, y), ia = pa.imaginary.At(x, y);
                const float rb = pb.real.At(x, y), ib = pb.imaginary.At(x, y);
                // In the low region both parts are summed separately, with no comparison of
                // moduli.
                if (x < 16 && y < 16) {
                    wrong.low += f.real.At(x, y) != ra + rb || f.imaginary.At(x, y) != ia + ib;
                    continue;
                }
                const bool takeB = std::sqrt(rb * rb + ib * ib) > std::sqrt(ra * ra + ia * ia);
                fromB += takeB;
                wrong.detail += f.real.At(x, y) != (takeB ? rb : ra) || f.imaginary.At(x, y) != (takeB ? ib : ia);
            }
        EXPECT_EQ(wrong.low, 0);
        EXPECT_EQ(wrong.detail, 0);
        // Without this, an engine that always kept the first image could pass on data where b
        // never wins.
        EXPECT_GT(fromB, 0);
    }
}

TEST(FusionCDWTTest, CloneCopiesBothPairs)
{
    const auto engine = EngineWith<CFusionCDWT>({TexturePlane(64, 64)});
    // A factor that is not a power of two affects size and scale differently: the clone is 64 / 4
    // = 16 wide and drops from three levels to one, yet its samples are scaled by 1 / 3.
    CRef<CFusion> clone = engine->Clone(3);
    const auto& copy = dynamic_cast<const CFusionCDWT&>(*clone);
    for (int32_t row = 0; row < 2; ++row) {
        const DUALPAIR& pair = copy.GetPair(row);
        EXPECT_EQ(pair.levels, 1);
        ASSERT_EQ(pair.imaginary.Width(), 16);
        // Multiplying by the rounded reciprocal can differ in the last bit from dividing by 3, and
        // this comparison is exact.
        EXPECT_EQ(pair.imaginary.At(3, 4), engine->GetPair(row).imaginary.At(3, 4) * (1.0f / 3.0f));
    }
}
