// The monitor-output dialogs in the running program on the USB2 cameras that
// drive a monitor themselves: the control panel's item 8 opens the dialog of
// the camera's register layout over the live picture, a figure typed there
// reaches the camera's FPGA registers at once, and the dialog shows what the
// camera holds each time it opens (the program keeps no copy).
#include "camera/CameraContext.h"
#include "camera/CameraKind.h"
#include "dialogs/ImageSetDlgVGA.h"
#include "dialogs/ImageSetDlgVGA2.h"
#include "dialogs/ModalDialogRunner.h"
#include "drivers/usb2/RadUvaQK54Sdk.h"
#include "drivers/usb2/RadUvaRH54Sdk.h"
#include "shell/MainDlg.h"
#include "tests/e2e/LiveE2eApp.h"
#include "tests/support/Watchdog.h"
#include "view/ImageDlg.h"

#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <map>

using namespace zmtest;

namespace {

constexpr int32_t kItemMonitorSettings = 8;
constexpr int kCentreXEdit = 1502;  // centre X of the first figure

using Registers = std::map<uint32_t, uint32_t>;

struct MONITORCASE {
    int32_t kind;
    int32_t dialogId;
    const char* path;
    Registers before;    // the camera's registers as it comes
    int typed;           // centre X typed into the dialog
    Registers after;     // the registers the typed centre leaves
    Registers outside;   // set behind the program's back before the second opening
    const char* shown;   // what the second opening shows
};

// Kind 120: centre X lies in bits 8-15 of 80 and bits 0-2 of 82 (3000 keeps
// its low 11 bits, 952); the low byte of 80 and the on bit 7 of 82 stay.
// Kind 121: centre X is register 20 of its own, held to 0..2047.
const MONITORCASE kCases[] = {
    {CAMKIND_QK54, IDD_IMAGESET_VGA, "monitor-vga", {{80, 0x0012}, {82, 0x0080}}, 3000,
     {{80, 0xB812}, {82, 0x0083}}, {{80, 0x6412}, {82, 0x0081}}, "356"},
    {CAMKIND_RH54, IDD_IMAGESET_VGA2, "monitor-vga2", {{17, 1}, {20, 40}}, 3000, {{17, 1}, {20, 2047}},
     {{20, 777}}, "777"},
};

bool IsDialogOfKind(int32_t kind, int32_t id, QDialog& dialog)
{
    if (kind == CAMKIND_QK54)
        return id == IDD_IMAGESET_VGA && dynamic_cast<CImageSetDlgVGA*>(&dialog);
    return id == IDD_IMAGESET_VGA2 && dynamic_cast<CImageSetDlgVGA2*>(&dialog);
}

bool IsOwnDriverOfKind(int32_t kind, const CZCMSdkLib* driver)
{
    if (kind == CAMKIND_QK54)
        return dynamic_cast<const CRadUvaQK54Sdk*>(driver) != nullptr;
    return dynamic_cast<const CRadUvaRH54Sdk*>(driver) != nullptr;
}

// Opens the dialog with the panel's item 8; work() sees it shown and the
// dialog is left with Cancel. The id it was opened by, 0 when none.
int32_t OpenMonitorDialog(CLiveE2eApp& app, int32_t kind, const std::function<void(QDialog&)>& work)
{
    int32_t opened = 0;
    SetModalDialogDriver([&](int32_t id, QDialog& dialog) {
        opened = IsDialogOfKind(kind, id, dialog) ? id : -id;
        dialog.show();
        CLiveE2eApp::Pump(50);
        work(dialog);
        dialog.findChild<QPushButton*>(QStringLiteral("2"))->click();
    });
    app.ClickItem(kItemMonitorSettings);
    SetModalDialogDriver({});
    return opened;
}

void SetRegisters(CSimUsb2Device& device, const Registers& registers)
{
    std::lock_guard<std::mutex> lock(device.Lock());
    for (const auto& [reg, value] : registers)
        device.m_Fpga[reg] = value;
}

Registers RegistersOf(CSimUsb2Device& device, const Registers& which)
{
    std::lock_guard<std::mutex> lock(device.Lock());
    Registers held;
    for (const auto& entry : which)
        held[entry.first] = device.m_Fpga[entry.first];
    return held;
}

QLineEdit* CentreX(QDialog& dialog)
{
    return dialog.findChild<QLineEdit*>(QString::number(kCentreXEdit));
}

}  // namespace

TEST(MonitorOutputE2e, ItemEightOpensTheLayoutsDialogAndFiguresGoStraightToTheCamera)
{
    for (const MONITORCASE& c : kCases) {
        SCOPED_TRACE(c.path);
        CWatchdog watchdog(std::chrono::seconds(120));
        LIVECAMERAS cameras{c.kind, 1, 1280, 1024, 10};
        cameras.Usb2Model.fpga16 = true;
        CLiveE2eApp app(c.path, LiveLanguage::Japanese, cameras);
        app.StoreCameraWindow(c.kind, 1280, 1024);
        const std::shared_ptr<CSimUsb2Device> device = app.Devices().Usb2Device(0);
        ASSERT_NE(device, nullptr);
        SetRegisters(*device, c.before);
        app.Run([&](CMainDlg& main) {
            ASSERT_EQ(theApp.m_Camera[0].m_Kind, c.kind);
            EXPECT_TRUE(IsOwnDriverOfKind(c.kind, CLiveE2eApp::Usb2Of(0)));
            EXPECT_TRUE(CLiveE2eApp::FramesGoThrough(main.m_ImageDlg[0])) << "frames sent " << device->FramesSent();

            EXPECT_EQ(OpenMonitorDialog(app, c.kind,
                                        [&](QDialog& dialog) {
                                            QLineEdit* edit = CentreX(dialog);
                                            ASSERT_NE(edit, nullptr);
                                            ASSERT_TRUE(edit->isEnabled());  // its registers were read
                                            edit->setText(QString::number(c.typed));
                                            EXPECT_EQ(RegistersOf(*device, c.after), c.after);
                                        }),
                      c.dialogId);

            // The camera changes; the next opening shows the camera's figure.
            SetRegisters(*device, c.outside);
            EXPECT_EQ(OpenMonitorDialog(app, c.kind,
                                        [&](QDialog& dialog) {
                                            ASSERT_NE(CentreX(dialog), nullptr);
                                            EXPECT_EQ(CentreX(dialog)->text(), QString::fromLatin1(c.shown));
                                        }),
                      c.dialogId);
            EXPECT_TRUE(CLiveE2eApp::FramesGoThrough(main.m_ImageDlg[0]));  // still live
        });
        EXPECT_EQ(device->LiveHandles(), 0);
    }
}
