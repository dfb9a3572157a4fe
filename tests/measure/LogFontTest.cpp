/*
 * Checks the conversions between LOGFONTW and QFont, and between colour references and QColor, by
 * comparing results with fixed values. Most cases build a LOGFONTW through one helper and pass it
 * to FontFromLogFont; others go the opposite way through LogFontFromFont, so sizes, styles and
 * faces are checked in both directions.
 */
#include "measure/LogFont.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

#include <climits>

namespace {

LOGFONTW MakeLogFont(int32_t height, const char16_t* face = u"MS UI Gothic")
{
    LOGFONTW logFont = {};
    logFont.lfHeight = height;
    // Stops at 31 units, so the last of the 32 stays zero from the initializer and ends the name.
    for (int i = 0; face[i] != 0 && i < 31; ++i)
        logFont.lfFaceName[i] = face[i];
    return logFont;
}

}  // namespace

TEST(LogFont, HeightTimesZoomTruncatedAndBounded)
{
    // -13 x 0.5 is 6.5 and gives 6; -12 x 0.01 truncates to 0 and is raised to 1; -900 x 4 is held
    // at 1000. Height 0 stands for 16. INT_MIN has no positive counterpart in 32 bits.
    const struct {
        int32_t height;
        double zoom;
        int pixels;
    } cases[] = {
        {-12, 1.0, 12},  {-12, 2.5, 30},     {-13, 0.5, 6},          {-12, 0.01, 1},
        {0, 1.0, 16},    {-900, 4.0, 1000},  {INT_MIN, 1.0, 1000},   {-12, 0.0, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FontFromLogFont(MakeLogFont(c.height), c.zoom).pixelSize(), c.pixels)
            << c.height << " x " << c.zoom;
}

TEST(LogFont, PositiveHeightIsTheCellHeight)
{
    const QFont cell = FontFromLogFont(MakeLogFont(40), 1.0);
    const QFont character = FontFromLogFont(MakeLogFont(-40), 1.0);
    // A cell height includes internal leading, a character height does not, so 40 as a cell gives
    // letters no larger than -40.
    EXPECT_LE(cell.pixelSize(), character.pixelSize());
    EXPECT_NEAR(QFontMetrics(cell).height(), 40, 3);
}

TEST(LogFont, StyleAndFaceKeptAndRoundTrip)
{
    LOGFONTW logFont = MakeLogFont(-20, u"MS Gothic");
    logFont.lfWeight = 700;
    logFont.lfItalic = 1;
    logFont.lfUnderline = 1;
    const QFont font = FontFromLogFont(logFont, 1.0);
    EXPECT_EQ(font.family(), QStringLiteral("MS Gothic"));
    EXPECT_EQ(font.weight(), QFont::Bold);
    EXPECT_TRUE(font.italic());
    EXPECT_TRUE(font.underline());
    EXPECT_FALSE(font.strikeOut());

    const LOGFONTW back = LogFontFromFont(font);
    EXPECT_EQ(back.lfHeight, -20);
    EXPECT_EQ(back.lfWeight, 700);
    EXPECT_EQ(back.lfItalic, 1);
    EXPECT_EQ(LogFontFace(back), QStringLiteral("MS Gothic"));
}

TEST(LogFont, FaceWithoutEndAndEmptyFace)
{
    LOGFONTW full = {};
    for (char16_t& unit : full.lfFaceName)
        unit = u'A';
    // With no terminator the read must stop at the array's end.
    EXPECT_EQ(LogFontFace(full).size(), 32);
    EXPECT_FALSE(FontFromLogFont(MakeLogFont(-12, u""), 1.0).family().isEmpty());

    QFont longFace(QString(40, QChar(u'B')));
    longFace.setPointSize(9);
    const LOGFONTW cut = LogFontFromFont(longFace);
    EXPECT_EQ(LogFontFace(cut).size(), 31);
    // 9 points at 96 dpi are 9 * 96 / 72 = 12 pixels, stored negative as a character height.
    EXPECT_EQ(cut.lfHeight, -12);
}

TEST(LogFont, EscapementAndColours)
{
    LOGFONTW vertical = MakeLogFont(-12);
    vertical.lfEscapement = 900;
    // Escapement counts tenths of a degree counterclockwise, while Qt's positive rotation is
    // clockwise, hence the changed sign.
    EXPECT_DOUBLE_EQ(TextAngle(vertical), -90.0);
    EXPECT_DOUBLE_EQ(TextAngle(MakeLogFont(-12)), 0.0);

    const QColor red = ColorFromColorRef(0x0000FF);
    EXPECT_EQ(red, QColor(255, 0, 0));
    // The low byte is red, so 0x56 comes first; the top byte is ignored.
    EXPECT_EQ(ColorFromColorRef(0xFF123456), QColor(0x56, 0x34, 0x12));
    EXPECT_EQ(ColorRefFromColor(QColor(0x56, 0x34, 0x12)), 0x123456u);
    EXPECT_EQ(InvertColorRef(0x0000FF), 0xFFFF00u);
    EXPECT_EQ(InvertColorRef(0xFF000000), 0xFFFFFFu);
}
