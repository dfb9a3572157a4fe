// What an image window shows on a screen of scale 1, 1.5 and 2: a still
// with a distance and its label, painted by the program picture_paint run
// with QT_SCALE_FACTOR (the window's own painting of a stopped window, and
// the display path's back buffer of a live one) and read back in the
// screen's pixels. At scale 1 the painting is the one the window made
// before it knew the screen's scale (tests/data/picture). Above 1 the
// overlays are drawn at the device's pixels in their places in window
// units, and the frame's pixels are blocks as before.
#include "tests/support/ChildProgram.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPaths.h"

#include <QImage>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

// Generous: a loaded machine or a sanitizer build starts processes many
// times slower.
constexpr std::chrono::milliseconds kProgramLimit{120000};

// Where the program's distance runs, in picture pixels (at 100 %, window
// units).
constexpr int kLineLeft = 20, kLineRight = 180, kLineRow = 110;

// The painting of the window on a screen of scale, with picture_paint's
// options, as a PNG read back; a null image when the program failed (the
// failure is recorded).
QImage Paint(double scale, const std::vector<std::string>& options = {})
{
    const CTempFolder folder;
    const std::string path = folder / "picture.png", output = folder / "output.txt";
    std::vector<std::string> arguments = {path};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const int exitCode =
        RunChildProgram(TestProgramDir() + "/picture_paint", arguments,
                        {"QT_QPA_PLATFORM=offscreen", "QT_SCALE_FACTOR=" + QString::number(scale).toStdString()},
                        output, kProgramLimit);
    EXPECT_EQ(exitCode, 0) << "picture_paint at scale " << scale << ": " << ReadFileBytes(output);
    return QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
}

// How much of the label's yellow a pixel holds, 0 to 1: yellow laid over
// the still's dark grey (the red line and the magenta pixel hold none).
double LabelInk(QRgb pixel)
{
    if (qBlue(pixel) > 0x50 || qGreen(pixel) < qRed(pixel) - 0x3C)
        return 0.0;
    return std::max(0.0, (qGreen(pixel) - 0x30) / double(0xFF - 0x30));
}

bool IsLine(QRgb pixel)
{
    return qRed(pixel) > 0x96 && qGreen(pixel) < 0x50 && qBlue(pixel) < 0x50;
}

bool IsFramePixel(QRgb pixel)
{
    return pixel == qRgb(0xFF, 0, 0xFF);
}

// The rows of column x that show the distance's line.
std::vector<int> LineRows(const QImage& image, int x)
{
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y)
        if (IsLine(image.pixel(x, y)))
            rows.push_back(y);
    return rows;
}

// The label's ink-weighted centre, in pixel indices.
QPointF LabelCentre(const QImage& image)
{
    double sum = 0.0, x = 0.0, y = 0.0;
    for (int row = 0; row < image.height(); ++row)
        for (int column = 0; column < image.width(); ++column) {
            const double ink = LabelInk(image.pixel(column, row));
            sum += ink;
            x += ink * column;
            y += ink * row;
        }
    return sum > 0.0 ? QPointF(x / sum, y / sum) : QPointF(-1.0, -1.0);
}

// Pairs of neighbouring device pixels (side by side, and one above the
// other) that lie in one window unit and carry label ink, and how many of
// them differ: an enlarged painting has every unit one colour, so none do.
struct PAIRS {
    int inUnit = 0;
    int differing = 0;
};
PAIRS PairsWithinUnits(const QImage& image, double ratio)
{
    PAIRS pairs;
    const auto count = [&](QRgb a, QRgb b) {
        const double inkA = LabelInk(a), inkB = LabelInk(b);
        if (inkA <= 0.0 && inkB <= 0.0)
            return;
        ++pairs.inUnit;
        if (std::abs(inkA - inkB) > 0.1)
            ++pairs.differing;
    };
    const auto unit = [ratio](int d) { return int(std::floor(d / ratio)); };
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x + 1 < image.width(); ++x)
            if (unit(x) == unit(x + 1))
                count(image.pixel(x, y), image.pixel(x + 1, y));
    for (int y = 0; y + 1 < image.height(); ++y)
        if (unit(y) == unit(y + 1))
            for (int x = 0; x < image.width(); ++x)
                count(image.pixel(x, y), image.pixel(x, y + 1));
    return pairs;
}

QRect FramePixels(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (IsFramePixel(image.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

int CountFramePixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += IsFramePixel(image.pixel(x, y)) ? 1 : 0;
    return count;
}

class PictureDensity : public testing::TestWithParam<double> {};

}  // namespace

TEST(PictureDensityAtScaleOne, StillAndLiveWindowPaintAsBefore)
{
    const QImage before = QImage(QString::fromStdString(TestDataDir() + "/picture/distance-ratio1.png"))
                              .convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(before.isNull());
    for (const bool live : {false, true}) {
        const QImage painted = live ? Paint(1.0, {"--live"}) : Paint(1.0);
        ASSERT_EQ(painted.size(), before.size()) << (live ? "live" : "still");
        EXPECT_TRUE(painted == before) << (live ? "live" : "still") << ": another pixel than before";
    }
}

TEST_P(PictureDensity, OverlaysAtTheDevicesPixelsInTheirPlaces)
{
    const double ratio = GetParam();
    const QImage unit = Paint(1.0);
    const QImage still = Paint(ratio);
    const QImage live = Paint(ratio, {"--live"});
    ASSERT_FALSE(unit.isNull() || still.isNull() || live.isNull());
    ASSERT_EQ(still.size(), unit.size() * ratio) << "one buffer pixel on each pixel of the screen";
    EXPECT_TRUE(live == still) << "the display path paints as the stopped window";

    // The line, width 1: one row at scale 1, one device row at the ratio,
    // within a device pixel of the ratio times its row.
    for (int x = kLineLeft + 10; x < kLineRight - 10; x += 7) {
        const std::vector<int> unitRows = LineRows(unit, x);
        ASSERT_EQ(unitRows.size(), 1u) << "column " << x;
        const int column = int(x * ratio);
        const std::vector<int> rows = LineRows(still, column);
        EXPECT_EQ(rows.size(), 1u) << "device column " << column << " at ratio " << ratio;
        if (!rows.empty()) {
            EXPECT_LE(std::abs(rows[0] - unitRows[0] * ratio), 1.0) << "device column " << column;
        }
    }

    // The label, laid out at the device's pixels: within a unit the pixels
    // differ (an enlarged painting's units are blocks of one colour), and
    // its centre lies within a device pixel of the ratio times its place.
    const PAIRS pairs = PairsWithinUnits(still, ratio);
    ASSERT_GT(pairs.inUnit, 100);
    EXPECT_GT(pairs.differing * 4, pairs.inUnit) << pairs.differing << " of " << pairs.inUnit << " differ";
    const QPointF unitCentre = LabelCentre(unit), centre = LabelCentre(still);
    const QPointF expected = (unitCentre + QPointF(0.5, 0.5)) * ratio - QPointF(0.5, 0.5);
    EXPECT_LE(std::abs(centre.x() - expected.x()), 1.0) << centre.x() << " for " << expected.x();
    EXPECT_LE(std::abs(centre.y() - expected.y()), 1.0) << centre.y() << " for " << expected.y();
}

TEST_P(PictureDensity, FramePixelsAreBlocksInTheirPlacesOnBothPaths)
{
    const double ratio = GetParam();
    for (const int zoom : {100, 200}) {
        const std::vector<std::string> options = {"--bare", "--zoom", std::to_string(zoom)};
        const QImage unit = Paint(1.0, options);
        const QImage still = Paint(ratio, options);
        std::vector<std::string> liveOptions = options;
        liveOptions.push_back("--live");
        const QImage live = Paint(ratio, liveOptions);
        ASSERT_FALSE(unit.isNull() || still.isNull() || live.isNull());
        ASSERT_EQ(still.size(), unit.size() * ratio) << "zoom " << zoom;
        EXPECT_TRUE(live == still) << "zoom " << zoom << ": the frame alone composed as with overlays";
        // The magenta pixel is a block within its place (each device
        // pixel's centre within half a pixel of it), as large as the ratio
        // allows.
        const QRect unitBlock = FramePixels(unit), block = FramePixels(still);
        ASSERT_EQ(unitBlock.width(), zoom / 100) << "zoom " << zoom;
        const QRectF place = QRectF(QPointF(unitBlock.topLeft()) * ratio, QSizeF(unitBlock.size()) * ratio)
                                 .adjusted(-0.5, -0.5, 0.5, 0.5);
        EXPECT_TRUE(place.contains(QPointF(block.topLeft()) + QPointF(0.5, 0.5)) &&
                    place.contains(QPointF(block.bottomRight()) + QPointF(0.5, 0.5)))
            << "zoom " << zoom << ": block at " << block.x() << "," << block.y() << " " << block.width() << "x"
            << block.height();
        const int side = int(ratio * unitBlock.width());
        EXPECT_GE(CountFramePixels(still), side * side) << "zoom " << zoom;
    }
}

// What the window saves stays as it was on a screen of scale 1: the view
// as shown at one pixel a window unit, the burnt-in still at the still's
// own pixels, for a still of 8-bit colour and one of 16-bit samples.
TEST_P(PictureDensity, SavedPicturesAreThoseOfScaleOne)
{
    const CTempFolder folder;
    for (const bool deep : {false, true}) {
        const char* still = deep ? "16-bit still" : "colour still";
        // As read from the file: 16-bit samples stay 16-bit.
        const auto saved = [&](double scale) {
            const std::string tag = std::to_string(int(scale * 10)) + (deep ? "deep" : "");
            const std::string view = folder / ("view" + tag + ".png"), burnt = folder / ("burnt" + tag + ".png");
            std::vector<std::string> options = {"--save-view", view, "--save-burnt", burnt};
            if (deep)
                options.push_back("--deep");
            Paint(scale, options);
            return std::make_pair(QImage(QString::fromStdString(view)), QImage(QString::fromStdString(burnt)));
        };
        const auto [unitView, unitBurnt] = saved(1.0);
        const auto [view, burnt] = saved(GetParam());
        ASSERT_EQ(unitView.size(), QSize(200, 150)) << still;
        ASSERT_EQ(unitBurnt.size(), QSize(200, 150)) << still;
        EXPECT_EQ(unitBurnt.depth(), deep ? 16 : 32) << still;
        // The distance is burnt in: its line lies on row 110.
        EXPECT_NE(unitBurnt.pixel(100, kLineRow), unitBurnt.pixel(100, kLineRow - 5)) << still;
        EXPECT_TRUE(view == unitView) << still << ": the view as shown";
        EXPECT_TRUE(burnt == unitBurnt) << still << ": the burnt-in still";
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, PictureDensity, testing::Values(2.0, 1.5),
                         [](const testing::TestParamInfo<double>& info) {
                             return "Ratio" + std::to_string(int(info.param * 10));
                         });
