// The auto-exposure controller: band history, pacing, step halving and the
// new values of each kind group, driven by a clock the tests move by hand.
#include "view/AutoExposure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

constexpr int32_t kLevel = 100;

// A controller fed frame by frame from a clock the test moves.
class AutoExposureFixture : public ::testing::Test {
protected:
    AEDECISION Frame(int32_t mean, uint32_t advance = 100, double fps = 0.0, int32_t mode = AUTOIRIS_EXPOSURE)
    {
        m_Now += advance;
        return m_Controller.Step({m_Now, mode, mean, kLevel, fps});
    }
    // The number of adjustments among n frames of one mean.
    int Adjustments(int n, int32_t mean)
    {
        int count = 0;
        for (int i = 0; i < n; ++i)
            count += Frame(mean).adjust ? 1 : 0;
        return count;
    }

    CAutoExposure m_Controller;
    uint32_t m_Now = 50000;
};

AEVALUES Exposure(int32_t kind, int64_t current, int32_t mean, int64_t minimum = 1, int64_t maximum = 100000)
{
    return {AUTOIRIS_EXPOSURE, kind, mean, kLevel, current, minimum, maximum, 0};
}

AEDECISION Adjusting(double ratio)
{
    AEDECISION decision;
    decision.result = 1;
    decision.adjust = true;
    decision.ratio = ratio;
    return decision;
}

}  // namespace

TEST_F(AutoExposureFixture, FiveOutOfBandFramesInARowGiveOneAdjustment)
{
    for (int i = 0; i < 4; ++i) {
        const AEDECISION d = Frame(80);
        EXPECT_EQ(d.result, 1);
        EXPECT_FALSE(d.adjust) << "frame " << i;
    }
    const AEDECISION fifth = Frame(80);
    EXPECT_TRUE(fifth.adjust);
    EXPECT_DOUBLE_EQ(fifth.ratio, 1.2);  // 1.25 limited to 1 + step
    // The history still holds five out-of-band entries: the next frame out
    // of band adjusts again.
    EXPECT_TRUE(Frame(80).adjust);
}

TEST_F(AutoExposureFixture, AFrameInsideTheBandRestartsTheCount)
{
    EXPECT_EQ(Adjustments(4, 80), 0);
    EXPECT_FALSE(Frame(91).adjust);  // r = 1.1
    EXPECT_EQ(Adjustments(4, 80), 0);
    EXPECT_TRUE(Frame(80).adjust);
}

TEST_F(AutoExposureFixture, BandEdgesCountAsOutOfBand)
{
    struct BANDCASE {
        int32_t mean;
        bool outOfBand;
    };
    // Target 100: mean 125 gives 0.8 exactly; 250, 50 and 80 are clamped onto
    // the edges; 124 and 99 lie inside.
    const BANDCASE cases[] = {{125, true}, {250, true}, {50, true}, {80, true}, {124, false}, {99, false}};
    for (const BANDCASE& c : cases) {
        CAutoExposure controller;
        uint32_t now = 1000;
        bool adjusted = false;
        for (int i = 0; i < 5; ++i)
            adjusted = controller.Step({now += 100, AUTOIRIS_GAIN, c.mean, kLevel, 0.0}).adjust;
        EXPECT_EQ(adjusted, c.outOfBand) << "mean " << c.mean;
    }
    // The ratios themselves: target and mean picked for r = 0.8, 1.2, 0.81, 1.19.
    struct RATIOCASE {
        int32_t level;
        int32_t mean;
        bool outOfBand;
    };
    const RATIOCASE ratios[] = {{80, 100, true}, {120, 100, true}, {81, 100, false}, {119, 100, false}};
    for (const RATIOCASE& c : ratios) {
        CAutoExposure controller;
        uint32_t now = 1000;
        bool adjusted = false;
        for (int i = 0; i < 5; ++i)
            adjusted = controller.Step({now += 100, AUTOIRIS_GAIN, c.mean, c.level, 0.0}).adjust;
        EXPECT_EQ(adjusted, c.outOfBand) << "ratio " << c.level << "/" << c.mean;
    }
}

TEST_F(AutoExposureFixture, MeanZeroCountsAsOneAndClampsUpward)
{
    const AEDECISION d = Frame(0);
    EXPECT_DOUBLE_EQ(d.ratio, 1.2);
    EXPECT_TRUE(m_Controller.State().upperClamp);
    EXPECT_FALSE(m_Controller.State().lowerClamp);
}

TEST(AutoExposure, PacingWaitFollowsTheDisplayRate)
{
    EXPECT_EQ(PacingWait(10.0), 500u);
    EXPECT_EQ(PacingWait(20.0), 125u);
    EXPECT_EQ(PacingWait(5.0), 2000u);
    EXPECT_EQ(PacingWait(3.0), 2000u);
    EXPECT_EQ(PacingWait(0.0), 0u);
    EXPECT_EQ(PacingWait(-1.0), 0u);
}

TEST_F(AutoExposureFixture, PacedFramesAnswerZeroUntilTheWaitHasPassed)
{
    // The first call starts the controller: its time counts as the last
    // adjustment.
    EXPECT_EQ(Frame(80, 0, 10.0).result, 0);
    EXPECT_EQ(Frame(80, 499, 10.0).result, 0);
    EXPECT_EQ(Frame(80, 1, 10.0).result, 1);  // 500 ms after the start
    EXPECT_EQ(Frame(80, 499, 10.0).result, 0);
    EXPECT_EQ(Frame(80, 1, 10.0).result, 1);
    // Paced frames still fill the history: five frames have been out of band.
    EXPECT_TRUE(Frame(80, 500, 10.0).adjust);
    // Without a display rate nothing is paced.
    EXPECT_EQ(Frame(80, 0, 0.0).result, 1);
}

TEST_F(AutoExposureFixture, PacingAcrossClockWrapAround)
{
    m_Now = 0xFFFFFF00u;
    EXPECT_EQ(Frame(80, 0, 10.0).result, 0);
    EXPECT_EQ(Frame(80, 400, 10.0).result, 0);  // the clock has wrapped
    EXPECT_EQ(Frame(80, 100, 10.0).result, 1);
    // No spurious halving or window restart from the wrap: the step is kept.
    EXPECT_DOUBLE_EQ(m_Controller.State().step, 0.2);
}

TEST_F(AutoExposureFixture, ModeOffAnswersZeroAndLeavesTheHistory)
{
    EXPECT_EQ(Frame(80, 100, 0.0, AUTOIRIS_OFF).result, 0);
    EXPECT_EQ(Frame(80, 100, 0.0, 3).result, 0);
    const AESTATE state = m_Controller.State();
    EXPECT_EQ(state.historyIndex, 0);
    EXPECT_FALSE(state.upperClamp);
}

TEST_F(AutoExposureFixture, ClampsOnBothSidesWithinAWindowHalveTheStep)
{
    Frame(50);   // r = 2: clamped upward
    Frame(200);  // r = 0.5: clamped downward
    EXPECT_DOUBLE_EQ(m_Controller.State().step, 0.2);
    const AEDECISION next = Frame(100);
    EXPECT_DOUBLE_EQ(m_Controller.State().step, 0.1);
    EXPECT_DOUBLE_EQ(next.ratio, 1.0);
    const uint32_t halved = m_Controller.State().lastHalving;
    EXPECT_EQ(halved, m_Now);
    // While the step is below 0.2 the clamped ratio never leaves the band.
    EXPECT_EQ(Adjustments(5, 50), 0);
    // 3000 ms after the halving the step is still halved, after 3001 it is back.
    m_Now = halved + 3000 - 100;
    Frame(100);
    EXPECT_DOUBLE_EQ(m_Controller.State().step, 0.1);
    Frame(100, 1);
    EXPECT_DOUBLE_EQ(m_Controller.State().step, 0.2);
}

TEST_F(AutoExposureFixture, ClampsInDifferentWindowsDoNotHalve)
{
    const uint32_t start = m_Now + 100;
    Frame(50);  // upper clamp in the first window
    m_Now = start + 1501;
    Frame(200, 0);  // the first window has ended: only the lower clamp is set
    Frame(100);
    EXPECT_DOUBLE_EQ(m_Controller.State().step, 0.2);
}

TEST(AutoExposure, GainStepsUpToAtLeastFiveThenIsLimited)
{
    const AEDECISION up = Adjusting(1.2);
    EXPECT_EQ(CAutoExposure::NewValue(up, {AUTOIRIS_GAIN, 1, 50, kLevel, 3, 0, 100, 3}), 5);
    EXPECT_EQ(CAutoExposure::NewValue(up, {AUTOIRIS_GAIN, 1, 50, kLevel, 3, 0, 4, 3}), 4);
    EXPECT_EQ(CAutoExposure::NewValue(up, {AUTOIRIS_GAIN, 1, 50, kLevel, 100, 0, 1000, 100}), 120);
    EXPECT_EQ(CAutoExposure::NewValue(Adjusting(0.8), {AUTOIRIS_GAIN, 1, 200, kLevel, 3, 0, 100, 3}), 2);
    EXPECT_EQ(CAutoExposure::NewValue(Adjusting(0.8), {AUTOIRIS_GAIN, 1, 200, kLevel, 100, 90, 100, 100}), 90);
    AEDECISION still = Adjusting(1.2);
    still.adjust = false;
    EXPECT_FALSE(CAutoExposure::NewValue(still, {AUTOIRIS_GAIN, 1, 50, kLevel, 3, 0, 100, 3}));
}

TEST(AutoExposure, GainModeAfterFiveClampedFramesTurnsThreeIntoFive)
{
    CAutoExposure controller;
    uint32_t now = 7000;
    AEDECISION d;
    for (int i = 0; i < 5; ++i)
        d = controller.Step({now += 100, AUTOIRIS_GAIN, 10, kLevel, 0.0});
    ASSERT_TRUE(d.adjust);
    EXPECT_EQ(CAutoExposure::NewValue(d, {AUTOIRIS_GAIN, 1, 10, kLevel, 3, 1, 255, 3}), 5);
}

TEST(AutoExposure, ExposureValuesByKindGroup)
{
    struct VALUECASE {
        const char* name;
        AEDECISION decision;
        AEVALUES values;
        int64_t expected;
    };
    const VALUECASE cases[] = {
        {"proportional up", Adjusting(1.2), Exposure(3, 1000, 50), 1200},
        {"proportional down", Adjusting(0.8), Exposure(3, 1000, 200), 800},
        {"proportional up from 1", Adjusting(1.2), Exposure(3, 1, 50), 5},
        {"limited to the maximum", Adjusting(1.2), Exposure(3, 1000, 50, 1, 1100), 1100},
        {"limited to the minimum", Adjusting(0.8), Exposure(3, 10, 200, 9, 1100), 9},
        {"beyond 32 bits", Adjusting(1.2), Exposure(3, 2000000000, 50, 1, 4000000000), 2400000000},
        {"inverse: 900 at mean 140", Adjusting(0.8), Exposure(86, 900, 140), 910},
        {"inverse: above 1000", Adjusting(0.8), Exposure(108, 1200, 116), 1202},
        {"inverse: brighter, small value", Adjusting(0.8), Exposure(109, 900, 120), 940},
        {"inverse: darker", Adjusting(1.2), Exposure(141, 500, 60), 460},
        {"inverse: on target", Adjusting(1.2), Exposure(115, 500, 100), 460},
        // kind 110, gain 1800 (index 33), maximum 10000: q = -40 / 0.0165
        {"kind 110 brighter above 1000", Adjusting(0.8), {AUTOIRIS_EXPOSURE, 110, 140, kLevel, 2000, 1, 10000, 1800},
         2080},
        // q = 40 / 0.0165 = 2424.2; 500 - 2424.2 / 5 = 16
        {"kind 110 darker", Adjusting(1.2), {AUTOIRIS_EXPOSURE, 110, 60, kLevel, 500, 1, 10000, 1800}, 16},
    };
    for (const VALUECASE& c : cases) {
        const std::optional<int64_t> value = CAutoExposure::NewValue(c.decision, c.values);
        ASSERT_TRUE(value) << c.name;
        EXPECT_EQ(*value, c.expected) << c.name;
    }
}

TEST(AutoExposure, Kind110StepIndexAndTheFarGain)
{
    EXPECT_EQ(GainStepIndex110(192), 5);   // 483 is 291 away, 512 is 320
    EXPECT_EQ(GainStepIndex110(2000), 33);
    EXPECT_EQ(GainStepIndex110(1800), 33);
    EXPECT_EQ(GainStepIndex110(1700), 0);  // 300 from 2000, 677 from 1023
    EXPECT_EQ(GainStepIndex110(-108), 0);
    EXPECT_EQ(GainStepIndex110(-107), 1);
    // Index 0: the exposure is left as it is that frame.
    EXPECT_FALSE(CAutoExposure::NewValue(Adjusting(1.2), {AUTOIRIS_EXPOSURE, 110, 50, kLevel, 900, 1, 10000, 1700}));
    EXPECT_FALSE(CAutoExposure::NewValue(Adjusting(1.2), {AUTOIRIS_EXPOSURE, 110, 50, kLevel, 900, 1, 10000, 5000}));
}

TEST(AutoExposure, InverseKindsAreTheListedOnes)
{
    const std::vector<int32_t> inverse = {86, 108, 109, 115, 116, 118, 141};
    for (int32_t kind = -1; kind <= 142; ++kind) {
        const bool listed = std::find(inverse.begin(), inverse.end(), kind) != inverse.end();
        EXPECT_EQ(IsInverseExposureKind(kind), listed) << kind;
    }
}

TEST(AutoExposure, OneSharedController)
{
    EXPECT_EQ(&CAutoExposure::Shared(), &CAutoExposure::Shared());
}

// Both capture threads step the one controller: each step sees a whole state.
TEST(AutoExposureConcurrency, TwoCaptureThreadsShareOneState)
{
    CAutoExposure controller;
    std::atomic<uint32_t> clock{1000};
    std::atomic<int> adjustments{0};
    auto capture = [&](int32_t mean) {
        for (int i = 0; i < 2000; ++i) {
            const AEDECISION d = controller.Step({clock.fetch_add(3), AUTOIRIS_GAIN, mean, kLevel, 30.0});
            if (d.adjust)
                adjustments.fetch_add(1);
        }
    };
    std::thread first(capture, 40);
    std::thread second(capture, 50);
    first.join();
    second.join();
    const AESTATE state = controller.State();
    EXPECT_GT(adjustments.load(), 0);
    EXPECT_GE(state.historyIndex, 0);
    EXPECT_LT(state.historyIndex, 5);
}
