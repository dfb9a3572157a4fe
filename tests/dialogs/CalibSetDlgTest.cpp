// The calibration dialog and its rules: lengths per pixel and their labels,
// links, refused lengths, the scale bar's positions, new and deleted
// calibrations, what closing does, and numbers read and shown with a point
// whatever the locale.
#include "dialogs/CalibSetDlg.h"

#include "dialogs/CalibSetDlgRules.h"
#include "dialogs/ControlDlg.h"
#include "dialogs/SpinButtonCtrl.h"
#include "dialogs/TabCalibScaleDlg.h"
#include "dialogs/TabCalibrationDlg.h"
#include "platform/ResourceModule.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/dialogs/TickCountedDialog.h"
#include "tests/dialogs/MeasureSetTestSupport.h"
#include "tests/support/GermanLocale.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SkipReason.h"
#include "tests/support/TempFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QSignalBlocker>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTest>
#include <clocale>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include "tests/support/TestPaths.h"

namespace {

// ---- rules --------------------------------------------------------------------

TEST(CalibSetDlgRules, LengthPerPixelAndLabels)
{
    // The four numbers of Size are left, top, right and bottom, each the reach of the reference
    // cross from its centre. The X factor is the length over the sum of left and right: 1.0 / (50
    // + 50) = 0.01. Top and bottom are both 0 here, so Y has no span to divide by and is reported
    // invalid.
    SCALEPARAM scale = NewCalibration(QStringLiteral("a"), 0);
    scale.x = 1.0;
    scale.Size = {50, 0, 50, 0};
    CALIBPERPIXEL p = CalibrationPerPixel(scale, CALIB_LINK_NONE);
    EXPECT_TRUE(p.XValid);
    EXPECT_DOUBLE_EQ(p.X, 0.01);
    EXPECT_FALSE(p.YValid) << "a span of 0";
    EXPECT_EQ(PerPixelLabel("X", p.X, 3, QString::fromUtf8("ｍｍ")), QString::fromUtf8("X = 0.010 [ｍｍ/pixel]"));
    // Decimal counts from 1 to 9 are used as given. The values outside that range tried here, 0,
    // 10 and -2, fall back to one decimal, so 0.01 reads "0.0".
    const struct {
        int32_t da;
        const char* text;
    } digits[] = {{2, "Y = 0.01 [m/pixel]"}, {9, "Y = 0.010000000 [m/pixel]"}, {1, "Y = 0.0 [m/pixel]"},
                  {0, "Y = 0.0 [m/pixel]"},  {10, "Y = 0.0 [m/pixel]"},        {-2, "Y = 0.0 [m/pixel]"}};
    for (const auto& d : digits)
        EXPECT_EQ(PerPixelLabel("Y", 0.01, d.da, "m"), d.text) << d.da;

    // The reaches are added with their signs and the magnitude is taken afterwards: -30 + 10 =
    // -20, so the span is 20 and 10 / 20 = 0.5. Taking magnitudes first would give a span of 40
    // and 0.25.
    scale.Size = {-30, 0, 10, 0};
    double perPixel = 0.0;
    ASSERT_TRUE(PerPixel(10.0, scale.Size.left, scale.Size.right, &perPixel));
    EXPECT_DOUBLE_EQ(perPixel, 0.5) << "span |-20| = 20";
    // Refused are lengths that are zero, negative or not finite, a span that adds up to 0 (10 and
    // -10), and a quotient that vanishes. In the last row the span is 4294967294, and 1e-320 over
    // it underflows to 0. The sum has to be taken in more than 32 bits: wrapped to -2 it would
    // leave a tiny but nonzero factor.
    const struct {
        double length;
        int32_t a, b;
    } refused[] = {{0.0, 10, 10},
                   {-1.0, 10, 10},
                   {std::numeric_limits<double>::infinity(), 10, 10},
                   {std::nan(""), 10, 10},
                   {5.0, 10, -10},
                   {1e-320, INT32_MAX, INT32_MAX}};
    for (const auto& r : refused) {
        // The 7.0 is a marker: a refusal must leave the caller's variable untouched, which is what
        // lets the dialog keep the factor in effect.
        perPixel = 7.0;
        EXPECT_FALSE(PerPixel(r.length, r.a, r.b, &perPixel)) << r.length << " " << r.a << " " << r.b;
        EXPECT_EQ(perPixel, 7.0);
    }
}

TEST(CalibSetDlgRules, LinksCopyTheReaches)
{
    // X and Y get different lengths and different reaches, so the results show which axis was
    // copied to which. With the X link both factors are 20 / (30 + 10) = 0.5: Y takes the length
    // of X as well as its reaches.
    SCALEPARAM scale = NewCalibration(QStringLiteral("a"), 0);
    scale.x = 20.0;
    scale.y = 3.0;
    scale.Size = {30, 5, 10, 7};
    LinkReaches(scale, CALIB_LINK_X);
    EXPECT_EQ(scale.Size.top, 30);
    EXPECT_EQ(scale.Size.bottom, 10);
    CALIBPERPIXEL p = CalibrationPerPixel(scale, CALIB_LINK_X);
    EXPECT_DOUBLE_EQ(p.X, 0.5);
    EXPECT_DOUBLE_EQ(p.Y, 0.5);
    // The X link has overwritten top and bottom, so the reaches are set again before the other
    // direction is tried. Now both factors are 3 / (5 + 7) = 0.25, and the 20.0 in scale.x plays
    // no part.
    scale.Size = {30, 5, 10, 7};
    LinkReaches(scale, CALIB_LINK_Y);
    EXPECT_EQ(scale.Size.left, 5);
    EXPECT_EQ(scale.Size.right, 7);
    p = CalibrationPerPixel(scale, CALIB_LINK_Y);
    EXPECT_DOUBLE_EQ(p.X, 0.25);
    EXPECT_DOUBLE_EQ(p.Y, 0.25);
}

TEST(CalibSetDlgRules, ReadsAndShowsLengthsAsTheCLocaleDoes)
{
    // Reading takes the longest number at the start of the text and ignores what follows, so a
    // comma ends it and "1,5" gives 1. Without a leading number the result is false and the value
    // keeps the 5.0 set before the call. "inf" counts as read here; turning it down is left to
    // PerPixel.
    const struct {
        const char* text;
        bool read;
        double value;
    } cases[] = {{"12abc", true, 12.0}, {"abc", false, 5.0},  {"  3.25", true, 3.25}, {"1e2mm", true, 100.0},
                 {"-0.5", true, -0.5},  {"+7", true, 7.0},    {"", false, 5.0},       {"1,5", true, 1.0},
                 {".5", true, 0.5},     {"inf", true, INFINITY}};
    for (const auto& c : cases) {
        double value = 5.0;
        EXPECT_EQ(ReadLength(QString::fromUtf8(c.text), &value), c.read) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    EXPECT_EQ(LengthText(0.123456), "0.12");
    EXPECT_EQ(LengthText(10.0), "10.00");
    EXPECT_EQ(LeadingInt("100.00"), 100);
    EXPECT_EQ(LeadingInt(" -12x"), -12);
    EXPECT_EQ(LeadingInt("abc"), 0);
    // A number too large for 32 bits gives 0, the same as text without a number, and is not
    // clamped to the largest value.
    EXPECT_EQ(LeadingInt("99999999999"), 0);
}

TEST(CalibSetDlgRules, ScaleBarPositions)
{
    // A bar of 100 at 0.5 per pixel is 200 pixels long. At the left and top the position is the
    // bar's pixels plus a margin of 50, so 250; at the right and bottom it is the image size less
    // 50, so 1230 and 974. Index 4 is the middle of the image, whatever the bar's length.
    CALIBPERPIXEL p;
    p.X = p.Y = 0.5;
    p.XValid = p.YValid = true;
    const struct {
        int32_t index;
        POINT pos;
    } cases[] = {{0, {250, 250}}, {1, {250, 974}}, {2, {1230, 250}}, {3, {1230, 974}}, {4, {640, 512}}};
    for (const auto& c : cases) {
        const POINT pos = ScaleBarPosition(c.index, 100, 100, p, 1280, 1024);
        EXPECT_EQ(pos.x, c.pos.x) << c.index;
        EXPECT_EQ(pos.y, c.pos.y) << c.index;
    }
    // Bar lengths that cannot be had count 0 pixels.
    p.YValid = false;
    // With Y invalid the bar adds nothing and only the margin of 50 is left. The next case comes
    // to the same: 100 / 1e-300 is 1e302, which no 32-bit pixel count can hold.
    EXPECT_EQ(ScaleBarPosition(0, 100, 100, p, 1280, 1024).y, 50);
    p.X = 1e-300;
    EXPECT_EQ(ScaleBarPosition(0, 100, 100, p, 1280, 1024).x, 50) << "beyond 32 bits";
    // The sign of the length is kept: -10 / 0.5 = -20.
    EXPECT_EQ(BarPixels(-10, 0.5, true), -20);
}

TEST(CalibSetDlgRules, NamesAreCutWithoutSplittingAPair)
{
    // A name holds at most 63 UTF-16 units, so the 64th is dropped.
    const QString sixtyFour(64, QChar('a'));
    EXPECT_EQ(CalibrationName(sixtyFour).size(), 63);
    EXPECT_EQ(CalibrationName(QStringLiteral("short")), "short");
    // A pair across the cut goes whole.
    const QString pair = QString(62, QChar('b')) + QString::fromUtf8("𝄞") + "c";
    // The clef takes two units, at places 62 and 63 counted from 0. A plain cut after 63 units
    // would keep its first half alone, so the name ends after the 62 letters.
    EXPECT_EQ(CalibrationName(pair), QString(62, QChar('b')));
    const SCALEPARAM scale = NewCalibration(CalibrationName(sixtyFour), 3);
    EXPECT_EQ(CalibrationNameOf(scale), QString(63, QChar('a')));
    // The number passed to NewCalibration comes back in the low 16 bits of the Id, so the
    // comparison masks the rest.
    EXPECT_EQ(scale.Id & 0xFFFF, 3);
    EXPECT_EQ(scale.x, 10.0);
    EXPECT_EQ(scale.Da, 1);
    EXPECT_EQ(scale.Scale.Color, 0x00FF00u);
    EXPECT_EQ(scale.Scale.Font.lfHeight, 16);
    EXPECT_EQ(scale.Scale.Font.lfCharSet, 1);
}

// ---- dialog -------------------------------------------------------------------

class CalibSetDlgTest : public ::testing::Test {
protected:
    // The factors in effect start at two different values that the calibrations below do not
    // produce by themselves. A test can then tell a factor the dialog has computed from one it has
    // left alone, as with the 0.75 kept for Y in the first dialog test.
    void SetUp() override
    {
        theApp.m_MeasureStyle.m_XPerPixel = 0.25;
        theApp.m_MeasureStyle.m_YPerPixel = 0.75;
    }
    // Controls are found by their number, which is their object name. The page has to be given
    // because numbers repeat between pages: 6215 is a label on the calibration page and an edit
    // field on the scale page.
    template <class T>
    static T* Control(QWidget* page, int id)
    {
        T* control = page->findChild<T*>(QString::number(id));
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    // The names in chain order, which is also the order of the lines in the dialog's list.
    // theApp.m_Scale.Select is a 0-based place in the same order.
    static QStringList Names()
    {
        QStringList names;
        for (const SCALEPARAM* s = theApp.m_ScaleChain.m_Head; s; s = s->Next)
            names << CalibrationNameOf(*s);
        return names;
    }

    // Members are destroyed in reverse order, so the settings guard finishes while the environment
    // still exists. Keep the two in this order.
    CDialogTestEnvironment m_Env;
    CMeasureSettingsGuard m_Guard;
};

TEST_F(CalibSetDlgTest, ShowsTheSelectedCalibrationAndItsLengthPerPixel)
{
    AddCalibration(u"Default");
    SCALEPARAM* mm = AddCalibration(u"mm");
    mm->x = 1.0;
    mm->y = 0.123456;
    mm->Unit = 1;
    mm->Da = 3;
    // The X span is 100, so 1.0 / 100 gives the 0.010 shown with three decimals. The Y span is 0,
    // so no factor can be computed and the 0.75 from SetUp stays in effect, shown as 0.750.
    mm->Size = {50, 0, 50, 0};
    mm->Scale.Size = {12.346, 100.0};
    theApp.m_Scale.Select = 1;
    theApp.m_Scale.ShowCAL = 1;
    CCalibSetDlg dialog(&m_Env.m_Main);
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("校正値設定"));
    EXPECT_EQ(dialog.m_Tab->tabText(0), QString::fromUtf8("校正"));
    EXPECT_EQ(dialog.m_Combo->currentIndex(), 1);
    QWidget* page = dialog.m_CalibrationPage;
    EXPECT_EQ(Control<QLineEdit>(page, 6205)->text(), "1.00");
    EXPECT_EQ(Control<QLineEdit>(page, 6208)->text(), "3");
    EXPECT_EQ(Control<QComboBox>(page, 6207)->currentText(), QString::fromUtf8("ｍｍ"));
    EXPECT_TRUE(Control<QCheckBox>(page, 6204)->isChecked());
    EXPECT_EQ(Control<QLabel>(page, 6210)->text(), QString::fromUtf8("ｍｍ"));
    EXPECT_EQ(Control<QLabel>(page, 6214)->text(), QString::fromUtf8("X = 0.010 [ｍｍ/pixel]"));
    EXPECT_EQ(Control<QLabel>(page, 6215)->text(), QString::fromUtf8("Y = 0.750 [ｍｍ/pixel]"))
        << "Y keeps the value in effect";
    // Opening the dialog already writes: filling the fields rounds to two decimals, and the text
    // is read back into the calibration. The exact comparison holds because 0.12 is parsed from
    // the same digits as the literal.
    EXPECT_EQ(mm->y, 0.12) << "shown with two decimals, and stored so";
    EXPECT_EQ(mm->Scale.Size.x, 12.35);
    EXPECT_DOUBLE_EQ(theApp.m_MeasureStyle.m_XPerPixel, 0.01);
    EXPECT_EQ(theApp.m_MeasureStyle.m_YPerPixel, 0.75);
    EXPECT_EQ(theApp.m_MeasureStyle.m_Unit, 1);
    EXPECT_EQ(theApp.m_MeasureStyle.m_Decimals, 3);
    EXPECT_EQ(Control<QLabel>(dialog.m_ScalePage, 6216)->text(), QString::fromUtf8("ｍｍ"));
    // The two lengths rounded as shown change what is drawn: the stopped
    // picture is asked to be drawn again, and nothing else is sent.
    const auto redraws = m_Env.m_Main.Of(WM_IMAGE_PARAM_CHANGED);
    // One request each for y (0.123456 to 0.12) and the bar's X size (12.346 to 12.35). The other
    // two lengths, 1.0 and 100.0, survive the rounding unchanged and ask for nothing.
    EXPECT_EQ(redraws.size(), 2u);
    EXPECT_EQ(m_Env.m_Main.m_Messages.size(), redraws.size());
}

TEST_F(CalibSetDlgTest, WithoutACalibrationTheDefaultsAreOnlyShown)
{
    SCALEPARAM* only = AddCalibration(u"Default");
    only->x = 3.0;
    // Place 4 does not exist in a chain of one, so no calibration is selected. The fields then
    // show default values, and filling them must not write to a calibration as it does when one is
    // selected.
    theApp.m_Scale.Select = 4;
    CCalibSetDlg dialog(&m_Env.m_Main);
    EXPECT_EQ(dialog.m_Combo->currentIndex(), -1);
    EXPECT_EQ(Control<QLineEdit>(dialog.m_CalibrationPage, 6205)->text(), "10.00");
    EXPECT_EQ(Control<QLineEdit>(dialog.m_ScalePage, 6215)->text(), "100.00");
    EXPECT_EQ(Control<QLineEdit>(dialog.m_CalibrationPage, 6208)->text(), "1");
    EXPECT_EQ(only->x, 3.0) << "the last calibration does not take the defaults";
    EXPECT_EQ(only->Scale.Size.x, 100.0);
}

TEST_F(CalibSetDlgTest, EditsApplyAtOnceAndRefuseUnusableLengths)
{
    SCALEPARAM* scale = AddCalibration(u"Default");
    scale->x = 10.0;
    scale->y = 10.0;
    // The X span is 20 and the Y span 40, so the two lengths of 10 give 0.5 and 0.25 per pixel.
    scale->Size = {10, 20, 10, 20};
    // The active measure takes the new factors along with the style, so both are checked after
    // each edit. It is declared before the dialog and therefore outlives it.
    CMeasureBase placing;
    theApp.m_ActiveMeasure = &placing;
    // The tick-counting wrapper lets the test wait for the dialog's own timer with NextTick,
    // besides calling the timer's handler directly.
    zmtest::TTickCounted<CCalibSetDlg> dialog(&m_Env.m_Main);
    QWidget* page = dialog.m_CalibrationPage;
    EXPECT_DOUBLE_EQ(placing.m_XPerPixel, 0.5);
    EXPECT_DOUBLE_EQ(placing.m_YPerPixel, 0.25);
    QLineEdit* x = Control<QLineEdit>(page, 6205);
    // Nor a factor the settings could not write back: 1e308 takes 316
    // characters as they write it, 1e-320 writes as 0.
    for (const char* refused : {"0", "-3", "abc", "inf", "nan", "1e308", "1e-320", "1e-7"}) {
        // Setting the text applies the edit at once, with no button to press. A refused text has
        // to leave the stored length, the style, the active measure and the label as they were.
        // Even 1e-7, a finite 5e-9 per pixel over the span of 20, is refused.
        x->setText(refused);
        EXPECT_EQ(scale->x, 10.0) << refused;
        EXPECT_DOUBLE_EQ(theApp.m_MeasureStyle.m_XPerPixel, 0.5) << refused;
        EXPECT_DOUBLE_EQ(placing.m_XPerPixel, 0.5) << refused;
        EXPECT_EQ(Control<QLabel>(page, 6214)->text(), "X = 0.5 [" + theApp.LoadText(3086) + "/pixel]") << refused;
    }
    // Trailing letters do not spoil a length: 12 is read, and 12 / 20 = 0.6.
    x->setText("12abc");
    EXPECT_EQ(scale->x, 12.0);
    EXPECT_DOUBLE_EQ(placing.m_XPerPixel, 0.6);
    Control<QComboBox>(page, 6207)->setCurrentIndex(2);
    EXPECT_EQ(scale->Unit, 2);
    EXPECT_EQ(theApp.m_MeasureStyle.m_Unit, 2);
    // One click on the up button raises the decimals from 1 to 2, and the label follows from 0.6
    // to 0.60.
    QTest::mouseClick(page->findChild<CSpinButtonCtrl*>("6209")->UpButton(), Qt::LeftButton);
    EXPECT_EQ(scale->Da, 2);
    EXPECT_EQ(placing.m_Decimals, 2);
    EXPECT_EQ(Control<QLabel>(page, 6214)->text(), QString::fromUtf8("X = 0.60 [ｃｍ/pixel]"));
    // A span of 0 keeps the value in effect.
    scale->Size.left = -10;
    // Left is now -10 and right 10, which add up to 0. The handler is called directly, so the
    // outcome does not depend on when the timer fires.
    dialog.OnCalibrationTimer();
    EXPECT_DOUBLE_EQ(theApp.m_MeasureStyle.m_XPerPixel, 0.6);
    EXPECT_EQ(Control<QLabel>(page, 6214)->text(), QString::fromUtf8("X = 0.60 [ｃｍ/pixel]"));
    // Reference ends dragged in the image window show within a tick.
    scale->Size = {30, 20, 30, 20};
    // The reaches were written behind the dialog's back, as a drag in the image window does, so
    // only the timer can notice. The new span is 60 and 12 / 60 = 0.2.
    ASSERT_TRUE(dialog.NextTick());
    EXPECT_DOUBLE_EQ(theApp.m_MeasureStyle.m_XPerPixel, 0.2);
    EXPECT_EQ(Control<QLabel>(page, 6214)->text(), QString::fromUtf8("X = 0.20 [ｃｍ/pixel]"));
    // theApp outlives this test and placing does not, so the pointer is cleared before it would
    // dangle.
    theApp.m_ActiveMeasure = nullptr;
}

TEST_F(CalibSetDlgTest, LinkingXMakesTheCrossSymmetric)
{
    SCALEPARAM* scale = AddCalibration(u"Default");
    scale->x = 4.0;
    scale->y = 9.0;
    // The X link copies left to top and right to bottom with their signs. The span is |-30 + 10| =
    // 20, so the length of 4 gives 0.2 on both axes.
    scale->Size = {-30, 5, 10, 7};
    CCalibSetDlg dialog(&m_Env.m_Main);
    QWidget* page = dialog.m_CalibrationPage;
    QPushButton* linkX = Control<QPushButton>(page, 6212);
    QPushButton* linkY = Control<QPushButton>(page, 6213);
    linkX->click();
    // Only the axis that leads can be edited; the field of the one that follows is disabled, since
    // its length is copied.
    EXPECT_TRUE(Control<QLineEdit>(page, 6205)->isEnabled());
    EXPECT_FALSE(Control<QLineEdit>(page, 6206)->isEnabled());
    EXPECT_EQ(scale->Size.top, -30);
    EXPECT_EQ(scale->Size.bottom, 10);
    EXPECT_EQ(scale->y, 4.0);
    EXPECT_EQ(Control<QLineEdit>(page, 6206)->text(), "4.00");
    EXPECT_DOUBLE_EQ(theApp.m_MeasureStyle.m_XPerPixel, 0.2);
    EXPECT_DOUBLE_EQ(theApp.m_MeasureStyle.m_YPerPixel, 0.2);
    // 8 over the span of 20 gives 0.4. The stored Y length, its factor and the Y reaches all
    // follow the leading axis from now on.
    Control<QLineEdit>(page, 6205)->setText("8");
    EXPECT_EQ(scale->y, 8.0) << "Y follows X";
    EXPECT_DOUBLE_EQ(theApp.m_MeasureStyle.m_YPerPixel, 0.4);
    // Y now leads, so the two fields swap: X is disabled and Y can be edited again.
    linkY->click();
    EXPECT_FALSE(linkX->isChecked()) << "the links exclude each other";
    EXPECT_FALSE(Control<QLineEdit>(page, 6205)->isEnabled());
    EXPECT_TRUE(Control<QLineEdit>(page, 6206)->isEnabled());
}

TEST_F(CalibSetDlgTest, ScaleBarPositionByTheImageSize)
{
    SCALEPARAM* scale = AddCalibration(u"Default");
    scale->x = scale->y = 100.0;
    // Both spans are 200, so the factor is 0.5 per pixel and the bar measures 200 by 120 pixels.
    scale->Size = {100, 100, 100, 100};
    scale->Scale.Size = {100.0, 60.0};
    CCalibSetDlg dialog(&m_Env.m_Main);
    // The image size is set after the dialog is built, which is early enough because a position is
    // worked out only when one is chosen.
    dialog.m_ScalePage->m_ImageWidth = 1280;
    dialog.m_ScalePage->m_ImageHeight = 1024;
    QComboBox* position = Control<QComboBox>(dialog.m_ScalePage, 6220);
    ASSERT_EQ(position->count(), 5);
    EXPECT_EQ(position->itemText(3), QString::fromUtf8("右下"));
    position->setCurrentIndex(3);
    EXPECT_EQ(scale->Scale.Pos.x, 1230);
    EXPECT_EQ(scale->Scale.Pos.y, 974);
    position->setCurrentIndex(0);
    EXPECT_EQ(scale->Scale.Pos.x, 250);
    EXPECT_EQ(scale->Scale.Pos.y, 120 + 50);
    Control<QLineEdit>(dialog.m_ScalePage, 6217)->setText("7.5");
    EXPECT_EQ(scale->Scale.Size.y, 7.5);
    Control<QComboBox>(dialog.m_ScalePage, 6219)->setCurrentIndex(1);
    EXPECT_EQ(scale->Scale.Type, 1);
    // A calibration without a span puts a bar of 0 pixels.
    scale->x = 0.0;
    // Position 0 is already chosen, and a combo box reports no change when given the index it has,
    // so the test goes by way of 2. The bar's pixels come from the calibration itself: the factor
    // of 0.5 still in effect would have given 250 and not 50.
    position->setCurrentIndex(2);
    EXPECT_EQ(scale->Scale.Pos.x, 1230);
    position->setCurrentIndex(0);
    EXPECT_EQ(scale->Scale.Pos.x, 50);
}

TEST_F(CalibSetDlgTest, ChoosingACalibrationMakesItTheOneInUse)
{
    AddCalibration(u"Default");
    SCALEPARAM* second = AddCalibration(u"Second");
    second->x = 0.123456;
    CCalibSetDlg dialog(&m_Env.m_Main);
    // Choosing a line does three things that are checked: it moves Select, refills the fields
    // (which rounds and stores the new calibration's lengths) and sends its name to the status
    // bar.
    dialog.m_Combo->setCurrentIndex(1);
    EXPECT_EQ(theApp.m_Scale.Select, 1);
    EXPECT_EQ(Control<QLineEdit>(dialog.m_CalibrationPage, 6205)->text(), "0.12");
    EXPECT_EQ(second->x, 0.12);
    const auto status = m_Env.m_Main.Of(WM_SET_STATUS_TEXT);
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(status[0].WParam, 1u);
    EXPECT_EQ(status[0].Text, "Second");
    EXPECT_EQ(dialog.m_Initialized, 1);
}

TEST_F(CalibSetDlgTest, NewCalibrationsHaveUniqueNames)
{
    CMessageBoxRecorder boxes;
    AddCalibration(u"Default");
    CCalibSetDlg dialog(&m_Env.m_Main);
    dialog.m_Combo->setEditText("Default");
    dialog.findChild<QPushButton*>("6201")->click();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, theApp.LoadText(3221));
    EXPECT_EQ(dialog.m_Combo->count(), 1);
    EXPECT_EQ(theApp.m_ScaleChain.m_Count, 1);

    // An empty name is ignored without a message: the box count at the end of the test is 2, one
    // for each of the two duplicates.
    dialog.m_Combo->setEditText("");
    dialog.findChild<QPushButton*>("6201")->click();
    EXPECT_EQ(theApp.m_ScaleChain.m_Count, 1) << "an empty name makes nothing";

    const QString longName = QString(70, QChar('n'));
    dialog.m_Combo->setEditText(longName);
    dialog.findChild<QPushButton*>("6201")->click();
    // A new calibration is appended to the chain and selected, so its list place is 1. The
    // reference cross is switched on with it, while its scale bar starts with Save at 0.
    ASSERT_EQ(theApp.m_ScaleChain.m_Count, 2);
    EXPECT_EQ(Names().last(), QString(63, QChar('n')));
    EXPECT_EQ(dialog.m_Combo->currentIndex(), 1);
    EXPECT_EQ(theApp.m_Scale.Select, 1);
    EXPECT_EQ(theApp.m_Scale.ShowCAL, 1);
    EXPECT_TRUE(Control<QCheckBox>(dialog.m_CalibrationPage, 6204)->isChecked());
    EXPECT_EQ(Control<QLineEdit>(dialog.m_CalibrationPage, 6205)->text(), "10.00");
    EXPECT_EQ(theApp.m_ScaleChain.m_Tail->Scale.Save, 0);
    // Another long name that cuts alike is refused.
    dialog.m_Combo->setEditText(QString(64, QChar('n')));
    dialog.findChild<QPushButton*>("6201")->click();
    // The 64 letters cut to the same 63 as the calibration just made. Names are therefore compared
    // after the cut; compared as typed, both would be accepted and end up alike.
    EXPECT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(theApp.m_ScaleChain.m_Count, 2);
}

TEST_F(CalibSetDlgTest, DeletingAsksAndSparesDefault)
{
    // The recorder answers No unless an answer is queued, so each deletion that should go through
    // queues its own Yes first.
    CMessageBoxRecorder boxes(IDNO);
    AddCalibration(u"First");
    // "Default" stands in the middle, so it is not spared merely for being first. Once "First" is
    // deleted it moves up to place 0 and becomes the selected one.
    AddCalibration(u"Default");
    AddCalibration(u"Third")->x = 3.0;
    CCalibSetDlg dialog(&m_Env.m_Main);
    QPushButton* remove = dialog.findChild<QPushButton*>("6202");
    remove->click();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_TRUE(boxes.Calls()[0].text.contains(QStringLiteral("[ First ]")));
    EXPECT_EQ(theApp.m_ScaleChain.m_Count, 3) << "No keeps it";

    boxes.QueueAnswer(IDYES);
    remove->click();
    EXPECT_EQ(Names(), (QStringList{"Default", "Third"}));
    EXPECT_EQ(dialog.m_Combo->count(), 2);
    EXPECT_EQ(dialog.m_Combo->currentIndex(), 0);
    EXPECT_EQ(dialog.m_Combo->currentText(), "Default");
    EXPECT_EQ(theApp.m_Scale.Select, 0);

    remove->click();
    EXPECT_EQ(boxes.Count(), 2u) << "Default: nothing asked";
    EXPECT_EQ(theApp.m_ScaleChain.m_Count, 2);

    // Deleting the last line leaves no successor to take its place, so the selection falls back to
    // the calibration before it.
    dialog.m_Combo->setCurrentIndex(1);
    boxes.QueueAnswer(IDYES);
    remove->click();
    EXPECT_EQ(Names(), QStringList{"Default"});
    EXPECT_EQ(dialog.m_Combo->currentIndex(), 0);
}

TEST_F(CalibSetDlgTest, DefaultIsJudgedByTheCalibrationsName)
{
    // The recorder would answer Yes, so if the dialog went by the list's text, the box would
    // appear and the calibration would be gone.
    CMessageBoxRecorder boxes(IDYES);
    AddCalibration(u"Default");
    AddCalibration(u"Other");
    CCalibSetDlg dialog(&m_Env.m_Main);
    // The list says otherwise: the calibration at that place is "Default".
    dialog.m_Combo->setItemText(0, "Renamed");
    dialog.m_Combo->setCurrentIndex(0);
    dialog.findChild<QPushButton*>("6202")->click();
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(theApp.m_ScaleChain.m_Count, 2);
}

TEST_F(CalibSetDlgTest, ClosingHidesTheReferenceCross)
{
    AddCalibration(u"Default");
    AddCalibration(u"Second");
    // Both ways out are tried: the button with the number 2, and the Enter key pressed in an edit
    // field.
    for (bool enter : {false, true}) {
        theApp.m_Scale.Select = 0;
        theApp.m_Scale.ShowCAL = 1;
        CCalibSetDlg dialog(&m_Env.m_Main);
        dialog.show();
        EXPECT_TRUE(Control<QCheckBox>(dialog.m_CalibrationPage, 6204)->isChecked());
        {
            // With its signals blocked the list moves without the dialog being told, so Select is
            // still 0. Closing has to read the list itself to arrive at 1.
            const QSignalBlocker blocker(dialog.m_Combo);
            dialog.m_Combo->setCurrentIndex(1);
        }
        if (enter)
            QTest::keyClick(Control<QLineEdit>(dialog.m_CalibrationPage, 6205), Qt::Key_Return);
        else
            dialog.findChild<QPushButton*>("2")->click();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(theApp.m_Scale.ShowCAL, 0);
        EXPECT_EQ(theApp.m_Scale.Select, 1) << "the list's choice";
        const auto closed = m_Env.m_Main.Of(WM_CALIBSET_CLOSED);
        ASSERT_EQ(closed.size(), 1u);
        EXPECT_EQ(closed[0].WParam, 1u);
        // Each round expects exactly one closing message, so the first round's messages must not
        // be left for the second.
        m_Env.m_Main.m_Messages.clear();
    }
}

TEST_F(CalibSetDlgTest, ShowChecksAskForARedrawOfStoppedWindows)
{
    AddCalibration(u"Default");
    // Two cameras are in use and the second is live. The two clicks below give two requests in
    // all, both for camera 0.
    theApp.m_TwoCameraMode = 1;
    theApp.m_Camera[1].m_CaptureMode = CAPTURE_LIVE;
    CCalibSetDlg dialog(&m_Env.m_Main);
    Control<QCheckBox>(dialog.m_CalibrationPage, 6204)->click();
    EXPECT_EQ(theApp.m_Scale.ShowCAL, 1);
    Control<QCheckBox>(dialog.m_ScalePage, 6221)->click();
    EXPECT_EQ(theApp.m_Scale.ShowScale, 1);
    const auto redraws = m_Env.m_Main.Of(WM_IMAGE_PARAM_CHANGED);
    ASSERT_EQ(redraws.size(), 2u) << "the live camera 2 redraws by itself";
    EXPECT_EQ(redraws[0].WParam, 0u);
    // theApp is shared by the tests in this program, so the camera state is put back.
    theApp.m_Camera[1].m_CaptureMode = CAPTURE_STOPPED;
    theApp.m_TwoCameraMode = 0;
}

TEST_F(CalibSetDlgTest, EveryChangeOfWhatIsDrawnAsksForARedrawAtOnce)
{
    // A reference cross reaching further up and down than sideways: the X
    // link makes it square.
    AddCalibration(u"Default")->Size = {30, 60, 30, 60};
    AddCalibration(u"Second");
    theApp.m_Scale.Select = 0;
    theApp.m_Scale.ShowCAL = 1;
    theApp.m_Scale.ShowScale = 1;
    CCalibSetDlg dialog(&m_Env.m_Main);
    dialog.show();
    // Building and showing the dialog may already have sent messages; the counts should cover only
    // the changes below.
    m_Env.m_Main.m_Messages.clear();
    QWidget* calibration = dialog.m_CalibrationPage;
    QWidget* scale = dialog.m_ScalePage;
    const auto redraws = [this] { return m_Env.m_Main.Of(WM_IMAGE_PARAM_CHANGED).size(); };
    // The order matters. The Y length is set to 25, the same as X, just before the X link is
    // pressed, so the link changes no length and the request must come from the reaches alone (60
    // to 30). Both show flags start at 1, so the check clicks near the end switch the drawings
    // off, after the edits that alter them.
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"X length", [&] { Control<QLineEdit>(calibration, 6205)->setText("25"); }},
        {"Y length", [&] { Control<QLineEdit>(calibration, 6206)->setText("40"); }},
        {"unit", [&] { Control<QComboBox>(calibration, 6207)->setCurrentIndex(2); }},
        {"Y length as X", [&] { Control<QLineEdit>(calibration, 6206)->setText("25"); }},
        {"X link: the cross square", [&] { Control<QPushButton>(calibration, 6212)->click(); }},
        {"bar X length", [&] { Control<QLineEdit>(scale, 6215)->setText("30"); }},
        {"bar Y length", [&] { Control<QLineEdit>(scale, 6217)->setText("20"); }},
        {"bar type", [&] { Control<QComboBox>(scale, 6219)->setCurrentIndex(1); }},
        {"bar position", [&] { Control<QComboBox>(scale, 6220)->setCurrentIndex(4); }},
        {"scale bar shown", [&] { Control<QCheckBox>(scale, 6221)->click(); }},
        {"reference cross shown", [&] { Control<QCheckBox>(calibration, 6204)->click(); }},
        {"another calibration", [&] { dialog.m_Combo->setCurrentIndex(1); }},
    };
    for (const auto& c : changes) {
        // The count is taken anew for each change, so one that sends nothing cannot hide behind an
        // earlier request. More than one request per change is allowed.
        const size_t before = redraws();
        c.change();
        EXPECT_GT(redraws(), before) << c.what;
    }
    // The timer's pass changes nothing drawn and asks nothing.
    const size_t asked = redraws();
    dialog.OnCalibrationTimer();
    EXPECT_EQ(redraws(), asked);
}

TEST_F(CalibSetDlgTest, ControlPanelOpensItAndHandsOverTheImageSize)
{
    CControlDlg panel;
    panel.OnItemAction(20, 0);
    ASSERT_NE(theApp.m_CalibSetDlg, nullptr);
    // The panel asks the main window for the image size when it creates the dialog. The second
    // call shows the hidden dialog again, the same object, without asking anew.
    EXPECT_EQ(m_Env.m_Main.Of(WM_CALIB_SET_VALUES).size(), 1u);
    QWidget* first = theApp.m_CalibSetDlg;
    first->hide();
    panel.OnItemAction(20, 0);
    EXPECT_EQ(theApp.m_CalibSetDlg, first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(m_Env.m_Main.Of(WM_CALIB_SET_VALUES).size(), 1u) << "only when made";
}

// The numbers keep their point under a locale that writes a comma. The
// locale is made in a temporary folder when the system lacks it.
TEST_F(CalibSetDlgTest, LengthsKeepTheirPointUnderAGermanLocale)
{
    const zmtest::CGermanLocale german;
    if (!german.Active())
        ZM_SKIP(MachineLacks) << "a German locale";
    SCALEPARAM* scale = AddCalibration(u"Default");
    scale->x = 2.5;
    CCalibSetDlg dialog(&m_Env.m_Main);
    QLineEdit* x = Control<QLineEdit>(dialog.m_CalibrationPage, 6205);
    EXPECT_EQ(x->text(), "2.50");
    x->setText("12.75abc");
    // A reader that followed the locale would stop at the point and store 12, and the text above
    // would have been "2,50".
    EXPECT_EQ(scale->x, 12.75);
    x->setText("abc");
    EXPECT_EQ(scale->x, 12.75);
}

TEST_F(CalibSetDlgTest, TextsFitInBothLanguages)
{
    std::unique_ptr<CResourceModule> english =
        CResourceModule::LoadFile(BinaryDir() + "/" + kEnglishResourceFile);
    // theApp holds a plain pointer to the resource that this function owns, so it is reset at the
    // end before the owner goes away.
    theApp.m_EnglishResource = english.get();
    AddCalibration(u"Default");
    // When the variable names a folder, a picture of each tab in each language is saved there; the
    // checks run either way.
    const QString folder = qEnvironmentVariable("ZM_DIALOG_SHOTS");
    for (int language : {0, 1}) {
        theApp.m_Language = language;
        CCalibSetDlg dialog(&m_Env.m_Main);
        dialog.show();
        EXPECT_EQ(dialog.m_Tab->tabText(1), language ? "Scale" : QString::fromUtf8("スケール"));
        for (int tab = 0; tab < 2; ++tab) {
            // The page must be the visible one and its layout events handled before its widths
            // mean anything. A label or check narrower than its size hint would show its text cut
            // off.
            dialog.m_Tab->setCurrentIndex(tab);
            PumpEvents();
            QWidget* page = dialog.m_Tab->widget(tab);
            for (const QLabel* label : page->findChildren<QLabel*>())
                EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
            for (const QCheckBox* box : page->findChildren<QCheckBox*>())
                EXPECT_GE(box->width(), box->sizeHint().width()) << box->text().toStdString();
            if (!folder.isEmpty())
                dialog.grab().save(QDir(folder).filePath(
                    QStringLiteral("calibset-%1-%2.png").arg(language ? "en" : "ja").arg(tab)));
        }
    }
    theApp.m_Language = 0;
    theApp.m_EnglishResource = nullptr;
}

}  // namespace
