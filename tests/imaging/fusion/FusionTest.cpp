/*
 * Tests the flow of the engine base class with a stub in place of a real method, and the two
 * functions that count pyramid levels. Init asks Validate and Prepare, AddImage takes a copy of
 * the plane and calls FuseImage, and GetResult calls Reconstruct. The stub's fields set these
 * answers, so the tests see how the base class turns them into states, counts and return codes.
 */
#include "imaging/fusion/Fusion.h"

#include <gtest/gtest.h>

#include "FusionTestUtil.h"
#include "imaging/fusion/MaxSelectRule.h"

using namespace FUSION;

namespace {

// An engine whose answers the test sets; its result is the last image added.
struct StubEngine : CFusion {
    bool validate = true;
    bool prepare = true;
    int32_t fuseCode = 0;
    // Counts calls of FuseImage, failing ones too, so that a test can tell a refusal before fusing
    // from a fusion that failed.
    int32_t fused = 0;

    CRef<CFusion> Clone(int32_t) const override { return new StubEngine; }
    bool Validate() override { return validate; }
    bool Prepare() override { return prepare; }
    int32_t FuseImage() override
    {
        ++fused;
        return fuseCode;
    }
    int32_t Reconstruct(CPlane& out) override
    {
        out = m_Plane;
        // Differs from both 0 and FUSION_FAILED, so it is recognised when it is passed through.
        return 7;
    }
};

struct Receiver : CProgressCallback {
    bool Progress(int32_t) override { return true; }
    int32_t GetTotal() override { return 100; }
    CRef<CProgressCallback> Clone() const override { return new Receiver; }
};

}  // namespace

TEST(FusionEngineTest, InitWalksTheStates)
{
    struct Case {
        bool validate, prepare, result;
        int32_t state;
    };
    // A failed Validate leaves the engine in its constructed state, while a failed Prepare has a
    // state of its own.
    const Case cases[] = {
        {true, true, true, FUSION_STATE_READY},
        {true, false, false, FUSION_STATE_PREPARE_FAILED},
        {false, true, false, FUSION_STATE_CONSTRUCTED},
    };
    for (const Case& c : cases) {
        StubEngine engine;
        engine.validate = c.validate;
        engine.prepare = c.prepare;
        // Set before Init, to show that Init drops the receiver whatever its outcome.
        engine.SetProgressReceiver(new Receiver);
        EXPECT_EQ(engine.Init(), c.result);
        EXPECT_EQ(engine.GetState(), c.state);
        EXPECT_EQ(engine.GetMinLevelSize(), 16);
        EXPECT_FALSE(engine.GetProgressReceiver());
        EXPECT_TRUE(dynamic_cast<CMaxSelectRule*>(engine.GetRule().Get()));
        EXPECT_FALSE(engine.IsValid());
    }
}

TEST(FusionEngineTest, AddImageCountsSuccessesAndTurnsFailuresIntoFour)
{
    StubEngine engine;
    engine.Init();
    const CPlane image = FusionTest::TexturePlane(8, 4);
    EXPECT_EQ(engine.AddImage(image), 0);
    EXPECT_EQ(engine.GetState(), FUSION_STATE_HOLDS_IMAGE);
    EXPECT_EQ(engine.GetImageCount(), 1);
    // The engine works on a compact copy of its own.
    EXPECT_FALSE(engine.GetPlane().SharesBufferWith(image));
    EXPECT_TRUE(FusionTest::SameSamples(engine.GetPlane(), image));

    // The engine's own code 1 must not reach the caller, and the failure must leave the count and
    // state of the earlier success.
    engine.fuseCode = 1;
    EXPECT_EQ(engine.AddImage(image), FUSION_FAILED);
    EXPECT_EQ(engine.GetImageCount(), 1);
    EXPECT_EQ(engine.GetState(), FUSION_STATE_HOLDS_IMAGE);
}

TEST(FusionEngineTest, AnImageOfAnotherSizeIsRefused)
{
    StubEngine engine;
    engine.Init();
    EXPECT_EQ(engine.AddImage(CPlane(8, 4)), 0);
    // Both sizes hold 32 samples, so width and height must be compared and not the sample count.
    // The refusal comes before FuseImage, which is why fused stays 1.
    EXPECT_EQ(engine.AddImage(CPlane(4, 8)), FUSION_FAILED);
    EXPECT_EQ(engine.fused, 1);
    EXPECT_EQ(engine.GetImageCount(), 1);
}

TEST(FusionEngineTest, GetResultReadsOnlyAnEngineHoldingAnImage)
{
    StubEngine engine;
    engine.Init();
    const CPlane untouched = FusionTest::TexturePlane(4, 4);
    CPlane out = untouched;
    EXPECT_EQ(engine.GetResult(out), 0);
    // Assigning a plane shares its buffer, so out still sharing it shows that GetResult did not
    // replace the plane.
    EXPECT_TRUE(out.SharesBufferWith(untouched));

    engine.AddImage(CPlane(2, 2));
    EXPECT_EQ(engine.GetResult(out), 7);  // the engine's code passes through
    EXPECT_EQ(out.Width(), 2);
}

TEST(FusionEngineTest, LevelCounting)
{
    struct Case {
        int32_t width, height, levels, steps;
    };
    // A level counts while both sides are even and at least 16, and its steps are width plus
    // height. For 48 x 48 that is 96, then 48 for 24 x 24, and 12 x 12 stops the count at two
    // levels with 144 steps.
    const Case cases[] = {
        {1024, 1024, 7, 2 * (1024 + 512 + 256 + 128 + 64 + 32 + 16)},
        {16, 16, 1, 32},
        {128, 8, 0, 0},
        {2048, 16, 1, 2064},
        {2048, 1024, 7, 3072 + 1536 + 768 + 384 + 192 + 96 + 48},
        {48, 48, 2, 96 + 48},  // 12 is below the minimum
        {34, 34, 1, 68},       // 17 is odd
        {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CountLevels(c.width, c.height, 16), c.levels) << c.width << "x" << c.height;
        EXPECT_EQ(CountLevelSteps(c.width, c.height, 16), c.steps) << c.width << "x" << c.height;
    }
}
