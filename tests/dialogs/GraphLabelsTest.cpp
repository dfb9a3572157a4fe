// Every text a graph paints is whole inside its window, in each language,
// at each screen scale (device pixel ratio 1, 1.5, 2) and with the window's
// font grown as on a screen of 144 or 192 dots per inch: the line
// profile's axis numbers, the histogram panel's statistics and the title
// in the options dialog's banner. (The focus meter's bar and the
// temperature panels paint no text.) The layout
// each graph paints from is checked without a screen (each label drawn
// alone, its ink whole in the graph, clear of its edges and of the other
// labels); the windows are then taken as a screen of each scale shows them,
// and each label is found there, inside the graph.
#include "dialogs/HistogramGraph.h"
#include "dialogs/ImageSetDlgInGaAs.h"
#include "dialogs/OptionSetDlg.h"
#include "dialogs/PartsHistogramDlg.h"
#include "dialogs/ProfileDlg.h"
#include "platform/ResourceModule.h"
#include "res/JapaneseResource.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/support/GraphLabelCheck.h"
#include "tests/support/SimCameras.h"
#include "tests/support/TestPaths.h"

#include <QFrame>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace zmtest;

constexpr int kHistogramPanel = 28;
constexpr qreal kScales[] = {1.0, 1.5, 2.0};
// The screens' resolutions: the window's font grows with them.
constexpr int kFontDpis[] = {96, 144, 192};

std::string Joined(const std::vector<std::string>& faults)
{
    std::string text;
    for (const std::string& fault : faults)
        text += "\n  " + fault;
    return text;
}

QFont Grown(QFont font, int dpi)
{
    font.setPointSizeF(font.pointSizeF() * dpi / 96);
    return font;
}

// A ramp of n samples over the full scale of the bits.
std::vector<PROFILESAMPLE> Ramp(int n, int bits)
{
    std::vector<PROFILESAMPLE> samples;
    for (int i = 0; i < n; ++i) {
        const auto v = uint16_t((int64_t(i) << bits) / std::max(n, 1));
        samples.push_back({v, v, v, v});
    }
    return samples;
}

// The samples and depths of the profiles checked: the tour's line across a
// 16-bit ramp, the length the tour showed at scale 2, others of each depth.
struct PROFILECASE {
    int samples;
    int bits;
};
const PROFILECASE kProfiles[] = {{300, 16}, {550, 8}, {600, 10}, {0, 8}, {299, 12}, {1999, 14}, {7, 16}};

class GraphLabelsTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        theApp.m_Language = GetParam();
        m_English = CResourceModule::LoadFile(BinaryDir() + "/" + kEnglishResourceFile);
        theApp.m_EnglishResource = m_English.get();
        m_Japanese = theApp.m_JapaneseResource;
        theApp.m_JapaneseResource = GetJapaneseResource();
    }
    void TearDown() override
    {
        while (theApp.m_ProfileList.Count() > 0)
            theApp.m_ProfileList.RemoveLast();
        theApp.m_JapaneseResource = m_Japanese;
        theApp.m_EnglishResource = nullptr;
        theApp.m_DpiX = theApp.m_DpiY = 96;
        theApp.m_Language = 0;
    }

    CDialogTestEnvironment m_Env;
    std::unique_ptr<CResourceModule> m_English;
    const CResourceModule* m_Japanese = nullptr;
};

// The profile's graph as its window paints it, at its first size and its
// font at each resolution, the window made as much larger as the font.
TEST_P(GraphLabelsTest, ProfileAxisNumbersAreWhole)
{
    std::vector<std::string> faults;
    for (const int dpi : kFontDpis) {
        CProfileDlg window;
        window.setFont(Grown(window.font(), dpi));
        window.resize(window.width() * dpi / 96, window.height() * dpi / 96);
        const QRect area = window.GraphRect();
        for (const PROFILECASE& c : kProfiles) {
            QImage graph(area.size(), QImage::Format_RGB32);
            const std::vector<PROFILESAMPLE> samples = Ramp(c.samples, c.bits);
            const PROFILEGRID grid =
                DrawProfileGraph(graph, samples, 1 << c.bits, PROFILESWITCHES{}, false, window.font());
            const std::string what = "profile of " + std::to_string(c.samples) + " samples to " +
                                     std::to_string(1 << c.bits) + ", font at " + std::to_string(dpi) + " dpi";
            for (const qreal scale : {1.0, 2.0}) {
                const std::vector<std::string> cut = LabelsNotWhole(what, grid.Labels, grid.LabelFont, area.size(), scale);
                faults.insert(faults.end(), cut.begin(), cut.end());
            }
        }
    }
    EXPECT_TRUE(faults.empty()) << Joined(faults);
}

// The profile window of the tour's line shown at each scale: every number
// stands whole in its graph on screen.
TEST_P(GraphLabelsTest, ProfileWindowShowsEveryNumberAtEachScale)
{
    const int32_t index = theApp.m_ProfileList.Append();
    PROFILEENTRY& entry = *theApp.m_ProfileList.At(index);
    entry.Samples = Ramp(300, 16);
    entry.DataBits = 16;
    CProfileDlg window;
    entry.Window = &window;
    window.InitControls();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const PROFILEGRID grid = ComputeProfileGrid(window.GraphRect(), 300, window.m_Upper, window.font());
    ASSERT_EQ(window.m_Upper, 65536);
    std::vector<std::string> faults =
        LabelsNotWhole("profile window", grid.Labels, grid.LabelFont, window.GraphRect().size(), 1.0);
    for (const qreal scale : kScales) {
        const QImage picture = WindowPicture(window, scale);
        const std::vector<std::string> missing = LabelsNotShown("profile window", grid.Labels, grid.LabelFont, picture,
                                                                window.GraphRect().topLeft(), qRgb(255, 255, 255));
        faults.insert(faults.end(), missing.begin(), missing.end());
    }
    EXPECT_TRUE(faults.empty()) << Joined(faults);
}

// The histogram's three statistics in graphs as wide as the panel's frame
// at each resolution and as narrow as 256 levels make it, with the widest
// numbers they show.
TEST_P(GraphLabelsTest, HistogramStatisticsAreWhole)
{
    std::vector<std::string> faults;
    std::vector<uint32_t> counts(65536, 0);
    counts[0] = 1;
    counts[65535] = 1;  // mean 32767, lowest 0, highest 65535
    for (const int width : {255, 340, 512}) {
        QImage graph(width, 200, QImage::Format_RGB32);
        const HISTOGRAMSTATS stats = DrawHistogram(graph, counts.data(), 65536, 65536, {});
        const std::vector<GRAPHLABEL> labels = HistogramTexts(graph.rect(), stats);
        ASSERT_EQ(labels.size(), 3u);
        for (const qreal scale : {1.0, 2.0}) {
            const std::vector<std::string> cut =
                LabelsNotWhole("histogram " + std::to_string(width) + " wide", labels, HistogramTextFont(), graph.size(), scale);
            faults.insert(faults.end(), cut.begin(), cut.end());
        }
    }
    EXPECT_TRUE(faults.empty()) << Joined(faults);
}

// The histogram panel in its host, shown at each scale: the statistics
// stand whole in its frame on screen.
TEST_P(GraphLabelsTest, HistogramPanelShowsItsStatisticsAtEachScale)
{
    CCameraContext& camera = theApp.m_Camera[0];
    InstallSimJ5(camera, 19);
    camera.m_Type = 19;
    camera.m_Color = 1;
    auto buffer = std::make_shared<HISTOGRAMBUFFER>();
    buffer->Counts.assign(4096, 0);
    buffer->Counts[100] = 300;
    buffer->Counts[4095] = 20;
    camera.SetHistogramBuffer(buffer);
    std::vector<std::string> faults;
    {
        CImageSetDlgInGaAs host;
        auto* panel = dynamic_cast<CPartsHistogramDlg*>(host.m_Panels[kHistogramPanel]);
        ASSERT_NE(panel, nullptr);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        ASSERT_TRUE(panel->isVisible());
        panel->repaint();  // the frame takes the width of the levels
        const QRect area = panel->Control<QFrame>(11010)->geometry().adjusted(1, 1, -1, -1);
        const std::vector<GRAPHLABEL> labels =
            HistogramTexts(QRect(QPoint(), area.size()), HistogramStats(buffer->Counts.data(), 4096));
        for (const qreal scale : kScales) {
            const QImage picture = WindowPicture(*panel, scale);
            const std::vector<std::string> missing =
                LabelsNotShown("histogram panel", labels, HistogramTextFont(), picture, area.topLeft(), qRgb(0, 0, 0));
            faults.insert(faults.end(), missing.begin(), missing.end());
        }
    }
    camera.SetHistogramBuffer(nullptr);
    camera.m_pJ5.reset();
    camera.m_Type = camera.m_Kind = 0;
    camera.m_Color = 0;
    EXPECT_TRUE(faults.empty()) << Joined(faults);
}

// The options dialog's banner with each page's title, at each resolution
// (banner and title grow with it), and the dialog shown at each scale.
TEST_P(GraphLabelsTest, OptionBannerTitlesAreWhole)
{
    std::vector<std::string> faults;
    for (const int dpi : kFontDpis) {
        theApp.m_DpiX = theApp.m_DpiY = dpi;
        COptionSetDlg dialog;
        if (dpi == 96) {
            dialog.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        }
        for (QTreeWidgetItemIterator it(dialog.m_Tree); *it; ++it) {
            dialog.m_Tree->setCurrentItem(*it);
            const std::string what = "options banner \"" + dialog.BannerTitle().toStdString() + "\" at " +
                                     std::to_string(dpi) + " dpi";
            const GRAPHLABEL title = COptionSetDlg::BannerTitle(dialog.BannerTitle(), dialog.BannerFont());
            for (const qreal scale : {1.0, 2.0}) {
                const std::vector<std::string> cut =
                    LabelsNotWhole(what, {&title, 1}, dialog.BannerFont(), COptionSetDlg::BannerSize(), scale);
                faults.insert(faults.end(), cut.begin(), cut.end());
            }
            for (const qreal scale : kScales) {
                if (dpi != 96)
                    break;
                const std::vector<std::string> missing = LabelsNotShown(
                    what, {&title, 1}, dialog.BannerFont(), WindowPicture(dialog, scale), dialog.BannerPos(), qRgb(255, 255, 255));
                faults.insert(faults.end(), missing.begin(), missing.end());
            }
        }
    }
    EXPECT_TRUE(faults.empty()) << Joined(faults);
}

INSTANTIATE_TEST_SUITE_P(Languages, GraphLabelsTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param ? std::string("English") : std::string("Japanese"); });

}  // namespace
