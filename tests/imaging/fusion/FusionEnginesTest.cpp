// Behaviour shared by the three fusion engines, run over each of them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "FusionTestUtil.h"
#include "imaging/fusion/FusionCDWT.h"
#include "imaging/fusion/FusionDWT.h"
#include "imaging/fusion/FusionLaplace.h"
#include "imaging/fusion/UserProgressCallback.h"

using namespace FUSION;
using FusionTest::TexturePlane;

namespace {

// Holds a factory instead of an engine, so that each test, and each thread of the last test, works
// on a fresh one.
struct EngineKind {
    const char* name;
    std::function<CRef<CFusion>()> make;
};

// An entry added here is picked up by the parameterised tests and by the two-thread test.
const EngineKind Kinds[] = {
    {"Laplace", [] { return CRef<CFusion>(new CFusionLaplace); }},
    {"DWT", [] { return CRef<CFusion>(new CFusionDWT); }},
    {"CDWT", [] { return CRef<CFusion>(new CFusionCDWT); }},
};

class FusionEnginesTest : public ::testing::TestWithParam<EngineKind> {
protected:
    // Hands out an engine that is ready for images. The checks are EXPECTs because the function
    // returns a value, which rules out ASSERT.
    CRef<CFusion> NewEngine() const
    {
        CRef<CFusion> engine = GetParam().make();
        EXPECT_TRUE(engine->Init());
        EXPECT_TRUE(engine->IsValid());
        return engine;
    }
    // The fused plane of the images, fed in order.
    CPlane Fuse(const std::vector<CPlane>& images) const
    {
        CRef<CFusion> engine = NewEngine();
        for (const CPlane& image : images)
            EXPECT_EQ(engine->AddImage(image), 0);
        CPlane out;
        EXPECT_EQ(engine->GetResult(out), 0);
        return out;
    }
};

// While stop is set, every call is answered with false, the first one included. The total of 100
// is the upper end that the reported values are checked against.
struct EngineRecorder : CProgressCallback {
    bool stop = false;
    std::vector<int32_t> values;
    bool Progress(int32_t value) override
    {
        values.push_back(value);
        return !stop;
    }
    int32_t GetTotal() override { return 100; }
    CRef<CProgressCallback> Clone() const override { return new EngineRecorder; }
};

}  // namespace

TEST_P(FusionEnginesTest, OneImageComesBack)
{
    // 0, 1, 2 and 3 levels, a plane limited by its height, and one too thin
    // for any level.
    const std::pair<int32_t, int32_t> sizes[] = {{8, 8}, {16, 16}, {32, 32}, {64, 64}, {64, 32}, {128, 8}};
    for (auto [width, height] : sizes) {
        const CPlane image = TexturePlane(width, height);
        const CPlane out = Fuse({image});
        // The size is settled before the samples are compared position by position.
        ASSERT_EQ(out.Width(), width);
        ASSERT_EQ(out.Height(), height);
        EXPECT_LT(FusionTest::MaxDifference(out, image), 1e-3f) << width << "x" << height;
    }
}

// Exact equality is a fair demand here: doubling a float and halving it again loses nothing, and
// where two equal coefficients compete, either choice gives the same value.
TEST_P(FusionEnginesTest, TwoIdenticalImagesGiveThatImage)
{
    const CPlane image = TexturePlane(64, 32, 5);
    const CPlane once = Fuse({image});
    const CPlane twice = Fuse({image, image});
    EXPECT_TRUE(FusionTest::SameSamples(once, twice));
}

// With a height of 8 there is no level and so no detail to pick from the strongest image; each
// sample is just averaged. Samples of 3, 6 and 12 must give 7, not 12.
TEST_P(FusionEnginesTest, PlanesTooSmallForALevelFuseToThePlainMean)
{
    const CPlane a = TexturePlane(128, 8, 1);
    const CPlane b = TexturePlane(128, 8, 2);
    const CPlane c = TexturePlane(128, 8, 3);
    const CPlane out = Fuse({a, b, c});
    const CPlane mean = FusionTest::MakePlane(
        128, 8, [&](int32_t x, int32_t y) { return (a.At(x, y) + b.At(x, y) + c.At(x, y)) / 3.0f; });
    EXPECT_LT(FusionTest::MaxDifference(out, mean), 1e-3f);
}

TEST_P(FusionEnginesTest, StoppedImageLeavesTheRunningResult)
{
    const CPlane a = TexturePlane(32, 32, 1);
    CRef<CFusion> engine = NewEngine();
    ASSERT_EQ(engine->AddImage(a), 0);
    CRef<EngineRecorder> recorder = new EngineRecorder;
    recorder->stop = true;
    // The last progress value is static and shared by all engines, so it is reset to keep earlier
    // runs from affecting this one.
    CUserProgressCallback::ResetLastValue();
    engine->SetProgressReceiver(recorder);
    EXPECT_EQ(engine->AddImage(TexturePlane(32, 32, 2)), FUSION_FAILED);
    EXPECT_FALSE(recorder->values.empty());
    EXPECT_EQ(engine->GetImageCount(), 1);
    // The recorder would still answer stop, and GetResult reports progress too, so it has to be
    // detached before the result is fetched.
    engine->SetProgressReceiver(nullptr);
    CPlane out;
    ASSERT_EQ(engine->GetResult(out), 0);
    // The result must still be the first image alone, which shows that the stopped one left no
    // trace in the coefficients.
    EXPECT_LT(FusionTest::MaxDifference(out, a), 1e-3f);
}

TEST_P(FusionEnginesTest, ProgressRisesWithinTheReceiversRange)
{
    CRef<CFusion> engine = NewEngine();
    CRef<EngineRecorder> recorder = new EngineRecorder;
    engine->SetProgressReceiver(recorder);
    for (int32_t image = 0; image < 2; ++image) {
        // Progress starts again from a low value with each image, so both the shared last value
        // and the recorded list are cleared first; otherwise the rising order would be tested
        // across two images.
        CUserProgressCallback::ResetLastValue();
        recorder->values.clear();
        ASSERT_EQ(engine->AddImage(TexturePlane(64, 32, image)), 0);
        ASSERT_GT(recorder->values.size(), 3u);
        for (size_t i = 1; i < recorder->values.size(); ++i)
            EXPECT_LT(recorder->values[i - 1], recorder->values[i]);
        EXPECT_LE(recorder->values.back(), 100);
        // The last value only has to reach the upper half of the range; an image need not end on
        // exactly 100.
        EXPECT_GE(recorder->values.back(), 50);
    }
    CUserProgressCallback::ResetLastValue();
    // Clearing the list makes the final check speak for GetResult alone.
    recorder->values.clear();
    CPlane out;
    ASSERT_EQ(engine->GetResult(out), 0);
    EXPECT_FALSE(recorder->values.empty());
}

TEST_P(FusionEnginesTest, CloneMakesAnUninitialisedEngineOfTheSameClass)
{
    CRef<CFusion> engine = NewEngine();
    engine->AddImage(TexturePlane(32, 32));
    CRef<CFusion> clone = engine->Clone(1);
    // The clone is dereferenced below, so an empty reference has to end the test here.
    ASSERT_TRUE(clone);
    // The references are dereferenced so that typeid gives the class of the engine itself and not
    // that of the reference type.
    EXPECT_EQ(typeid(*clone), typeid(*engine));
    EXPECT_EQ(clone->GetState(), FUSION_STATE_CONSTRUCTED);
}

// The kind's name replaces the default index at the end of each test name, so it may hold only
// letters, digits and underscores and must be unique.
INSTANTIATE_TEST_SUITE_P(Engines, FusionEnginesTest, ::testing::ValuesIn(Kinds),
                         [](const ::testing::TestParamInfo<EngineKind>& info) { return std::string(info.param.name); });

// Engines on two threads at once share only the last progress value.
TEST(FusionProgressConcurrency, EnginesWithReceiversOnTwoThreads)
{
    // Each thread makes its own engines and receivers. The recorded values are not checked,
    // because the other thread can move the shared last value at any time; only the return codes
    // count.
    auto run = [] {
        for (const EngineKind& kind : Kinds) {
            CRef<CFusion> engine = kind.make();
            engine->Init();
            engine->SetProgressReceiver(new EngineRecorder);
            for (uint32_t seed = 0; seed < 2; ++seed)
                EXPECT_EQ(engine->AddImage(TexturePlane(32, 32, seed)), 0);
            CPlane out;
            EXPECT_EQ(engine->GetResult(out), 0);
        }
    };
    std::thread first(run);
    std::thread second(run);
    first.join();
    second.join();
}
