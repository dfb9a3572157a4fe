// What the overlay dialogs change shows in the picture at once: on a still
// picture at 200 %, every change made in the circle settings, the grid
// popup, the text dialog, the calibration dialog and the drawing settings
// reaches the picture the window shows as soon as it is made, with no other
// repaint. The picture is read as the window last painted it (its surface,
// as the screen shows it), never painted afresh for the check. Once per
// language.
#include "tests/e2e/E2eApp.h"
#include "tests/e2e/E2eInput.h"

#include "dialogs/CalibSetDlg.h"
#include "dialogs/ColorBox.h"
#include "dialogs/ColorChooser.h"
#include "dialogs/ControlItems.h"
#include "dialogs/FontBox.h"
#include "dialogs/FontChooser.h"
#include "dialogs/LineSetDlg.h"
#include "dialogs/MeasureSetDlg.h"
#include "dialogs/PickerButton.h"
#include "dialogs/SpinButtonCtrl.h"
#include "dialogs/TabCalibScaleDlg.h"
#include "dialogs/TabCalibrationDlg.h"
#include "dialogs/TargetSetDlg.h"
#include "dialogs/ToolSelectDlg.h"
#include "imaging/ImageFile.h"
#include "platform/WideText.h"
#include "shell/MainDlg.h"
#include "shell/MainStatusBar.h"
#include "tests/support/SpotFrames.h"
#include "view/ImageDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using namespace zmtest;

// An upper limit, not a delay: the wait ends as soon as the two pictures are equal, so only a
// failing step takes this long.
constexpr int kOverlayWaitMs = 10000;
constexpr int kDrawButtonGrid = 1;
constexpr int kDrawButtonCrossLine = 0;
constexpr int kDrawButtonText = 3;
constexpr int kDrawButtonTarget = 4;
constexpr int32_t kItemDrawingSettings = 19;
constexpr int32_t kItemCalibration = 20;

// One change a user makes in a dialog.
struct OVERLAYSTEP {
    // Names the step in the failure message, the only way to tell which of a list of changes was
    // not drawn.
    const char* what;
    std::function<void()> change;
};

// The colour and font dialogs answer at once: each colour turns into its
// complement, each font grows. Put back when the test ends.
class CChooserStandIns {
public:
    // Each setter hands back the chooser that was in place, which the members keep for the
    // destructor.
    CChooserStandIns()
        : m_Colour(SetColorChooser([](QWidget*, COLORREF* colour) {
              *colour = ~*colour & 0xFFFFFF;
              // True stands for a dialog the user accepted, so the caller takes the new colour.
              // The complement differs from the old colour in every bit, 0x0000FF becoming
              // 0xFFFF00, so the change can be seen whatever colour was set before.
              return true;
          })),
          m_Font(SetFontChooser([](QWidget*, LOGFONTW* font, COLORREF* colour) {
              // A height in a LOGFONT may be negative (character height) or positive (cell
              // height). Moving away from zero enlarges the font in both cases: -12 becomes -18,
              // and 12 becomes 18.
              font->lfHeight = font->lfHeight < 0 ? font->lfHeight - 6 : font->lfHeight + 6;
              *colour = ~*colour & 0xFFFFFF;
              return true;
          }))
    {
    }
    ~CChooserStandIns()
    {
        SetColorChooser(m_Colour);
        SetFontChooser(m_Font);
    }

private:
    COLORCHOOSER m_Colour;
    FONTCHOOSER m_Font;
};

class OverlayRedrawPath : public ::testing::TestWithParam<E2eLanguage> {
protected:
    OverlayRedrawPath() : m_App("overlays", GetParam()) {}

    CImageDlg& Window() const { return m_App.Main().m_ImageDlg[0]; }

    QImage OnScreen() const { return PictureOnScreen(Window()); }
    // The picture as a paint draws it now (painted into a picture of its
    // own; the window's surface stays as it was).
    QImage Fresh() const
    {
        // The fixed format matters because the images are compared as a whole with the one read
        // from the screen.
        return Window().PictureControl()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // Waits until the picture on screen equals the given one. The first comparison comes before
    // any event is handled, so a picture that is already right costs no waiting.
    bool ShowsFresh(const QImage& fresh) const
    {
        QElapsedTimer clock;
        clock.start();
        while (OnScreen() != fresh) {
            if (clock.elapsed() > kOverlayWaitMs)
                return false;
            // A repaint the change has asked for is delivered through the event loop; without this
            // the surface could never catch up. The loop itself asks for no repaint, so a missing
            // one still shows as a failure.
            CE2eApp::Pump(5);
        }
        return true;
    }

    // Each change draws something new, and the picture on screen shows it
    // at once. False at the first that does not.
    bool DrawnAtOnce(const std::vector<OVERLAYSTEP>& steps)
    {
        for (const OVERLAYSTEP& step : steps) {
            const QImage before = Fresh();
            // Settles whatever earlier steps left pending. Otherwise a late repaint from one of
            // them could bring this step's change to the screen and hide that the step asked for
            // none.
            if (!ShowsFresh(before)) {
                ADD_FAILURE() << "before " << step.what << ": the picture on screen is not the one the window draws";
                return false;
            }
            step.change();
            const QImage after = Fresh();
            // If the change makes no difference to the picture, the old surface would pass the
            // check below without any repaint. Such a step is reported as a failure of its own.
            if (after == before) {
                ADD_FAILURE() << step.what << ": the change draws nothing new (a step of the test that shows nothing)";
                return false;
            }
            if (!ShowsFresh(after)) {
                ADD_FAILURE() << step.what << ": the picture on screen still shows what it showed before the change";
                return false;
            }
        }
        return true;
    }

    // The drawing picker opened from the panel; inPicker sees it, and the
    // pointer then leaves it so that it closes.
    void WithDrawingPicker(const std::function<void(CToolSelectDlg&)>& inPicker)
    {
        // The answer is registered before the click, since the picker is answered while it is
        // open. The handler holds its own copy of inPicker.
        CE2eApp::AnswerNextModal([inPicker](QWidget* shown) {
            auto* picker = qobject_cast<CToolSelectDlg*>(shown);
            ASSERT_NE(picker, nullptr);
            inPicker(*picker);
            // A point 200 pixels up and to the left of the picker's corner is outside it, which is
            // what lets it close.
            QCursor::setPos(picker->mapToGlobal(QPoint(-200, -200)));
        });
        m_App.ClickItem(ITEM_DRAW, Qt::RightButton);
    }
    // The picker, closing, arms the drawing tool the panel shows, whose
    // point then follows the pointer in the picture: the pointer rests at
    // the picture's edge, as a user's does on the way to the dialog.
    void RestPointer()
    {
        // The picture is 320 by 240, so this point lies 4 pixels from its right and bottom edges,
        // away from what the steps draw. The pump lets the pointer's own drawing settle before the
        // first comparison.
        m_App.MoveOverImage(Window(), 316, 236);
        CE2eApp::Pump(10);
    }

    // A text placed at an image point through the text tool and its dialog.
    void PlaceText(QPointF at, const QString& text)
    {
        WithDrawingPicker([](CToolSelectDlg& picker) {
            QTest::mouseClick(picker.Button(kDrawButtonText), Qt::LeftButton);
        });
        // Registered between choosing the tool and clicking the picture, because the click is what
        // opens the text dialog.
        CE2eApp::AnswerNextTextDialog(text);
        m_App.ClickImage(Window(), at.x(), at.y());
    }

    void ZoomTo200()
    {
        // Each click on the pane moves on to another zoom, so the loop clicks until 200 is
        // reached. The limit of 8 keeps it from running on if that value never comes, and the
        // check below then fails.
        for (int i = 0; i < 8 && Window().GetViewState().ZoomPercent != 200; ++i)
            m_App.ClickPane(PANE_ZOOM);
        ASSERT_EQ(Window().GetViewState().ZoomPercent, 200);
    }

    // The groups return bool and report with ADD_FAILURE, because the ASSERT macros of gtest work
    // only in functions that return void. The test turns a false into a fatal failure.
    bool CircleDialogSteps();
    bool GridPopupSteps();
    bool TextAndCrossLineSteps();
    bool CalibrationSteps();
    bool DrawingSettingsSteps();

    CE2eApp m_App;
};

template <class T>
T* ControlOf(QWidget* dialog, int id)
{
    // The controls carry their numeric id as object name, so id 1139 is found as "1139". The
    // search covers all descendants and also checks the type: a control of another class counts as
    // not found.
    T* control = dialog ? dialog->findChild<T*>(QString::number(id)) : nullptr;
    EXPECT_NE(control, nullptr) << id;
    return control;
}

void ClickBox(QWidget* box)
{
    // Colour boxes react to a real mouse press, so one is sent just inside the top left corner
    // instead of calling click().
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(3, 3));
}

bool OverlayRedrawPath::CircleDialogSteps()
{
    WithDrawingPicker([](CToolSelectDlg& picker) {
        QTest::mouseClick(picker.Button(kDrawButtonTarget), Qt::LeftButton);
    });
    RestPointer();
    QWidget* dialog = theApp.m_TargetSetDlg;
    if (!dialog) {
        ADD_FAILURE() << "the circle settings dialog did not open";
        return false;
    }
    // The circles come first and on their own: the steps on their centre, style, colour and pitch
    // draw something new only while they are shown. The shot is taken between the two lists.
    const bool circles = DrawnAtOnce({
        {"circles shown", [&] { ControlOf<QCheckBox>(dialog, 1139)->click(); }},
    });
    m_App.Shot("circles");
    // The lists are joined with &&, so the first failure skips the rest. The last one clicks the
    // same two boxes again, 1139 and 1138, which turns both off; it has to stay last, since hidden
    // shapes would make the other steps draw nothing.
    const bool drawn = circles &&
           DrawnAtOnce({
               {"centre X", [&] { ControlOf<QLineEdit>(dialog, 1150)->setText("150"); }},
               {"centre Y", [&] { ControlOf<QLineEdit>(dialog, 1151)->setText("110"); }},
               {"cross line shown", [&] { ControlOf<QCheckBox>(dialog, 1138)->click(); }},
               {"coordinates shown", [&] { ControlOf<QCheckBox>(dialog, 1147)->click(); }},
               {"cross line style", [&] { ControlOf<QComboBox>(dialog, 1140)->setCurrentIndex(1); }},
               {"cross line colour", [&] { ClickBox(ControlOf<CColorBox>(dialog, 1148)); }},
               {"circle style", [&] { ControlOf<QComboBox>(dialog, 1141)->setCurrentIndex(2); }},
               {"circle colour", [&] { ClickBox(ControlOf<CColorBox>(dialog, 1149)); }},
               {"circle pitch", [&] { ControlOf<QLineEdit>(dialog, 1146)->setText("25"); }},
               {"one circle less",
                [&] { QTest::mouseClick(ControlOf<CSpinButtonCtrl>(dialog, 1145)->DownButton(), Qt::LeftButton); }},
               {"no cross at the centre", [&] { ControlOf<QCheckBox>(dialog, 1142)->click(); }},
               {"pitch text hidden", [&] { ControlOf<QCheckBox>(dialog, 1143)->click(); }},
           }) &&
           DrawnAtOnce({
               {"circles hidden", [&] { ControlOf<QCheckBox>(dialog, 1139)->click(); }},
               {"cross line hidden", [&] { ControlOf<QCheckBox>(dialog, 1138)->click(); }},
           });
    // Reached after a failed step as well, so the dialog does not stay open over the picture.
    dialog->findChild<QPushButton*>("2")->click();
    return drawn;
}

bool OverlayRedrawPath::GridPopupSteps()
{
    // Both flags are set inside the handlers and read after the picker has closed. They start as
    // false, so a popup that never came counts as a failure.
    bool drawn = false;
    bool opened = false;
    WithDrawingPicker([&](CToolSelectDlg& picker) {
        // The popup opens from within the picker, so its answer is registered here, before the
        // click on the grid button further down. The steps then run while both are open.
        CE2eApp::AnswerNextModal([&](QWidget* shown) {
            auto* popup = qobject_cast<CLineSetDlg*>(shown);
            opened = popup != nullptr;
            if (!popup)
                return;
            drawn = DrawnAtOnce({
                {"grid shown", [&] { ControlOf<QCheckBox>(popup, 5019)->click(); }},
                {"grid pitch", [&] { ControlOf<QLineEdit>(popup, 5017)->setText("45"); }},
                {"grid X offset", [&] { ControlOf<QLineEdit>(popup, 5021)->setText("10"); }},
                {"grid Y offset", [&] { ControlOf<QLineEdit>(popup, 5024)->setText("-7"); }},
                // From the stored 0 (drawn as 1) up to 2.
                {"grid width",
                 [&] {
                     // One click would take the width from 0 to 1, which is drawn the same, and
                     // DrawnAtOnce would report a step that shows nothing. The second click
                     // reaches 2, the first width that looks different.
                     for (int i = 0; i < 2; ++i)
                         QTest::mouseClick(ControlOf<CSpinButtonCtrl>(popup, 5027)->UpButton(), Qt::LeftButton);
                 }},
                {"grid colour", [&] { ClickBox(ControlOf<CColorBox>(popup, 1130)); }},
                {"grid defaults", [&] { ControlOf<QPushButton>(popup, 3)->click(); }},
            });
            popup->findChild<QPushButton*>("2")->click();
        });
        QTest::mouseClick(picker.Button(kDrawButtonGrid), Qt::LeftButton);
    });
    RestPointer();
    EXPECT_TRUE(opened) << "the grid popup did not open";
    return opened && drawn;
}

bool OverlayRedrawPath::TextAndCrossLineSteps()
{
    return DrawnAtOnce({
        {"text placed", [&] { PlaceText({60, 200}, "overlay"); }},
        {"cross line placed",
         [&] {
             // Choosing the tool and both clicks in the picture form one step, so only the
             // finished cross line is compared with the picture before it.
             WithDrawingPicker([](CToolSelectDlg& picker) {
                 QTest::mouseClick(picker.Button(kDrawButtonCrossLine), Qt::LeftButton);
             });
             m_App.ClickImage(Window(), 250, 60);
             m_App.ClickImage(Window(), 300, 220, Qt::RightButton);
         }},
    });
}

bool OverlayRedrawPath::CalibrationSteps()
{
    m_App.ClickItem(kItemCalibration);
    auto* dialog = qobject_cast<CCalibSetDlg*>(theApp.m_CalibSetDlg);
    if (!dialog) {
        ADD_FAILURE() << "the calibration dialog did not open";
        return false;
    }
    // The steps go back and forth between the two pages without changing the tab: the controls are
    // found and set through their page, whether it is in front or not.
    QWidget* calibration = dialog->m_CalibrationPage;
    QWidget* scale = dialog->m_ScalePage;
    // Closing is itself a step here, as the reference cross has to vanish with the dialog. The
    // scale bar stays in the picture, and the drawing settings need it there.
    const bool drawn = DrawnAtOnce({
        {"reference cross shown", [&] { ControlOf<QCheckBox>(calibration, 6204)->click(); }},
        {"scale bar shown", [&] { ControlOf<QCheckBox>(scale, 6221)->click(); }},
        {"X length", [&] { ControlOf<QLineEdit>(calibration, 6205)->setText("20"); }},
        {"bar length", [&] { ControlOf<QLineEdit>(scale, 6215)->setText("5"); }},
        {"bar type", [&] { ControlOf<QComboBox>(scale, 6219)->setCurrentIndex(1); }},
        {"bar position", [&] { ControlOf<QComboBox>(scale, 6220)->setCurrentIndex(4); }},
        {"unit", [&] { ControlOf<QComboBox>(calibration, 6207)->setCurrentIndex(1); }},
        {"closed: the reference cross goes", [&] { dialog->findChild<QPushButton*>("2")->click(); }},
    });
    return drawn;
}

bool OverlayRedrawPath::DrawingSettingsSteps()
{
    m_App.ClickItem(kItemDrawingSettings);
    auto* dialog = qobject_cast<CMeasureSetDlg*>(theApp.m_MeasureSetDlg);
    if (!dialog) {
        ADD_FAILURE() << "the drawing settings did not open";
        return false;
    }
    // Brings the tab to the front before its page is used, so that the mouse press on the colour
    // box reaches a page that is shown.
    const auto page = [dialog](int tab) -> QWidget* {
        dialog->m_Tab->setCurrentIndex(tab);
        return dialog->m_Pages[tab];
    };
    // These steps rely on what the groups before left in the picture, the placed cross line and
    // the scale bar. Without them the changes would draw nothing new and fail.
    const bool drawn = DrawnAtOnce({
        {"cross-line coordinates", [&] { ControlOf<QCheckBox>(page(TAB_CROSSLINE), 6015)->click(); }},
        {"scale bar colour", [&] { ClickBox(ControlOf<CColorBox>(page(TAB_SCALE), 6022)); }},
        {"scale bar width", [&] { ControlOf<QLineEdit>(page(TAB_SCALE), 6023)->setText("4"); }},
        {"scale bar font", [&] { ControlOf<QPushButton>(page(TAB_SCALE), 6026)->click(); }},
    });
    dialog->findChild<QPushButton*>("2")->click();
    return drawn;
}

TEST_P(OverlayRedrawPath, EveryChangeShowsInThePictureAtOnce)
{
    const std::string source = m_App.Work() / "plain.bmp";
    {
        // The picture is made for the test and dropped from a file, so the run needs no camera and
        // no stored sample.
        const CDibImage picture = MakeSpotFrame(24, 320, 240, {{20, 20, 10, 10}});
        ASSERT_TRUE(SaveImageFile(FromUtf8(source).c_str(), &picture, 90, 8, 1));
    }
    // Declared ahead of the run and in force until the test ends, so no colour or font step opens
    // a real chooser and waits for a user.
    const CChooserStandIns choosers;
    m_App.Run([&](CMainDlg&) {
        m_App.DropFiles(Window(), {QString::fromStdString(source)});
        ASSERT_FALSE(Window().m_Still.Copy().IsEmpty());
        ZoomTo200();
        // Live frames would repaint the picture all the time and cover up a change that asks for
        // no repaint; the test means something only on a still picture.
        ASSERT_NE(theApp.m_Camera[0].m_CaptureMode, CAPTURE_LIVE);
        m_App.Shot("zoomed");
        // The order is fixed, because later groups build on what earlier ones drew. Each has to
        // succeed before the next begins.
        ASSERT_TRUE(CircleDialogSteps());
        ASSERT_TRUE(GridPopupSteps());
        ASSERT_TRUE(TextAndCrossLineSteps());
        ASSERT_TRUE(CalibrationSteps());
        ASSERT_TRUE(DrawingSettingsSteps());
        m_App.Shot("drawn");
    });
}

INSTANTIATE_TEST_SUITE_P(Languages, OverlayRedrawPath,
                         ::testing::Values(E2eLanguage::Japanese, E2eLanguage::English),
                         [](const auto& info) {
                             // The text becomes part of the test's name, where gtest allows only
                             // letters, digits and underscores and wants each name once.
                             return std::string(info.param == E2eLanguage::English ? "English" : "Japanese");
                         });

}  // namespace
