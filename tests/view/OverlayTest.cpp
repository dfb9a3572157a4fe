// The overlays of the image window on 24-bit off-screen images: the grid,
// target, scale bar and binarisation rules, and which overlays a saved copy
// carries.
#include "view/ImageDlg.h"
#include "view/OverlayPainter.h"

#include "app/ZurazuzApp.h"
#include "imaging/Binarize.h"
#include "measure/MeasureFactory.h"
#include "tests/support/ImageFixtures.h"
#include "tests/view/OverlayTestSupport.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

using OverlayBgr = std::array<uint8_t, 3>;
constexpr OverlayBgr kWhite = {0xFF, 0xFF, 0xFF};

// Writes m_Width * 3 bytes in each row, so it suits 24-bit images only and leaves padding at a
// row's end alone.
void FillWhite(CDibImage& image)
{
    for (int32_t y = 0; y < image.m_Height; ++y)
        std::memset(image.PictureRow(y), 0xFF, size_t(image.m_Width) * 3);
}

// Ink is whatever differs from white, so the image must start out white, and text drawn in
// 0xFFFFFF does not count. The scale bar and object tests rely on that to keep labels out of their
// probes.
bool Inked(const CDibImage& image, int32_t x, int32_t y)
{
    return PixelAt(image, x, y) != kWhite;
}

int32_t InkedCount(const CDibImage& image)
{
    int32_t count = 0;
    for (int32_t y = 0; y < image.m_Height; ++y)
        for (int32_t x = 0; x < image.m_Width; ++x)
            count += Inked(image, x, y);
    return count;
}

MEASUREVIEW UnitView(int32_t width, int32_t height)
{
    MEASUREVIEW view;
    view.client = {0, 0, width, height};
    return view;
}

SCALEPARAM MicrometreScale()
{
    SCALEPARAM scale = {};
    InitScaleParam(scale);  // 100 um over reaches 100 + 100: 0.5 um per pixel
    return scale;
}

}  // namespace

TEST(Overlay, BinaryTypeMapping)
{
    const int32_t expected[][2] = {{1, 2}, {2, 1}, {3, 0}, {4, 4}, {0, 3}, {5, 3}, {-1, 3}};
    for (const auto& c : expected)
        EXPECT_EQ(BinaryMethod(c[0]), c[1]) << c[0];
}

TEST(Overlay, GridLinesFromTheOffsetRemainder)
{
    // The start is the remainder with the offset's sign, as % gives it in C++: -250 leaves -50. A
    // remainder of zero becomes a whole interval, so 100 gives 100 and not 0.
    EXPECT_EQ(GridStart(-250, 100), -50);
    EXPECT_EQ(GridStart(100, 100), 100);
    EXPECT_EQ(GridStart(250, 100), 50);
    EXPECT_EQ(GridStart(-30, 100), -30);

    CDibImage image;
    ASSERT_TRUE(image.Create(400, 300, 24));
    FillWhite(image);
    GRIDOPTIONS grid = {};
    grid.Interval = 100;
    grid.OffsetX = -250;
    grid.OffsetY = 100;
    grid.Width = 1;
    grid.Color = 0x0000FF;
    // Columns start at -50 and step by 100, so the first inside the picture is 50; rows start at
    // 100. The white probes at (100, 10) and (10, 50) would be inked if the two offsets were
    // swapped.
    ASSERT_EQ(DrawGrid(*image.m_hDC, grid, 400, 300, UnitView(400, 300)), 1);
    for (int32_t x : {50, 150, 250, 350})
        EXPECT_EQ(PixelAt(image, x, 10), (OverlayBgr{0, 0, 0xFF})) << x;
    EXPECT_FALSE(Inked(image, 100, 10));
    EXPECT_TRUE(Inked(image, 10, 100));
    EXPECT_TRUE(Inked(image, 10, 200));
    EXPECT_FALSE(Inked(image, 10, 50));
}

TEST(Overlay, GridIntervalZeroOrBelowDrawsNothing)
{
    CDibImage image;
    ASSERT_TRUE(image.Create(50, 50, 24));
    FillWhite(image);
    GRIDOPTIONS grid = {};
    grid.Width = 1;
    // With no positive step the lines could not advance across the picture, so the result must be
    // 0 and no pixel may change.
    for (int32_t interval : {0, -5}) {
        grid.Interval = interval;
        EXPECT_EQ(DrawGrid(*image.m_hDC, grid, 50, 50, UnitView(50, 50)), 0);
    }
    EXPECT_EQ(InkedCount(image), 0);
}

TEST(Overlay, TargetUnitFactors)
{
    const struct {
        int32_t target;
        MEASUREUNIT calibration;
        double u;
    } cases[] = {
        {MU_MILLIMETRE, MU_MICROMETRE, 1000}, {MU_CENTIMETRE, MU_MILLIMETRE, 10}, {MU_MILLIMETRE, MU_CENTIMETRE, 0.1},
        {4, MU_MICROMETRE, 1},                {MU_METRE, MU_METRE, 1},           {7, MU_MILLIMETRE, 1},
    };
    // The factor is the number of calibration units in one target unit: 1 mm is 1000 um, and 1 mm
    // is 0.1 cm. Codes 4 and 7 get 1, which leaves a length as it is.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(TargetUnitFactor(c.target, c.calibration), c.u) << c.target << " " << c.calibration;
}

TEST(Overlay, TargetCirclesInTheTargetUnitAndOnlyThoseThatReach)
{
    CDibImage image;
    ASSERT_TRUE(image.Create(200, 200, 24));
    FillWhite(image);
    TARGETOPTIONS target = {};
    target.ShowCircle = 1;
    target.Pos = {100, 100};
    target.Interval = 10;  // 10 um at 0.5 um per pixel: 20 pixels
    target.Unit = MU_MICROMETRE;
    // Far more circles than fit: drawing has to stop once they miss the picture, or this test
    // would hardly end. The last radius, 20 * 2000000000 pixels, would not fit in 32 bits either.
    target.CircleNum = 2000000000;
    target.CircleWidth = 7;
    target.CircleColor = 0x0000FF;
    DrawTarget(*image.m_hDC, target, MicrometreScale(), UnitView(200, 200), {50, 180});
    // As a box-bounded ellipse: the right rim one pixel inside the box.
    EXPECT_TRUE(Inked(image, 80, 100) && Inked(image, 119, 100));
    EXPECT_TRUE(Inked(image, 60, 100) && Inked(image, 139, 100));
    EXPECT_TRUE(Inked(image, 0, 100));  // the fifth circle still reaches the picture
    EXPECT_FALSE(Inked(image, 130, 100));
    // A pen of the stored width 7 centred on the rim at 119 would cover columns 116 to 122, so 117
    // and 121 must stay white.
    EXPECT_FALSE(Inked(image, 117, 100));  // width 1, whatever is stored
    EXPECT_FALSE(Inked(image, 121, 100));
    EXPECT_EQ(TargetIntervalText(target), QStringLiteral("Interval = 10 um"));
    target.Unit = 4;
    EXPECT_EQ(TargetIntervalText(target), QStringLiteral("Interval = 10 Pixel"));
}

// The target's coordinates by a centre near the picture's right or bottom
// edge turn to the side that has room: their blue ink is as large as on a
// picture with room below and right of the centre.
TEST(Overlay, TargetCoordinatesStayWholeInsideThePicture)
{
    const auto labelInk = [](const CDibImage& image) {
        QRect ink;
        for (int32_t y = 0; y < image.m_Height; ++y)
            for (int32_t x = 0; x < image.m_Width; ++x) {
                const OverlayBgr bgr = PixelAt(image, x, y);
                // Blue text has far more blue than red, while white has both equal and the red
                // cross has less blue. The margin of 40 still takes in partly blended glyph edges.
                if (bgr[0] >= bgr[2] + 40)
                    ink |= QRect(x, y, 1, 1);
            }
        return ink;
    };
    const auto draw = [](CDibImage& image, int32_t width, int32_t height, POINT centre) {
        ASSERT_TRUE(image.Create(width, height, 24));
        FillWhite(image);
        TARGETOPTIONS target = {};
        target.ShowCrossLine = 1;
        target.ShowText = 1;
        target.Pos = centre;
        target.Interval = 10;
        target.Unit = 4;
        target.LineColor = 0x0000FF;
        target.TextColor = 0xFF0000;
        target.Font.lfHeight = -12;
        DrawTarget(*image.m_hDC, target, MicrometreScale(), UnitView(width, height), {0, 0});
    };
    const struct {
        const char* where;
        POINT centre;
        bool left, above;
    } cases[] = {{"middle", {60, 40}, false, false},
                 {"at the right edge", {195, 40}, true, false},
                 {"in the bottom-right corner", {198, 118}, true, true}};
    for (const auto& c : cases) {
        CDibImage roomy, shown;
        // The same centre on the larger picture gives the same coordinates with room to spare, so
        // that ink serves as the reference size and no font metrics need be written down.
        draw(roomy, 600, 400, c.centre);
        draw(shown, 200, 120, c.centre);
        const QRect whole = labelInk(roomy), ink = labelInk(shown);
        ASSERT_FALSE(whole.isEmpty()) << c.where;
        EXPECT_EQ(ink.width(), whole.width()) << c.where << ": the coordinates are cut";
        EXPECT_EQ(ink.height(), whole.height()) << c.where << ": the coordinates are cut";
        EXPECT_EQ(ink.right() < c.centre.x, c.left) << c.where;
        EXPECT_EQ(ink.bottom() < c.centre.y, c.above) << c.where;
    }
}

TEST(Overlay, ScaleBarAnchorMarkOnlyForTypeZero)
{
    for (int32_t type : {0, 1}) {
        CDibImage image;
        ASSERT_TRUE(image.Create(300, 300, 24));
        FillWhite(image);
        SCALEPARAM scale = MicrometreScale();
        scale.Scale.Type = type;
        // The anchor is the bar's right-hand end: 50 um at 0.5 um per pixel is 100 pixels, so the
        // horizontal bar covers columns 150 to 250 on row 200. Type 1 adds a vertical bar up from
        // the anchor, which crosses row 150.
        scale.Scale.Pos = {250, 200};
        scale.Scale.Size = {50, 50};  // 100 pixels each
        scale.Scale.Color = 0x0000FF;
        scale.Scale.Width = 1;
        scale.Scale.TextColor = 0xFFFFFF;
        DrawScaleBarOverlay(*image.m_hDC, scale, UnitView(300, 300), QStringLiteral("um"));
        EXPECT_TRUE(Inked(image, 200, 200));
        EXPECT_TRUE(Inked(image, 150, 196)) << type;  // end mark
        EXPECT_EQ(Inked(image, 250, 204), type == 0) << type;
        EXPECT_EQ(Inked(image, 250, 150), type == 1) << type;  // the vertical bar
    }
}

TEST(Overlay, BinarisationInPlaceAndThroughACopy)
{
    CDibImage image;
    ASSERT_TRUE(image.Create(8, 8, 24));
    for (int32_t y = 0; y < 8; ++y)
        std::memset(image.PictureRow(y), 100, 24);
    // Byte 12 is the blue byte of the pixel at x 4, at three bytes to a pixel.
    image.PictureRow(4)[12] = 0;  // a dark spot
    ASSERT_TRUE(BinarizeImage(image, 0, 128));
    EXPECT_EQ(PixelAt(image, 0, 0), (OverlayBgr{0, 0, 0}));
    ASSERT_TRUE(BinarizeImage(image, 4, 10));
    EXPECT_TRUE(BinarizeImage(image, 1, 0));
}

// The saved copy of a still image: which overlays are burnt in.
class OverlayBurnInTest : public ::testing::Test {
protected:
    // theApp is shared by the whole test program, so its options are set aside and zeroed and the
    // chains emptied: ink in a rendered copy then comes from what the test itself adds.
    void SetUp() override
    {
        m_Saved = {theApp.m_Grid, theApp.m_Target, theApp.m_Scale, theApp.m_Measure, theApp.m_Counter};
        theApp.m_Grid = {};
        theApp.m_Target = {};
        theApp.m_Scale = {};
        theApp.m_Measure = {};
        theApp.m_Counter = {};
        theApp.m_ScaleChain.RemoveAll();
        theApp.m_MeasureChain.RemoveAll();
        ASSERT_TRUE(m_Source.Create(200, 200, 24));
        FillWhite(m_Source);
        m_Window.m_CameraIndex = 0;
    }
    void TearDown() override
    {
        theApp.m_MeasureChain.RemoveAll();
        theApp.m_ScaleChain.RemoveAll();
        // An object under edit belongs to a local of the test body and is gone by now, so the
        // pointer to it must not stay behind for the next test.
        theApp.m_ActiveMeasure = nullptr;
        theApp.m_MeasureState = 0;
        theApp.m_Camera[0].m_BinaryFlg = 0;
        zmtest::RemoveProfileLines();
        std::tie(theApp.m_Grid, theApp.m_Target, theApp.m_Scale, theApp.m_Measure, theApp.m_Counter) = m_Saved;
    }
    CMeasureBase* AddObject(MEASUREKIND kind, DPOINT a, DPOINT b)
    {
        CMeasureBase* object = CreateMeasureObject(kind);
        object->SetPoint(0, a);
        object->SetPoint(1, b);
        // The third point lies outside the picture, so whatever is drawn there leaves no ink.
        object->SetPoint(2, {-100, -100});
        object->m_PointCount = kind == MK_COUNTPOINTS ? 2 : 3;
        object->m_PenWidth = 1;
        object->m_PenColor = 0xFF0000;
        object->m_TextColor = 0xFFFFFF;
        return theApp.m_MeasureChain.Add(object);
    }
    CDibImage Render()
    {
        CDibImage saved;
        // EXPECT_EQ and not ASSERT_EQ, which does not compile in a function that returns a value.
        EXPECT_EQ(m_Window.RenderOverlayImage(saved, m_Source), 1);
        return saved;
    }

    std::tuple<GRIDOPTIONS, TARGETOPTIONS, SCALEOPTIONS, MEASUREOPTIONS, COUNTEROPTIONS> m_Saved;
    CImageDlg m_Window;
    CDibImage m_Source;
};

TEST_F(OverlayBurnInTest, ObjectsByTheirSaveFlags)
{
    AddObject(MK_LINE, {10, 50}, {190, 50});
    AddObject(MK_COUNTPOINTS, {100, 150}, {120, 150});
    EXPECT_EQ(InkedCount(Render()), 0);
    theApp.m_Measure.SaveFlg = 1;
    CDibImage measures = Render();
    EXPECT_TRUE(Inked(measures, 100, 50));
    EXPECT_FALSE(Inked(measures, 100, 150));
    theApp.m_Measure.SaveFlg = 0;
    theApp.m_Counter.SaveFlg = 1;
    CDibImage counted = Render();
    EXPECT_FALSE(Inked(counted, 100, 50));
    EXPECT_TRUE(Inked(counted, 100, 150));
}

TEST_F(OverlayBurnInTest, EditedObjectProfileLinesAndReferenceCrossNeverGridOnlyWhenShownAndSaved)
{
    theApp.m_Measure.SaveFlg = 1;
    theApp.m_Counter.SaveFlg = 1;
    zmtest::AddProfileLine(10, 120, 190, 120);
    // This object is not in the chain; the application knows it through m_ActiveMeasure and a
    // non-zero m_MeasureState. Like the profile line and the reference cross, it has to leave no
    // ink although both save flags are set.
    std::unique_ptr<CMeasureBase> editing(CreateMeasureObject(MK_LINE));
    editing->SetPoint(0, {10, 20});
    editing->SetPoint(1, {190, 20});
    editing->m_PointCount = 1;
    editing->m_PenWidth = 1;
    theApp.m_ActiveMeasure = editing.get();
    theApp.m_MeasureState = 1;
    SCALEPARAM scale = MicrometreScale();
    theApp.m_ScaleChain.AddCopy(scale);
    theApp.m_Scale.ShowCAL = 1;
    // The grid is shown here but its Save flag is still 0. The copy needs both: clearing ShowFlg
    // with Save set removes the grid again below.
    theApp.m_Grid = {1, 0x0000FF, 0, 0, 1, 0, 70};
    EXPECT_EQ(InkedCount(Render()), 0);
    theApp.m_Grid.Save = 1;
    CDibImage grid = Render();
    EXPECT_TRUE(Inked(grid, 70, 5));
    theApp.m_Grid.ShowFlg = 0;
    EXPECT_EQ(InkedCount(Render()), 0);
}

TEST_F(OverlayBurnInTest, TargetAndScaleBarOnlyWithTheirSaveFlags)
{
    SCALEPARAM scale = MicrometreScale();
    scale.Scale.Save = 0;
    scale.Scale.Pos = {150, 100};
    // 25 um make 50 pixels, so the bar covers columns 100 to 150 on row 100. The probe at (125,
    // 100) sits in its middle, away from the target's cross lines through (60, 60).
    scale.Scale.Size = {25, 25};
    theApp.m_ScaleChain.AddCopy(scale);
    theApp.m_Scale.ShowScale = 1;
    theApp.m_Target.ShowCrossLine = 1;
    theApp.m_Target.Pos = {60, 60};
    theApp.m_Target.Unit = 4;
    theApp.m_Target.Interval = 10;
    EXPECT_EQ(InkedCount(Render()), 0);
    theApp.m_Target.SaveFlg = 1;
    CDibImage target = Render();
    EXPECT_TRUE(Inked(target, 60, 190));
    EXPECT_FALSE(Inked(target, 125, 100));
    // The chain holds its own copy, so setting the flag on the local scale would change nothing.
    theApp.m_ScaleChain.m_Head->Scale.Save = 1;
    EXPECT_TRUE(Inked(Render(), 125, 100));
}

TEST_F(OverlayBurnInTest, BinarisationWithEveryOverlayOff)
{
    // Grey 100 lies below the threshold 128 and above 50, so the same source turns black and then
    // white with no overlay flag set.
    for (int32_t y = 0; y < 200; ++y)
        std::memset(m_Source.PictureRow(y), 100, 600);
    theApp.m_Camera[0].m_BinaryFlg = 1;
    theApp.m_Camera[0].m_BinaryType = 0;
    theApp.m_Camera[0].m_Binary = 128;
    EXPECT_EQ(PixelAt(Render(), 50, 50), (OverlayBgr{0, 0, 0}));
    theApp.m_Camera[0].m_Binary = 50;
    EXPECT_EQ(PixelAt(Render(), 50, 50), kWhite);
}

TEST_F(OverlayBurnInTest, ObjectOfTheOtherCameraOnlyWithTheMeasureLink)
{
    theApp.m_Measure.SaveFlg = 1;
    AddObject(MK_LINE, {10, 50}, {190, 50})->m_CameraIndex = 1;
    // The fixture does not save the link flags, so the test puts this one back itself; the EXPECT
    // checks in between do not return early and skip that.
    const int32_t link = theApp.m_LinkFlags[LINK_MEASURE];
    theApp.m_LinkFlags[LINK_MEASURE] = 0;
    EXPECT_FALSE(Inked(Render(), 100, 50));
    theApp.m_LinkFlags[LINK_MEASURE] = 1;
    EXPECT_TRUE(Inked(Render(), 100, 50));
    theApp.m_LinkFlags[LINK_MEASURE] = link;
}
