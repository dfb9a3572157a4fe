#include "measure/DrawText.h"
#include "measure/MeasureDraw.h"
#include "imaging/DibImage.h"
#include "MeasureTestObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A 24-bit back buffer, white, with the view at zoom (zx, zy).
class DrawMeasureObjectTest : public ::testing::Test {
protected:
    void Make(int32_t width, int32_t height, double zx = 1.0, double zy = 1.0)
    {
        ASSERT_TRUE(m_Image.Create(width, height, 24));
        for (int32_t y = 0; y < height; ++y)
            std::memset(m_Image.PictureRow(y), 0xFF, size_t(width) * 3);
        m_View.client = {0, 0, width, height};
        m_View.zx = zx;
        m_View.zy = zy;
    }
    std::array<uint8_t, 3> Bgr(int32_t x, int32_t y) const
    {
        const uint8_t* p = m_Image.PictureRow(y) + x * 3;
        return {p[0], p[1], p[2]};
    }
    bool Inked(int32_t x, int32_t y) const { return Bgr(x, y) != std::array<uint8_t, 3>{0xFF, 0xFF, 0xFF}; }
    int32_t Draw(const CMeasureBase& object) { return DrawMeasureObject(m_Image.m_hDC, &object, m_View); }
    // Leftmost and rightmost inked columns on row y (or -1).
    std::pair<int32_t, int32_t> InkedSpan(int32_t y) const
    {
        int32_t first = -1, last = -1;
        for (int32_t x = 0; x < m_Image.m_Width; ++x)
            if (Inked(x, y)) {
                if (first < 0)
                    first = x;
                last = x;
            }
        return {first, last};
    }
    int32_t InkedCount() const
    {
        int32_t count = 0;
        for (int32_t y = 0; y < m_Image.m_Height; ++y)
            for (int32_t x = 0; x < m_Image.m_Width; ++x)
                count += Inked(x, y);
        return count;
    }

    CDibImage m_Image;
    MEASUREVIEW m_View;
};

std::unique_ptr<CMeasureBase> Styled(MEASUREKIND kind, std::initializer_list<DPOINT> points, COLORREF pen = 0x0000FF)
{
    auto object = MakeObject(kind, points);
    object->m_PenColor = pen;
    object->m_PenWidth = 1;
    object->m_TextColor = 0x000000;
    object->m_Font.lfHeight = -12;
    return object;
}

}  // namespace

TEST_F(DrawMeasureObjectTest, SelectedDistanceInTheComplementColour)
{
    Make(100, 60);
    auto line = Styled(MK_LINE, {{10, 20}, {90, 20}, {0, 50}});
    ASSERT_EQ(Draw(*line), 1);
    EXPECT_EQ(Bgr(50, 20), (std::array<uint8_t, 3>{0x00, 0x00, 0xFF}));
    line->m_Selected.Reserve(0);
    line->m_Selected[0] = 1;
    ASSERT_EQ(Draw(*line), 1);
    EXPECT_EQ(Bgr(50, 20), (std::array<uint8_t, 3>{0xFF, 0xFF, 0x00}));
}

TEST_F(DrawMeasureObjectTest, OtherCameraOnlyWithTheMeasureLink)
{
    Make(40, 40);
    auto line = Styled(MK_LINE, {{5, 10}, {35, 10}, {0, 0}});
    line->m_CameraIndex = 1;
    EXPECT_EQ(Draw(*line), 0);
    EXPECT_EQ(InkedCount(), 0);
    m_View.linkMeasure = 1;
    EXPECT_EQ(Draw(*line), 1);
    EXPECT_TRUE(Inked(20, 10));
    EXPECT_EQ(DrawMeasureObject(nullptr, line.get(), m_View), 0);
    EXPECT_EQ(DrawMeasureObject(m_Image.m_hDC, nullptr, m_View), 0);
}

// Before the first click only the point at the cursor is set: a cross
// there, nothing towards the image origin (where the unset points lie).
TEST_F(DrawMeasureObjectTest, TwoPointObjectsBeforeTheFirstClickShowACrossAtTheCursor)
{
    for (MEASUREKIND kind : {MK_LINE, MK_SCALE}) {
        Make(100, 80);
        auto placing = Styled(kind, {{60, 50}}, 0x0000FF);
        placing->m_PointCount = 0;
        placing->m_Id = 0;
        ASSERT_EQ(Draw(*placing), 1) << kind;
        EXPECT_TRUE(Inked(58, 50) && Inked(60, 48)) << kind;
        EXPECT_FALSE(Inked(30, 25)) << kind;  // on the way to (0, 0)
        EXPECT_FALSE(Inked(0, 0)) << kind;
        EXPECT_LE(InkedCount(), 16) << kind;
        // After the first click the line follows the cursor.
        Make(100, 80);
        auto placed = Styled(kind, {{10, 20}, {90, 20}}, 0x0000FF);
        placed->m_PointCount = 1;
        placed->m_Id = 0;
        ASSERT_EQ(Draw(*placed), 1) << kind;
        EXPECT_TRUE(Inked(50, 20)) << kind;
    }
}

TEST_F(DrawMeasureObjectTest, CircleIsAnEllipseOfTheZoomWithCentreCross)
{
    Make(300, 200, 2.0, 1.0);
    auto circle = Styled(MK_CIRCLE, {{0, 0}, {0, 0}, {0, 0}, {70, 90}, {50, 0}});
    circle->m_Font.lfHeight = -1;  // labels out of the way
    circle->m_TextColor = 0xFFFFFF;
    ASSERT_EQ(Draw(*circle), 1);
    // Centre (140, 90); half-axes 100 and 50.
    EXPECT_EQ(InkedSpan(90).first, 40);
    EXPECT_NEAR(InkedSpan(90).second, 240, 1);
    int32_t top = -1, bottom = -1;
    for (int32_t y = 0; y < 200; ++y)
        if (Inked(140, y)) {
            if (top < 0)
                top = y;
            bottom = y;
        }
    EXPECT_EQ(top, 40);
    EXPECT_NEAR(bottom, 140, 1);
    // The cross reaches 3 pixels each way.
    EXPECT_TRUE(Inked(137, 90) && Inked(143 - 1, 90));
    EXPECT_TRUE(Inked(140, 87));
    EXPECT_FALSE(Inked(135, 90));
    EXPECT_FALSE(Inked(140, 85));
}

TEST_F(DrawMeasureObjectTest, PerpendicularBaseLineStopsAt2500)
{
    Make(40, 3000);
    auto vertical = Styled(MK_VERTICAL, {{10, 100}, {10, 200}, {30, 150}});
    ASSERT_EQ(Draw(*vertical), 1);
    EXPECT_TRUE(Inked(10, 0));
    EXPECT_TRUE(Inked(10, 2498));
    EXPECT_FALSE(Inked(10, 2501));
    EXPECT_FALSE(Inked(10, 2999));
    // The perpendicular from (30, 150) to its foot (10, 150).
    EXPECT_TRUE(Inked(20, 150));
}

TEST_F(DrawMeasureObjectTest, ScaleBarTicks)
{
    // A 105-pixel bar going right: ticks above it, 5 of them, the fifth long.
    Make(200, 60);
    auto bar = Styled(MK_SCALE, {{10, 30}, {115, 30}, {0, 0}});
    ASSERT_EQ(Draw(*bar), 1);
    for (int32_t k = 1; k <= 5; ++k) {
        const int32_t x = 10 + 20 * k;
        const int32_t reach = k == 5 ? 10 : 5;
        EXPECT_TRUE(Inked(x, 30 - reach + 1)) << k;
        EXPECT_FALSE(Inked(x, 30 - reach - 1)) << k;
        EXPECT_FALSE(Inked(x, 33)) << k;
    }
    EXPECT_FALSE(Inked(130, 25));

    // Going down: ticks to its right.
    Make(60, 200);
    auto down = Styled(MK_SCALE, {{30, 10}, {30, 115}, {0, 0}});
    ASSERT_EQ(Draw(*down), 1);
    EXPECT_TRUE(Inked(33, 30));
    EXPECT_FALSE(Inked(27, 30));
    EXPECT_TRUE(Inked(38, 110));
}

TEST_F(DrawMeasureObjectTest, HugeScaleBarDrawsOnlyWhatReachesThePicture)
{
    Make(100, 50);
    auto bar = Styled(MK_SCALE, {{-1e9, 30}, {1e9, 30}, {0, 0}});
    ASSERT_EQ(Draw(*bar), 1);
    EXPECT_TRUE(Inked(50, 30));
    // Ticks lie every 20 pixels from -1e9: at x = 0, 20, 40...
    EXPECT_TRUE(Inked(40, 27));
    EXPECT_FALSE(Inked(50, 27));
}

TEST_F(DrawMeasureObjectTest, CrossLineTextOnlyWithTheFlag)
{
    Make(120, 80);
    auto cross = Styled(MK_CROSSLINE, {{20, 10}});
    ASSERT_EQ(Draw(*cross), 1);
    EXPECT_TRUE(Inked(20, 70));
    EXPECT_TRUE(Inked(110, 10));
    const int32_t lines = InkedCount();
    m_View.crossPosFlg = 1;
    ASSERT_EQ(Draw(*cross), 1);
    EXPECT_GT(InkedCount(), lines);
}

// The coordinates of a cross line near the picture's right or bottom edge
// turn to the other side of its point: their blue ink is as large as where
// they have room below and right of it, and it lies on the side that has
// room.
TEST_F(DrawMeasureObjectTest, CrossLineCoordinatesStayWholeInsideThePicture)
{
    // The bounding box of the bluish pixels (the label; the lines are red).
    const auto labelInk = [this] {
        QRect ink;
        for (int32_t y = 0; y < m_Image.m_Height; ++y)
            for (int32_t x = 0; x < m_Image.m_Width; ++x) {
                const std::array<uint8_t, 3> bgr = Bgr(x, y);
                if (bgr[0] >= bgr[2] + 40)
                    ink |= QRect(x, y, 1, 1);
            }
        return ink;
    };
    const struct {
        const char* where;
        DPOINT point;
        bool left, above;  // the label's side of the point
    } cases[] = {
        {"middle", {100, 50}, false, false},
        {"at the right edge", {195, 50}, true, false},
        {"at the bottom edge", {100, 115}, false, true},
        {"in the bottom-right corner", {199, 119}, true, true},
        {"at the left and top edges", {0, 0}, false, false},
    };
    for (const auto& c : cases) {
        auto cross = Styled(MK_CROSSLINE, {c.point});
        cross->m_TextColor = 0xFF0000;
        m_View.crossPosFlg = 1;
        Make(600, 400);  // room below and right of every point
        ASSERT_EQ(Draw(*cross), 1);
        const QRect whole = labelInk();
        ASSERT_FALSE(whole.isEmpty()) << c.where;
        Make(200, 120);
        ASSERT_EQ(Draw(*cross), 1);
        const QRect shown = labelInk();
        EXPECT_EQ(shown.width(), whole.width()) << c.where << ": the label is cut";
        EXPECT_EQ(shown.height(), whole.height()) << c.where << ": the label is cut";
        const QPoint p(int(c.point.x), int(c.point.y));
        EXPECT_EQ(shown.right() < p.x(), c.left) << c.where;
        EXPECT_EQ(shown.bottom() < p.y(), c.above) << c.where;
    }
}

TEST_F(DrawMeasureObjectTest, TwoLineTextFromItsAnchor)
{
    Make(200, 100);
    auto text = Styled(MK_TEXT, {{20, 20}});
    std::memcpy(static_cast<CDrawText&>(*text).m_Text, u"Wg\nWg", 6 * sizeof(char16_t));
    ASSERT_EQ(Draw(*text), 1);
    int32_t top = -1, bottom = -1, left = 200;
    for (int32_t y = 0; y < 100; ++y) {
        const auto span = InkedSpan(y);
        if (span.first < 0)
            continue;
        if (top < 0)
            top = y;
        bottom = y;
        left = std::min(left, span.first);
    }
    EXPECT_GE(top, 20);
    EXPECT_GE(left, 20);
    EXPECT_LT(left, 26);
    EXPECT_GT(bottom - top, 16);  // two lines of a 12-pixel font
}

TEST_F(DrawMeasureObjectTest, PolylineLabelPlacedByHandStays)
{
    auto polyline = Styled(MK_CONTLINE, {{0, 0}, {100, 0}});
    polyline->m_PointInts.Reserve(2);
    polyline->m_Points2.Reserve(2);
    polyline->m_Points2[1] = {7, 8};
    EXPECT_EQ(LabelPosition(*polyline, 1, {50, 0}).x, 50);  // flag 0: follows the midpoint
    polyline->m_PointInts[1] = 1;
    EXPECT_EQ(LabelPosition(*polyline, 1, {50, 0}).x, 7);
    polyline->SetPoint(1, {300, 0});
    EXPECT_EQ(LabelPosition(*polyline, 1, {150, 0}).y, 8);
    EXPECT_EQ(LabelPosition(*polyline, 99, {1, 2}).x, 1);  // beyond the flags: not placed

    Make(200, 60);
    polyline->m_PointInts[1] = 0;
    polyline->m_TextColor = 0x00FF00;
    polyline->SetPoint(1, {180, 10});
    polyline->m_PointCount = 2;
    ASSERT_EQ(Draw(*polyline), 1);
    bool labelNearMiddle = false;
    for (int32_t y = 5; y < 30; ++y)
        for (int32_t x = 90; x < 140; ++x)
            labelNearMiddle |= Bgr(x, y) == std::array<uint8_t, 3>{0x00, 0xFF, 0x00};
    EXPECT_TRUE(labelNearMiddle);
}

TEST_F(DrawMeasureObjectTest, StoredValuesOutOfRangeAreBounded)
{
    Make(60, 60);
    auto line = Styled(MK_LINE, {{5, 30}, {55, 30}, {0, 0}});
    line->m_TextColor = 0xFFFFFF;  // labels out of the way
    line->m_PenWidth = 0;
    ASSERT_EQ(Draw(*line), 1);
    EXPECT_TRUE(Inked(30, 30));
    EXPECT_FALSE(Inked(30, 31));
    line->m_PenWidth = 1000000;
    line->m_Font.lfHeight = -2000000000;
    ASSERT_EQ(Draw(*line), 1);
    EXPECT_TRUE(Inked(30, 38));
    EXPECT_FALSE(Inked(30, 45));
    EXPECT_EQ(line->m_PenWidth, 1000000);  // stored value unchanged

    auto counted = Styled(MK_COUNTPOINTS, {{10, 10}});
    counted->m_PointCount = 1000000000;  // more than the array holds
    EXPECT_EQ(DrawnPointCount(*counted), counted->m_Points.Count());
    EXPECT_EQ(Draw(*counted), 1);
}

TEST_F(DrawMeasureObjectTest, EveryKindDrawsWithoutFault)
{
    Make(200, 200, 1.5, 0.75);
    for (MEASUREKIND kind = 0; kind <= MK_COUNTPOINTS; ++kind) {
        for (bool creating : {false, true}) {
            auto object = MakeObject(kind, {{10, 10}, {100, 20}, {60, 90}, {30, 40}, {20, 5}, {70, 70},
                                            {90, 90}, {5, 5}, {120, 120}, {8, 0}},
                                     1.0, 1.0, creating);
            object->m_Selected.Reserve(3);
            object->m_Selected[1] = 1;
            EXPECT_EQ(Draw(*object), 1) << kind;
        }
    }
    Make(20, 20);
    CMeasureBase unknown;
    unknown.m_Kind = 15;
    unknown.SetPoint(0, {5, 5});
    unknown.m_PointCount = 1;
    EXPECT_EQ(Draw(unknown), 1);
    EXPECT_EQ(InkedCount(), 0);
}

// The bands of what an object paints: every pixel the object inks (on the
// bottom-up back buffer) lies in a band or the two pixels the image window
// adds around it; each band keeps to one band of rows, and each of its
// edges has ink within those two pixels. An object that paints nothing has
// none.
TEST_F(DrawMeasureObjectTest, DrawnBandsHoldWhatTheObjectInksRowBandByRowBand)
{
    constexpr int32_t kBand = 12;
    constexpr int kPad = 2;
    struct {
        const char* name;
        std::unique_ptr<CMeasureBase> object;
    } cases[] = {
        {"level distance with its label", Styled(MK_LINE, {{10, 20}, {150, 20}, {80, 30}})},
        {"slanting distance being placed", Styled(MK_LINE, {{170, 10}, {15, 110}, {92, 60}})},
        {"cross before the first click", Styled(MK_LINE, {{60, 50}})},
        {"circle", Styled(MK_CIRCLE, {{60, 30}, {100, 70}, {60, 110}})},
    };
    cases[1].object->m_PointCount = 1;
    cases[1].object->m_Id = 0;
    cases[2].object->m_PointCount = 0;
    cases[2].object->m_Id = 0;
    for (const auto& c : cases) {
        Make(200, 130);
        ASSERT_EQ(Draw(*c.object), 1) << c.name;
        const std::vector<QRect> bands = DrawnBands(*c.object, m_View, kBand);
        ASSERT_FALSE(bands.empty()) << c.name;
        const auto inkedWithin = [this](const QRect& r) {
            for (int32_t y = std::max(r.top(), 0); y <= std::min(r.bottom(), m_Image.m_Height - 1); ++y)
                for (int32_t x = std::max(r.left(), 0); x <= std::min(r.right(), m_Image.m_Width - 1); ++x)
                    if (Inked(x, y))
                        return true;
            return false;
        };
        for (int32_t y = 0; y < m_Image.m_Height; ++y)
            for (int32_t x = 0; x < m_Image.m_Width; ++x) {
                const bool held = !Inked(x, y) || std::any_of(bands.begin(), bands.end(), [&](const QRect& band) {
                    return band.adjusted(-kPad, -kPad, kPad, kPad).contains(x, y);
                });
                EXPECT_TRUE(held) << c.name << ": pixel " << x << "," << y;
            }
        for (const QRect& band : bands) {
            const std::string where = std::string(c.name) + ", band from " + std::to_string(band.x()) + "," +
                                      std::to_string(band.y()) + " to " + std::to_string(band.right()) + "," +
                                      std::to_string(band.bottom());
            EXPECT_EQ(band.top() / kBand, band.bottom() / kBand) << where << ": across two bands of rows";
            const QRect grown = band.adjusted(-kPad, -kPad, kPad, kPad);
            EXPECT_TRUE(inkedWithin(QRect(QPoint(grown.left(), grown.top()), QPoint(grown.right(), band.top() + kPad))))
                << where << ": nothing inked at its top";
            EXPECT_TRUE(inkedWithin(QRect(QPoint(grown.left(), band.bottom() - kPad), grown.bottomRight())))
                << where << ": nothing inked at its bottom";
            EXPECT_TRUE(inkedWithin(QRect(grown.topLeft(), QPoint(band.left() + kPad, grown.bottom()))))
                << where << ": nothing inked at its left";
            EXPECT_TRUE(inkedWithin(QRect(QPoint(band.right() - kPad, grown.top()), grown.bottomRight())))
                << where << ": nothing inked at its right";
        }
    }
    auto other = Styled(MK_LINE, {{10, 20}, {150, 20}, {80, 30}});
    other->m_CameraIndex = 1;
    Make(200, 130);
    EXPECT_TRUE(DrawnBands(*other, m_View, kBand).empty());
    EXPECT_TRUE(DrawnBands(*cases[0].object, m_View, 0).empty());
}

// A painter that draws for a screen of scale 2 (its scale set, the view's
// ratio 2): lines keep their width in device pixels and their places in
// screen pixels (twice those of the same drawing at scale 1), a cross its
// arms of 3 screen pixels.
TEST_F(DrawMeasureObjectTest, AtADeviceRatioPensKeepDevicePixelsAndPlacesKeepScreenPixels)
{
    constexpr double kRatio = 2.0;
    const auto inkedRows = [this](int32_t x) {
        std::vector<int32_t> rows;
        for (int32_t y = 0; y < m_Image.m_Height; ++y)
            if (Inked(x, y))
                rows.push_back(y);
        return rows;
    };
    for (const int32_t width : {1, 3}) {
        auto line = Styled(MK_LINE, {{10, 20}, {45, 20}, {-1000, -1000}});
        line->m_PenWidth = width;
        auto marks = Styled(MK_COUNTPOINTS, {{70, 45}});
        // At scale 1: the line's rows and the mark's arm.
        Make(100, 60);
        ASSERT_EQ(Draw(*line), 1);
        ASSERT_EQ(Draw(*marks), 1);
        const std::vector<int32_t> unitRows = inkedRows(25);
        ASSERT_EQ(unitRows.size(), size_t(width));
        const std::pair<int32_t, int32_t> unitArm = InkedSpan(45);
        // At ratio 2.
        Make(200, 120);
        m_View.client = {0, 0, 100, 60};
        m_View.ratio = kRatio;
        m_Image.m_hDC->save();
        m_Image.m_hDC->scale(kRatio, kRatio);
        ASSERT_EQ(Draw(*line), 1);
        ASSERT_EQ(Draw(*marks), 1);
        m_Image.m_hDC->restore();
        for (const int32_t x : {30, 50, 80}) {
            const std::vector<int32_t> rows = inkedRows(x);
            ASSERT_EQ(rows.size(), size_t(width)) << "width " << width << ", device column " << x;
            EXPECT_EQ(rows.back() - rows.front(), width - 1) << "one stroke";
            const double middle = (rows.front() + rows.back()) / 2.0;
            const double unitMiddle = (unitRows.front() + unitRows.back()) / 2.0;
            EXPECT_LE(std::abs(middle - (unitMiddle + 0.5) * kRatio + 0.5), 1.0) << "width " << width;
        }
        EXPECT_EQ(InkedSpan(90), std::make_pair(2 * unitArm.first, 2 * unitArm.second + 1))
            << "the mark's arm, of the same screen pixels";
        EXPECT_EQ(inkedRows(2 * unitArm.first).size(), 1u) << "the mark's arm, one device pixel";
    }
}
