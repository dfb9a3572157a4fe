// The ROIC head's register record from the panel's box and lists.
#include "dialogs/RoicRecord.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// The first two bytes are the decimal digits of the exposure after limiting it to 2 to 99, so 47
// gives 4, 7 and -7 gives 0, 2. Choices left out of a row are 0.
TEST(RoicRecord, RecordFromTheBoxAndTheLists)
{
    using RECORD = std::array<uint8_t, kRoicRecordBytes>;
    struct {
        ROICCHOICES choices;
        // The three on/off choices fill bytes 4 to 6. Stability and response are split into two
        // bits each, high bit first, in bytes 7 and 8 and in bytes 9 and 10: stability 2 gives 1,
        // 0 and stability 3 gives 1, 1.
        RECORD record;
    } cases[] = {
        {{5}, {0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{0}, {0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{1}, {0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{-7}, {0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{123}, {9, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0}},  // clamped to 99, not 2300 us
        {{INT32_MAX}, {9, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{99}, {9, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{10, 1, 0, 0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}},
        {{2, 0, 1, 0, 0, 0}, {0, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0}},
        {{2, 0, 0, 1, 0, 0}, {0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0}},
        {{2, 0, 0, 0, 1, 0}, {0, 2, 0, 0, 0, 0, 0, 0, 1, 0, 0}},
        {{2, 0, 0, 0, 2, 0}, {0, 2, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
        {{2, 0, 0, 0, 3, 0}, {0, 2, 0, 0, 0, 0, 0, 1, 1, 0, 0}},
        {{2, 0, 0, 0, 0, 1}, {0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {{2, 0, 0, 0, 0, 2}, {0, 2, 0, 0, 0, 0, 0, 0, 0, 1, 0}},
        {{2, 0, 0, 0, 0, 3}, {0, 2, 0, 0, 0, 0, 0, 0, 0, 1, 1}},
        {{47, 1, 1, 1, 3, 2}, {4, 7, 0, 0, 1, 1, 1, 1, 1, 1, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeRoicRecord(c.choices), c.record) << c.choices.Exposure << " " << c.choices.Stability << " "
                                                       << c.choices.Response;
    // The limit is also checked by itself, with one value above, one below and one inside the
    // range.
    EXPECT_EQ(ClampRoicExposure(123), 99);
    EXPECT_EQ(ClampRoicExposure(1), 2);
    EXPECT_EQ(ClampRoicExposure(50), 50);
}

}  // namespace
