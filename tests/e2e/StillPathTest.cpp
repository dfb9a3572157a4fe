// A still image measured and kept: dropped on the window, a calibration made
// and chosen, a distance placed and reshaped, an angle and a text added, the
// image saved with its measurements appended; after a new start the saved
// file brings the three objects and their rows back.
#include "tests/e2e/E2eApp.h"
#include "tests/e2e/E2eInput.h"
#include "tests/e2e/E2eNavigator.h"

#include "dialogs/CalibSetDlg.h"
#include "dialogs/ControlDlg.h"
#include "dialogs/ControlItems.h"
#include "dialogs/TabCalibrationDlg.h"
#include "dialogs/ToolSelectDlg.h"
#include "dialogs/PickerButton.h"
#include "imaging/ImageFile.h"
#include "measure/ScaleParam.h"
#include "platform/WideText.h"
#include "shell/MainDlg.h"
#include "shell/MainStatusBar.h"
#include "tests/support/FileDialogAnswer.h"
#include "tests/support/SpotFrames.h"

#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Parts of the navigator's comparison (of 48) that the reopened file's
// distance, angle and text cover in the window.
constexpr int kObjectParts = 6;

using namespace zmtest;

// The length of the new calibration's reference cross, per pixel.
double CalibratedPerPixel()
{
    const SCALEPARAM* scale = SelectScale(theApp.m_ScaleChain, theApp.m_Scale.Select);
    if (!scale)
        return 0.0;
    return scale->x / std::abs(double(scale->Size.left + scale->Size.right));
}

// Counts the paints a widget receives.
class CPaintCounter : public QObject {
public:
    explicit CPaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int Count() const { return m_Count; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        m_Count += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }

private:
    int m_Count = 0;
};

class StillPath : public ::testing::TestWithParam<E2EIMAGECASE> {
protected:
    StillPath() : m_App("still" + std::to_string(GetParam().bits), GetParam().language) {}

    QTreeWidget* Results() const { return m_App.Main().m_ControlDlg.MeasureList(); }
    CImageDlg& Window() const { return m_App.Main().m_ImageDlg[0]; }

    // Calibration dialog from the panel: a new calibration whose reference
    // cross is 50 units long each way, chosen, then closed.
    void MakeCalibration()
    {
        m_App.ClickItem(20);
        auto* dialog = qobject_cast<CCalibSetDlg*>(theApp.m_CalibSetDlg);
        ASSERT_NE(dialog, nullptr);
        dialog->m_Combo->setEditText("e2e");
        CE2eApp::Pump(20);
        CPaintCounter paints(Window().PictureControl());
        dialog->findChild<QPushButton*>("6201")->click();
        CE2eApp::Pump(20);
        for (const char* edit : {"6205", "6206"}) {
            auto* length = dialog->m_CalibrationPage->findChild<QLineEdit*>(edit);
            ASSERT_NE(length, nullptr);
            length->setText("50");
        }
        EXPECT_EQ(dialog->m_Combo->currentText(), "e2e");
        // The new calibration's reference cross is drawn at once: the
        // picture is painted again, the cross across its plain background.
        EXPECT_GT(paints.Count(), 0);
        // (The grab holds the screen's pixels: more than one a window unit
        // on a screen of a higher scale.)
        const QImage shown = Window().PictureControl()->grab().toImage();
        const qreal ratio = shown.devicePixelRatio();
        EXPECT_NE(shown.pixel(CE2eApp::PicturePoint(Window(), 150, 100) * ratio),
                  shown.pixel(CE2eApp::PicturePoint(Window(), 150, 80) * ratio));
        m_App.Shot("calibration");
        dialog->findChild<QPushButton*>("2")->click();
        CE2eApp::Pump(20);
        EXPECT_EQ(theApp.m_CalibSetDlg, nullptr);
        EXPECT_EQ(m_App.Main().m_StatusBar->PaneText(PANE_CALIBRATION), "e2e");
    }

    // The panel scrolled until the result list's cell shows, the pointer
    // rested on it until its tip shows the cell's text; the tip's text, or
    // an empty one when no tip showed.
    QString RestOnResultCell(int row, int column)
    {
        QTreeWidget* list = Results();
        CControlDlg& panel = m_App.Main().m_ControlDlg;
        const QModelIndex cell = list->model()->index(row, column);
        const auto cellRect = [&] {
            const QRect inView = list->visualRect(cell);
            return QRect(list->viewport()->mapTo(&panel, inView.topLeft()), inView.size());
        };
        EXPECT_TRUE(list->isVisible());
        EXPECT_TRUE(ScrollPanelTo(panel, cellRect)) << "the result list's cell out of the panel's view";
        const QString whole = list->topLevelItem(row)->text(column);
        // Tips show in the active window: the program's, as after the
        // user's clicks in it.
        panel.window()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(panel.window()));
        QTest::mouseMove(list->viewport(), list->visualRect(cell).center());
        const bool shown = QTest::qWaitFor([&] { return QToolTip::isVisible() && QToolTip::text() == whole; }, 5000);
        return shown || QToolTip::isVisible() ? QToolTip::text() : QString();
    }

    // The drawing picker (right click on its item) chooses the text tool; a
    // click in the picture asks for the text.
    void PlaceText(QPointF at, const QString& text)
    {
        CE2eApp::AnswerNextModal([](QWidget* shown) {
            auto* picker = qobject_cast<CToolSelectDlg*>(shown);
            ASSERT_NE(picker, nullptr);
            QTest::mouseClick(picker->Button(3), Qt::LeftButton);
            // The picker closes once the pointer leaves it.
            QCursor::setPos(picker->mapToGlobal(QPoint(-200, -200)));
        });
        m_App.ClickItem(ITEM_DRAW, Qt::RightButton);
        ASSERT_NE(theApp.m_ActiveMeasure, nullptr);
        EXPECT_EQ(theApp.m_ActiveMeasure->m_Kind, MK_TEXT);
        CE2eApp::AnswerNextTextDialog(text);
        m_App.ClickImage(Window(), at.x(), at.y());
    }

    CE2eApp m_App;
};

TEST_P(StillPath, MeasureSaveAndOpenAgain)
{
    const E2EIMAGECASE& c = GetParam();
    const std::string source = m_App.Work() / c.file;
    {
        const CDibImage picture = MakeSpotFrame(c.bits, 320, 240, {{40, 40, 30, 20}, {200, 120, 40, 40}});
        ASSERT_TRUE(SaveImageFile(FromUtf8(source).c_str(), &picture, 90, c.bits == 16 ? 16 : 8, 1));
    }
    const std::string kept = m_App.Work() / "kept.png";
    QStringList rowsBefore;

    m_App.Run([&](CMainDlg& main) {
        m_App.Shot("start");
        m_App.DropFiles(Window(), {QString::fromStdString(source)});
        ASSERT_FALSE(Window().m_Still.Copy().IsEmpty());
        // Each file keeps its depth: without a camera a 16-bit PNG keeps its
        // 16 bits, as a 16-bit TIFF does.
        EXPECT_EQ(Window().m_Still.Copy().m_BitCount, c.bits);
        // The navigator shows the dropped picture as the window shows it.
        EXPECT_TRUE(NavigatorShowsPicture(main, Window()));
        m_App.Shot("dropped");

        MakeCalibration();
        const double perPixel = CalibratedPerPixel();
        ASSERT_GT(perPixel, 0.0);
        EXPECT_NE(perPixel, 1.0);

        // A distance: two clicks; its first row shows the calibrated length.
        m_App.ClickItem(ITEM_LENGTH);
        ASSERT_NE(theApp.m_ActiveMeasure, nullptr);
        EXPECT_EQ(theApp.m_ActiveMeasure->m_Kind, MK_LINE);
        m_App.ClickImage(Window(), 40, 100);
        m_App.ClickImage(Window(), 200, 100);
        ASSERT_EQ(theApp.m_MeasureChain.m_Count, 1);
        // The row shows the length rounded to the calibration's decimals.
        const auto shownLength = [this] { return Results()->topLevelItem(0)->text(2).toDouble(); };
        ASSERT_GE(Results()->topLevelItemCount(), 1);
        EXPECT_NEAR(shownLength(), 160 * perPixel, 0.051);
        EXPECT_EQ(Results()->topLevelItem(0)->text(3), "um");
        m_App.Shot("distance");

        // The distance's name is cut in its column of the result list; the
        // pointer resting on it shows the whole name in a tip.
        {
            const QTreeWidgetItem* row = Results()->topLevelItem(0);
            const int nameWidth = Results()->fontMetrics().horizontalAdvance(row->text(1));
            EXPECT_GT(nameWidth, Results()->columnWidth(1)) << row->text(1).toStdString();
            const QPoint pointer = QCursor::pos();
            EXPECT_EQ(RestOnResultCell(0, 1).toStdString(), row->text(1).toStdString());
            m_App.Shot("listtip");
            QCursor::setPos(pointer);
            QToolTip::hideText();
            EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000));
        }

        // A right click ends the distance tool; then the far end, dragged
        // with the right button, takes the row with it.
        m_App.ClickImage(Window(), 300, 220, Qt::RightButton);
        EXPECT_EQ(theApp.m_MeasureState, 0);
        EXPECT_EQ(theApp.m_ActiveMeasure, nullptr);
        m_App.DragImage(Window(), {200, 100}, {280, 100}, Qt::RightButton);
        EXPECT_NEAR(shownLength(), 240 * perPixel, 0.051);
        m_App.Shot("dragged");

        // An angle of three points.
        m_App.ClickItem(ITEM_ANGLE);
        for (const QPointF p : {QPointF(100, 200), QPointF(60, 160), QPointF(140, 160)})
            m_App.ClickImage(Window(), p.x(), p.y());
        ASSERT_EQ(theApp.m_MeasureChain.m_Count, 2);
        EXPECT_EQ(theApp.m_MeasureChain.m_Tail->m_Kind, MK_ANGLETRIGONE);
        m_App.Shot("angle");

        PlaceText({230, 30}, "e2e text");
        ASSERT_EQ(theApp.m_MeasureChain.m_Count, 3);
        EXPECT_EQ(theApp.m_MeasureChain.m_Tail->m_Kind, MK_TEXT);
        m_App.Shot("text");

        // Saved through the panel's save item and the save dialog; the
        // measurements go at the end of the file, as the default save options
        // ask (the software-settings dialog that changes them is built later).
        rowsBefore = CE2eApp::Rows(Results());
        FILEDIALOGSEEN seen;
        AnswerFileDialogWhenShown(QString::fromStdString(kept), &seen);
        m_App.ClickItem(4);
        EXPECT_TRUE(seen.shown);
        EXPECT_EQ(m_App.Boxes().Count(), 0u);
        m_App.Shot("saved");
    });

    // The picture and the records are in the file.
    const std::string bytes = ReadFileBytes(kept);
    ASSERT_GT(bytes.size(), 12u) << QDir(QString::fromStdString(m_App.Work().Path())).entryList().join(' ').toStdString();
    EXPECT_EQ(bytes.substr(bytes.size() - 12, 8), "_MES1200");
    ASSERT_GE(rowsBefore.size(), 3);

    // A new start: the calibration is still chosen; the saved file, dropped,
    // brings the objects and their rows back.
    m_App.Run([&](CMainDlg& main) {
        EXPECT_EQ(main.m_StatusBar->PaneText(PANE_CALIBRATION), "e2e");
        EXPECT_EQ(theApp.m_MeasureChain.m_Count, 0);
        m_App.DropFiles(Window(), {QString::fromStdString(kept)});
        ASSERT_EQ(theApp.m_MeasureChain.m_Count, 3);
        const CMeasureBase* object = theApp.m_MeasureChain.m_Head;
        for (const MEASUREKIND kind : {MK_LINE, MK_ANGLETRIGONE, MK_TEXT}) {
            ASSERT_NE(object, nullptr);
            EXPECT_EQ(object->m_Kind, kind);
            object = object->m_Next;
        }
        EXPECT_EQ(CE2eApp::Rows(Results()), rowsBefore);
        // The navigator shows the picture opened again, on the screen (the
        // objects drawn over the window's picture cover a few parts of it).
        EXPECT_TRUE(WaitForNavigatorPicture(main, Window(), 10000, kObjectParts));
        m_App.Shot("reopened");
    });
}

INSTANTIATE_TEST_SUITE_P(Depths, StillPath,
                         ::testing::Values(E2EIMAGECASE{24, "sample.bmp", E2eLanguage::Japanese},
                                           E2EIMAGECASE{24, "sample.bmp", E2eLanguage::English},
                                           E2EIMAGECASE{8, "grey.png", E2eLanguage::Japanese},
                                           E2EIMAGECASE{8, "grey.png", E2eLanguage::English},
                                           E2EIMAGECASE{16, "deep.png", E2eLanguage::Japanese},
                                           E2EIMAGECASE{16, "deep.png", E2eLanguage::English}),
                         ImageCaseName);

}  // namespace
