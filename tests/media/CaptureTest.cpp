// The video-capture object's error history and its wanted format after
// construction.
#include "tests/support/RecordingDrivers.h"

#include <gtest/gtest.h>

TEST(Capture, StartsWithTheDefaultFormatAndAnEmptyHistory)
{
    zmtest::CRecordingCapture capture;
    EXPECT_EQ(capture.m_Width, 640);
    EXPECT_EQ(capture.m_Height, 480);
    EXPECT_EQ(capture.m_FrameTime, 333333);
    for (uint8_t byte : capture.m_Subtype)
        EXPECT_EQ(byte, 0);
    for (int32_t code : capture.m_ErrorHistory)
        EXPECT_EQ(code, 0);
}

TEST(Capture, ErrorHistoryKeepsTheNewestTwentyNewestFirst)
{
    zmtest::CRecordingCapture capture;
    capture.PushError(CAPERR_INDEX);
    capture.PushError(CAPERR_GRAPH);
    EXPECT_EQ(capture.m_ErrorHistory[0], CAPERR_GRAPH);
    EXPECT_EQ(capture.m_ErrorHistory[1], CAPERR_INDEX);
    // Entries not pushed yet still hold the 0 from construction.
    EXPECT_EQ(capture.m_ErrorHistory[2], 0);

    // These are 21 codes, 100 to 120, for 20 places. The last push moves 100 out, and the two
    // earlier errors are gone before it, which leaves 120 at index 0 down to 101 at index 19.
    for (int32_t code = 100; code < 121; ++code)
        capture.PushError(code);
    for (int32_t i = 0; i < CAPTURE_ERROR_HISTORY; ++i)
        EXPECT_EQ(capture.m_ErrorHistory[i], 120 - i);
}
