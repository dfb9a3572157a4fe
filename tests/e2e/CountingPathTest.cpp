// Counting spots on a still image: the counter dialog from the panel, the
// spot colour picked in the picture, a test run that only marks, a run that
// adds the count-points object with its row, and the count file saved.
#include "tests/e2e/E2eApp.h"

#include "dialogs/ColorBox.h"
#include "dialogs/ControlDlg.h"
#include "dialogs/CounterSetDlg.h"
#include "imaging/ImageFile.h"
#include "platform/WideText.h"
#include "shell/MainDlg.h"
#include "tests/support/FileDialogAnswer.h"
#include "tests/support/SpotFrames.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using namespace zmtest;

constexpr int32_t kItemAutoCount = 24;
constexpr int32_t kItemCountSave = 26;

class CountingPath : public ::testing::TestWithParam<E2EIMAGECASE> {
protected:
    CountingPath() : m_App("counting" + std::to_string(GetParam().bits), GetParam().language) {}

    CE2eApp m_App;
};

TEST_P(CountingPath, CountAndSaveTheCount)
{
    const E2EIMAGECASE& c = GetParam();
    const std::string source = m_App.Work() / c.file;
    {
        const CDibImage picture =
            MakeSpotFrame(c.bits, 320, 240, {{30, 30, 12, 12}, {150, 60, 20, 14}, {240, 170, 16, 16}, {80, 180, 14, 18}});
        ASSERT_TRUE(SaveImageFile(FromUtf8(source).c_str(), &picture, 90, 8, 1));
    }
    const std::string countFile = m_App.Work() / "count.txt";

    m_App.Run([&](CMainDlg& main) {
        CImageDlg& window = main.m_ImageDlg[0];
        m_App.DropFiles(window, {QString::fromStdString(source)});
        ASSERT_FALSE(window.m_Still.Copy().IsEmpty());

        m_App.ClickItem(kItemAutoCount);
        auto* dialog = qobject_cast<CCounterSetDlg*>(theApp.m_CounterSetDlg);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isVisible());
        m_App.Shot("counter");

        // The spot colour: a click in the detection box, then on a spot.
        auto* detect = dialog->findChild<CColorBox*>("5023");
        ASSERT_NE(detect, nullptr);
        QTest::mouseClick(detect, Qt::LeftButton);
        EXPECT_EQ(theApp.m_MeasureState, MEASURE_STATE_PICK_COLOR);
        m_App.ClickImage(window, 36, 36);
        EXPECT_EQ(theApp.m_MeasureState, 0);
        EXPECT_EQ(theApp.m_Counter.Color & 0xFF, kSpotValue);

        // A test run marks the spots and adds nothing.
        dialog->findChild<QPushButton*>("3")->click();
        CE2eApp::Pump(20);
        EXPECT_EQ(theApp.m_BlobCount.load(), 4);
        EXPECT_FALSE(dialog->findChild<QPlainTextEdit*>("1163")->toPlainText().isEmpty());
        EXPECT_EQ(theApp.m_MeasureChain.m_Count, 0);
        m_App.Shot("test-run");

        // Run: the count-points object and its row.
        dialog->findChild<QPushButton*>("1")->click();
        CE2eApp::Pump(20);
        ASSERT_EQ(theApp.m_MeasureChain.m_Count, 1);
        EXPECT_EQ(theApp.m_MeasureChain.m_Head->m_Kind, MK_COUNTPOINTS);
        EXPECT_EQ(theApp.m_MeasureChain.m_Head->m_PointCount, 4);
        QTreeWidget* counts = main.m_ControlDlg.CounterList();
        ASSERT_EQ(counts->topLevelItemCount(), 1);
        EXPECT_EQ(counts->topLevelItem(0)->text(1), "4");
        m_App.Shot("counted");

        dialog->findChild<QPushButton*>("2")->click();
        CE2eApp::Pump(20);
        EXPECT_EQ(theApp.m_CounterSetDlg, nullptr);

        // The count list saved as tab text.
        FILEDIALOGSEEN seen;
        AnswerFileDialogWhenShown(QString::fromStdString(countFile), &seen);
        m_App.ClickItem(kItemCountSave);
        EXPECT_TRUE(seen.shown);
        EXPECT_EQ(m_App.Boxes().Count(), 0u);
        m_App.Shot("saved");
    });
    EXPECT_EQ(ReadFileBytes(countFile), "1\t4\r\n");
}

INSTANTIATE_TEST_SUITE_P(Depths, CountingPath,
                         ::testing::Values(E2EIMAGECASE{24, "spots.bmp", E2eLanguage::Japanese},
                                           E2EIMAGECASE{24, "spots.bmp", E2eLanguage::English},
                                           E2EIMAGECASE{8, "spots.png", E2eLanguage::English}),
                         ImageCaseName);

}  // namespace
