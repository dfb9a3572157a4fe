// Format ids and the format table read from what a device offers.
#include "media/CaptureFormat.h"
#include "dialogs/CaptureFormatDlg.h"
#include "platform/MediaRuntime.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <cstring>

namespace {

// SetUp runs before each test of this fixture, and its ASSERT ends a test whose media framework
// did not start, before any caps string is parsed. The subtype test further down only converts
// bytes, so it does without the fixture.
class CaptureFormat : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(MediaStartup()); }

    int32_t Read(const char* caps, CAPTUREFORMAT* table, int32_t capacity)
    {
        // The parsed caps belong to this helper and are released once the table is filled. The
        // callers read the entries afterwards, so an entry must not depend on the caps.
        GstCaps* parsed = gst_caps_from_string(caps);
        const int32_t count = ReadFormatTable(parsed, table, capacity);
        gst_caps_unref(parsed);
        return count;
    }
};

}  // namespace

TEST(CaptureFormatId, FourCharacterCodesGiveTheStoredSubtypeLayout)
{
    // The YUY2 id as a camera section stores it: {32595559-0000-0010-8000-00AA00389B71}.
    const uint8_t yuy2[16] = {0x59, 0x55, 0x59, 0x32, 0x00, 0x00, 0x10, 0x00,
                              0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    uint8_t made[16] = {};
    // GST_MAKE_FOURCC puts the first character in the lowest byte, so the subtype begins with 0x59
    // 'Y', 0x55 'U', 0x59 'Y', 0x32 '2'; the other twelve bytes are the same fixed tail for each
    // code.
    SubtypeFromFourcc(GST_MAKE_FOURCC('Y', 'U', 'Y', '2'), made);
    EXPECT_EQ(std::memcmp(made, yuy2, 16), 0);
    EXPECT_EQ(FourccFromSubtype(yuy2), GST_MAKE_FOURCC('Y', 'U', 'Y', '2'));
    const uint8_t zero[16] = {};
    EXPECT_EQ(FourccFromSubtype(zero), 0u);
}

TEST_F(CaptureFormat, TableKeepsTheOfferedOrderAndOneEntryPerFormat)
{
    CAPTUREFORMAT table[8];
    // Seven structures give three entries. The second YUY2 differs from the first in frame rate
    // alone and adds none; the format list, the width range and the Bayer structure add none
    // either.
    const int32_t count = Read("video/x-raw,format=YUY2,width=640,height=480,framerate=30/1; "
                               "video/x-raw,format=YUY2,width=640,height=480,framerate=15/1; "
                               "image/jpeg,width=1280,height=720,framerate=30/1; "
                               "video/x-raw,format=BGR,width=1280,height=720; "
                               "video/x-raw,format={ I420, NV12 },width=320,height=240; "
                               "video/x-raw,format=GRAY8,width=[ 16, 4096 ],height=480; "
                               "video/x-bayer,format=rggb,width=640,height=480",
                               table, 8);
    // A wrong count ends the test here, before entries that were never filled are read.
    ASSERT_EQ(count, 3);
    EXPECT_EQ(table[0].Width, 640);
    EXPECT_EQ(FourccFromSubtype(table[0].Subtype), GST_MAKE_FOURCC('Y', 'U', 'Y', '2'));
    EXPECT_EQ(table[1].Width, 1280);
    EXPECT_TRUE(IsJpegSubtype(table[1].Subtype));
    // A three-letter format is padded with a space to four characters.
    EXPECT_EQ(FourccFromSubtype(table[2].Subtype), GST_MAKE_FOURCC('B', 'G', 'R', ' '));
    EXPECT_EQ(CCaptureFormatDlg::FormatText(table[1]), QStringLiteral("1280 × 720  MJPG"));
}

TEST_F(CaptureFormat, FormatsPastTheTableAreNotStored)
{
    std::string caps;
    // Each width is different, 16 to 315, so no structure is dropped as a repeat and only the
    // capacity can limit the count.
    for (int i = 0; i < 300; ++i)
        caps += (i ? "; " : "") + std::string("video/x-raw,format=BGR,width=") + std::to_string(16 + i) +
                ",height=16";
    std::vector<CAPTUREFORMAT> table(CAPTURE_MAX_FORMATS + 1);
    table.back().Width = -7;  // guard entry past the table
    EXPECT_EQ(Read(caps.c_str(), table.data(), CAPTURE_MAX_FORMATS), CAPTURE_MAX_FORMATS);
    // Entry i holds width 16 + i, so entry 255 holds 271: the formats offered first are the ones
    // kept.
    EXPECT_EQ(table[255].Width, 16 + 255);
    EXPECT_EQ(table.back().Width, -7);
}

TEST_F(CaptureFormat, CapsOfATableEntrySelectThatFormat)
{
    struct Case {
        const char* offered;
        const char* expected;
    } cases[] = {
        {"video/x-raw,format=YUY2,width=640,height=480", "video/x-raw,format=YUY2,width=640,height=480"},
        {"video/x-raw,format=BGR,width=32,height=8", "video/x-raw,format=BGR,width=32,height=8"},
        {"video/x-raw,format=GRAY16_LE,width=64,height=64", "video/x-raw,format=GRAY16_LE,width=64,height=64"},
        {"image/jpeg,width=1920,height=1080", "image/jpeg,width=1920,height=1080"},
    };
    for (const Case& c : cases) {
        CAPTUREFORMAT entry;
        ASSERT_EQ(Read(c.offered, &entry, 1), 1) << c.offered;
        // Both caps are owned here and released in each pass.
        GstCaps* made = CapsForFormat(entry);
        GstCaps* expected = gst_caps_from_string(c.expected);
        // The comparison is of whole caps, not of their text: field order does not matter, but an
        // extra field such as a frame rate would fail it.
        EXPECT_TRUE(gst_caps_is_equal(made, expected)) << c.offered;
        gst_caps_unref(made);
        gst_caps_unref(expected);
    }
}
