// The colour, filter, mask, defect-correction and mirror panels in the
// image-settings hosts opened from the control panel on simulated cameras,
// controls found by id; their rules without widgets.
#include "app/ModelSettings.h"
#include "dialogs/ControlDlg.h"
#include "dialogs/ImageSetDlgBase.h"
#include "dialogs/InCameraCorrection.h"
#include "dialogs/ModalDialogRunner.h"
#include "dialogs/PartsBayerConvertDlg.h"
#include "dialogs/PartsDefectPixelCorrectionDlg.h"
#include "dialogs/PartsMaskfilterDlg.h"
#include "dialogs/PartsMirrorDlg.h"
#include "dialogs/PartsSoftfilterBWDlg.h"
#include "dialogs/PartsSoftfilterColorDlg.h"
#include "platform/KeyStore.h"
#include "platform/PrivateProfile.h"
#include "platform/WideText.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/dialogs/ImageSetHostRun.h"
#include "tests/dialogs/SimJ5Head.h"
#include "tests/support/ConverterBoxRig.h"
#include "tests/support/SimCameras.h"
#include "tests/support/TempFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace zmtest {
namespace {

// Checks the image-settings panels for Bayer conversion, software filters, mask, defect correction
// and mirror. Three tests call the rule functions directly; most others attach a simulated camera
// with AttachJ5 or AttachUsb2, open the host with OpenHost and work its controls by id. Each
// change is followed from the control to the record in theApp.m_Camera[0] and, where it matters,
// to the simulated camera, the frame settings or a file. Answers and memory of the simulated
// camera must be set before OpenHost, since the panels decide what to show as the host opens.
constexpr int kBayer = 0;
// These numbers index host.m_Panels. The monochrome and colour filters have separate positions, as
// do the mask and defect-correction panels, and the tests expect no two of such a pair to show
// together.
constexpr int kFilterBW = 1;
constexpr int kFilterColour = 2;
constexpr int kMask = 20;
constexpr int kMirror = 21;
constexpr int kDefect = 25;

class ImageSetPanelsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The key store is written to the data folder, so this keeps it inside the test's
        // temporary folder, at StorePath.
        CopyText(theApp.m_DataFolder, QString::fromStdString(m_Folder.Path() + "/").toStdU16String());
        theApp.m_Camera[0].m_CaptureMode = CAPTURE_LIVE;
    }
    void TearDown() override
    {
        // The control panel goes before the simulated camera it was opened on.
        m_Panel.reset();
        SetModalDialogDriver({});
        CCameraContext& camera = theApp.m_Camera[0];
        camera.m_pJ5.reset();
        camera.m_pUsb2.reset();
        camera.m_Type = camera.m_Kind = 0;
        camera.m_Color = 0;
        camera.m_CaptureMode = CAPTURE_STOPPED;
        // The camera record is global. Flags left on here, such as a pending mask request or the
        // raw image, would change what the next test finds when it opens its host.
        camera.m_RawImage = camera.m_FilterOn = camera.m_InnerMaskFilterOn = 0;
        camera.m_BayerAutoWB = 0;
        camera.m_MaskFilterMode = 0;
        camera.m_MaskChanged = 0;
        theApp.m_DataFolder[0] = 0;
    }
    CCameraContext& Camera() { return theApp.m_Camera[0]; }
    CSimJ5Head* AttachJ5(int32_t kind, int32_t color)
    {
        CSimJ5Head* head = InstallInto<CSimJ5Head>(Camera(), Camera().m_pJ5, kind);
        // The head reports a colour sensor unless a test overrides it afterwards, so the color
        // argument can be varied on its own.
        head->SetAnswer("IsColorSensor", 1);
        Prepare(kind, color);
        return head;
    }
    CSimUsb2Camera* AttachUsb2(int32_t kind, int32_t color)
    {
        CSimUsb2Camera* sim = InstallSimUsb2(Camera(), kind);
        Prepare(kind, color);
        return sim;
    }
    // Common start for both kinds of camera. The three gains differ on purpose (110, 120, 130), so
    // a mixed-up row shows in its field, and phase 2 differs from the phases that the Default test
    // expects.
    void Prepare(int32_t kind, int32_t color)
    {
        CCameraContext& camera = Camera();
        camera.m_Type = kind;
        camera.m_Color = color;
        camera.m_BayerRGain = 110;
        camera.m_BayerGGain = 120;
        camera.m_BayerBGain = 130;
        camera.m_BayerMode = 2;
        camera.m_Brightness = 5;
        camera.m_Gamma = 100;
    }
    // The host from control-panel item 7; check sees it, then OK or Cancel.
    void OpenHost(const std::function<void(CImageSetDlgBase&)>& check, bool ok = false)
    {
        // The expectation matters: if no host opened, check would never run and the test would
        // pass without having looked at anything.
        EXPECT_TRUE(RunImageSetHost(m_Panel, &m_Env.m_Main, check, ok));
    }
    std::string StorePath() const { return m_Folder.Path() + "/UserKeys.ini"; }

    CDialogTestEnvironment m_Env;
    CTempFolder m_Folder;
    std::unique_ptr<CControlDlg> m_Panel;
};

bool Shown(CImageSetDlgBase& host, int position)
{
    // A position without a panel counts as not shown.
    return host.m_Panels[position] && host.m_Panels[position]->isVisibleTo(&host);
}

// A missing control is reported with its position and id. This has to be an EXPECT, because
// gtest's ASSERT macros work only in functions that return void.
template <class T = QWidget>
T* ControlOf(CImageSetDlgBase& host, int position, int id)
{
    T* control = host.m_Panels[position]->Control<T>(id);
    EXPECT_NE(control, nullptr) << position << " " << id;
    return control;
}

QString EditText(CImageSetDlgBase& host, int position, int id)
{
    return ControlOf<QLineEdit>(host, position, id)->text();
}

// Goes through real key events, which replace the selected text one character at a time.
// QLineEdit::setText, used elsewhere here, skips the keyboard.
void TypeInto(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// ---- rules without widgets ------------------------------------------------------------------------------

TEST(InCameraCorrectionRules, LevelsMapToThresholdsAndBack)
{
    // With a minimum of 0 the levels stand at one, three and five fifths of the maximum: 4095 / 5
    // = 819, three times that is 2457, then 4095 itself. For 0xFFFF the first is 65535 / 5 =
    // 13107. No selection counts as the low level.
    EXPECT_EQ(DefectThresholdOfLevel(0, 4095, DEFECT_LEVEL_HIGH), 819);
    EXPECT_EQ(DefectThresholdOfLevel(0, 4095, DEFECT_LEVEL_MID), 2457);
    EXPECT_EQ(DefectThresholdOfLevel(0, 4095, DEFECT_LEVEL_LOW), 4095);
    EXPECT_EQ(DefectThresholdOfLevel(0, 4095, -1), 4095);  // no selection
    EXPECT_EQ(DefectThresholdOfLevel(0, 0xFFFF, DEFECT_LEVEL_HIGH), 13107);
    // The way back uses each level's threshold as an inclusive upper limit: 819 is still high, 820
    // is already mid; 2457 is mid, 2458 low. Values above the maximum, such as 70000, also show as
    // low.
    struct {
        int64_t threshold;
        int32_t level;
    } shown[] = {{0, DEFECT_LEVEL_HIGH},   {819, DEFECT_LEVEL_HIGH}, {820, DEFECT_LEVEL_MID},
                 {2457, DEFECT_LEVEL_MID}, {2458, DEFECT_LEVEL_LOW}, {70000, DEFECT_LEVEL_LOW}};
    for (const auto& c : shown)
        EXPECT_EQ(DefectLevelOfThreshold(0, 4095, c.threshold), c.level) << c.threshold;
    // Both ends belong to the range.
    EXPECT_TRUE(DefectThresholdInRange(0, 4095, 4095));
    EXPECT_FALSE(DefectThresholdInRange(0, 4095, 4096));
    EXPECT_FALSE(DefectThresholdInRange(10, 4095, 9));
    EXPECT_FALSE(DefectThresholdInRange(0, 4095, -1));  // unsigned: far above
}

TEST(MirrorRules, PhaseSwapsAndKinds)
{
    // The three arrays are read side by side. A vertical mirror swaps 0 with 1 and 2 with 3, a
    // horizontal one 0 with 2 and 1 with 3. Mirroring twice therefore gives the first phase again,
    // and values outside 0 to 3 pass through unchanged.
    const int32_t vertical[] = {1, 0, 3, 2, 7, -1};
    const int32_t horizontal[] = {2, 3, 0, 1, 7, -1};
    const int32_t phases[] = {0, 1, 2, 3, 7, -1};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(MirroredBayerPhase(phases[i], true), vertical[i]) << phases[i];
        EXPECT_EQ(MirroredBayerPhase(phases[i], false), horizontal[i]) << phases[i];
    }
    // The second argument is true for the vertical mirror. Which direction moves the phase depends
    // on the kind: vertical on 123, horizontal on 121, and on 102 the vertical one does not.
    EXPECT_TRUE(MirrorMovesPhase(123, true));
    EXPECT_FALSE(MirrorMovesPhase(123, false));
    EXPECT_TRUE(MirrorMovesPhase(121, false));
    EXPECT_FALSE(MirrorMovesPhase(121, true));
    EXPECT_FALSE(MirrorMovesPhase(102, true));
    EXPECT_FALSE(HasHorizontalMirror(123));
    EXPECT_TRUE(HasHorizontalMirror(102));
    EXPECT_TRUE(HasHorizontalMirror(8));
    EXPECT_FALSE(HasHorizontalMirror(7));
}

TEST(SoftfilterRules, RowRangesByKind)
{
    using D = CPartsSoftfilterDlg;
    // Kind 129 takes 0 to 255 for the first four rows, and its sharpness and gamma match the other
    // kinds. The tick is a tenth of the maximum in whole numbers: 255 gives 25, 127 gives 12, 360
    // gives 36.
    struct {
        int row;
        int min, max, tick;          // other kinds
        int cnvMin, cnvMax, cnvTick;  // kind 129
    } rows[] = {{D::ROW_BRIGHTNESS, -255, 255, 25, 0, 255, 25}, {D::ROW_CONTRAST, -127, 127, 12, 0, 255, 25},
                {D::ROW_HUE, -360, 360, 36, 0, 255, 25},         {D::ROW_SATURATION, -255, 255, 25, 0, 255, 25},
                {D::ROW_SHARPNESS, 0, 30, 3, 0, 30, 3},          {D::ROW_GAMMA, 1, 200, 20, 1, 200, 20}};
    for (const auto& r : rows) {
        // Kind 130 belongs to the wide ranges, although it sends picture values to the camera just
        // as 129 does.
        for (int32_t kind : {60, 130, 19}) {
            const D::ROWRANGE range = D::RangeOf(r.row, kind);
            EXPECT_EQ(range.Min, r.min) << r.row << " " << kind;
            EXPECT_EQ(range.Max, r.max) << r.row << " " << kind;
            EXPECT_EQ(range.Tick, r.tick) << r.row << " " << kind;
        }
        const D::ROWRANGE cnv = D::RangeOf(r.row, 129);
        EXPECT_EQ(cnv.Min, r.cnvMin) << r.row;
        EXPECT_EQ(cnv.Max, r.cnvMax) << r.row;
        EXPECT_EQ(cnv.Tick, r.cnvTick) << r.row;
    }
}

// ---- Bayer panel --------------------------------------------------------------------------------------

TEST_F(ImageSetPanelsTest, BayerPanelShowsWhereTheCameraIsColour)
{
    // Three different sources decide. Kinds 7 and 8 need colour type 2 on the board, kind 60
    // follows the sensor's own answer, and 123 and 105 show the panel even with a colour type of
    // 0. Kind 19 stays without it despite a colour sensor.
    struct {
        int32_t kind;
        bool j5;
        int32_t colourByte;  // kinds 7 and 8: the board's colour type
        int32_t sensorColour;
        bool shown;
    } cases[] = {{7, false, 2, 1, true},  {8, false, 2, 1, true},   {7, false, 1, 1, false},
                 {8, false, 0, 1, false}, {19, true, 2, 1, false},  {60, true, 0, 1, true},
                 {60, true, 0, 0, false}, {123, false, 0, 1, true}, {105, false, 0, 1, true}};
    for (const auto& c : cases) {
        if (c.j5) {
            CSimJ5Head* head = AttachJ5(c.kind, 2);
            // Replaces the answer given by AttachJ5. The record says colour (2) in every case, so
            // that value cannot be what decides.
            head->SetAnswer("IsColorSensor", c.sensorColour);
        } else {
            CSimUsb2Camera* sim = AttachUsb2(c.kind, 2);
            // The colour type is placed in the board's memory before the host opens.
            sim->memory.Write(0x1EB0, uint32_t(c.colourByte));
        }
        OpenHost([&](CImageSetDlgBase& host) { EXPECT_EQ(Shown(host, kBayer), c.shown) << c.kind; });
    }
}

TEST_F(ImageSetPanelsTest, BayerControlsAreDisabledOnKind105AndWithoutColourButShowTheValues)
{
    // The controls need both a colour value of 2 and a kind other than 105. The panel itself stays
    // visible in all four cases.
    struct {
        int32_t kind;
        int32_t color;
        bool enabled;
    } cases[] = {{123, 2, true}, {105, 2, false}, {123, 1, false}, {123, -1, false}};
    for (const auto& c : cases) {
        AttachUsb2(c.kind, c.color);
        OpenHost([&](CImageSetDlgBase& host) {
            ASSERT_TRUE(Shown(host, kBayer));
            for (int id = 14000; id <= 14012; ++id)
                EXPECT_EQ(ControlOf(host, kBayer, id)->isEnabled(), c.enabled) << c.kind << " " << id;
            EXPECT_EQ(ControlOf(host, kBayer, 11001)->isEnabled(), c.enabled);
            EXPECT_EQ(ControlOf(host, kBayer, 14051)->isEnabled(), c.enabled);
            // "B" row shows the red gain, "R" row the blue one.
            EXPECT_EQ(EditText(host, kBayer, 14005), "110");
            EXPECT_EQ(EditText(host, kBayer, 14008), "120");
            EXPECT_EQ(EditText(host, kBayer, 14011), "130");
            // The radio buttons are numbered from 14000 by phase, so phase 2 from Prepare checks
            // 14002, even where the controls are disabled.
            EXPECT_TRUE(ControlOf<QRadioButton>(host, kBayer, 14002)->isChecked());
        });
    }
}

TEST_F(ImageSetPanelsTest, AutoWhiteBalancePollsUntilTheImageWindowHasMeasured)
{
    AttachUsb2(123, 2);
    OpenHost([&](CImageSetDlgBase& host) {
        auto* panel = static_cast<CPartsBayerConvertDlg*>(host.m_Panels[kBayer]);
        auto* awb = ControlOf<QPushButton>(host, kBayer, 11001);
        // A second click while the first request is pending must not start a second timer.
        // Counting the active timers named 1010 shows that one is running.
        awb->click();
        awb->click();
        EXPECT_EQ(Camera().m_BayerAutoWB, 1);
        EXPECT_EQ(panel->PollTimerId(), CPartsBayerConvertDlg::kPollTimer);
        const QList<QTimer*> timers = panel->findChildren<QTimer*>(QStringLiteral("1010"));
        EXPECT_EQ(std::count_if(timers.begin(), timers.end(), [](QTimer* t) { return t->isActive(); }), 1);
        // No colour frame yet: it polls on and the request stays.
        for (int tick = 0; tick < 3; ++tick)
            panel->OnTimer(CPartsBayerConvertDlg::kPollTimer);
        // The ticks are delivered by calling OnTimer, so the test need not wait. As long as the
        // request is still 1, the panel keeps polling and shows the old gains.
        EXPECT_EQ(Camera().m_BayerAutoWB, 1);
        EXPECT_EQ(panel->PollTimerId(), CPartsBayerConvertDlg::kPollTimer);
        EXPECT_EQ(EditText(host, kBayer, 14005), "110");
        // The image window measured.
        Camera().m_BayerRGain = 150;
        Camera().m_BayerGGain = 100;
        Camera().m_BayerBGain = 90;
        // The request going back to 0 is what tells the panel that the gains are ready, so it is
        // cleared after they are written. The next tick stops the timer, whose id becomes -1, and
        // brings fields and sliders up to date.
        Camera().m_BayerAutoWB = 0;
        panel->OnTimer(CPartsBayerConvertDlg::kPollTimer);
        EXPECT_EQ(panel->PollTimerId(), -1);
        EXPECT_EQ(EditText(host, kBayer, 14005), "150");
        EXPECT_EQ(EditText(host, kBayer, 14008), "100");
        EXPECT_EQ(EditText(host, kBayer, 14011), "90");
        EXPECT_EQ(ControlOf<QSlider>(host, kBayer, 14004)->value(), 150);
    });
}

TEST_F(ImageSetPanelsTest, BayerDefaultTakesTheKindsPhaseAndKeepsAPendingRequest)
{
    struct {
        int32_t kind;
        int32_t phase;
    } cases[] = {{8, 1}, {140, 3}};
    for (const auto& c : cases) {
        // The board's colour type is set to 2 because kind 8 shows its panel only then.
        AttachUsb2(c.kind, 2)->memory.Write(0x1EB0, 2);
        OpenHost([&](CImageSetDlgBase& host) {
            ASSERT_TRUE(Shown(host, kBayer)) << c.kind;
            // A white-balance request is pending when Default is clicked. Default resets phase and
            // gains, yet the request must survive, as the last check shows.
            Camera().m_BayerAutoWB = 1;
            host.findChild<QPushButton*>(QStringLiteral("11000"))->click();
            EXPECT_EQ(Camera().m_BayerMode, c.phase) << c.kind;
            // Follows the same numbering: phase 1 of kind 8 is button 14001, phase 3 of kind 140
            // is 14003.
            EXPECT_TRUE(ControlOf<QRadioButton>(host, kBayer, 14000 + c.phase)->isChecked());
            EXPECT_EQ(Camera().m_BayerRGain, 100);
            EXPECT_EQ(Camera().m_BayerBGain, 100);
            EXPECT_EQ(EditText(host, kBayer, 14011), "100");
            EXPECT_EQ(Camera().m_BayerAutoWB, 1);
        });
    }
}

// ---- software filters ---------------------------------------------------------------------------------------

TEST_F(ImageSetPanelsTest, FilterPanelsEditTheirValuesAndDefaultResetsAll)
{
    // Monochrome panel on an infrared head: Default resets hue and saturation too.
    AttachJ5(19, 1);
    // Values other than 0, so that the reset is visible. The monochrome panel has no controls for
    // these two, as the missing 14020 shows, but Default has to clear them in the record all the
    // same.
    Camera().m_Hue = 40;
    Camera().m_Saturation = -30;
    OpenHost([&](CImageSetDlgBase& host) {
        ASSERT_TRUE(Shown(host, kFilterBW));
        EXPECT_FALSE(Shown(host, kFilterColour));
        EXPECT_EQ(host.m_Panels[kFilterBW]->Control<QWidget>(14020), nullptr);
        EXPECT_EQ(EditText(host, kFilterBW, 14014), "5");
        TypeInto(ControlOf<QLineEdit>(host, kFilterBW, 14026), "12");
        EXPECT_EQ(Camera().m_Sharpness, 12);
        // The edit reaches the frame settings as well as the record, without waiting for OK.
        EXPECT_EQ(Camera().FrameSettings()->Sharpness, 12);
        host.findChild<QPushButton*>(QStringLiteral("11000"))->click();
        EXPECT_EQ(Camera().m_Hue, 0);
        EXPECT_EQ(Camera().m_Saturation, 0);
        EXPECT_EQ(Camera().m_Sharpness, 0);
        EXPECT_EQ(Camera().m_Gamma, 100);
        EXPECT_EQ(EditText(host, kFilterBW, 14029), "100");
    });
    // Colour panel: hue and saturation only with a colour camera.
    for (int32_t color : {2, -1, 0}) {
        // All three values show the colour panel on kind 60. Only 2 enables hue and saturation;
        // with -1 or 0 the other rows remain usable.
        AttachJ5(60, color);
        OpenHost([&](CImageSetDlgBase& host) {
            ASSERT_TRUE(Shown(host, kFilterColour));
            EXPECT_FALSE(Shown(host, kFilterBW));
            // Each row takes three ids beginning with its slider: brightness starts at 14013,
            // contrast at 14016, hue at 14019, saturation at 14022. The loop therefore covers
            // exactly the hue and saturation rows.
            for (int id = 14019; id <= 14024; ++id)
                EXPECT_EQ(ControlOf(host, kFilterColour, id)->isEnabled(), color == 2) << color << " " << id;
            EXPECT_TRUE(ControlOf(host, kFilterColour, 14013)->isEnabled());
            EXPECT_EQ(ControlOf<QSlider>(host, kFilterColour, 14019)->minimum(), -360);
        });
    }
}

// The fixed box's own setters answer without writing: a spy takes its place.
class CPictureSpy : public CRecordingUsb2 {
public:
    // Each override passes its name and value to Reply, which leaves them as the last call for
    // comparison with CallText.
    int32_t SetBrightness(int32_t value) override { return Reply("SetBrightness", value); }
    int32_t SetContrast(int32_t value) override { return Reply("SetContrast", value); }
    int32_t SetHue(int32_t value) override { return Reply("SetHue", value); }
    int32_t SetSaturation(int32_t value) override { return Reply("SetSaturation", value); }
};

TEST(SoftfilterConverter, Kinds129And130SendTheLowEightBitsAtEachChange)
{
    // A plain TEST without the fixture, so it brings its own environment and has to clean the
    // global camera record at its end.
    CDialogTestEnvironment env;
    CCameraContext& camera = theApp.m_Camera[0];
    camera.m_Color = 2;
    // Kind 129: the box's brightness, contrast, hue, saturation registers.
    const uint32_t registers[4] = {9, 12, 11, 10};
    {
        CConverterBoxRig rig;
        // The box moves into the camera record, while the rig stays here and can still read the
        // registers the box writes.
        camera.m_pUsb2 = std::move(rig.box);
        camera.m_Kind = camera.m_Type = 129;
        QWidget parent;
        CPartsSoftfilterColorDlg panel(&parent);
        panel.Create();
        EXPECT_EQ(panel.Control<QSlider>(14013)->minimum(), 0);
        for (int row = 0; row < 4; ++row) {
            // The edit fields lie three ids apart from 14014. Row 2 is hue: field 14020 gets 202,
            // and register 11 must then hold 202.
            panel.Control<QLineEdit>(14014 + 3 * row)->setText(QString::number(200 + row));
            EXPECT_EQ(rig.Reg(registers[row]), 200 + row) << row;
        }
        panel.Control<QLineEdit>(14026)->setText("7");  // sharpness stays in the program
        EXPECT_EQ(camera.m_Sharpness, 7);
        // Lets go of the box while the rig it came from still exists; the rig ends with this
        // block.
        camera.m_pUsb2.reset();
    }
    // Kind 130: the same setters with the low 8 bits of a negative value.
    CPictureSpy* spy = InstallInto<CPictureSpy>(camera, camera.m_pUsb2, 130);
    camera.m_Type = 130;
    {
        QWidget parent;
        CPartsSoftfilterColorDlg panel(&parent);
        panel.Create();
        EXPECT_EQ(panel.Control<QSlider>(14013)->minimum(), -255);
        // Forgets what was sent while the panel was set up, so that LastCall belongs to the edit
        // just made.
        spy->ClearCalls();
        const char* setters[4] = {"SetBrightness", "SetContrast", "SetHue", "SetSaturation"};
        for (int row = 0; row < 4; ++row) {
            panel.Control<QLineEdit>(14014 + 3 * row)->setText(QString::number(-2 - row));
            // The negative value goes out as its low eight bits: -2 becomes 254 for brightness,
            // and -5 in row 3 becomes 251 for saturation.
            EXPECT_EQ(spy->LastCall(), CallText(setters[row], (-2 - row) & 0xFF)) << row;
        }
        spy->ClearCalls();
        panel.Control<QLineEdit>(14029)->setText("150");  // gamma: not sent
        EXPECT_TRUE(spy->Calls().empty());
    }
    // Does by hand what the fixture's TearDown does for other tests, including the picture values
    // set above.
    camera.m_pUsb2.reset();
    camera.m_Kind = camera.m_Type = 0;
    camera.m_Color = 0;
    camera.m_Brightness = camera.m_Contrast = camera.m_Hue = camera.m_Saturation = camera.m_Sharpness = 0;
    camera.m_Gamma = 0;
}

// ---- mask and defect correction -----------------------------------------------------------------------------

TEST_F(ImageSetPanelsTest, UsbInfraredMaskPanelHasNoInCameraRow)
{
    // Measures the panel with all its rows before a camera is attached. The shortened panels below
    // are compared with this height instead of a fixed number, which would depend on the font and
    // style.
    int32_t fullHeight = 0;
    {
        QWidget parent;
        CPartsMaskfilterDlg probe(&parent);
        probe.Create();
        fullHeight = probe.height();
    }
    for (int32_t kind : {3, 4, 5, 6, 17, 22}) {
        AttachUsb2(kind, 1);
        OpenHost([&](CImageSetDlgBase& host) {
            ASSERT_TRUE(Shown(host, kMask)) << kind;
            EXPECT_FALSE(Shown(host, kDefect)) << kind;
            CPartsBaseDlg* panel = host.m_Panels[kMask];
            EXPECT_FALSE(panel->Control<QWidget>(11013)->isVisibleTo(panel));
            EXPECT_FALSE(panel->Control<QWidget>(11030)->isVisibleTo(panel));
            // The panel must shrink by the heights of 11013 and 11028, so that hiding the
            // in-camera row leaves no gap.
            const int shorter = panel->Control<QWidget>(11013)->height() + panel->Control<QWidget>(11028)->height();
            EXPECT_EQ(panel->height(), fullHeight - shorter) << kind;
        });
    }
}

TEST_F(ImageSetPanelsTest, RawTurnsTheFilterOffAndLocksTheButtonsUntilDefault)
{
    AttachUsb2(4, 1);
    // Filter and correction start switched on, otherwise their being turned off by the raw image
    // would not show.
    Camera().m_FilterOn = 1;
    Camera().m_CameraCorrectionOn = 1;
    OpenHost([&](CImageSetDlgBase& host) {
        auto* filter = ControlOf<QCheckBox>(host, kMask, 14052);
        EXPECT_TRUE(filter->isChecked());
        EXPECT_FALSE(ControlOf(host, kMask, 11005)->isEnabled());  // the filter locks the buttons
        ControlOf<QCheckBox>(host, kMask, 11017)->click();
        EXPECT_EQ(Camera().m_RawImage, 1);
        EXPECT_EQ(Camera().m_FilterOn, 0);
        EXPECT_EQ(Camera().m_CameraCorrectionOn, 0);
        EXPECT_FALSE(filter->isChecked());
        EXPECT_FALSE(filter->isEnabled());
        for (int id : {11005, 11006, 11007, 11008})
            EXPECT_FALSE(ControlOf(host, kMask, id)->isEnabled()) << id;
        // Default leaves the raw image and switches the correction on again. The register and save
        // buttons come back as well, which they could not do with the filter checked, since that
        // locks them as it did on opening.
        host.findChild<QPushButton*>(QStringLiteral("11000"))->click();
        EXPECT_EQ(Camera().m_RawImage, 0);
        EXPECT_EQ(Camera().m_CameraCorrectionOn, 1);
        EXPECT_FALSE(ControlOf<QCheckBox>(host, kMask, 11017)->isChecked());
        for (int id : {14052, 11005, 11006, 11007, 11008})
            EXPECT_TRUE(ControlOf(host, kMask, id)->isEnabled()) << id;
    });
}

TEST_F(ImageSetPanelsTest, RegisterThenSaveBeforeAFrameLeavesTheSaveRequest)
{
    AttachUsb2(3, 1);
    OpenHost([&](CImageSetDlgBase& host) {
        ControlOf<QPushButton>(host, kMask, 11005)->click();
        // The request is a single value that waits for the next frame. None arrives in this test,
        // so every click simply replaces the one before: 1 after registering, then 3 after saving,
        // and the 1 is gone.
        EXPECT_EQ(Camera().m_MaskFilterMode.load(), 1);
        ControlOf<QPushButton>(host, kMask, 11006)->click();
        EXPECT_EQ(Camera().m_MaskFilterMode.load(), 3);
        EXPECT_EQ(Camera().m_MaskChanged.load(), 1);
        // The other two buttons use the same field: 11008 leaves 2 and 11007 leaves 4.
        ControlOf<QPushButton>(host, kMask, 11008)->click();
        EXPECT_EQ(Camera().m_MaskFilterMode.load(), 2);
        ControlOf<QPushButton>(host, kMask, 11007)->click();
        EXPECT_EQ(Camera().m_MaskFilterMode.load(), 4);
    });
}

TEST_F(ImageSetPanelsTest, InCameraLevelsWriteTheirThresholdsInBothPanels)
{
    // The same in-camera correction sits in two panels under different ids, so both go through
    // identical steps.
    struct {
        int32_t kind;  // 19: a mask head, 60: a visible head
        int position;
        int switchId;
        int listId;
    } panels[] = {{19, kMask, 11013, 11030}, {60, kDefect, 14089, 14090}};
    for (const auto& p : panels) {
        // Thresholds taken at the edges between levels: 819 is the last that shows the first
        // entry, 820 the first that shows the second, and 2458 the first that shows the third.
        struct {
            int32_t threshold;
            int shown;
        } current[] = {{819, 0}, {820, 1}, {2458, 2}};
        for (const auto& c : current) {
            CSimJ5Head* head = AttachJ5(p.kind, 1);
            // The head offers a maximum of 4095, the current threshold and a correction that is
            // already on. The host has to take this state into the check box and the record when
            // it opens.
            head->OfferCorrection(4095, c.threshold, 1);
            OpenHost([&](CImageSetDlgBase& host) {
                ASSERT_TRUE(Shown(host, p.position)) << p.kind;
                EXPECT_FALSE(Shown(host, p.position == kMask ? kDefect : kMask));
                auto* list = ControlOf<QComboBox>(host, p.position, p.listId);
                EXPECT_EQ(list->currentIndex(), c.shown) << c.threshold;
                EXPECT_TRUE(list->isEnabled());
                EXPECT_TRUE(ControlOf<QCheckBox>(host, p.position, p.switchId)->isChecked());
                EXPECT_EQ(Camera().m_InnerMaskFilterOn, 1);
                head->ClearCalls();
                const int32_t written[] = {819, 2457, 4095};
                for (int level = 0; level < 3; ++level) {
                    list->setCurrentIndex(level);
                    // Qt emits activated only when the user picks an entry, not for
                    // setCurrentIndex, so the test sends the signal itself.
                    emit list->activated(level);
                    const std::vector<std::string> calls = head->Calls();
                    // Looks through all calls and not just the last, because the panel may ask the
                    // camera something after writing.
                    EXPECT_NE(std::find(calls.begin(), calls.end(),
                                        "SetDefectPixelThreshold(" + std::to_string(written[level]) + ")"),
                              calls.end())
                        << level;
                }
                // Switched off: the camera hears it and the list is locked.
                ControlOf<QCheckBox>(host, p.position, p.switchId)->click();
                // After the switch the panel asks again whether a threshold can be set. That
                // question is the last call, so the switch itself is searched for in the whole
                // list.
                EXPECT_EQ(head->LastCall(), "IsDefectPixelThresholdAvailable()");
                const std::vector<std::string> calls = head->Calls();
                EXPECT_NE(std::find(calls.begin(), calls.end(), "SetDefectPixelCorrection(0)"), calls.end());
                EXPECT_FALSE(list->isEnabled());
            });
        }
    }
    // A range whose top lies below the level's threshold writes nothing.
    CSimJ5Head* head = AttachJ5(60, 1);
    head->OfferCorrection(4095, 0, 1);
    // A minimum of 5000 above the maximum of 4095 leaves no value that lies in range, so choosing
    // a level must not write a threshold.
    head->SetAnswer("GetDefectPixelThresholdMin", 5000);
    OpenHost([&](CImageSetDlgBase& host) {
        auto* list = ControlOf<QComboBox>(host, kDefect, 14090);
        head->ClearCalls();
        emit list->activated(1);
        for (const std::string& call : head->Calls())
            EXPECT_EQ(call.rfind("SetDefectPixelThreshold", 0), std::string::npos) << call;
    });
}

TEST_F(ImageSetPanelsTest, MaskAndDefectPanelsNeverShowTogether)
{
    // Goes through every kind from 2 upwards, with and without an offered correction, in
    // monochrome and colour. A kind added later is covered without a change here. Neither panel
    // being available is allowed; both at once is not.
    for (int32_t kind = 2; kind < CAMKIND_COUNT; ++kind) {
        for (int32_t offered : {0, 1}) {
            for (int32_t color : {0, 2}) {
                CCameraContext& camera = Camera();
                // The last round's head and kind are removed first, so each combination starts
                // without them.
                camera.m_pJ5.reset();
                camera.m_Kind = 0;
                CSimJ5Head* head = InstallInto<CSimJ5Head>(camera, camera.m_pJ5, kind);
                head->SetAnswer("IsDefectPixelCorrectionAvailable", offered);
                camera.m_Kind = kind;
                camera.m_Color = color;
                QWidget parent;
                CPartsMaskfilterDlg mask(&parent);
                CPartsDefectPixelCorrectionDlg defect(&parent);
                // Only the availability rule is asked, so the panels are neither created on screen
                // nor placed in a host.
                EXPECT_FALSE(mask.IsAvailable() && defect.IsAvailable()) << kind << " " << offered << " " << color;
            }
        }
    }
}

// ---- mirror ---------------------------------------------------------------------------------------------------

TEST_F(ImageSetPanelsTest, VerticalMirrorOnKind123SwapsThePhaseAndRefreshesTheBayerPanel)
{
    CSimUsb2Camera* sim = AttachUsb2(123, 2);
    Camera().m_MirrorV = 0;
    Camera().m_BayerMode = 0;
    OpenHost([&](CImageSetDlgBase& host) {
        ASSERT_TRUE(Shown(host, kMirror));
        // Kind 123 has no horizontal mirror, so its box is locked.
        EXPECT_FALSE(ControlOf(host, kMirror, 14050)->isEnabled());
        auto* vertical = ControlOf<QCheckBox>(host, kMirror, 14049);
        // Starting from phase 0, the first click gives 1 and the second returns to 0. The Bayer
        // panel must follow at once, and 14001 - phase names the other button of the pair, which
        // has to be off.
        for (int32_t phase : {1, 0}) {
            vertical->click();
            EXPECT_EQ(Camera().m_BayerMode, phase);
            EXPECT_TRUE(ControlOf<QRadioButton>(host, kBayer, 14000 + phase)->isChecked());
            EXPECT_FALSE(ControlOf<QRadioButton>(host, kBayer, 14001 - phase)->isChecked());
        }
        EXPECT_EQ(Camera().m_MirrorV, 0);
        // Changes the phase behind the panel's back. The click must swap the current value, 2 to
        // 3, and not one remembered from opening.
        Camera().m_BayerMode = 2;
        vertical->click();
        EXPECT_EQ(Camera().m_BayerMode, 3);
        EXPECT_EQ(Camera().FrameSettings()->BayerMode, 3);
        EXPECT_EQ(Camera().m_MirrorV, 1);
    });
    (void)sim;
}

TEST_F(ImageSetPanelsTest, MirrorDefaultOnKind102IsVerticalOffHorizontalOnWithoutSwap)
{
    AttachUsb2(102, 2);
    // Both mirrors start opposite to what Default should give, so each of them has to change.
    Camera().m_MirrorV = 1;
    Camera().m_MirrorH = 0;
    Camera().m_BayerMode = 2;
    OpenHost([&](CImageSetDlgBase& host) {
        host.findChild<QPushButton*>(QStringLiteral("11000"))->click();
        EXPECT_EQ(Camera().m_MirrorV, 0);
        EXPECT_EQ(Camera().m_MirrorH, 1);
        EXPECT_FALSE(ControlOf<QCheckBox>(host, kMirror, 14049)->isChecked());
        EXPECT_TRUE(ControlOf<QCheckBox>(host, kMirror, 14050)->isChecked());
        // The Bayer panel's Default ran too: the kind's phase, not a swapped one.
        EXPECT_EQ(Camera().m_BayerMode, DefaultBayerPhaseOfKind(102));
    });
}

// ---- persistence -----------------------------------------------------------------------------------------------

TEST_F(ImageSetPanelsTest, OkKeepsGainsPhaseFilterAndMirrorsInTheModelKey)
{
    AttachUsb2(123, 2);
    OpenHost(
        [&](CImageSetDlgBase& host) {
            ControlOf<QLineEdit>(host, kBayer, 14005)->setText("222");
            // The order counts: phase 3 is chosen first and the vertical mirror then turns it into
            // 2, which is the phase expected in the store.
            ControlOf<QRadioButton>(host, kBayer, 14003)->click();
            ControlOf<QLineEdit>(host, kFilterColour, 14017)->setText("-40");
            ControlOf<QCheckBox>(host, kMirror, 14049)->click();
        },
        true);
    // Prepare does not set the mirror, so the value after OK is taken from the record instead of
    // being assumed.
    const int32_t mirror = Camera().m_MirrorV;
    // Only the kind is filled in, so whatever else is found in this record was read from the
    // store.
    CCameraContext fresh;
    fresh.m_Kind = fresh.m_Type = 123;
    ASSERT_GT(ReadModelSettings(CKeyStore(StorePath()), fresh, SETTINGSOWNER::Host), 0);
    EXPECT_EQ(fresh.m_BayerRGain, 222);
    EXPECT_EQ(fresh.m_BayerMode, MirroredBayerPhase(3, true));
    EXPECT_EQ(fresh.m_Contrast, -40);
    EXPECT_EQ(fresh.m_MirrorV, mirror);
}

// FilterOn, RawImage, InnerMaskFilterOn and the histogram go to the settings
// file; after a restart (the file read again) the panels show them.
TEST_F(ImageSetPanelsTest, MaskAndHistogramSettingsComeBackFromTheSettingsFile)
{
    CSimJ5Head* head = AttachJ5(19, 1);
    // The correction is offered but off, so the click on 11013 is what switches it on.
    head->OfferCorrection(4095, 100, 0);
    OpenHost(
        [&](CImageSetDlgBase& host) {
            ControlOf<QCheckBox>(host, kMask, 11013)->click();  // in-camera correction on
            ControlOf<QCheckBox>(host, kMask, 14052)->click();  // filter on
            QWidget* histogram = host.m_Panels[28];
            histogram->findChild<QCheckBox*>(QStringLiteral("14058"))->click();
            histogram->findChild<QLineEdit*>(QStringLiteral("11031"))->setText("20");
            histogram->findChild<QLineEdit*>(QStringLiteral("11032"))->setText("200");
        },
        true);
    const std::string path = m_Folder.Path() + "/ZorMeasure.ini";
    {
        CProfileFile profile;
        // The result is not checked, because there need not be a file yet. Loading first keeps
        // whatever an existing file already holds when the sections are written back.
        profile.Load(path);
        theApp.WriteSettingSections(profile);
        ASSERT_TRUE(profile.SaveAs(path));
    }
    CCameraContext& camera = Camera();
    // Plays the restart: the fields are wiped, so the values checked below can come only from the
    // file.
    camera.m_FilterOn = camera.m_InnerMaskFilterOn = camera.m_HistogramFlg = 0;
    camera.m_HistogramMin = camera.m_HistogramMax = 0;
    {
        CProfileFile profile;
        ASSERT_TRUE(profile.Load(path));
        theApp.ReadSettingSections(profile);
    }
    EXPECT_EQ(camera.m_FilterOn, 1);
    EXPECT_EQ(camera.m_InnerMaskFilterOn, 1);
    EXPECT_EQ(camera.m_RawImage, 0);
    head->SetAnswer("GetDefectPixelCorrection", 1);  // the camera kept it too
    // The kind is set once more after the sections were read, and before the host opens and
    // chooses its panels by it.
    camera.m_Kind = 19;
    OpenHost([&](CImageSetDlgBase& host) {
        EXPECT_TRUE(ControlOf<QCheckBox>(host, kMask, 14052)->isChecked());
        EXPECT_TRUE(ControlOf<QCheckBox>(host, kMask, 11013)->isChecked());
        EXPECT_FALSE(ControlOf<QCheckBox>(host, kMask, 11017)->isChecked());
        QWidget* histogram = host.m_Panels[28];
        // The same control panel opens a second host, whose controls are filled from the restored
        // record: the flag, the lower limit 20 and the upper limit 200.
        EXPECT_TRUE(histogram->findChild<QCheckBox*>(QStringLiteral("14058"))->isChecked());
        EXPECT_EQ(histogram->findChild<QLineEdit*>(QStringLiteral("11031"))->text(), "20");
        EXPECT_EQ(histogram->findChild<QLineEdit*>(QStringLiteral("11032"))->text(), "200");
    });
}

}  // namespace
}  // namespace zmtest
