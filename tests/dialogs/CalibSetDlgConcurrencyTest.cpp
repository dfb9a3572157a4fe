// The calibration and drawing settings dialogs write calibrations, the
// calibration chain and settings that the overlay painter reads on the
// display threads: every write holds the measurement chain's lock
// exclusively, so a reader walking the chain under the shared lock sees no
// race (ThreadSanitizer checks this under ./test.sh --tsan).
#include "dialogs/CalibSetDlg.h"
#include "dialogs/MeasureSetDlg.h"
#include "dialogs/SpinButtonCtrl.h"
#include "dialogs/TabCalibScaleDlg.h"
#include "dialogs/TabCalibrationDlg.h"
#include "dialogs/TabScaleDlg.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/dialogs/MeasureSetTestSupport.h"
#include "tests/support/Await.h"
#include "tests/support/MessageBoxRecorder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <atomic>
#include <gtest/gtest.h>
#include <shared_mutex>
#include <thread>

namespace {

// A display thread: walks the calibrations and reads the settings under
// the shared lock, as the overlay painter does, until told to stop.
class CCalibrationReader {
public:
    CCalibrationReader()
        : m_Thread([this] {
              while (!m_Stop.load()) {
                  std::shared_lock lock(theApp.m_MeasureChain.m_Lock);
                  double sum = theApp.m_Scale.Select + theApp.m_Scale.ShowCAL + theApp.m_Scale.ShowScale;
                  for (const SCALEPARAM* s = theApp.m_ScaleChain.m_Head; s; s = s->Next)
                      sum += s->x + s->y + s->Unit + s->Da + s->Size.left + s->Size.top + s->Size.right +
                             s->Size.bottom + s->Scale.Type + s->Scale.Pos.x + s->Scale.Pos.y + s->Scale.Size.x +
                             s->Scale.Size.y + s->Scale.Color + s->Scale.Width + s->Scale.Save;
                  sum += theApp.m_Grid.Width + theApp.m_Grid.Save + theApp.m_Target.CircleWidth;
                  m_Sum = sum;
                  ++m_Reads;
              }
          })
    {
    }
    ~CCalibrationReader()
    {
        m_Stop = true;
        m_Thread.join();
    }
    std::atomic<int64_t> m_Reads{0};

private:
    std::atomic<bool> m_Stop{false};
    std::atomic<double> m_Sum{0.0};
    std::thread m_Thread;
};

TEST(CalibSetDlgConcurrency, DialogWritesHoldTheChainLock)
{
    CDialogTestEnvironment env;
    CMeasureSettingsGuard guard;
    CMessageBoxRecorder boxes(IDYES);
    AddCalibration(u"Default");
    CCalibrationReader reader;
    ASSERT_TRUE(zmtest::Await([&] { return reader.m_Reads.load() > 0; }, "the reader's first read"));
    {
        CCalibSetDlg calib(&env.m_Main);
        CMeasureSetDlg settings(&env.m_Main);
        auto* scalePage = static_cast<CTabScaleDlg*>(settings.m_Pages[TAB_SCALE]);
        for (int i = 0; i < 10; ++i) {
            calib.m_Combo->setEditText(QStringLiteral("c%1").arg(i));
            calib.findChild<QPushButton*>("6201")->click();
            calib.m_CalibrationPage->findChild<QLineEdit*>("6205")->setText(QString::number(i + 1));
            calib.m_CalibrationPage->findChild<QPushButton*>(i % 2 ? "6212" : "6213")->click();
            calib.m_CalibrationPage->findChild<QComboBox*>("6207")->setCurrentIndex(i % 4);
            calib.m_ScalePage->findChild<QComboBox*>("6220")->setCurrentIndex(i % 5);
            calib.m_ScalePage->findChild<QLineEdit*>("6215")->setText(QString::number(i * 10));
            calib.m_CalibrationPage->findChild<QCheckBox*>("6204")->click();
            calib.OnCalibrationTimer();
            scalePage->Control<QLineEdit>(6023)->setText(QString::number(i % 5 + 1));
            scalePage->Control<QCheckBox>(6027)->click();
            settings.m_Pages[TAB_GRID]->Control<QLineEdit>(6017)->setText(QString::number(i));
            if (i % 3 == 2)
                calib.findChild<QPushButton*>("6202")->click();
            settings.OnPreviewTimer();
        }
        calib.OnClose();
        settings.OnClose();
    }
    EXPECT_GT(reader.m_Reads.load(), 0);
    EXPECT_GE(theApp.m_ScaleChain.m_Count, 1);
}

}  // namespace
