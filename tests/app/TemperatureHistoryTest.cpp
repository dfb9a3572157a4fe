// The cooled heads' temperature history: ten readings kept as read, one
// clean-up of the outliers when it is full, then readings far from the mean
// replaced by it, the oldest value replaced by each reading that stands.
#include "app/TemperatureHistory.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<double> Feed(CTemperatureHistory& history, const std::vector<double>& readings)
{
    std::vector<double> shown;
    for (double t : readings)
        shown.push_back(history.Filter(t));
    return shown;
}

std::vector<double> Values(const CTemperatureHistory& history)
{
    return std::vector<double>(history.Values(), history.Values() + CTemperatureHistory::SIZE);
}

}  // namespace

TEST(TemperatureHistory, FillingKeepsTenReadingsThenCleansTheOutliersOnce)
{
    CTemperatureHistory history;
    const std::vector<double> first = {20, 20, 20, 50, 20, 20, 20, 20, 20, 20, -40};
    EXPECT_EQ(Feed(history, first), first);  // all eleven shown as read
    EXPECT_FALSE(history.Filling());
    EXPECT_EQ(history.Index(), 0);
    // Mean 23, standard deviation 9: 50 is 27 away and becomes 23; the
    // eleventh reading is not kept.
    EXPECT_EQ(Values(history), (std::vector<double>{20, 20, 20, 23, 20, 20, 20, 20, 20, 20}));
}

TEST(TemperatureHistory, EqualValuesHaveNoOutliers)
{
    CTemperatureHistory history;
    Feed(history, std::vector<double>(11, 5.0));
    EXPECT_EQ(Values(history), std::vector<double>(10, 5.0));
}

TEST(TemperatureHistory, SteadyReadingsStandWithinFifteenOfTheMean)
{
    struct CASE {
        double Reading;
        double Shown;
        bool Kept;
    } cases[] = {{34.5, 34.5, true}, {35.0, 20.0, false}, {5.5, 5.5, true}, {5.0, 20.0, false}, {-1e9, 20.0, false}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.Reading);
        CTemperatureHistory history;
        Feed(history, std::vector<double>(11, 20.0));
        EXPECT_EQ(history.Filter(c.Reading), c.Shown);
        EXPECT_EQ(history.Values()[0], c.Kept ? c.Reading : 20.0);
        EXPECT_EQ(history.Index(), 1);  // advances either way
    }
}

TEST(TemperatureHistory, TheIndexWrapsAndTheMeanFollowsTheReadings)
{
    CTemperatureHistory history;
    Feed(history, std::vector<double>(11, 20.0));
    // Ten steps of +10 each replace every value; the mean walks along.
    for (int i = 0; i < 10; ++i)
        history.Filter(30.0);
    EXPECT_EQ(history.Index(), 0);
    EXPECT_EQ(Values(history), std::vector<double>(10, 30.0));
    EXPECT_EQ(history.Filter(44.0), 44.0);
    history.Reset();
    EXPECT_TRUE(history.Filling());
    EXPECT_EQ(history.Filter(100.0), 100.0);
}
