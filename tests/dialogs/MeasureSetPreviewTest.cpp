// The preview samples of the drawing settings: each tab draws its fixed
// sample with that tab's pens and colours into a cleared 24-bit image.
#include "dialogs/MeasurePreview.h"

#include "measure/DrawText.h"
#include "measure/MeasureDraw.h"
#include "measure/MeasureFactory.h"

#include "tests/dialogs/MeasureSetTestSupport.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr int kW = 360;
constexpr int kH = 220;
constexpr COLORREF kBlack = 0;

class MeasureSetPreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Image.Create(kW, kH, 24));
        m_Image.Fill(nullptr, 0xFFFFFF);  // the sample clears it
        m_Settings.Measure = {0x0000FF, 1, DefaultLabelFont(), 0x00FF00};
        m_Settings.CrossLine = {0xFF0000, 1, DefaultLabelFont(), 0x00FFFF};
        m_Settings.CrossPosFlg = 1;
        m_Settings.Grid.Color = 0xFF8000;
        m_Settings.Grid.Width = 1;
        m_Settings.Target.LineColor = 0x0000FF;
        m_Settings.Target.LineWidth = 1;
        m_Settings.Target.CircleColor = 0x00FF00;
        m_Settings.Target.CircleWidth = 1;
        m_Settings.Target.Font = DefaultLabelFont();
        m_Settings.Target.TextColor = 0xFFFFFF;
        m_Settings.CounterColor = 0x00FF80;
    }
    int NonBlack(int left, int top, int right, int bottom) const
    {
        return (right - left) * (bottom - top) - CountColour(m_Image, left, top, right, bottom, kBlack);
    }

    CDibImage m_Image;
    PREVIEWSETTINGS m_Settings;
};

TEST_F(MeasureSetPreviewTest, ResultLineAndItsText)
{
    ASSERT_TRUE(DrawMeasurePreview(m_Image, TAB_RESULT, m_Settings));
    // The line from (10, 100) to (130, 30), in the pen colour.
    for (int x : {12, 40, 70, 100, 128}) {
        const int y = 100 - (x - 10) * 70 / 120;
        EXPECT_TRUE(ColourNear(m_Image, x, y, 0x0000FF)) << x;
    }
    EXPECT_EQ(ColourAt(m_Image, 200, 40), kBlack) << "cleared";
    EXPECT_EQ(ColourAt(m_Image, 5, 5), kBlack);
    // "1234.56789mm" from (40, 90), in the text colour.
    EXPECT_GT(CountColour(m_Image, 40, 90, kW, 120, 0x00FF00), 20);
    const int plain = NonBlack(40, 90, kW, 130);
    m_Settings.ShowNumbers = 1;
    DrawMeasurePreview(m_Image, TAB_RESULT, m_Settings);
    EXPECT_GT(NonBlack(40, 90, kW, 130), plain) << "\"1: \" comes in front";
}

TEST_F(MeasureSetPreviewTest, CrossLineThroughAThird)
{
    DrawMeasurePreview(m_Image, TAB_CROSSLINE, m_Settings);
    for (int x : {0, 50, 200, kW - 1})
        EXPECT_EQ(ColourAt(m_Image, x, kH / 3), 0xFF0000) << x;
    for (int y : {0, 30, 150, kH - 1})
        EXPECT_EQ(ColourAt(m_Image, kW / 3, y), 0xFF0000) << y;
    EXPECT_GT(NonBlack(kW / 3 + 2, kH / 3 + 2, kW, kH), 0) << "the coordinates";
    m_Settings.CrossPosFlg = 0;
    DrawMeasurePreview(m_Image, TAB_CROSSLINE, m_Settings);
    EXPECT_EQ(NonBlack(kW / 3 + 2, kH / 3 + 2, kW, kH), 0);
}

TEST_F(MeasureSetPreviewTest, GridLinesAtSixthsAndQuarters)
{
    DrawMeasurePreview(m_Image, TAB_GRID, m_Settings);
    for (int k = 1; k <= 5; ++k)
        for (int y : {0, 77, kH - 1})
            EXPECT_EQ(ColourAt(m_Image, k * (kW / 6), y), 0xFF8000) << k << " " << y;
    for (int k = 1; k <= 3; ++k)
        for (int x : {1, 31, kW - 1})
            EXPECT_EQ(ColourAt(m_Image, x, k * (kH / 4)), 0xFF8000) << k << " " << x;
    EXPECT_EQ(ColourAt(m_Image, kW / 6 + 3, kH / 4 + 3), kBlack);
    // Lines only: 5 columns and 3 rows of one pixel.
    EXPECT_EQ(CountColour(m_Image, 0, 0, kW, kH, 0xFF8000), 5 * kH + 3 * kW - 15);
}

TEST_F(MeasureSetPreviewTest, ScaleBarOnlyWithACalibration)
{
    DrawMeasurePreview(m_Image, TAB_SCALE, m_Settings);
    EXPECT_EQ(NonBlack(0, 0, kW, kH), 0);
    m_Settings.HasScale = true;
    m_Settings.Scale.Color = 0x00FF00;
    m_Settings.Scale.Width = 1;
    m_Settings.Scale.TextColor = 0x0000FF;
    m_Settings.Scale.Font = DefaultLabelFont();
    DrawMeasurePreview(m_Image, TAB_SCALE, m_Settings);
    for (POINT p : {POINT{90, 146}, POINT{140, 150}, POINT{190, 100}, POINT{186, 50}, POINT{194, 50}})
        EXPECT_EQ(ColourAt(m_Image, p.x, p.y), 0x00FF00) << p.x << "," << p.y;
    // Horizontal text below the bar, turned text right of the vertical one.
    EXPECT_GT(CountColour(m_Image, 110, 155, kW, kH, 0x0000FF), 10);
    EXPECT_GT(CountColour(m_Image, 195, 40, kW, 131, 0x0000FF), 10);
    EXPECT_EQ(CountColour(m_Image, 195, 131, kW, 150, 0x0000FF), 0) << "turned text ends at y 130";
}

TEST_F(MeasureSetPreviewTest, FourCirclesAroundTheCentre)
{
    m_Settings.Target.LinePenStyle = 1;
    DrawMeasurePreview(m_Image, TAB_CIRCLE, m_Settings);
    const int cx = kW / 2, cy = kH / 2;
    for (int r = 20; r <= 80; r += 20) {
        const int d = int(r * 0.7071);
        EXPECT_TRUE(ColourNear(m_Image, cx + d, cy - d, 0x00FF00)) << r;
        EXPECT_TRUE(ColourNear(m_Image, cx - d, cy + d, 0x00FF00)) << r;
    }
    EXPECT_FALSE(ColourNear(m_Image, cx + 70, cy - 70, 0x00FF00, 2)) << "radius 99 is none";
    // The dashed centre lines: some but not all of their pixels.
    const int line = CountColour(m_Image, 0, cy, cx - 85, cy + 1, 0x0000FF);
    EXPECT_GT(line, 10);
    EXPECT_LT(line, cx - 85);
    EXPECT_EQ(NonBlack(cx + 2, cy + 2, cx + 14, cy + 14), 0) << "no text";
    m_Settings.Target.ShowText = 1;
    DrawMeasurePreview(m_Image, TAB_CIRCLE, m_Settings);
    EXPECT_GT(NonBlack(cx + 2, cy + 2, cx + 14, cy + 14), 0);
}

TEST_F(MeasureSetPreviewTest, TenCountMarks)
{
    DrawMeasurePreview(m_Image, TAB_COUNTER, m_Settings);
    for (const POINT& p : kPreviewMarks) {
        for (POINT q : {p, POINT{p.x + 2, p.y}, POINT{p.x - 2, p.y}, POINT{p.x, p.y - 2}, POINT{p.x, p.y + 2}})
            EXPECT_EQ(ColourAt(m_Image, q.x, q.y), 0x00FF80) << q.x << "," << q.y;
        EXPECT_EQ(ColourAt(m_Image, p.x + 1, p.y + 1), kBlack);
    }
    EXPECT_EQ(CountColour(m_Image, 0, 0, kW, kH, 0x00FF80), 10 * 9);
}

// The result sample is what the picture shows of a distance's line and a
// label in the same pen, font and colour (a text object where the sample's
// text goes), drawn as the image window draws them, pixel for pixel but at
// the line's ends: on a screen of scale 1 and, in the device's pixels, of
// scale 2.
TEST_F(MeasureSetPreviewTest, ResultSampleIsWhatThePictureShows)
{
    m_Settings.Measure.Font.lfHeight = 16;  // a cell height: smaller letters than a character height of 16
    for (const double ratio : {1.0, 2.0}) {
        CDibImage preview, picture;
        ASSERT_TRUE(preview.Create(int(kW * ratio), int(kH * ratio), 24));
        ASSERT_TRUE(DrawMeasurePreview(preview, TAB_RESULT, m_Settings, ratio));
        ASSERT_TRUE(picture.Create(int(kW * ratio), int(kH * ratio), 24));
        std::unique_ptr<CMeasureBase> line(CreateMeasureObject(MK_LINE));
        std::unique_ptr<CMeasureBase> text(CreateMeasureObject(MK_TEXT));
        for (CMeasureBase* object : {line.get(), text.get()}) {
            object->m_PenColor = m_Settings.Measure.PenColor;
            object->m_PenWidth = m_Settings.Measure.PenWidth;
            object->m_Font = m_Settings.Measure.Font;
            object->m_TextColor = m_Settings.Measure.TextColor;
            object->m_Id = 1;
        }
        line->SetPoint(0, {10, 100});
        line->SetPoint(1, {130, 30});
        line->SetPoint(2, {-1000, -1000});  // its labels off the picture
        line->m_PointCount = 3;
        text->SetPoint(0, {40, 90});
        text->m_PointCount = 1;
        std::memcpy(static_cast<CDrawText*>(text.get())->m_Text, u"1234.56789mm", 13 * sizeof(char16_t));
        MEASUREVIEW view;
        view.client = {0, 0, kW, kH};
        view.ratio = ratio;
        picture.m_hDC->save();
        picture.m_hDC->scale(ratio, ratio);
        ASSERT_EQ(DrawMeasureObject(picture.m_hDC, line.get(), view), 1);
        ASSERT_EQ(DrawMeasureObject(picture.m_hDC, text.get(), view), 1);
        picture.m_hDC->restore();
        // The sample's pen has round ends, the picture's flat ones: a line
        // end may differ by its last pixel.
        const auto nearAnEnd = [ratio](int x, int y) {
            return (std::abs(x - 10 * ratio) <= 2 && std::abs(y - 100 * ratio) <= 2) ||
                   (std::abs(x - 130 * ratio) <= 2 && std::abs(y - 30 * ratio) <= 2);
        };
        int differing = 0;
        for (int y = 0; y < preview.m_Height; ++y)
            for (int x = 0; x < preview.m_Width; ++x)
                differing += ColourAt(preview, x, y) != ColourAt(picture, x, y) && !nearAnEnd(x, y) ? 1 : 0;
        EXPECT_EQ(differing, 0) << "at scale " << ratio;
        EXPECT_GT(CountColour(preview, 0, 0, preview.m_Width, preview.m_Height, m_Settings.Measure.TextColor), 20);
    }
}

TEST_F(MeasureSetPreviewTest, RefusesWhatItCannotDrawOn)
{
    CDibImage grey;
    ASSERT_TRUE(grey.Create(kW, kH, 8));
    EXPECT_FALSE(DrawMeasurePreview(grey, TAB_RESULT, m_Settings));
    CDibImage empty;
    EXPECT_FALSE(DrawMeasurePreview(empty, TAB_RESULT, m_Settings));
    EXPECT_TRUE(DrawMeasurePreview(m_Image, 17, m_Settings));
    EXPECT_EQ(NonBlack(0, 0, kW, kH), 0) << "an unknown tab clears only";
}

}  // namespace
