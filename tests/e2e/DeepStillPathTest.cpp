// A 16-bit picture without a camera, as a user meets it: the strip shows the
// save folder's pictures, a thin grid among them with every line; the
// 16-bit TIFF dropped on the window keeps its 16 bits: the status bar reads
// its samples, a profile across it graphs them on an axis to 65536 at their
// own height, the options' image format stays live, and saved again the
// file holds every sample as it was. A 16-bit PNG keeps its 16 bits alike,
// and measurements drawn into it are saved as grey at 16 bits.
#include "tests/e2e/E2eApp.h"
#include "tests/e2e/E2eOptions.h"

#include "dialogs/ControlItems.h"
#include "dialogs/OptionSetDlg.h"
#include "dialogs/OptionSetSaveDlg.h"
#include "dialogs/ProfileDlg.h"
#include "imaging/ImageFile.h"
#include "platform/WideText.h"
#include "shell/MainDlg.h"
#include "shell/MainStatusBar.h"
#include "tests/support/BurntSamples.h"
#include "tests/support/FileDialogAnswer.h"
#include "tests/support/ImageFixtures.h"
#include "view/ImageDlg.h"
#include "view/ThumbnailLayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <mutex>
#include <shared_mutex>
#include <string>

namespace {

using namespace zmtest;

constexpr int kDeepWidth = 320;
constexpr int kDeepHeight = 240;
constexpr int kGridWidth = 640;
constexpr int kGridHeight = 480;

// The TIFF's samples: a ramp from left to right over the whole 16 bits, odd
// values, so that every bit counts.
uint16_t DeepSample(int x)
{
    return uint16_t(x * 65535 / (kDeepWidth - 1) | 1);
}

bool DeepThumbnailsDone()
{
    std::lock_guard lock(theApp.m_FileList.m_Lock);
    if (theApp.m_FileList.GetCount() != 2)
        return false;
    for (int32_t i = 0; i < 2; ++i)
        if (!theApp.m_FileList.GetAt(i)->m_Done)
            return false;
    return true;
}

// The runs of darker pixels across one row of the strip from x to x + width.
int DeepDarkRuns(const QImage& strip, int x, int width, int y)
{
    int runs = 0;
    bool inside = false;
    for (int i = x; i < x + width; ++i) {
        const bool dark = qGray(strip.pixel(i, y)) < 250;
        runs += dark && !inside;
        inside = dark;
    }
    return runs;
}

// Writes the 16-bit gradient of DeepSample to path (by its extension).
bool SaveDeepPicture(const std::string& path)
{
    CDibImage picture;
    if (!picture.Create(kDeepWidth, kDeepHeight, 16))
        return false;
    for (int y = 0; y < kDeepHeight; ++y)
        for (int x = 0; x < kDeepWidth; ++x)
            reinterpret_cast<uint16_t*>(picture.PictureRow(y))[x] = DeepSample(x);
    return SaveImageFile(FromUtf8(path).c_str(), &picture, 90, 16, 1);
}

// The first sample of a 16-bit file that is not the TIFF's, as text.
std::string FirstOtherDeepSample(const std::string& path)
{
    CDibImage saved;
    if (!LoadImageFile(FromUtf8(path).c_str(), &saved, 16, 0) || saved.m_BitCount != 16)
        return "no 16-bit picture";
    for (int y = 0; y < kDeepHeight; ++y)
        for (int x = 0; x < kDeepWidth; ++x)
            if (const uint16_t s = reinterpret_cast<const uint16_t*>(saved.PictureRow(y))[x]; s != DeepSample(x))
                return std::to_string(s) + " at " + std::to_string(x) + ", " + std::to_string(y);
    return "";
}

class DeepStillPath : public ::testing::TestWithParam<E2eLanguage> {
protected:
    DeepStillPath() : m_App("deep", GetParam()) {}

    CE2eApp m_App;
};

TEST_P(DeepStillPath, GridThumbnailAndSixteenBitProfile)
{
    const std::string deep = m_App.Work() / "deep.tif";
    {
        ASSERT_TRUE(SaveDeepPicture(deep));
        // A white picture crossed by 16 vertical and 12 horizontal black lines.
        const CDibImage grid = GridPicture(kGridWidth, kGridHeight, 24, 255, 0);
        ASSERT_TRUE(SaveImageFile(FromUtf8(m_App.Work() / "grid.png").c_str(), &grid, 90, 8, 1));
    }
    const std::string again = m_App.Work() / "again.tif";

    m_App.Run([&](CMainDlg& main) {
        // The strip: the grid (second in name order) with all its lines.
        ASSERT_TRUE(QTest::qWaitFor(DeepThumbnailsDone, 10000));
        CThumbnailDlg& strip = main.m_ThumbnailDlg;
        strip.update();
        CE2eApp::Pump(50);
        const QImage shown = strip.grab().toImage();
        const RECT cell = StripCellRect(strip.ClientRect(), 1, theApp.m_FileList.m_ThumbWidth,
                                        theApp.m_FileList.m_ThumbHeight, theApp.m_DpiX);
        // The thumbnail fills its cell; its row 26 (below the cell's number)
        // lies between two lines of the grid.
        EXPECT_EQ(DeepDarkRuns(shown, cell.left, cell.right - cell.left, cell.top + 26), 16);
        m_App.Shot("strip");

        // The 16-bit picture keeps its samples; the status bar reads them.
        CImageDlg& window = main.m_ImageDlg[0];
        m_App.DropFiles(window, {QString::fromStdString(deep)});
        const CDibImage still = window.m_Still.Copy();
        ASSERT_EQ(still.m_BitCount, 16);
        EXPECT_EQ(reinterpret_cast<const uint16_t*>(still.PictureRow(100))[200], DeepSample(200));
        m_App.MoveOverImage(window, 200, 100);
        EXPECT_EQ(main.m_StatusBar->PaneText(PANE_BRIGHTNESS), QString::number(DeepSample(200)));
        m_App.Shot("opened");

        // A profile across the ramp: its axis runs to 65536 and its curve
        // stands at the samples' height.
        m_App.ClickItem(ITEM_PROFILE);
        m_App.ClickImage(window, 0, 120);
        m_App.ClickImage(window, 300, 120);
        m_App.MoveOverImage(window, 150, 200);
        CProfileDlg* graph = nullptr;
        {
            std::shared_lock list(theApp.m_ProfileList.m_Lock);
            ASSERT_EQ(theApp.m_ProfileList.Count(), 1);
            graph = qobject_cast<CProfileDlg*>(theApp.m_ProfileList.At(0)->Window.data());
        }
        ASSERT_NE(graph, nullptr);
        EXPECT_EQ(graph->m_FullScale, 65536);
        EXPECT_EQ(graph->m_Upper, 65536);
        graph->DrawGraph();
        const QRect g = graph->GraphRect();
        const int h = g.height() - 30;
        // Sample 150 of 300 along the line, at x = 150 of the picture.
        const int x = 50 + 150 * (g.width() - 50) / 300;
        const int y = h - int(int64_t(h) * DeepSample(150) / 65536);
        bool curve = false;
        for (int dy = -1; dy <= 1; ++dy)
            curve = curve || (graph->m_GraphImage.pixel(x, y + dy) & 0xFFFFFF) == 0xFFFFFF;
        EXPECT_TRUE(curve) << "no curve at " << x << ", " << y;
        m_App.Shot("profile");
        // The close box: the housekeeping removes the window and its entry.
        graph->close();
        EXPECT_TRUE(QTest::qWaitFor(
            [] {
                std::shared_lock list(theApp.m_ProfileList.m_Lock);
                return theApp.m_ProfileList.Count() == 0;
            },
            10000));

        // With the 16-bit picture the options' image format stays live:
        // TIFF chosen there is the type of the next save.
        ChangeOptions(main, [&](COptionSetDlg& dialog) {
            QComboBox* format = dialog.m_SaveDlg->m_Format;
            EXPECT_TRUE(format->isEnabled());
            format->setCurrentIndex(2);
            dialog.show();
            m_App.Shot("options");
        });
        EXPECT_EQ(theApp.m_Save.FileType[1], 3);

        // Saved again the file holds every sample.
        FILEDIALOGSEEN seen;
        AnswerFileDialogWhenShown(QString::fromStdString(again), &seen);
        m_App.ClickItem(4);
        EXPECT_TRUE(seen.shown);
        EXPECT_EQ(m_App.Boxes().Count(), 0u);
    });
    EXPECT_EQ(FirstOtherDeepSample(again), "");
}

// A 16-bit PNG without a camera keeps its 16 bits as the TIFF does: the
// status bar reads its samples and, saved again as PNG, the file holds every
// one. A distance measured on it and saved with the measurements drawn into
// the picture: the file holds the picture's samples, and under the line and
// its labels the grey an 8-bit picture takes there, at 16 bits.
TEST_P(DeepStillPath, SixteenBitPngKeptAndMeasurementsBurntInAsGrey)
{
    const std::string deep = m_App.Work() / "deep.png";
    ASSERT_TRUE(SaveDeepPicture(deep));
    const std::string again = m_App.Work() / "again.png";
    const std::string burnt = m_App.Work() / "burnt.png";
    CDibImage overBlack, overWhite;

    m_App.Run([&](CMainDlg& main) {
        CImageDlg& window = main.m_ImageDlg[0];
        m_App.DropFiles(window, {QString::fromStdString(deep)});
        const CDibImage still = window.m_Still.Copy();
        ASSERT_EQ(still.m_BitCount, 16);
        EXPECT_EQ(reinterpret_cast<const uint16_t*>(still.PictureRow(100))[201], DeepSample(201));
        m_App.MoveOverImage(window, 201, 100);
        EXPECT_EQ(main.m_StatusBar->PaneText(PANE_BRIGHTNESS), QString::number(DeepSample(201)));
        m_App.Shot("png");

        // Saved again as PNG, as it came.
        ChangeOptions(main, [&](COptionSetDlg& dialog) { dialog.m_SaveDlg->m_Format->setCurrentIndex(3); });
        EXPECT_EQ(theApp.m_Save.FileType[1], 4);
        FILEDIALOGSEEN seen;
        AnswerFileDialogWhenShown(QString::fromStdString(again), &seen);
        m_App.ClickItem(4);
        EXPECT_TRUE(seen.shown);

        // A distance across the middle, saved drawn into the picture.
        m_App.ClickItem(ITEM_LENGTH);
        m_App.ClickImage(window, 40, 160);
        m_App.ClickImage(window, 280, 160);
        m_App.ClickImage(window, 300, 220, Qt::RightButton);
        ASSERT_EQ(theApp.m_MeasureChain.m_Count, 1);
        ChangeOptions(main, [&](COptionSetDlg& dialog) {
            dialog.m_SaveDlg->m_SaveMeasure->setChecked(true);
            dialog.m_SaveDlg->m_MeasureMode[0]->click();
            dialog.show();
            m_App.Shot("burn-options");
        });
        EXPECT_EQ(theApp.m_Save.Measure, 1);
        EXPECT_EQ(theApp.m_Save.MeasureMode, 0);
        CDibImage black = BurntGreyPicture(window, kDeepWidth, kDeepHeight, 0);
        CDibImage white = BurntGreyPicture(window, kDeepWidth, kDeepHeight, 255);
        overBlack.Swap(black);
        overWhite.Swap(white);
        FILEDIALOGSEEN burning;
        AnswerFileDialogWhenShown(QString::fromStdString(burnt), &burning);
        m_App.ClickItem(4);
        EXPECT_TRUE(burning.shown);
        EXPECT_EQ(m_App.Boxes().Count(), 0u);
        m_App.Shot("burnt");
    });
    EXPECT_EQ(FirstOtherDeepSample(again), "");

    CDibImage saved;
    ASSERT_TRUE(LoadImageFile(FromUtf8(burnt).c_str(), &saved, 16, 0));
    EXPECT_EQ(FirstMisburntSample(saved, overBlack, overWhite, 16, 1, [](int32_t x, int32_t) { return DeepSample(x); }),
              "");
    // The line and, off its row, the labels, each wholly covered somewhere.
    int line = 0, labels = 0;
    for (int y = 0; y < kDeepHeight; ++y)
        for (int x = 0; x < kDeepWidth; ++x)
            if (overBlack.PictureRow(y)[x] == overWhite.PictureRow(y)[x])
                ++(y == 160 ? line : labels);
    EXPECT_GT(line, 200);
    EXPECT_GT(labels, 30);
}

INSTANTIATE_TEST_SUITE_P(Languages, DeepStillPath, ::testing::Values(E2eLanguage::Japanese, E2eLanguage::English),
                         [](const ::testing::TestParamInfo<E2eLanguage>& info) {
                             return std::string(info.param == E2eLanguage::English ? "English" : "Japanese");
                         });

}  // namespace
