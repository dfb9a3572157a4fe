// Each popup and image-settings host, and the picture save dialog, in Japanese and in English shows
// its texts whole (labels, check boxes, radio buttons, buttons, group titles, list lines, drop-down
// entries). With
// ZM_DIALOG_SHOTS set, pictures of them go to that folder, for looking at
// the layouts.
#include "dialogs/AngleSelectDlg.h"
#include "dialogs/CameraSetDlg.h"
#include "dialogs/CameraSetDlgS.h"
#include "dialogs/ControlDlg.h"
#include "dialogs/AutoIrisSetDlg.h"
#include "dialogs/BinaryDlg.h"
#include "dialogs/FocusDlg.h"
#include "dialogs/MultiFocusDlg.h"
#include "dialogs/CounterSetDlg.h"
#include "dialogs/ImageSetDlg.h"
#include "dialogs/ImageSetDlgCnv.h"
#include "dialogs/ImageSetDlgInGaAs.h"
#include "dialogs/ImageSetDlgS.h"
#include "dialogs/ImageSetDlgVGA.h"
#include "dialogs/ImageSetDlgVGA2.h"
#include "dialogs/ImageSetDlgVisibleLight.h"
#include "dialogs/AreaSelectDlg.h"
#include "dialogs/LengthSelectDlg.h"
#include "dialogs/LineSelectDlg.h"
#include "dialogs/LineSetDlg.h"
#include "dialogs/MyFileDialog.h"
#include "dialogs/OptionSetDlg.h"
#include "dialogs/PartsPertierVoltageDlg.h"
#include "dialogs/ProfileDlg.h"
#include "dialogs/SaveSetDlg.h"
#include "dialogs/ScaleSetDlg.h"
#include "dialogs/TargetSetDlg.h"
#include "dialogs/TextDlg.h"
#include "app/LanguageChoice.h"
#include "platform/ResourceModule.h"
#include "platform/WideText.h"
#include "res/JapaneseResource.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/dialogs/PanelTestCamera.h"
#include "tests/dialogs/SimJ5Head.h"
#include "tests/support/ShownTexts.h"
#include "tests/support/SimCameras.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>
#include "tests/support/TempFolder.h"
#include "tests/support/TestPaths.h"

namespace {

// Shows the program's dialogs one after another and checks that each shown text has the room it
// needs, once in Japanese and once in English. A test sets the language first, puts simulated
// cameras, readings or results into theApp, builds the dialog and passes it to CheckTextsAndShoot,
// which measures the texts and writes a picture if asked. The order matters because dialogs take
// their texts and panels from theApp when they are built. Since theApp and its first camera are
// shared, the tests put back what they changed, and they destroy a dialog before the camera object
// behind it.
struct NAMEDDIALOG {
    const char* name;
    std::unique_ptr<QWidget> dialog;
};

// Call this only after the language is set, because the constructors load the texts. The vector
// owns the dialogs, and all of them exist together until the caller's loop ends.
std::vector<NAMEDDIALOG> MakeDialogs()
{
    std::vector<NAMEDDIALOG> dialogs;
    dialogs.push_back({"length", std::make_unique<CLengthSelectDlg>()});
    dialogs.push_back({"area", std::make_unique<CAreaSelectDlg>()});
    dialogs.push_back({"angle", std::make_unique<CAngleSelectDlg>()});
    dialogs.push_back({"draw", std::make_unique<CLineSelectDlg>()});
    dialogs.push_back({"zoom", std::make_unique<CScaleSetDlg>()});
    dialogs.push_back({"grid", std::make_unique<CLineSetDlg>()});
    dialogs.push_back({"circle", std::make_unique<CTargetSetDlg>()});
    dialogs.push_back({"counter", std::make_unique<CCounterSetDlg>()});
    dialogs.push_back({"imagecnv", std::make_unique<CImageSetDlgCnv>()});
    auto text = std::make_unique<CTextDlg>();
    text->m_Edit->setPlainText(QString::fromUtf8("寸法 12.5 mm\nline two"));
    dialogs.push_back({"text", std::move(text)});
    return dialogs;
}

// The parameter is the language, 0 for Japanese and 1 for English. The English module belongs to
// the fixture and theApp only borrows a pointer to it, so TearDown clears that pointer before the
// members are destroyed.
class DialogScreensTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        m_English = CResourceModule::LoadFile(BinaryDir() + "/" + kEnglishResourceFile);
        theApp.m_EnglishResource = m_English.get();
    }
    void TearDown() override { theApp.m_EnglishResource = nullptr; }

    CDialogTestEnvironment m_Env;
    std::unique_ptr<CResourceModule> m_English;
};

// Every text the shown dialog shows is whole, and in English spells colour
// as the program's other texts do; with ZM_DIALOG_SHOTS set its picture
// goes there as <name>_<ja|en>.png.
void CheckTextsAndShoot(const char* name, QWidget& dialog, int language)
{
    // Shown first, because a widget gets its final layout, and with it the room for its texts,
    // only when it is shown.
    dialog.show();
    QCoreApplication::processEvents();  // the views lay out their lines as shown
    for (const zmtest::SHOWNTEXT& shown : zmtest::ShownTexts(dialog)) {
        const std::string where = zmtest::DescribeShownText(name, shown);
        EXPECT_GE(shown.has, shown.needs) << where;
        if (language) {
            // Searching without the first letter catches both "Colour" and "colour".
            EXPECT_FALSE(shown.text.contains(QStringLiteral("olour"))) << where;
        }
    }
    zmtest::ShootIfAsked(name, dialog, language);
    // Hidden but not destroyed: a caller may show the same dialog again, as the options test does
    // for each page.
    dialog.hide();
}

TEST_P(DialogScreensTest, TextsFitAndPicturesAreWritten)
{
    // The language has to be in place before MakeDialogs runs; a dialog built earlier would keep
    // the texts of the previous one.
    theApp.m_Language = GetParam();
    ASSERT_NE(theApp.m_EnglishResource, nullptr);
    for (NAMEDDIALOG& d : MakeDialogs())
        CheckTextsAndShoot(d.name, *d.dialog, GetParam());
}

// The host the control panel opens for the camera.
std::unique_ptr<QWidget> MakeImageSettingsHost(const CCameraContext& camera)
{
    // The choice rests on the camera's kind, so the camera must be installed and its type set
    // before this is called.
    if (camera.IsInGaAsKind())
        return std::make_unique<CImageSetDlgInGaAs>();
    return std::make_unique<CImageSetDlgVisibleLight>();
}

// The image-settings hosts on simulated cameras of a few kinds: infrared
// and visible-light heads, a colour USB2 camera (Bayer panel), a mask
// camera with a histogram, a USB3-J5 head whose correction has a threshold.
TEST_P(DialogScreensTest, ImageSettingsHostsShowTheirPanels)
{
    theApp.m_Language = GetParam();
    CCameraContext& camera = theApp.m_Camera[0];
    // These lambdas capture nothing, so they convert to the plain function pointer in the case
    // table.
    auto j5 = [](CCameraContext& c, int32_t k) { zmtest::InstallSimJ5(c, k); };
    auto usb2 = [](CCameraContext& c, int32_t k) { zmtest::InstallSimUsb2(c, k); };
    auto head = [](CCameraContext& c, int32_t k) {
        zmtest::InstallInto<zmtest::CSimJ5Head>(c, c.m_pJ5, k)->OfferCorrection(4095, 2000, 1);
    };
    struct {
        const char* name;
        int32_t kind;
        int32_t color;
        void (*install)(CCameraContext&, int32_t);
    } cases[] = {
        {"imageset_ingaas_j5_19", 19, 0, j5},           {"imageset_ingaas_kez_7", 7, 0, usb2},
        {"imageset_visible_j5_60", 60, 0, j5},          {"imageset_visible_usb2_96", 96, 0, usb2},
        {"imageset_colour_usb2_123", 123, 2, usb2},     {"imageset_mask_usb2_4", 4, 1, usb2},
        {"imageset_threshold_j5_19", 19, 1, head},
    };
    auto histogram = std::make_shared<HISTOGRAMBUFFER>();
    // A bell curve with its peak of 1000 at level 1400. At level 1900 the exponent is -250000 /
    // 200000 = -1.25, which gives 286; at level 0 the count rounds down to 0.
    for (int32_t level = 0; level < 4096; ++level)
        histogram->Counts.push_back(uint32_t(1000.0 * std::exp(-(level - 1400.0) * (level - 1400.0) / 200000.0)));
    for (const auto& c : cases) {
        // The camera comes first: its bit depth is asked for below, and the choice of host depends
        // on its kind.
        c.install(camera, c.kind);
        camera.m_Type = c.kind;
        camera.m_Color = c.color;
        camera.m_HistogramFlg = 1;
        camera.m_HistogramMin = 0;
        // One past the highest level, so a 12-bit sensor gives 4096.
        camera.m_HistogramMax = 1 << camera.GetSensorBitDepth();
        camera.SetHistogramBuffer(histogram);
        std::unique_ptr<QWidget> host = MakeImageSettingsHost(camera);
        CheckTextsAndShoot(c.name, *host, GetParam());
        // The host goes before the histogram and the camera, so its panels are never left with a
        // camera that has been freed.
        host.reset();
        camera.SetHistogramBuffer(nullptr);
        // Only one of the two was installed; resetting the empty pointer does nothing, so the loop
        // need not know which.
        camera.m_pJ5.reset();
        camera.m_pUsb2.reset();
        camera.m_Type = camera.m_Kind = 0;
        camera.m_Color = 0;
        camera.m_HistogramFlg = camera.m_HistogramMin = camera.m_HistogramMax = 0;
    }
}

// The camera-mode dialog and popup on a simulated USB3-J5 camera with a
// stored custom preset, and the quick save popup.
TEST_P(DialogScreensTest, CameraModeDialogsAndSavePopup)
{
    theApp.m_Language = GetParam();
    CTempFolder folder;
    // Points the data folder at a temporary one, so that files of the dialogs stay away from the
    // real data. The path needs its closing slash because file names are appended to it.
    CopyText(theApp.m_DataFolder, QString::fromStdString(folder.Path() + "/").toStdU16String());
    CCameraContext& camera = theApp.m_Camera[0];
    zmtest::CSimJ5Camera* sim = zmtest::InstallSimJ5(camera, 60);
    // The simulated source gets the sensor size of kind 60, so the sizes offered by the dialogs
    // agree with the camera's kind.
    const KINDSIZE sensor = CamKind::GetSensorSize(60);
    sim->source.SetSize(sensor.width, sensor.height);
    sim->SetAnswer("CheckColorModeA", 1);
    sim->SetAnswer("CheckColorModeB", 1);
    sim->SetAnswer("GetMaxDeviceCount", 2);
    camera.m_Type = 60;
    camera.m_SizeEH = 1024;
    camera.m_SizeEV = 768;
    {
        // The braces end each dialog's life before the next is built, and all three are gone
        // before the camera object is destroyed below.
        CCameraSetDlg dialog;
        CheckTextsAndShoot("cameraset", dialog, GetParam());
    }
    {
        CCameraSetDlgS popup;
        CheckTextsAndShoot("cameraset_s", popup, GetParam());
    }
    {
        CSaveSetDlg popup;
        CheckTextsAndShoot("saveset", popup, GetParam());
    }
    camera.DestroySdkObject();
    camera.m_Type = camera.m_Kind = 0;
    camera.m_SizeEH = camera.m_SizeEV = 0;
    // An empty string again, since the temporary folder disappears at the end of the test.
    theApp.m_DataFolder[0] = 0;
}

// The image-tool popups: the auto-iris and binarisation popups, the focus
// meter at mid-scale and the multi-focus window with a result of two frames.
TEST_P(DialogScreensTest, ImageToolPopupsShowTheirControls)
{
    theApp.m_Language = GetParam();
    {
        CAutoIrisSetDlg autoIris;
        CheckTextsAndShoot("autoiris", autoIris, GetParam());
        CBinaryDlg binary;
        CheckTextsAndShoot("binary", binary, GetParam());
        CFocusDlg focus;
        // The meter reads this global, so it is set before the popup is shown and put back to 0
        // afterwards for the other tests.
        g_FocusValue = 150;
        CheckTextsAndShoot("focus", focus, GetParam());
    }
    g_FocusValue = 0;
    CMultiFocusDlg window;
    CDibImage frames[2];
    for (int f = 0; f < 2; ++f) {
        ASSERT_TRUE(frames[f].Create(800, 600, 24));
        for (int32_t y = 0; y < 600; ++y)
            for (int32_t x = 0; x < 800; ++x) {
                uint8_t* p = frames[f].PictureRow(y) + 3 * x;
                // Frame 0 is sharp in the left half and frame 1 in the right, so a combined
                // picture has to take one half from each.
                const bool sharp = (x < 400) == (f == 0);
                // The sharp half is a chequerboard of 4 pixel squares, 40 and 230. The other half
                // is flat at 135, their mean, so the halves differ in detail and not in average
                // brightness.
                const int v = sharp ? (((x / 4 + y / 4) & 1) ? 230 : 40) : 135;
                p[0] = uint8_t(v);
                // The gradients give each place its own colour. The largest values are 115 + 119 =
                // 234 here and 115 + 114 = 229 below, so neither byte wraps.
                p[1] = uint8_t(v / 2 + y / 5);
                p[2] = uint8_t(v / 2 + x / 7);
            }
        // Every frame needs its own start, and the wait below lets the first frame finish before
        // the second is handed over.
        window.OnStart();
        window.ProcessFrame(&frames[f]);
        // The second frame passes this wait at once; its end is awaited after the loop, where the
        // picture and the save button must both be ready. Each wait gives up after 10 seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.m_Start->isEnabled() || f == 1; }, 10000));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.m_SaveButton->isEnabled() && !window.Picture().isNull(); }, 10000));
    CheckTextsAndShoot("multifocus", window, GetParam());
}

// The single image-settings page of a video device, and the two
// monitor-output dialogs on simulated USB2 cameras.
TEST_P(DialogScreensTest, ImageSettingsPageAndMonitorOutputDialogs)
{
    theApp.m_Language = GetParam();
    CCameraContext& camera = theApp.m_Camera[0];
    zmtest::InstallSimVideo(camera);
    camera.m_Type = camera.m_Kind = 1;
    camera.m_Color = 2;
    {
        CImageSetDlg page;
        CheckTextsAndShoot("imageset_page_video_1", page, GetParam());
    }
    // The page above was destroyed at the end of its block, so the capture object can go before
    // the USB2 cameras are installed.
    camera.m_pCapture.reset();
    for (int32_t kind : {120, 121}) {
        zmtest::CSimUsb2Camera* sim = zmtest::InstallSimUsb2(camera, kind);
        camera.m_Type = kind;
        // The registers are filled before the dialog is built, so it finds these values when it
        // reads them. The sim pointer is valid only until m_pUsb2 is reset at the end of the pass.
        sim->fpga.Write(24, 3);
        sim->fpga.Write(82, 0x0080);
        std::unique_ptr<QWidget> dialog;
        if (kind == 120)
            dialog = std::make_unique<CImageSetDlgVGA>();
        else
            dialog = std::make_unique<CImageSetDlgVGA2>();
        CheckTextsAndShoot(kind == 120 ? "monitor_output_120" : "monitor_output2_121", *dialog, GetParam());
        // The dialog first, then the camera it works on.
        dialog.reset();
        camera.m_pUsb2.reset();
    }
    camera.m_Type = camera.m_Kind = 0;
    camera.m_Color = 0;
}

// The exposure, gain and black-level panels in their hosts, and the quick
// gain and shutter popup.
TEST_P(DialogScreensTest, ExposureAndGainPanelsShow)
{
    theApp.m_Language = GetParam();
    CCameraContext& camera = theApp.m_Camera[0];
    struct {
        const char* name;
        int32_t kind;
        bool j5;
    } cases[] = {{"imageset_panels_j5_60", 60, true}, {"imageset_panels_j5_14", 14, true},
                 {"imageset_panels_kez_3", 3, false}, {"imageset_panels_kez_84", 84, false}};
    for (const auto& c : cases) {
        if (c.j5) {
            auto* sim = zmtest::InstallInto<zmtest::CPanelJ5Camera>(camera, camera.m_pJ5, c.kind);
            // A return value of 1 is set for the availability queries and also for the three
            // exposure getters, whose actual values travel separately as outputs and are set
            // below.
            for (const char* op : {"IsExposureSecAvailable", "IsShortExposureModeAvailable", "IsPgaGainAvailable",
                                   "IsBlackLevelAvailable", "IsConversionGainAvailable", "IsColorSensor",
                                   "GetExposureSecMin", "GetExposureSecMax", "GetExposureSec"})
                sim->SetAnswer(op, 1);
            sim->SetOutput("GetExposureSecMin", 0.00002);
            sim->SetOutput("GetExposureSecMax", 2.0);
            sim->SetOutput("GetExposureSec", 0.0125);
            sim->SetAnswer("GetPgaGainMax", 3);
            sim->SetAnswer("GetBlackLevelMax", 4095);
            // One label for each gain index from 0 up to the maximum of 3 answered above.
            sim->m_PgaLabels = {{0, u"0.66"}, {1, u"1.0"}, {2, u"2.0"}, {3, u"4.0"}};
            sim->SetAnswer("GetExposureTimeUsMax", 20000);
        } else {
            zmtest::InstallSimUsb2(camera, c.kind);
        }
        camera.m_Type = c.kind;
        camera.m_Color = 2;
        camera.m_Exposure = 3000;
        std::unique_ptr<QWidget> host = MakeImageSettingsHost(camera);
        CheckTextsAndShoot(c.name, *host, GetParam());
        host.reset();
        // The quick popup is checked on one camera only. It reuses the camera still installed for
        // kind 60, so it must come after the host is gone and before the reset below.
        if (c.kind == 60) {
            CImageSetDlgS popup;
            CheckTextsAndShoot("imageset_s", popup, GetParam());
        }
        camera.m_pJ5.reset();
        camera.m_pUsb2.reset();
        camera.m_Type = camera.m_Kind = 0;
        camera.m_Color = 0;
    }
}

// The read-out mode and thermal panels in the host of kinds 2, 14, 16, 17
// and 24, with every capability the panels ask for answered yes.
TEST_P(DialogScreensTest, ReadoutAndThermalPanelsShowInTheirHosts)
{
    theApp.m_Language = GetParam();
    CCameraContext& camera = theApp.m_Camera[0];
    // The readings are written straight into the camera, so the panels have temperatures to show
    // without a measurement having run.
    camera.m_SensorTempText = u"-9.5 \u00B0C";
    camera.m_FpgaTempText = u"41.250 \u00B0C";
    camera.m_SensorTemp = -9.54;
    for (int32_t kind : {2, 14, 16, 17, 24}) {
        // Each kind gets the camera object it works with: kind 2 the ROIC, kind 17 a USB2 camera
        // with a monitor answer, the others a USB3-J5 camera.
        if (kind == 2) {
            zmtest::InstallRoic(camera, 0);
        } else if (kind == 17) {
            zmtest::InstallSimUsb2(camera, kind)->SetAnswer("GetPertierMonitor", 1600);
        } else {
            zmtest::CSimJ5Camera* j5 = zmtest::InstallSimJ5(camera, kind);
            for (const char* query : {"IsShutterModeAvailable", "IsGlobalResetAvailable", "IsHdrModeAvailable",
                                      "IsPeltierAvailable", "IsSensorTempControlAvailable",
                                      "IsSensorTempOffsetAvailable", "IsFpgaTemperatureAvailable", "GetShutterMode"})
                j5->SetAnswer(query, 1);
        }
        camera.m_Type = kind;
        auto host = std::make_unique<CImageSetDlgInGaAs>();
        if (kind == 17)
            static_cast<CPartsPertierVoltageDlg*>(host->m_Panels[13])->OnTimer();
        CheckTextsAndShoot(("imageset_readout_thermal_" + std::to_string(kind)).c_str(), *host, GetParam());
        host.reset();
        // All three pointers are cleared whichever was installed, so the next kind starts with no
        // camera.
        camera.m_pJ5.reset();
        camera.m_pUsb2.reset();
        camera.m_pRoic.reset();
        camera.m_Type = camera.m_Kind = 0;
    }
    // The readings would otherwise still be shown by dialogs that later tests open on this camera.
    camera.m_SensorTempText.clear();
    camera.m_FpgaTempText.clear();
    camera.m_SensorTemp = 0.0;
}

// The profile window with four curves, on black and on white.
TEST_P(DialogScreensTest, ProfileWindowShowsFourCurves)
{
    theApp.m_Language = GetParam();
    const int32_t index = theApp.m_ProfileList.Append();
    // The reference stays good because nothing is appended to the list until the entry is removed
    // at the end of the test.
    PROFILEENTRY& entry = *theApp.m_ProfileList.At(index);
    for (int i = 0; i < 600; ++i)
        entry.Samples.push_back({uint16_t(100 + i / 6), uint16_t(200 - i / 4), uint16_t(i * 7 % 256),
                                 uint16_t(128 + (i / 20 % 2) * 60)});
    for (const bool white : {false, true}) {
        CProfileDlg dialog;
        // The entry is tied to its window before InitControls runs. The pointer refers to a local
        // dialog, so each pass sets it anew.
        entry.Window = &dialog;
        dialog.InitControls();
        for (int id = 1188; id <= 1191; ++id)
            if (id != 1191 || white)
                dialog.findChild<QCheckBox*>(QString::number(id))->click();
        CheckTextsAndShoot(white ? "profile_white" : "profile_black", dialog, GetParam());
    }
    // Takes away the entry appended above, and with it the pointer to the last, already destroyed
    // dialog.
    theApp.m_ProfileList.RemoveLast();
}

// The control panel with every section open, on screens of each resolution
// the text-fit checks cover (its font as many pixels as there): each row of
// each section is whole inside its section's frame, clear of the next
// header, and whole in its width.
TEST_P(DialogScreensTest, ControlPanelRowsAreWholeInEverySection)
{
    theApp.m_Language = GetParam();
    // A copy of the user's section order and open states, put back at the end; the loop below
    // opens all sections in default order.
    const CATEGORYOPTIONS category = theApp.m_Category;
    for (int s = 0; s < CONTROL_SECTION_COUNT; ++s) {
        theApp.m_Category.Number[s] = s;
        theApp.m_Category.Show[s] = 1;
    }
    for (const int dpi : zmtest::kTextFitDpis) {
        // Set before the panel is created, so that it is built for this resolution.
        theApp.m_DpiX = theApp.m_DpiY = dpi;
        CControlDlg panel;
        panel.Create(&m_Env.m_Main);
        QFont font = panel.font();
        // The test screen keeps its own resolution, so the font is enlarged instead: 9 points
        // become 13.5 at 144 DPI, which takes up as many pixels as on a real screen of that kind.
        font.setPointSizeF(font.pointSizeF() * dpi / 96);
        panel.setFont(font);
        // Laid out again because the larger font changes the header and row heights;
        // ContentHeight, read next, depends on them.
        panel.Layout();
        // Tall enough for the whole column.
        panel.resize(MulDiv(200, dpi, 96), panel.LastLayout().ContentHeight + 20);
        // The main window is made as large as the panel it holds, so it does not cut off the lower
        // sections.
        m_Env.m_Main.resize(panel.size());
        m_Env.m_Main.show();
        panel.show();
        QCoreApplication::processEvents();
        // With a scroll bar the column would be narrower, and the width checks below would measure
        // another layout.
        ASSERT_FALSE(panel.ScrollBar()->isVisible()) << dpi;
        const std::string at = " at " + std::to_string(dpi) + " dpi";
        for (const zmtest::SHOWNTEXT& shown : zmtest::ShownTextHeights(panel))
            EXPECT_GE(shown.has, shown.needs) << "height of " << zmtest::DescribeShownText("control panel", shown) << at;
        for (const zmtest::SHOWNTEXT& shown : zmtest::ShownTexts(panel))
            EXPECT_GE(shown.has, shown.needs) << "width of " << zmtest::DescribeShownText("control panel", shown) << at;
        // One picture is enough, and the others would be written under the same name.
        if (dpi == 96)
            zmtest::ShootIfAsked("control_panel", panel, GetParam());
        // Hidden while the panel still exists; the panel is destroyed at the end of each pass and
        // the next pass makes a new one.
        m_Env.m_Main.hide();
    }
    theApp.m_DpiX = theApp.m_DpiY = 96;
    theApp.m_Category = category;
}

// The options dialog on each of its five pages.
TEST_P(DialogScreensTest, OptionPagesShowTheirTexts)
{
    theApp.m_Language = GetParam();
    // The options dialog also depends on the Japanese module and the selected language, so both
    // are remembered here, replaced before it is built, and restored at the end.
    const CResourceModule* japanese = theApp.m_JapaneseResource;
    const int32_t select = theApp.m_LanguageSelect;
    theApp.m_JapaneseResource = GetJapaneseResource();
    theApp.m_LanguageSelect = GetParam();
    COptionSetDlg dialog;
    const char* pages[] = {"options_save", "options_thumbnail", "options_slideshow", "options_design",
                           "options_2cam"};
    int page = 0;
    // The iterator visits nested entries as well as top-level ones, parents before children.
    // Selecting an entry opens its page, so the names above must follow the order of the tree.
    for (QTreeWidgetItemIterator it(dialog.m_Tree); *it; ++it) {
        dialog.m_Tree->setCurrentItem(*it);
        // Stops before pages is read past its end if the tree has gained an entry; the check after
        // the loop catches a tree with fewer.
        ASSERT_LT(page, 5);
        CheckTextsAndShoot(pages[page++], dialog, GetParam());
    }
    EXPECT_EQ(page, 5);
    theApp.m_JapaneseResource = japanese;
    theApp.m_LanguageSelect = select;
}

// The picture save dialog, Qt's own labels in the program's language: its
// texts whole, each file type named once.
TEST_P(DialogScreensTest, SaveDialogNamesEachTypeOnce)
{
    theApp.m_Language = GetParam();
    // Qt's own buttons and labels take their texts from this translation, so it must be in place
    // before the dialog is built.
    ASSERT_TRUE(theApp.m_QtTranslation.Apply(GetParam()));
    CTempFolder folder;
    {
        CMyFileDialog dialog(nullptr, FromUtf8(folder / "shot.bmp"), theApp.LoadText(3059), 1);
        ASSERT_EQ(dialog.nameFilters().size(), 5);
        for (const QString& type : dialog.nameFilters())
            EXPECT_EQ(type.count(QStringLiteral("(*.")), 1) << type.toStdString();
        CheckTextsAndShoot("savedialog", dialog, GetParam());
    }
    // Qt's translation applies to the whole process, so it goes back to English after either run,
    // once the dialog is gone.
    theApp.m_QtTranslation.Apply(LANGUAGE_ENGLISH);
}

// Runs each test above twice and ends its name in the language, so a failure reads for example
// TextsFitAndPicturesAreWritten/English.
INSTANTIATE_TEST_SUITE_P(Languages, DialogScreensTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param ? std::string("English") : std::string("Japanese"); });

}  // namespace
