// The grid popup and the circle settings dialog write what the overlay
// painter reads on the display threads: every write holds the measurement
// chain's lock exclusively, so a reader holding it shared sees no race
// (ThreadSanitizer checks this under ./test.sh --tsan).
#include "dialogs/ColorBox.h"
#include "dialogs/ColorChooser.h"
#include "dialogs/LineSetDlg.h"
#include "dialogs/SpinButtonCtrl.h"
#include "dialogs/TargetSetDlg.h"
#include "dialogs/TrackBar.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/support/Await.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <shared_mutex>
#include <thread>

namespace {

// A display thread drawing the overlays: reads the settings under the
// shared lock until told to stop.
class COverlayReader {
public:
    COverlayReader()
        : m_Thread([this] {
              while (!m_Stop.load()) {
                  // Taken anew on each pass and released at its end, so a writer wanting the lock
                  // exclusively can get in between two reads.
                  std::shared_lock lock(theApp.m_MeasureChain.m_Lock);
                  const GRIDOPTIONS& g = theApp.m_Grid;
                  const TARGETOPTIONS& t = theApp.m_Target;
                  // Summing into an atomic member gives the plain loads a use, so they are not
                  // dropped as dead code.
                  m_Sum += g.ShowFlg + g.Color + g.OffsetX + g.OffsetY + g.Width + g.Save + g.Interval;
                  m_Sum += t.ShowCrossLine + t.ShowCircle + t.ShowText + t.Pos.x + t.Pos.y + t.Interval + t.DrawCenter
                           + t.CirclePenStyle + t.CircleColor + t.LinePenStyle + t.LineColor + t.CircleNum
                           + t.ShowPitch + t.Unit + t.SaveFlg;
                  ++m_Reads;
              }
          })
    {
    }
    ~COverlayReader() { Stop(); }
    // Runs twice in the test, once by call and once from the destructor; the joinable check skips
    // the second join.
    void Stop()
    {
        m_Stop = true;
        if (m_Thread.joinable())
            m_Thread.join();
    }
    std::atomic<int64_t> m_Reads{0};

private:
    std::atomic<bool> m_Stop{false};
    std::atomic<int64_t> m_Sum{0};
    // Declared last so that the counters and the stop flag are initialised before the thread that
    // uses them starts.
    std::thread m_Thread;
};

TEST(OverlaySettingsConcurrency, DialogWritesHoldTheChainLock)
{
    CDialogTestEnvironment env;
    // Seeded before the reader thread exists, so these writes need no lock.
    theApp.m_Grid = {0, 0xFF8000, 0, 0, 1, 0, 100};
    theApp.m_Target.CircleNum = 5;
    // Replaces the colour prompt. The XOR flips the low 16 bits, so each pick differs from the
    // colour passed in: 0xFF8000 becomes 0xFF7FFF, and the same flip turns that back.
    const COLORCHOOSER previous = SetColorChooser([](QWidget*, COLORREF* colour) {
        *colour ^= 0x00FFFF;
        return true;
    });
    COverlayReader reader;
    // Without this wait the dialogs could finish before the thread is scheduled, and no write
    // would overlap a read.
    ASSERT_TRUE(zmtest::Await([&] { return reader.m_Reads.load() > 0; }, "the reader's first read"));
    {
        CLineSetDlg grid;
        for (int i = 0; i < 20; ++i) {
            grid.findChild<QLineEdit*>("5017")->setText(QString::number(10 + i));
            grid.findChild<CTrackBar*>("5020")->setValue(i - 10);
            grid.findChild<QCheckBox*>("5019")->click();
            grid.findChild<QCheckBox*>("1132")->click();
            grid.findChild<CSpinButtonCtrl*>("5027")->Step(i % 2 ? 1 : -1);
            grid.findChild<CColorBox*>("1130")->ChooseColour();
        }
        grid.findChild<QPushButton*>("3")->click();
    }
    {
        CTargetSetDlg target(&env.m_Main);
        for (int i = 0; i < 20; ++i) {
            target.findChild<QLineEdit*>("1150")->setText(QString::number(100 + i));
            target.findChild<CSpinButtonCtrl*>("1145")->Step(1);
            target.findChild<QCheckBox*>("1139")->click();
            target.findChild<QComboBox*>("1141")->setCurrentIndex(i % 5);
            target.findChild<QComboBox*>("5032")->setCurrentIndex(i % 5);
            target.findChild<CColorBox*>("1148")->ChooseColour();
        }
    }
    // Joined before the checks below, which read the settings without the lock.
    reader.Stop();
    SetColorChooser(previous);
    EXPECT_EQ(theApp.m_Grid.Interval, 100);
    // The last pass types 100 + 19 = 119, and 20 single steps take CircleNum from 5 to 25.
    EXPECT_EQ(theApp.m_Target.Pos.x, 119);
    EXPECT_EQ(theApp.m_Target.CircleNum, 25);
}

}  // namespace
