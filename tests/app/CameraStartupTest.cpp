// Camera start-up on simulated cameras: discovery behind the wait dialog,
// the picker (a stand-in that answers as the user would), the automatic
// device choice, opening, and the configuration-file choice.
#include "app/ZurazuzApp.h"

#include "camera/CameraKind.h"
#include "platform/WideText.h"
#include "tests/support/FakeDiscovery.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SimCameras.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

using namespace zmtest;

namespace {

// A USB2 camera whose units are present as the test says; the absent ones
// do not open.
class CStartupCamera : public CSimUsb2Camera {
public:
    // The set is copied when the camera is made, so a unit added to or taken from the test's set
    // later does not reach a camera that already exists.
    explicit CStartupCamera(std::set<int32_t> present) : m_Present(std::move(present)) {}
    int32_t IsDevicePresent(int32_t index) override { return m_Present.count(index) ? 1 : 0; }
    int32_t GetMaxDeviceCount() override { return 8; }
    int32_t Open(int32_t index) override
    {
        // The call is logged before the presence check, so an attempt on an absent unit is
        // recorded as well. Camera2FailingStillSucceeds depends on this: it expects "Open(4)"
        // although unit 4 is missing and the result is 22.
        Reply("Open", index);
        return m_Present.count(index) ? 0 : 22;
    }

    std::set<int32_t> m_Present;
};

// Discovery's devices, and USB2 driver objects over the present units.
class CStartupDevices : public CFakeDiscovery {
public:
    // Both arguments are ignored: every USB2 kind gets the same simulated camera over the same set
    // of units. A test that mixes two USB2 kinds therefore sees the same unit numbers present for
    // both.
    std::unique_ptr<CZCMSdkLib> MakeUsb2(const char*, int32_t) override
    {
        auto camera = std::make_unique<CStartupCamera>(m_Present);
        // The identification and the colour type are written into the camera's memory here, once.
        // A test has to set m_Serial and m_ColorType before the driver object is created.
        camera->memory.WriteText(0x1EC0, m_Serial);
        camera->memory.Write(0x1EB0, m_ColorType);
        return camera;
    }

    std::set<int32_t> m_Present;
    std::string m_Serial;
    // 1 stands for a monochrome model and 2 for a colour one, as the cases of
    // Kind7RefusalsEndWithAMessage use them.
    uint32_t m_ColorType = 1;
};

constexpr int32_t kPlainKind = CAMKIND_Y42REDE;  // needs no configuration file

// The tests work on the global theApp, so whatever one test leaves in it would be seen by the
// next. SetUp puts the camera settings into a known state and TearDown releases the driver objects
// and the callbacks.
class CameraStartup : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (CCameraContext& camera : theApp.m_Camera) {
            camera.DestroySdkObject();
            camera.m_Type = kPlainKind;
            camera.m_Device = 0;
            // Starting from 0 lets the tests see whether start-up changed it: both cameras end at
            // 1 when two are opened, and a single camera stays at 0.
            camera.m_Clock = 0;
            camera.m_DatFile[0] = 0;
            camera.m_DotFilterOn = 1;
        }
        // The model key store opened cameras read and write lies here.
        CopyText(theApp.m_DataFolder, FromUtf8(m_DataFolder.Path() + "/"));
        // With 0 the picker comes up only when the stored camera cannot be used. Tests that want
        // it from the start set this to 1 themselves.
        theApp.m_ShowCameraSelect = 0;
        theApp.m_TwoCameraRun = 0;
        theApp.m_TwoCameraMode = 0;
        theApp.m_DeviceCount = 0;
        theApp.m_CameraList.Clear();
        // m_PickerAnswer is looked up when the picker runs, not here, so a test can replace it
        // after SetUp.
        theApp.SetCameraPicker([this] {
            ++m_PickerRuns;
            return m_PickerAnswer();
        });
        theApp.SetConfigFileChooser([this](const std::u16string& title, const std::u16string& start,
                                           std::u16string& chosen) {
            m_DialogTitles.push_back(title);
            m_DialogStarts.push_back(start);
            // With no answer left the dialog counts as cancelled. A test that queues nothing thus
            // cancels the first dialog, and one that queues a single file cancels the second.
            if (m_ChooserAnswers.empty())
                return false;
            chosen = m_ChooserAnswers.front();
            m_ChooserAnswers.erase(m_ChooserAnswers.begin());
            // An empty string in the queue is a cancel too, which allows a cancel to be placed
            // before a later answer.
            return !chosen.empty();
        });
    }
    void TearDown() override
    {
        // Both callbacks hold a pointer to this fixture, which is gone after the test, so theApp
        // must let go of them here.
        theApp.SetCameraPicker(nullptr);
        theApp.SetConfigFileChooser(nullptr);
        for (CCameraContext& camera : theApp.m_Camera)
            camera.DestroySdkObject();
        theApp.m_ShowCameraSelect = 1;
        theApp.m_TwoCameraMode = 0;
        theApp.m_DeviceCount = 0;
        theApp.m_CameraList.Clear();
        theApp.m_DataFolder[0] = 0;
    }

    // The units the driver objects were opened on, camera 1 then camera 2.
    std::vector<std::string> OpenCalls(int index) const
    {
        std::vector<std::string> opens;
        // The cast gives null when the camera has no USB2 object, and the list then stays empty.
        if (auto* camera = dynamic_cast<CStartupCamera*>(theApp.m_Camera[index].m_pUsb2.get())) {
            for (const std::string& call : camera->Calls()) {
                // rfind limited to position 0 is a test for the prefix; it keeps the Open calls
                // and drops the other logged ones.
                if (call.rfind("Open(", 0) == 0)
                    opens.push_back(call);
            }
        }
        return opens;
    }

    CTempFolder m_DataFolder;
    CStartupDevices m_Devices;
    CMessageBoxRecorder m_Boxes;
    int m_PickerRuns = 0;
    std::function<int()> m_PickerAnswer = [] { return IDOK; };
    std::vector<std::u16string> m_DialogTitles;
    std::vector<std::u16string> m_DialogStarts;
    std::vector<std::u16string> m_ChooserAnswers;
};

TEST_F(CameraStartup, StoredDeviceAbsentTakesDeviceZero)
{
    m_Devices.m_Present = {0, 2};
    theApp.m_Camera[0].m_Device = 1;
    EXPECT_EQ(theApp.InitCameras(), 1);
    EXPECT_EQ(theApp.m_Camera[0].m_Device, 0);
    EXPECT_EQ(theApp.m_Camera[0].m_OpenedIndex, 0);
    // Unit 2 is present and unused, but without m_TwoCameraRun it does not become a second camera.
    EXPECT_EQ(theApp.m_TwoCameraMode, 0);
    EXPECT_EQ(m_PickerRuns, 0);
}

// A kind with a raw view starts its frame correction opposite to the stored
// RAW switch, so the frames and the mask panel agree from the first frame.
TEST_F(CameraStartup, FrameCorrectionStartsOppositeToTheRawView)
{
    static_assert(kPlainKind == CAMKIND_Y42REDE);  // a kind with a raw view
    m_Devices.m_Present = {0};
    CCameraContext& camera = theApp.m_Camera[0];
    camera.m_RawImage = 0;
    camera.m_CameraCorrectionOn = 0;
    EXPECT_EQ(theApp.InitCameras(), 1);
    EXPECT_EQ(camera.m_CameraCorrectionOn, 1);
}

TEST_F(CameraStartup, TwoFreeDevicesWithRunOpenTwoCameras)
{
    m_Devices.m_Present = {0, 1};
    theApp.m_TwoCameraRun = 1;
    theApp.m_Camera[0].m_Device = 1;
    theApp.m_Camera[1].m_Device = 1;  // taken by camera 1: camera 2 gets the other
    EXPECT_EQ(theApp.InitCameras(), 1);
    EXPECT_EQ(theApp.m_TwoCameraMode, 1);
    EXPECT_EQ(theApp.m_Camera[0].m_Device, 1);
    EXPECT_EQ(theApp.m_Camera[1].m_Device, 0);
    EXPECT_EQ(OpenCalls(0), std::vector<std::string>{"Open(1)"});
    EXPECT_EQ(OpenCalls(1), std::vector<std::string>{"Open(0)"});
    EXPECT_EQ(theApp.m_Camera[0].m_Clock, 1);
    EXPECT_EQ(theApp.m_Camera[1].m_Clock, 1);
}

TEST_F(CameraStartup, TwoFreeDevicesWithoutRunOpenOneCamera)
{
    m_Devices.m_Present = {0, 1};
    EXPECT_EQ(theApp.InitCameras(), 1);
    EXPECT_EQ(theApp.m_TwoCameraMode, 0);
    EXPECT_EQ(OpenCalls(0), std::vector<std::string>{"Open(0)"});
    EXPECT_FALSE(theApp.m_Camera[1].HasSdkObject());
    EXPECT_EQ(theApp.m_Camera[0].m_Clock, 0);
}

TEST_F(CameraStartup, Camera2OfAnotherKindTakesItsLowestPresentDevice)
{
    m_Devices.m_Present = {2, 5};
    theApp.m_TwoCameraRun = 1;
    theApp.m_Camera[1].m_Type = CAMKIND_Y42ZELT;  // another USB2 kind, needs a file
    // One answer is enough: camera 1 is of a kind without a configuration file, so the first
    // dialog to appear is that of camera 2.
    m_ChooserAnswers = {u"/tmp/config2.dat"};
    EXPECT_EQ(theApp.InitCameras(), 1);
    EXPECT_EQ(theApp.m_Camera[1].m_Device, 2);
    EXPECT_EQ(OpenCalls(1), std::vector<std::string>{"Open(2)"});
    EXPECT_EQ(std::u16string(TextView(theApp.m_Camera[1].m_DatFile)), u"/tmp/config2.dat");
}

TEST_F(CameraStartup, StoredCameraAbsentBringsThePickerForGood)
{
    m_Devices.m_Present = {};
    m_Devices.m_VideoNames = {u"Cam"};
    m_PickerAnswer = [] {
        theApp.m_Camera[0].m_Type = CAMKIND_DIRECTSHOW;
        theApp.m_Camera[0].m_Device = 0;
        return IDOK;
    };
    EXPECT_EQ(theApp.InitCameras(), 1);
    EXPECT_EQ(m_PickerRuns, 1);
    EXPECT_EQ(theApp.m_ShowCameraSelect, 1);  // saved so at the end
    EXPECT_EQ(theApp.m_DeviceCount, 1);
    EXPECT_EQ(theApp.m_Camera[0].m_Kind, CAMKIND_DIRECTSHOW);
    EXPECT_EQ(m_Boxes.Count(), 0u);
}

TEST_F(CameraStartup, NothingFoundStartsWithoutACamera)
{
    // Even with the picker switched on it is skipped when discovery finds no device, and start-up
    // still reports success.
    theApp.m_ShowCameraSelect = 1;
    EXPECT_EQ(theApp.InitCameras(), 1);
    EXPECT_EQ(m_PickerRuns, 0);
    EXPECT_FALSE(theApp.m_Camera[0].HasSdkObject());
}

TEST_F(CameraStartup, PickerEndings)
{
    struct CASE {
        int answer;
        int result;
    };
    // Cancel ends start-up with 0, while 3, which is neither OK nor Cancel, lets the program go on
    // without a camera.
    for (const CASE c : {CASE{IDCANCEL, 0}, CASE{3, 1}}) {
        theApp.m_ShowCameraSelect = 1;
        m_Devices.m_VideoNames = {u"Cam"};
        m_PickerAnswer = [&] { return c.answer; };
        EXPECT_EQ(theApp.InitCameras(), c.result) << c.answer;
        EXPECT_FALSE(theApp.m_Camera[0].HasSdkObject());
    }
}

TEST_F(CameraStartup, FailureAfterThePickerEndsWithTheMessage)
{
    theApp.m_ShowCameraSelect = 1;
    m_Devices.m_Present = {};
    // Discovery lists unit 3, so the picker has something to show, but m_Present is empty and
    // every open returns 22. The list and the presence of units are set separately in these tests.
    m_Devices.AddUsb2Unit("RUvoY42REDE", 3);
    EXPECT_EQ(theApp.InitCameras(), 0);
    EXPECT_EQ(m_PickerRuns, 1);
    ASSERT_EQ(m_Boxes.Count(), 1u);
    EXPECT_EQ(m_Boxes.Calls()[0].text, QStringLiteral("Initialization failed.\r\nPlease check if camera is valid."));
    EXPECT_EQ(m_Boxes.Calls()[0].type, MB_OK | MB_ICONEXCLAMATION);
}

TEST_F(CameraStartup, Camera2FailingStillSucceeds)
{
    theApp.m_ShowCameraSelect = 1;
    m_Devices.m_Present = {0};
    m_Devices.AddUsb2Unit("RUvoY42REDE", 0);
    m_PickerAnswer = [] {
        theApp.m_Camera[0].m_Device = 0;
        theApp.m_Camera[1].m_Device = 4;  // not there
        // The picker turns on two-camera mode by itself; m_TwoCameraRun is still 0 from SetUp.
        theApp.m_TwoCameraMode = 1;
        return IDOK;
    };
    EXPECT_EQ(theApp.InitCameras(), 1);
    EXPECT_EQ(m_Boxes.Count(), 0u);
    EXPECT_EQ(OpenCalls(0), std::vector<std::string>{"Open(0)"});
    EXPECT_EQ(OpenCalls(1), std::vector<std::string>{"Open(4)"});
}

// ---- the configuration file ----------------------------------------------------------

class ConfigFileChoice : public CameraStartup {
protected:
    // Creates the driver object directly instead of through InitCameras, so that SelectConfigFile
    // can be tested alone. The serial is set first because MakeUsb2 copies it into the camera.
    void Prepare(int32_t kind, const std::string& serial)
    {
        m_Devices.m_Present = {0};
        m_Devices.m_Serial = serial;
        CCameraContext& camera = theApp.m_Camera[0];
        camera.m_Type = kind;
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_EQ(camera.CreateSdkObject(kind, 0), 1);
    }
    std::u16string StoredFile() const { return std::u16string(TextView(theApp.m_Camera[0].m_DatFile)); }
};

TEST_F(ConfigFileChoice, TheCamerasOwnFileIsTakenWithoutADialog)
{
    const std::u16string own = CZurazuzApp::MakeModulePath(u"Config_AB12.dat");
    std::ofstream(ToUtf8(own)) << "config";
    Prepare(CAMKIND_Y26ZELT, "AB12");
    EXPECT_EQ(theApp.SelectConfigFile(0), 1);
    // The file lies in the program folder, outside any temporary folder. Left behind, it would be
    // found by the next test, which uses AB12 as the identification that has no file.
    std::remove(ToUtf8(own).c_str());
    EXPECT_TRUE(m_DialogTitles.empty());
    EXPECT_EQ(StoredFile(), own);
}

TEST_F(ConfigFileChoice, AnUnsafeOrMissingIdentificationAsksForTheFile)
{
    // The first four are not accepted as part of a file name; AB12 is, but no Config_AB12.dat
    // exists. All five must end at the dialog.
    for (const char* serial : {"../x", "a/b", "", "..", "AB12"}) {
        SCOPED_TRACE(serial);
        m_DialogTitles.clear();
        m_DialogStarts.clear();
        // The chooser removes each answer it gives, so the queue is filled again for every pass.
        m_ChooserAnswers = {u"/chosen/Config.dat"};
        Prepare(CAMKIND_Y26ZELT, serial);
        theApp.m_Camera[0].m_Device = 1;
        EXPECT_EQ(theApp.SelectConfigFile(0), 1);
        ASSERT_EQ(m_DialogTitles.size(), 1u);
        // From the second pass on m_DatFile holds /chosen/Config.dat from the pass before. That
        // file does not exist, so the dialog still starts at the default name.
        EXPECT_EQ(m_DialogStarts[0], CZurazuzApp::MakeModulePath(u"Config.dat"));
        // The title counts devices from 1: device 1 is shown as "2".
        EXPECT_EQ(QString::fromStdU16String(m_DialogTitles[0]), theApp.LoadText(3205).replace("%d", "2"));
        EXPECT_EQ(StoredFile(), u"/chosen/Config.dat");
    }
}

TEST_F(ConfigFileChoice, TheStoredFileIsWhereTheDialogStarts)
{
    CTempFolder folder;
    const std::string stored = folder.Path() + "/Stored.dat";
    // The file has to exist on disk, since a stored path without a file is not used as the start.
    std::ofstream(stored) << "config";
    Prepare(CAMKIND_Y26ZELT, "");
    CopyText(theApp.m_Camera[0].m_DatFile, FromUtf8(stored));
    EXPECT_EQ(theApp.SelectConfigFile(0), 0);  // cancelled
    ASSERT_EQ(m_DialogStarts.size(), 1u);
    EXPECT_EQ(m_DialogStarts[0], FromUtf8(stored));
}

// A colour model of kind 7 is refused (3191); a monochrome one with the
// dot filter off ends with a message of its own rather than silently.
TEST_F(ConfigFileChoice, Kind7RefusalsEndWithAMessage)
{
    struct CASE {
        uint32_t colorType;
        int32_t dotFilterOn;
        uint32_t text;
    };
    for (const CASE c : {CASE{2, 1, 3191}, CASE{1, 0, 3206}}) {
        // A recorder for each pass keeps the count of 1 to the refusal of that pass.
        CMessageBoxRecorder boxes;
        m_Devices.m_ColorType = c.colorType;
        Prepare(CAMKIND_RH24_KEZ, "AB12");
        theApp.m_Camera[0].m_DotFilterOn = c.dotFilterOn;
        EXPECT_EQ(theApp.SelectConfigFile(0), 0);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text, theApp.LoadText(c.text));
        // The refusal comes before the file choice: AB12 has no file of its own and would
        // otherwise bring up the dialog.
        EXPECT_TRUE(m_DialogTitles.empty());
    }
}

TEST_F(ConfigFileChoice, KindsWithoutAFileNeedNoDialog)
{
    Prepare(kPlainKind, "");
    EXPECT_EQ(theApp.NeedsConfigFile(0), 0);
    EXPECT_EQ(theApp.SelectConfigFile(0), 1);
    EXPECT_TRUE(m_DialogTitles.empty());
    for (int32_t kind : {3, 4, 5, 7, 11, 14, 15, 17, 22}) {
        // Only m_Type changes while the driver object remains that of the plain kind, so the
        // answer follows the stored type and not the object.
        theApp.m_Camera[0].m_Type = kind;
        EXPECT_EQ(theApp.NeedsConfigFile(0), 1) << kind;
    }
}

TEST_F(CameraStartup, CancellingTheFileOfCamera2Ends)
{
    m_Devices.m_Present = {0, 1};
    theApp.m_TwoCameraRun = 1;
    theApp.m_Camera[0].m_Type = CAMKIND_Y26ZELT;
    theApp.m_Camera[1].m_Type = CAMKIND_Y26ZELT;
    m_ChooserAnswers = {u"/chosen/one.dat"};  // camera 2's dialog is cancelled
    // Unlike a camera 2 that fails to open, which still gives 1, a cancelled file dialog for it
    // ends the whole start-up.
    EXPECT_EQ(theApp.InitCameras(), 0);
    // Two titles show that camera 1 got its file and that the cancel came from the second dialog.
    // With the serial left empty, both cameras have to ask.
    EXPECT_EQ(m_DialogTitles.size(), 2u);
}

}  // namespace
