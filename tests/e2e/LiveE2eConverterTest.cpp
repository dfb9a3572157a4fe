// The analogue video converter boxes live in the image window: the program
// opens the stored box with the format of its image size, its frames of two
// fields show with the first field's lines on the even rows and the
// second's on the odd rows (each line carries its field and line number),
// in colour from the luma-chroma words; and the control panel's filter item
// opens the box's settings dialog, whose channel and brightness changes
// reach the box and whose Cancel puts box and settings back.
#include "app/ModelSettings.h"
#include "camera/CameraKind.h"
#include "dialogs/ImageSetDlgCnv.h"
#include "dialogs/ModalDialogRunner.h"
#include "drivers/usb2/ZCMSdkLib.h"
#include "platform/KeyStore.h"
#include "shell/MainDlg.h"
#include "tests/e2e/E2eInput.h"
#include "tests/e2e/LiveE2eApp.h"
#include "tests/support/SimConverterBox.h"
#include "tests/support/Watchdog.h"
#include "view/ImageDlg.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace zmtest;

namespace {


struct BOXRUN {
    int32_t kind;
    int32_t width, height;
    int32_t color;      // "Color": 2 colour from the luma-chroma words, 0 grey
    int32_t firstLine;  // the first active line of each field in the box's format
};

// The box's line stamp as the picture shows row `row`: the luma of its first
// four pixels (a neutral chroma leaves them grey).
SIMCNVSTAMP ShownStamp(const QImage& picture, int row)
{
    uint8_t luma[4];
    for (int i = 0; i < 4; ++i)
        luma[i] = uint8_t(qGreen(picture.pixel(i, row)));
    return CSimConverterBox::ReadStamp(luma, 1);
}

class CBoxApp {
public:
    explicit CBoxApp(const BOXRUN& run, const char* path)
        : m_App(path, LiveLanguage::English,
                {run.kind, 1, run.width, run.height, 30, CSimConverterBox::Model(run.kind != CAMKIND_CNV)})
    {
        m_Device = m_App.Devices().Usb2Device(0);
        if (m_Device)
            CSimConverterBox::Equip(*m_Device);
        m_App.StoreCameraWindow(run.kind, run.width, run.height);
        m_App.WriteSetting(u"Camera1", u"Color", QString::number(run.color));
    }
    CLiveE2eApp m_App;
    std::shared_ptr<CSimUsb2Device> m_Device;
};

// The picture shows the box's fields interleaved, top line first: even
// lines from field 1, odd lines from field 2, each from the field's first
// active line on (the grey picture of the fixed box too: its model starts
// with the vertical mirror on, which turns the box's top-first lines
// upright).
void ExpectFieldsInterleaved(const CImageDlg& window, const BOXRUN& run)
{
    const QImage picture = window.GetBackBuffer();
    ASSERT_EQ(picture.height(), run.height);
    for (int row = 0; row < run.height; ++row) {
        const SIMCNVSTAMP stamp = ShownStamp(picture, row);
        ASSERT_EQ(stamp.field, 1 + row % 2) << "row " << row;
        ASSERT_EQ(stamp.line, run.firstLine + row / 2) << "row " << row;
    }
}

void ExpectLive(const BOXRUN& run, const char* path)
{
    CWatchdog watchdog(std::chrono::seconds(90));
    CBoxApp box(run, path);
    ASSERT_NE(box.m_Device, nullptr);
    box.m_App.Run([&](CMainDlg& main) {
        const CZCMSdkLib* camera = CLiveE2eApp::Usb2Of(0);
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->m_ActiveWidth, run.width);
        EXPECT_EQ(camera->m_ActiveLines, run.height);
        CImageDlg& window = main.m_ImageDlg[0];
        box.m_App.ZoomTo("100%");
        // Frames keep coming: the stamp's frame number moves on.
        const uint32_t sent = box.m_Device->FramesSent();
        ASSERT_TRUE(CLiveE2eApp::WaitFor([&] { return box.m_Device->FramesSent() > sent + 3; }));
        // A frame drawn whole at 100 %.
        ASSERT_TRUE(CLiveE2eApp::WaitFor([&] { return window.GetViewState().ZoomPercent == 100; }));
        ASSERT_TRUE(CLiveE2eApp::WaitForFreshDraw(window)) << "no frame drawn at 100 %";
        ExpectFieldsInterleaved(window, run);
        const QRgb colour = window.GetBackBuffer().pixel(run.width / 2, 1);
        if (run.color == 2) {
            EXPECT_GT(qRed(colour), qGreen(colour) + 50) << std::hex << colour;
            EXPECT_GT(qBlue(colour), qGreen(colour) + 50) << std::hex << colour;
        } else {
            EXPECT_EQ(qGray(colour), SIMCNV_COLOUR_LUMA) << std::hex << colour;
        }
        box.m_App.Shot("live");
    });
}

}  // namespace

TEST(ConverterLivePathE2e, ColourBoxAt720x480ShowsItsFieldsInterleaved)
{
    ExpectLive({CAMKIND_CNV, 720, 480, 2, 12}, "cnv720");
}

TEST(ConverterLivePathE2e, ColourBoxAt768x576ShowsItsFieldsInterleaved)
{
    ExpectLive({CAMKIND_CNV, 768, 576, 2, 14}, "cnv768");
}

TEST(ConverterLivePathE2e, FixedBoxAt720x480ShowsItsFieldsInterleaved)
{
    ExpectLive({CAMKIND_RU63ORE, 720, 480, 0, 12}, "bore720");
}

// The control panel's filter item opens the box's dialog on the live box:
// a channel and a brightness change reach the box; Cancel puts both back,
// and the settings the dialog zeroed.
TEST(ConverterLivePathE2e, PanelOpensTheBoxDialogAndCancelPutsBoxAndSettingsBack)
{
    CWatchdog watchdog(std::chrono::seconds(90));
    const BOXRUN run{CAMKIND_CNV, 720, 480, 2, 12};
    CBoxApp box(run, "cnvdialog");
    // The model's kept filter settings, as a confirmed settings dialog
    // leaves them.
    CKeyStore store(box.m_App.KeyStorePath());
    ASSERT_TRUE(store.Write({{ModelSettingsKey(run.kind) + u"\\Filter",
                              {KEYVALUE::Dword(u"Brightness", 12), KEYVALUE::Dword(u"Sharpness", 4)}}}));
    CSimUsb2Device& device = *box.m_Device;
    box.m_App.Run([&](CMainDlg&) {
        CCameraContext& camera = theApp.m_Camera[0];
        ASSERT_EQ(camera.m_Brightness, 12);
        int32_t seenBrightness = -1;
        const char* made = "none";
        SetModalDialogDriver([&](int32_t id, QDialog& dialog) {
            auto* cnv = dynamic_cast<CImageSetDlgCnv*>(&dialog);
            made = id == IDD_IMAGESET_CNV && cnv ? "converter" : "other";
            if (!cnv)
                return dialog.reject();
            seenBrightness = camera.m_Brightness;  // zeroed while the box does the picture
            dialog.findChild<QRadioButton*>("1128")->click();
            dialog.findChild<QLineEdit*>("4014")->setText("200");
            dialog.findChild<QLineEdit*>("4026")->setText("9");
            EXPECT_EQ(CSimConverterBox::Register(device, 0), 8);
            EXPECT_EQ(CSimConverterBox::Register(device, 32), 3);
            EXPECT_EQ(CSimConverterBox::Register(device, 9), 200);
            EXPECT_EQ(camera.m_Sharpness, 9);
            const QString shot = TourShotName("cnvdialog", 1, "dialog", box.m_App.English());
            if (!shot.isEmpty())
                dialog.grab().save(shot);
            dialog.findChild<QPushButton*>("2")->click();
        });
        box.m_App.ClickItem(kItemFilterSettings);
        SetModalDialogDriver({});
        EXPECT_STREQ(made, "converter");
        EXPECT_EQ(seenBrightness, 0);
        EXPECT_EQ(CSimConverterBox::Register(device, 0), 0);
        EXPECT_EQ(CSimConverterBox::Register(device, 32), 0);
        EXPECT_EQ(CSimConverterBox::Register(device, 9), 0x80);
        EXPECT_EQ(camera.m_Brightness, 12);
        EXPECT_EQ(camera.m_Sharpness, 4);
        EXPECT_EQ(camera.FrameSettings()->Sharpness, 4);
    });
}
