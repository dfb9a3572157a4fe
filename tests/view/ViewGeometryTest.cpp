// The image window's geometry as pure functions: tables of hand-worked
// values, the round trip between window and image coordinates, and the
// degenerate sizes that must give finite answers.
#include "view/ViewGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

VIEWSTATE View(int32_t percent, RECT picture, double scrollX = 0.0, double scrollY = 0.0, int32_t imageWidth = 0)
{
    VIEWSTATE v = {};
    v.ZoomPercent = percent;
    v.Zoom = ZoomFactor(percent, picture.right - picture.left, imageWidth);
    v.ScrollX = scrollX;
    v.ScrollY = scrollY;
    v.Picture = picture;
    return v;
}

}  // namespace

TEST(ViewGeometry, PictureSizeTable)
{
    struct ROW {
        int32_t percent, cw, ch, w, h;
        int32_t pw, ph;
    };
    const ROW rows[] = {
        {200, 1001, 1001, 2000, 2000, 1000, 1000},  // rounded down to a multiple of 2
        {50, 1001, 1001, 2000, 2000, 1000, 1000},   // below 100 %: 2000 x 0.5, no rounding
        {50, 999, 777, 2001, 1555, 999, 777},       // 1000.5 and 777.5 cut to the client
        {50, 2000, 2000, 1999, 1555, 999, 777},     // unrounded halves truncate
        {0, 800, 800, 1000, 500, 800, 400},         // Fit, wide image
        {0, 800, 800, 500, 1000, 400, 800},         // Fit, tall image
        {0, 800, 400, 1000, 500, 800, 400},         // Fit, same aspect
        {400, 600, 600, 1000, 1000, 600, 600},
        {400, 603, 602, 1000, 1000, 600, 600},      // multiples of 4
        {300, 1000, 1000, 1000, 1000, 999, 999},    // a multiple of 3, not a bit mask of 2
        {100, 1000, 800, 640, 480, 640, 480},       // fits: the image's own size
        {1600, 1920, 1080, 5472, 3648, 1920, 1072},
    };
    for (const ROW& r : rows) {
        SCOPED_TRACE(testing::Message() << r.percent << "% " << r.cw << "x" << r.ch << " " << r.w << "x" << r.h);
        const SIZE s = PictureSize(r.percent, r.cw, r.ch, r.w, r.h);
        EXPECT_EQ(s.cx, r.pw);
        EXPECT_EQ(s.cy, r.ph);
    }
}

// The picture in the screen's device pixels: whole numbers of them stay,
// parts of one are covered by one more; a ratio that is no ratio counts
// as 1.
TEST(ViewGeometry, DevicePictureSizeTable)
{
    struct ROW {
        int32_t width, height;
        double ratio;
        int32_t dw, dh;
    };
    const ROW rows[] = {
        {1920, 1080, 2.0, 3840, 2160},
        {200, 150, 1.5, 300, 225},
        {201, 151, 1.5, 302, 227},  // 301.5 and 226.5 pixels
        {101, 99, 1.25, 127, 124},  // 126.25 and 123.75
        {600, 500, 1.0, 600, 500},
        {600, 500, 0.0, 600, 500},
        {600, 500, -2.0, 600, 500},
        {600, 500, std::nan(""), 600, 500},
        {0, -5, 2.0, 2, 2},  // an empty picture is one unit
    };
    for (const ROW& r : rows) {
        VIEWSTATE v = View(100, {10, 20, 10 + r.width, 20 + r.height});
        v.Ratio = r.ratio;
        const SIZE device = DevicePictureSize(v);
        EXPECT_EQ(device.cx, r.dw) << r.width << " at " << r.ratio;
        EXPECT_EQ(device.cy, r.dh) << r.height << " at " << r.ratio;
    }
    EXPECT_EQ(View(100, {0, 0, 10, 10}).Ratio, 1.0) << "a view is of scale 1 unless told";
}

TEST(ViewGeometry, FitFactorAndOffsets)
{
    const SIZE s = PictureSize(ZOOM_FIT, 800, 800, 1000, 500);
    EXPECT_DOUBLE_EQ(ZoomFactor(ZOOM_FIT, s.cx, 1000), 0.8);
    EXPECT_DOUBLE_EQ(ZoomFactor(400, s.cx, 1000), 4.0);
    EXPECT_DOUBLE_EQ(ZoomFactor(50, 0, 0), 0.5);
}

TEST(ViewGeometry, HandEditedZoomCountsAsHundred)
{
    EXPECT_EQ(UsableZoomPercent(-5), 100);
    EXPECT_EQ(UsableZoomPercent(1601), 100);
    EXPECT_EQ(UsableZoomPercent(0), 0);
    EXPECT_EQ(UsableZoomPercent(1600), 1600);
    EXPECT_EQ(UsableZoomPercent(300), 300);
}

TEST(ViewGeometry, OffsetClamp)
{
    // 400 %, image 1000, picture 600: the offsets run from 600 / 4 - 1000 to 0.
    EXPECT_DOUBLE_EQ(ClampOffset(0.5, 600, 4.0, 1000), 0.0);
    EXPECT_DOUBLE_EQ(ClampOffset(-900, 600, 4.0, 1000), -850.0);
    EXPECT_DOUBLE_EQ(ClampOffset(-850, 600, 4.0, 1000), -850.0);
    EXPECT_DOUBLE_EQ(ClampOffset(-300.25, 600, 4.0, 1000), -300.25);
    // A picture wider than the zoomed image (stale sizes) never gives a positive offset.
    EXPECT_DOUBLE_EQ(ClampOffset(-10, 600, 1.0, 100), 0.0);
    EXPECT_DOUBLE_EQ(ClampOffset(-10, 600, 0.0, 100), 0.0);
}

TEST(ViewGeometry, ScrollBarValues)
{
    // 400 %, image 1000 x 800, picture 600: range 0..4000, page 600.
    SCROLLBARSTATE bar = ScrollBarFor(600, 4.0, 1000, -100.0);
    EXPECT_TRUE(bar.Shown);
    EXPECT_EQ(bar.Total, 4000);
    EXPECT_EQ(bar.Page, 600);
    EXPECT_EQ(bar.Position, 400);
    bar = ScrollBarFor(600, 4.0, 1000, -5000.0);
    EXPECT_EQ(bar.Position, 3400);  // never past total - page
    bar = ScrollBarFor(640, 1.0, 640, 0.0);
    EXPECT_FALSE(bar.Shown);  // exactly fits
    bar = ScrollBarFor(600, 0.5, 1000, 0.0);
    EXPECT_FALSE(bar.Shown);
}

// The bars a picture needs in a whole window: one needed way takes room from
// the other; a picture that fits the whole window exactly needs none.
TEST(ViewGeometry, ScrollBarsNeededInTheWholeWindow)
{
    const struct {
        int32_t percent, width, height, w, h;
        bool horizontal, vertical;
    } rows[] = {
        {100, 800, 800, 800, 800, false, false},  // fits exactly
        {100, 800, 799, 800, 800, true, true},    // one row short: the bar down takes a column
        {100, 800, 799, 780, 800, false, true},   // the bar down leaves room across
        {200, 1000, 300, 2000, 100, true, false},
        {200, 700, 213, 400, 100, true, true},    // the bar across leaves 199 rows for 200
        {50, 500, 500, 1000, 1000, false, false},
        {0, 100, 100, 4000, 3000, false, false},  // Fit
    };
    for (const auto& r : rows) {
        const SCROLLBARNEED need = ScrollBarsNeeded(r.percent, r.width, r.height, 14, r.w, r.h);
        EXPECT_EQ(need.Horizontal, r.horizontal) << r.percent << " " << r.width << "x" << r.height;
        EXPECT_EQ(need.Vertical, r.vertical) << r.percent << " " << r.width << "x" << r.height;
    }
}

TEST(ViewGeometry, ScrollCodes)
{
    struct ROW {
        int32_t code, position, thumb, limit, expected;
    };
    const ROW rows[] = {
        {SB_LINEUP, 100, 0, 3400, 84},
        {SB_LINEDOWN, 100, 0, 3400, 116},
        {SB_PAGEUP, 100, 0, 3400, 68},
        {SB_PAGEDOWN, 100, 0, 3400, 132},
        {SB_LINEUP, 5, 0, 3400, 0},          // stays in the range
        {SB_PAGEDOWN, 3390, 0, 3400, 3400},
        {SB_TOP, 100, 0, 3400, 0},
        {SB_BOTTOM, 100, 0, 3400, 3400},
        {SB_THUMBTRACK, 100, 2500, 3400, 2500},
        {SB_THUMBPOSITION, 100, 2600, 3400, 2600},
        {SB_THUMBTRACK, 0, 70000, 85632, 70000},  // more than 16 bits
        {SB_ENDSCROLL, 100, 9, 3400, 100},
        {99, 100, 9, 3400, 100},
    };
    for (const ROW& r : rows) {
        SCOPED_TRACE(r.code);
        EXPECT_EQ(ScrollPositionFor(r.code, r.position, r.thumb, r.limit), r.expected);
    }
}

TEST(ViewGeometry, ThumbBeyondSixteenBitsGivesTheRightOffset)
{
    // 5472 pixels at 1600 % are 87,552 bar units.
    const SCROLLBARSTATE bar = ScrollBarFor(1920, 16.0, 5472, 0.0);
    EXPECT_EQ(bar.Total, 87552);
    const int32_t position = ScrollPositionFor(SB_THUMBTRACK, 0, 70000, bar.Total - bar.Page);
    EXPECT_DOUBLE_EQ(OffsetForPosition(position, 16.0), -4375.0);
}

TEST(ViewGeometry, WheelSteps)
{
    EXPECT_EQ(WheelPositionFor(100, 120, 3400), 50);
    EXPECT_EQ(WheelPositionFor(100, -120, 3400), 150);
    EXPECT_EQ(WheelPositionFor(100, 0, 3400), 100);  // tilt: no vertical delta
    EXPECT_EQ(WheelPositionFor(20, 120, 3400), 0);
    EXPECT_EQ(WheelPositionFor(3390, -120, 3400), 3400);
}

TEST(ViewGeometry, OffsetForPositionTruncates)
{
    EXPECT_DOUBLE_EQ(OffsetForPosition(401, 4.0), -100.0);
    EXPECT_DOUBLE_EQ(OffsetForPosition(75, 0.5), -150.0);
    EXPECT_DOUBLE_EQ(OffsetForPosition(0, 2.0), 0.0);
}

TEST(ViewGeometry, PointToImageTable)
{
    const RECT picture = {0, 0, 600, 600};
    double x = 0, y = 0;
    // 400 %, scrolled 100 right and 50 down.
    VIEWSTATE v = View(400, picture, -100.0, -50.0);
    EXPECT_EQ(PointToImageD(v, 1000, 1000, {10, 6}, &x, &y), 1);
    EXPECT_DOUBLE_EQ(x, 102.5);
    EXPECT_DOUBLE_EQ(y, 51.5);
    // Left of and above the picture: negative.
    v = View(100, {20, 30, 620, 630});
    EXPECT_EQ(PointToImageD(v, 1000, 1000, {10, 25}, &x, &y), 1);
    EXPECT_LT(x, 0.0);
    EXPECT_LT(y, 0.0);
    int32_t ix = 5, iy = 5;
    EXPECT_EQ(PointToImage(v, 1000, 1000, {15, 21}, &ix, &iy), 1);
    EXPECT_EQ(ix, -5);  // truncated toward zero
    EXPECT_EQ(iy, -9);
    // Fit, 1000 x 500 in 800 x 400: 1.25 image pixels per window pixel.
    v = View(ZOOM_FIT, {0, 0, 800, 400}, 0, 0, 1000);
    EXPECT_EQ(PointToImageD(v, 1000, 500, {400, 200}, &x, &y), 1);
    EXPECT_DOUBLE_EQ(x, 500.0);
    EXPECT_DOUBLE_EQ(y, 250.0);
}

TEST(ViewGeometry, VisibleRectTable)
{
    // 400 %, image 1000 x 800 in a 600 x 500 client, scrolled to -850, -10.
    VIEWSTATE v = View(400, {0, 0, 600, 500}, -850.0, -10.0);
    RECT r = VisibleImageRect(v, 600, 500, 1000, 800);
    EXPECT_EQ(r.left, 850);
    EXPECT_EQ(r.right, 1000);
    EXPECT_EQ(r.top, 10);
    EXPECT_EQ(r.bottom, 135);
    // The whole image when it fits at the zoom.
    v = View(50, {0, 0, 500, 400});
    r = VisibleImageRect(v, 600, 500, 1000, 800);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 1000);
    EXPECT_EQ(r.bottom, 800);
    v = View(ZOOM_FIT, {0, 0, 600, 480}, 0, 0, 1000);
    r = VisibleImageRect(v, 600, 500, 1000, 800);
    EXPECT_EQ(r.right, 1000);
    EXPECT_EQ(r.bottom, 800);
}

TEST(ViewGeometry, ImageToWindowInvertsPointToImage)
{
    const int32_t percents[] = {ZOOM_FIT, 50, 100, 200, 300, 400, 800, 1600};
    const double offsets[][2] = {{0.0, 0.0}, {-12.5, -3.0}, {-700.0, -401.25}};
    const RECT pictures[] = {{0, 0, 800, 400}, {0, 0, 640, 480}, {7, 3, 333, 211}};
    for (int32_t percent : percents) {
        for (const auto& o : offsets) {
            for (const RECT& p : pictures) {
                SCOPED_TRACE(testing::Message() << percent << "% " << o[0] << "," << o[1] << " " << p.right);
                const VIEWSTATE v = View(percent, p, percent ? o[0] : 0.0, percent ? o[1] : 0.0, 1000);
                for (POINT pt : {POINT{0, 0}, POINT{13, 29}, POINT{799, 401}, POINT{-40, -7}}) {
                    double ix = 0, iy = 0, wx = 0, wy = 0;
                    ASSERT_EQ(PointToImageD(v, 1000, 500, pt, &ix, &iy), 1);
                    ASSERT_EQ(ImageToWindow(v, 1000, 500, ix, iy, &wx, &wy), 1);
                    EXPECT_NEAR(wx, pt.x, 1e-9);
                    EXPECT_NEAR(wy, pt.y, 1e-9);
                }
            }
        }
    }
}

TEST(ViewGeometry, EmptyPictureOrImageGivesFiniteAnswers)
{
    // Fit without pixels: factor 1, the picture is the client.
    EXPECT_DOUBLE_EQ(ZoomFactor(ZOOM_FIT, 0, 1000), 1.0);
    EXPECT_DOUBLE_EQ(ZoomFactor(ZOOM_FIT, 800, 0), 1.0);
    SIZE s = PictureSize(ZOOM_FIT, 800, 600, 0, 0);
    EXPECT_EQ(s.cx, 800);
    EXPECT_EQ(s.cy, 600);
    s = PictureSize(ZOOM_FIT, 800, 600, 1000, 0);
    EXPECT_EQ(s.cx, 800);
    EXPECT_EQ(s.cy, 600);
    s = PictureSize(ZOOM_FIT, 0, 0, 1000, 500);
    EXPECT_EQ(s.cx, 0);
    EXPECT_EQ(s.cy, 0);
    // Fit products that overflow 32 bits.
    s = PictureSize(ZOOM_FIT, 60000, 50000, 100000, 90000);
    EXPECT_EQ(s.cx, 55555);
    EXPECT_EQ(s.cy, 50000);

    double x = 7, y = 7, wx = 7, wy = 7;
    for (RECT picture : {RECT{0, 0, 0, 400}, RECT{0, 0, 800, 0}, RECT{0, 0, 800, 400}}) {
        const VIEWSTATE v = View(ZOOM_FIT, picture, 0, 0, 0);
        EXPECT_EQ(PointToImageD(v, picture.right ? 0 : 1000, 500, {10, 10}, &x, &y), 0);
        EXPECT_EQ(x, 0.0);
        EXPECT_EQ(y, 0.0);
        EXPECT_EQ(ImageToWindow(v, picture.right ? 0 : 1000, 500, 5, 5, &wx, &wy), 0);
        const RECT r = VisibleImageRect(v, 800, 400, 0, 0);
        EXPECT_EQ(r.right, 0);
    }
    // Zoom with an empty image: no bar, no offset.
    EXPECT_FALSE(ScrollBarFor(600, 4.0, 0, 0.0).Shown);
    EXPECT_DOUBLE_EQ(ClampOffset(-5, 600, 4.0, 0), 0.0);
    EXPECT_TRUE(std::isfinite(OffsetForPosition(100, 0.0)));
}

TEST(ViewGeometry, FrameSizeCheck)
{
    struct ROW {
        const char* name;
        FRAMESIZEINPUT in;
        int32_t expected;
    };
    // Kind, SubSample, slot w x h, default w x h, ROI, binning-scaled, software subsample.
    const ROW rows[] = {
        {"kind 60 full", {60, 0, 4000, 3000, 0, 0, 1, 0, 1}, 0},
        {"kind 60 full, reduced slot", {60, 0, 2048, 1080, 0, 0, 1, 0, 0}, 1},
        {"kind 60 reduced", {60, 1, 2048, 1080, 0, 0, 1, 0, 1}, 0},
        {"kind 60 reduced, full slot", {60, 1, 4000, 3000, 0, 0, 1, 0, 0}, 1},
        {"no ROI, default size", {2, 0, 64, 64, 64, 64, 0, 0, 0}, 0},
        {"no ROI, other width", {2, 0, 32, 64, 64, 64, 0, 0, 0}, 1},
        {"no ROI, other height", {2, 0, 64, 32, 64, 64, 0, 0, 0}, 1},
        {"binning 1", {19, 1, 1024, 1024, 2048, 2048, 1, 1, 0}, 0},
        {"binning 17", {19, 17, 1024, 1024, 2048, 2048, 1, 1, 0}, 0},
        {"binning 2", {19, 2, 512, 512, 2048, 2048, 1, 1, 0}, 0},
        {"binning 18", {19, 18, 512, 512, 2048, 2048, 1, 1, 0}, 0},
        {"binning 3", {19, 3, 256, 256, 2048, 2048, 1, 1, 0}, 0},
        {"binning 19", {19, 19, 256, 256, 2048, 2048, 1, 1, 0}, 0},
        {"binning 4: unchanged", {19, 4, 2048, 2048, 2048, 2048, 1, 1, 0}, 0},
        {"binning 1, full slot", {19, 1, 2048, 2048, 2048, 2048, 1, 1, 0}, 1},
        {"binning 19, half slot", {19, 19, 1024, 1024, 2048, 2048, 1, 1, 0}, 1},
        {"binning matches, software subsample", {19, 1, 1024, 1024, 2048, 2048, 1, 1, 1}, 1},
        {"ROI kind, software subsample", {4, 1, 640, 512, 640, 512, 1, 0, 1}, 1},
        {"ROI kind, hardware does it", {4, 1, 320, 256, 640, 512, 1, 0, 0}, 0},
        // A converter box sends its format's frame, the window's size.
        {"converter box", {129, 0, 720, 480, 860, 570, 0, 0, 0}, 0},
        {"fixed converter box", {130, 0, 720, 480, 860, 570, 0, 0, 0}, 0},
    };
    for (const ROW& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(FrameSizeMismatch(r.in), r.expected);
    }
}
