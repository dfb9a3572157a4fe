// The camera-mode dialog on simulated cameras: lists by kind, a custom
// region applied and stored as a new preset, a refused region, the stop and
// restart messages around OK, a kind change, the linked second camera and
// the firmware text.
#include "dialogs/CameraSetDlg.h"

#include "app/ModelSettings.h"
#include "app/ZurazuzApp.h"
#include "camera/CameraContext.h"
#include "platform/KeyStore.h"
#include "platform/WideText.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SimCameras.h"
#include "tests/support/TempFolder.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace zmtest;

namespace {

// Gathers the item texts in list order, so that one comparison checks the entries, their order and
// their number at once.
QStringList Lines(const QComboBox* box)
{
    QStringList lines;
    for (int i = 0; i < box->count(); ++i)
        lines << box->itemText(i);
    return lines;
}

// Puts a camera of the application back to stopped, with no kind and an empty region. theApp
// outlives the fixture, so what a test leaves in the camera would otherwise reach the next one.
void ResetCamera(CCameraContext& camera)
{
    camera.DestroySdkObject();
    camera.m_Type = camera.m_Kind = 0;
    camera.m_Device = camera.m_Color = camera.m_SubSample = camera.m_Timer = camera.m_Clock = 0;
    camera.m_SizeEH = camera.m_SizeEV = camera.m_SizeEHS = camera.m_SizeEVS = 0;
    camera.m_BayerMode = 0;
    camera.m_CaptureMode = CAPTURE_STOPPED;
}

class CameraSetDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The presets a test applies are written below this folder, which is new for each test, so
        // no stored preset carries over.
        CopyText(theApp.m_DataFolder, QString::fromStdString(m_Folder.Path() + "/").toStdU16String());
        // The stand-in main window stops capture as the real one does.
        m_Env.m_Main.m_OnMessage = [](uint32_t message, WPARAM) {
            // Both cameras are marked stopped, so a test that finds a camera live or in trigger
            // mode after OK knows that the dialog restored the mode.
            if (message == WM_STOP_CAPTURE)
                theApp.m_Camera[0].m_CaptureMode = theApp.m_Camera[1].m_CaptureMode = CAPTURE_STOPPED;
        };
    }
    // The folder path is emptied because m_Folder ends with the fixture while theApp keeps its
    // copy of the path.
    void TearDown() override
    {
        ResetCamera(theApp.m_Camera[0]);
        ResetCamera(theApp.m_Camera[1]);
        theApp.m_DataFolder[0] = 0;
    }
    // Camera 1 as a simulated USB3-J5 camera of the kind at its sensor size.
    CSimJ5Camera* AttachJ5(int32_t kind, int32_t index = 0)
    {
        CCameraContext& camera = theApp.m_Camera[index];
        CSimJ5Camera* sim = InstallSimJ5(camera, kind);
        const KINDSIZE sensor = CamKind::GetSensorSize(kind);
        sim->source.SetSize(sensor.width, sensor.height);
        sim->SetAnswer("CheckColorModeA", 1);
        sim->SetAnswer("CheckColorModeB", 1);
        camera.m_Type = kind;
        // The record starts with 64 x 32 at offset 0, not with the sensor size, so a region
        // applied later can be told from the starting one.
        SetCameraRegion(camera);
        return sim;
    }
    static void SetCameraRegion(CCameraContext& camera)
    {
        camera.m_SizeEH = 64;
        camera.m_SizeEV = 32;
        camera.m_SizeEHS = camera.m_SizeEVS = 0;
    }
    // Keeps the message numbers in order of arrival and drops the parameters. Comparing the whole
    // vector also fails on an extra message or a changed order.
    std::vector<uint32_t> Sent() const
    {
        std::vector<uint32_t> sent;
        for (const RECORDEDMESSAGE& m : m_Env.m_Main.m_Messages)
            sent.push_back(m.Message);
        return sent;
    }
    // Types the region into the four edits and applies nothing; that takes OnOK or ApplyMode. The
    // tests call ChooseCustom beforehand.
    void SetRegion(CCameraSetDlg& dialog, SIZEPRESET r)
    {
        dialog.m_EH->setText(QString::number(r.EH));
        dialog.m_EV->setText(QString::number(r.EV));
        dialog.m_EHS->setText(QString::number(r.EHS));
        dialog.m_EVS->setText(QString::number(r.EVS));
    }
    // The custom line is the last one, so count() - 1 finds it however many presets precede it.
    // The handler is called by hand, which keeps the helper independent of the combo box signal
    // the dialog listens to.
    void ChooseCustom(CCameraSetDlg& dialog)
    {
        dialog.m_Size->setCurrentIndex(dialog.m_Size->count() - 1);
        dialog.OnSizeSelChange(dialog.m_Size->currentIndex());
    }

    // Members are destroyed in reverse order, so the environment with the main window outlives the
    // folder and the recorder.
    CDialogTestEnvironment m_Env;
    CTempFolder m_Folder;
    CMessageBoxRecorder m_Boxes;
};

TEST_F(CameraSetDlgTest, CustomRegionBecomesAPresetAndCaptureRestartsWithIt)
{
    AttachJ5(49);
    theApp.m_Camera[0].m_CaptureMode = CAPTURE_LIVE;
    CCameraSetDlg dialog;
    const QString first = Lines(dialog.m_Size)[0];
    EXPECT_EQ(Lines(dialog.m_Size), QStringList({first, QString::fromUtf8("カスタム")}));
    ChooseCustom(dialog);
    SetRegion(dialog, {1024, 512, 16, 8});
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Lines(dialog.m_Size), QStringList({first, "1024 x 512", QString::fromUtf8("カスタム")}));
    EXPECT_EQ(dialog.m_Size->currentIndex(), 1);
    const CCameraContext& camera = theApp.m_Camera[0];
    EXPECT_EQ(camera.m_SizeEH, 1024);
    EXPECT_EQ(camera.m_SizeEV, 512);
    EXPECT_EQ(camera.m_SizeEHS, 16);
    EXPECT_EQ(camera.m_SizeEVS, 8);
    EXPECT_EQ(camera.m_CaptureMode, CAPTURE_LIVE);
    // Stopped while it applies: the image window lays out the new size.
    EXPECT_EQ(Sent(), std::vector<uint32_t>({WM_STOP_CAPTURE, WM_RELAYOUT_IMAGE, WM_RESTART_CAMERA}));
    const CKeyStore store(UserKeysPath(TextView(theApp.m_DataFolder)));
    uint32_t value = 0;
    EXPECT_TRUE(store.QueryDword(ModelSettingsKey(49) + u"\\Size_01", u"EH", value));
    EXPECT_EQ(value, 1024u);
    EXPECT_TRUE(store.QueryDword(ModelSettingsKey(49), u"Size", value));
    EXPECT_EQ(value, 1u);
    EXPECT_TRUE(m_Boxes.Calls().empty());
}

// A width of 1000 is 31 * 32 + 8 and so no multiple of 32. The list stays at two lines and no
// relayout is sent, yet the capture stopped for the attempt has to resume on both cameras, each in
// its own mode.
TEST_F(CameraSetDlgTest, RefusedRegionShowsItsMessageKeepsTheCameraAndStillRestarts)
{
    AttachJ5(49);
    CCameraContext& camera = theApp.m_Camera[0];
    camera.m_CaptureMode = CAPTURE_LIVE;
    theApp.m_Camera[1].m_CaptureMode = CAPTURE_TRIGGER;
    CCameraSetDlg dialog;
    const int32_t width = camera.m_SizeEH;
    dialog.m_Subsample->setCurrentIndex(1);  // "1/2"
    ChooseCustom(dialog);
    SetRegion(dialog, {1000, 512, 16, 8});
    dialog.OnOK();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(m_Boxes.Calls().size(), 1u);
    EXPECT_EQ(m_Boxes.Calls()[0].text, QString::fromUtf8("有効水平画素数を32の倍数に設定して下さい"));
    EXPECT_EQ(camera.m_SizeEH, width);
    EXPECT_EQ(dialog.m_Size->count(), 2);
    EXPECT_EQ(Sent(), std::vector<uint32_t>({WM_STOP_CAPTURE, WM_RESTART_CAMERA}));
    EXPECT_EQ(camera.m_CaptureMode, CAPTURE_LIVE);
    EXPECT_EQ(theApp.m_Camera[1].m_CaptureMode, CAPTURE_TRIGGER);
}

// Kind 7 gets WM_RESET_CAPTURE as its last message where the J5 tests get WM_RESTART_CAMERA. A
// successful apply also greys the Apply button.
TEST_F(CameraSetDlgTest, KezFirstCameraIsResetAndApplyStaysOpen)
{
    InstallSimUsb2(theApp.m_Camera[0], 7);
    theApp.m_Camera[0].m_Type = 7;
    SetCameraRegion(theApp.m_Camera[0]);
    CCameraSetDlg dialog;
    dialog.OnApply();
    EXPECT_EQ(Sent(), std::vector<uint32_t>({WM_STOP_CAPTURE, WM_RELAYOUT_IMAGE, WM_RESET_CAPTURE}));
    EXPECT_FALSE(dialog.m_ApplyButton->isEnabled());
}

TEST_F(CameraSetDlgTest, NoCameraKindReleasesTheCameraWithoutRestart)
{
    AttachJ5(60);
    CCameraSetDlg dialog;
    dialog.m_Kind->setCurrentIndex(0);
    dialog.OnChangeKind();
    EXPECT_FALSE(theApp.m_Camera[0].HasSdkObject());
    EXPECT_EQ(Sent(), std::vector<uint32_t>({WM_STOP_CAPTURE}));
}

TEST_F(CameraSetDlgTest, LinkedSecondCameraTakesAllButItsDevice)
{
    AttachJ5(60);
    AttachJ5(60, 1);
    theApp.m_TwoCameraMode = 1;
    theApp.m_LinkFlags[LINK_CAMSET] = 1;
    CCameraContext& second = theApp.m_Camera[1];
    second.m_Device = 1;
    // The test sets the timer and baud rate in the first camera's record, not in the dialog.
    // Finding 25 and 9600 in the second shows that the link copies more than the controls changed
    // here.
    theApp.m_Camera[0].m_Timer = 25;
    theApp.m_Camera[0].m_Baudrate = 9600;
    CCameraSetDlg dialog;
    EXPECT_FALSE(dialog.m_Device->isEnabled());
    ChooseCustom(dialog);
    SetRegion(dialog, {512, 256, 8, 2});
    dialog.m_Color->setCurrentIndex(1);
    dialog.OnOK();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(second.m_SizeEH, 512);
    EXPECT_EQ(second.m_SizeEVS, 2);
    EXPECT_EQ(second.m_Color, 1);
    EXPECT_EQ(second.m_Timer, 25);
    EXPECT_EQ(second.m_Baudrate, 9600);
    EXPECT_EQ(second.m_Device, 1);
}

TEST_F(CameraSetDlgTest, ColourChangeSetsTheHistogramRangeOfTheMode)
{
    struct {
        int32_t kind;
        int32_t max;
    } cases[] = {{9, 65535}, {60, 4095}};
    for (const auto& c : cases) {
        AttachJ5(c.kind);
        CCameraContext& camera = theApp.m_Camera[0];
        camera.m_Color = 0;
        {
            // The inner block destroys this dialog before the next one opens, so the second starts
            // from the colour just applied.
            CCameraSetDlg dialog;
            dialog.m_Color->setCurrentIndex(1);
            ASSERT_EQ(dialog.ApplyMode(), 1);
        }
        EXPECT_EQ(camera.m_HistogramMax, c.max) << c.kind;
        CCameraSetDlg back;
        back.m_Color->setCurrentIndex(0);
        ASSERT_EQ(back.ApplyMode(), 1);
        EXPECT_EQ(camera.m_HistogramMax, 255);
        EXPECT_EQ(camera.m_HistogramMin, 0);
    }
}

TEST_F(CameraSetDlgTest, SubsampleListsAndTheirStoredCodes)
{
    AttachJ5(24);
    CCameraContext& camera = theApp.m_Camera[0];
    camera.m_SubSample = 1;
    {
        CCameraSetDlg dialog;
        EXPECT_EQ(Lines(dialog.m_Subsample), QStringList({"1/1", "1/2"}));
        EXPECT_EQ(dialog.m_Subsample->currentIndex(), 1);
        EXPECT_TRUE(dialog.m_Subsample->isEnabled());
        dialog.m_Subsample->setCurrentIndex(0);
        ASSERT_EQ(dialog.ApplyMode(), 1);
        EXPECT_EQ(camera.m_SubSample, 0);
    }
    // Kind 37: the Bayer phase turns when subsampling is switched on, not
    // when it changes level.
    ResetCamera(camera);
    InstallSimUsb3Disk(camera, 37);
    camera.m_Type = 37;
    SetCameraRegion(camera);
    camera.m_BayerMode = 1;
    // The camera keeps its state between the passes, so their order matters. Going from 0 to 1
    // turns the phase from 1 to 2, going from 1 to 2 leaves it, and going back to 0 returns it to
    // 1.
    for (const auto& [line, phase] : {std::pair{1, 2}, std::pair{2, 2}, std::pair{0, 1}}) {
        CCameraSetDlg dialog;
        dialog.m_Subsample->setCurrentIndex(line);
        ASSERT_EQ(dialog.ApplyMode(), 1);
        EXPECT_EQ(camera.m_BayerMode, phase) << line;
    }
}

TEST_F(CameraSetDlgTest, HalfSubsampleSelectsTheFullFramePreset)
{
    AttachJ5(25);
    CCameraSetDlg dialog;
    const int before = dialog.m_Size->count();
    ChooseCustom(dialog);
    SetRegion(dialog, {64, 32, 0, 0});
    ASSERT_EQ(dialog.ApplyMode(), 1);
    dialog.m_Subsample->setCurrentIndex(1);
    dialog.OnSubsampleSelChange(1);
    EXPECT_EQ(dialog.m_Size->currentIndex(), 0);
    EXPECT_FALSE(dialog.m_EH->isEnabled());
    EXPECT_EQ(dialog.m_Size->count(), before + 1);
    dialog.OnSubsampleSelChange(0);
    EXPECT_TRUE(dialog.m_EH->isEnabled());
}

}  // namespace
