#include "tests/e2e/LiveE2eApp.h"

#include "tests/support/Sanitized.h"

#include "tests/support/SimDiskModels.h"

#include "tests/e2e/E2eInput.h"

#include "app/ModelSettings.h"
#include "app/SizePresets.h"
#include "camera/CameraKind.h"
#include "camera/CameraModelTable.h"
#include "camera/SdkClassTable.h"
#include "camera/SdkObjectMaker.h"
#include "dialogs/ControlDlg.h"
#include "dialogs/LoginSet.h"
#include "drivers/disk/DiskCameraModels.h"
#include "drivers/j5/J5Products.h"
#include "drivers/j5/sensors/SensorFactory.h"
#include "drivers/usb2/ZCMSdkLib.h"
#include "media/Capture.h"
#include "platform/KeyStore.h"
#include "platform/PrivateProfile.h"
#include "platform/Sleep.h"
#include "platform/TickCount.h"
#include "platform/WideText.h"
#include "shell/MainDlg.h"
#include "shell/MainStatusBar.h"
#include "tests/support/SimKezCcdProfiles.h"
#include "tests/support/SimKezProfiles.h"
#include "tests/support/SimQN93Board.h"
#include "tests/support/Usb2TestModel.h"
#include "view/ImageDlg.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <mutex>
#include <shared_mutex>
#include <thread>

namespace zmtest {

namespace {

constexpr int kLiveE2eAppMainWidth = 1200;
constexpr int kLiveE2eAppMainHeight = 800;
constexpr int kPickerPollMs = 10;
constexpr int32_t kItemZoom = 3;
constexpr int kZoomSteps = 8;

std::string FriendlyNameOf(int32_t kind)
{
    return ToUtf8(TextView(GetCameraModelInfo(kind).FriendlyName));
}

}  // namespace

// ---- devices --------------------------------------------------------------------

CLiveDevices::CLiveDevices(const LIVECAMERAS& cameras) : m_Cameras(cameras)
{
    // Live pictures run on the real clock: the heartbeat, the frame rates
    // and the pipeline's pauses. The simulated heads answer discovery at
    // once, so it needs no clock of its own.
    SetTickSource(nullptr);
    SetSleepFunction(nullptr);
    if (cameras.Kind == CAMKIND_DIRECTSHOW)
        return;
    if (DiskCameraModelOf(cameras.Kind)) {
        AttachDisks();
        return;
    }
    if (CamKind::FamilyOf(cameras.Kind) == CAMFAMILY::Usb2) {
        AttachUsb2Cameras();
        SetPresentOnBus(true);
        return;
    }
    // The ROIC head's board shows only as a serial port (SetRoicPorts),
    // under no camera's name.
    if (CamKind::FamilyOf(cameras.Kind) == CAMFAMILY::Roic)
        return;
    const uint16_t productId = J5ProductIdOfKind(cameras.Kind);
    for (int32_t unit = 0; productId != 0 && unit < cameras.Units; ++unit)
        m_Fx3Cameras.push_back({productId, FriendlyNameOf(cameras.Kind), false});
    if (cameras.OwnJ5Driver)
        PrepareHeads();
    SetPresentOnBus(true);
}

// Each head in the readout orientation of its sensor, ready at once, with
// frames at the real frame rate.
void CLiveDevices::PrepareHeads()
{
    const J5PRODUCT* product = FindJ5Product(J5ProductIdOfKind(m_Cameras.Kind));
    const std::unique_ptr<CSensorBase> sensor = product ? CreateSensor(product->sensorClass, nullptr, 0) : nullptr;
    for (size_t i = 0; i < m_Fx3Cameras.size(); ++i) {
        const std::shared_ptr<CSimFx3Device> head = Fx3Device(i);
        head->ActAsHead(sensor ? sensor->m_Geometry.m_ReadoutOrientation : 0);
        head->Fpga().m_Registers[22] = 1;  // the head-ready register of the ZELT heads
        head->Frames().SetTriggerMode(false);
        head->Frames().SetFrameRate(m_Cameras.Fps);
    }
}

void CLiveDevices::SetPresentOnBus(bool present)
{
    for (const auto& device : m_Usb2Devices) {
        if (present)
            device->Replug();
        else
            device->Unplug();
    }
    const std::string name = FriendlyNameOf(m_Cameras.Kind);
    const std::string base = Usb2DeviceBase();
    const bool usb2 = J5ProductIdOfKind(m_Cameras.Kind) == 0;
    std::erase_if(m_UsbDevices, [&](const USBDEVICEENTRY& device) {
        return device.friendlyName == name || (usb2 && device.deviceBase == base);
    });
    if (!present)
        return;
    for (int32_t unit = 0; unit < m_Cameras.Units; ++unit) {
        if (usb2) {
            AddUsb2Unit(base, unit);
            m_UsbDevices.back().friendlyName = name;
            continue;
        }
        USBDEVICEENTRY device;
        device.friendlyName = name;
        device.product = name;
        device.bus = 4;
        device.address = 20 + unit;
        m_UsbDevices.push_back(device);
    }
}

void CLiveDevices::AttachDisks()
{
    const DISKCAMERAMODEL& row = *DiskCameraModelOf(m_Cameras.Kind);
    m_DiskFolder = std::make_unique<CTempFolder>();
    m_DiskCameras = std::make_unique<CSimDiskLister>(m_DiskFolder->Path());
    m_DiskCameras->AddUserDisk();
    // The two-disk camera's second disk follows its first; both carry the
    // camera's serial number.
    const bool twoDisks = m_Cameras.Kind == CAMKIND_NH97_USB3;
    const std::string serial = twoDisks ? "NH97CAMERA1" : "";
    m_DiskCameras->AddCamera(row.pattern, SimDiskModelOfKind(m_Cameras.Kind, m_Cameras.Fps), serial);
    if (twoDisks)
        m_DiskCameras->AddCamera(row.pattern, SimDiskModelOfKind(m_Cameras.Kind, m_Cameras.Fps), serial);
    // A user disk whose identity reads like a camera's.
    m_DiskCameras->AddUserDisk({"", "", "ZORVIK", std::string("USB3.0_") + row.pattern, "1.00", "USER1"});
}

std::string CLiveDevices::Usb2DeviceBase() const
{
    if (!m_Usb2Base.empty())
        return m_Usb2Base;
    if (!m_Cameras.Usb2Model.deviceBase.empty())
        return m_Cameras.Usb2Model.deviceBase;
    const std::string base = ToUtf8(TextView(GetCameraModelInfo(m_Cameras.Kind).DeviceBaseName));
    const SDKCLASS* row = FindSdkClass(m_Cameras.Kind);
    if (base.empty() && row && std::string(row->className) == CUsb2TestModel::kClassName)
        return CUsb2TestModel::kDeviceBase;
    if (!base.empty())
        return base;
    const std::string kez = KezProfile(m_Cameras.Kind).model.deviceBase;  // a KEZ-board model's own
    return kez.empty() ? OwnDriverBase(m_Cameras.Kind) : kez;
}

// The name a plain model's driver looks for on the bus (the plain models
// have no row in the model table): its own driver object, made while
// nothing is on the bus, says it.
std::string CLiveDevices::OwnDriverBase(int32_t kind)
{
    const SDKCLASS* row = FindSdkClass(kind);
    if (!row || row->family != CAMFAMILY::Usb2)
        return {};
    CSdkObjectMaker program;
    const std::unique_ptr<CZCMSdkLib> driver = program.MakeUsb2(row->className, row->argument);
    return driver ? std::string(driver->m_DeviceBaseName) : std::string();
}

// A KEZ-board camera's profile (CMOS, else CCD or timing-programme); kind 0
// for other kinds.
SIMKEZPROFILE CLiveDevices::KezProfile(int32_t kind)
{
    const SIMKEZPROFILE cmos = SimKezProfile(kind);
    return cmos.kind != 0 ? cmos : SimKezCcdProfile(kind);
}

void CLiveDevices::AttachUsb2Cameras()
{
    SIMUSB2MODEL model = m_Cameras.Usb2Model;
    m_Usb2Base = Usb2DeviceBase();
    model.deviceBase = m_Usb2Base;
    const bool testModel = model.deviceBase == CUsb2TestModel::kDeviceBase;
    // A KEZ-board camera takes its model's profile (register layout, depth
    // and frame size from the FPGA); its raw lines are the image's.
    const SIMKEZPROFILE kez = KezProfile(m_Cameras.Kind);
    if (kez.kind != 0) {
        model.serial = kez.model.serial;
        model.timing = kez.model.timing;
    }
    for (int32_t unit = 0; unit < m_Cameras.Units; ++unit) {
        auto device = UsbBus().AddPeripheral(std::make_shared<CSimUsb2Device>(model, unit));
        device->SetRealTime(true);
        device->SetFrameRate(m_Cameras.Fps);
        if (kez.kind == CAMKIND_QH28_KEZ)
            EquipSimQN93(*device);  // the newer board, with its auxiliary device
        else if (kez.kind != 0)
            device->SetBehaviour(SimKezBehaviourOf(KezProfile(m_Cameras.Kind)));  // a behaviour of the unit's own
        if (kez.kind != 0) {
            device->SetLineBytes(uint32_t(m_Cameras.Width));
        }
        if (testModel) {
            device->SetLineBytes(uint32_t(CUsb2TestModel::LineLength(m_Cameras.Width, 0)));
            device->SetNumberColumn(uint32_t(CUsb2TestModel::kOffsetX));
        }
        m_Usb2Devices.push_back(std::move(device));
    }
}

std::shared_ptr<CSimUsb2Device> CLiveDevices::Usb2Device(int32_t unit) const
{
    return unit >= 0 && size_t(unit) < m_Usb2Devices.size() ? m_Usb2Devices[size_t(unit)] : nullptr;
}

void CLiveDevices::ShapeSource(SIMCAMERA& sim) const
{
    sim.units = m_Cameras.Units;
    sim.source.SetSize(m_Cameras.Width, m_Cameras.Height);
    sim.source.SetDepth(8);
    sim.source.SetFrameRate(m_Cameras.Fps);
}

std::unique_ptr<CRadUvaU3J5Base> CLiveDevices::MakeJ5(const char* className)
{
    if (m_Cameras.OwnJ5Driver)
        return CSdkObjectMaker::MakeJ5(className);
    auto camera = std::make_unique<CSimJ5Camera>();
    ShapeSource(*camera);
    camera->SetAnswer("SetROI", 1);
    // The head stays in its 8-bit mode: "Color" 0 settles to 0.
    camera->SetAnswer("CheckColorModeA", 1);
    for (const auto& [op, answer] : m_Cameras.J5Answers)
        camera->SetAnswer(op, answer);
    return camera;
}

std::unique_ptr<CZCMSdkLib> CLiveDevices::MakeUsb2(const char* className, int32_t argument)
{
    return CSdkObjectMaker::MakeUsb2(className, argument);
}

std::unique_ptr<CCapture> CLiveDevices::MakeCapture()
{
    if (m_Cameras.Kind == CAMKIND_DIRECTSHOW)
        return CSdkObjectMaker::MakeCapture();
    return CFakeDiscovery::MakeCapture();
}

// ---- the program --------------------------------------------------------------------

namespace {

// The tour (tools/tour.sh) walks every path in the language it names in
// ZM_TOUR_LANGUAGE, "ja" or "en"; otherwise a path runs in its test's own.
LiveLanguage TourLanguageOr(LiveLanguage language)
{
    const std::string tour = std::getenv("ZM_TOUR_LANGUAGE") ? std::getenv("ZM_TOUR_LANGUAGE") : "";
    if (tour == "ja")
        return LiveLanguage::Japanese;
    if (tour == "en")
        return LiveLanguage::English;
    return language;
}

// The simulated devices answer at once, so the fixed waits of the camera
// code (pauses between register writes, readiness polls) need not last:
// each passes in an eighth of its time, in the same order and number.
void ShortSleep(uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::microseconds(uint64_t(milliseconds) * 1000 / 8));
}

}  // namespace


CLiveE2eApp::CLiveE2eApp(std::string path, LiveLanguage language, const LIVECAMERAS& cameras)
    : m_Path(std::move(path)),
      m_Language(TourLanguageOr(language)),
      m_ConfigHome("XDG_CONFIG_HOME", MakeHomeFolder(m_Home.Path(), "config")),
      m_HomeEnv("HOME", m_Home.Path()),
      // The instance guard of each test's program is its own: tests run
      // side by side, and a guard held by another would end the program
      // before its window.
      m_RuntimeEnv("XDG_RUNTIME_DIR", MakeHomeFolder(m_Home.Path(), "run")),
      m_Devices(cameras)
{
    SetSleepFunction(&ShortSleep);
    const QString folder = QString::fromStdString(m_Work.Path()) + "/";
    WriteSetting(u"Option", u"CurDir", folder);
    WriteSetting(u"Option", u"CurDir1", folder);
    m_PickerAnswer = [](CLoginSet& picker) { picker.m_Start->click(); };
}

CLiveE2eApp::~CLiveE2eApp()
{
    SetSleepFunction(nullptr);
    theApp.SetMainWindowRunner(nullptr);
    theApp.SetCameraPicker(nullptr);
}

void CLiveE2eApp::WriteSetting(const char16_t* section, const char16_t* key, const QString& value)
{
    WriteHomeSetting(m_Home.Path(), section, key, value);
}

std::string CLiveE2eApp::KeyStorePath() const
{
    return HomeKeyStorePath(m_Home.Path());
}

void CLiveE2eApp::StoreCamera(int32_t kind, int32_t device)
{
    WriteSetting(u"Design", u"Login", "0");
    WriteSetting(u"Camera1", u"Type", QString::number(kind));
    WriteSetting(u"Camera1", u"Device", QString::number(device));
    WriteSetting(u"Camera1", u"Color", "0");
}

void CLiveE2eApp::StoreCameraWindow(int32_t kind, int32_t width, int32_t height, int32_t x, int32_t y)
{
    StoreCamera(kind);
    StoreWindow(kind, width, height, x, y);
}

void CLiveE2eApp::StoreWindow(int32_t kind, int32_t width, int32_t height, int32_t x, int32_t y)
{
    WriteSetting(u"Camera1", u"Size.EH", QString::number(width));
    WriteSetting(u"Camera1", u"Size.EV", QString::number(height));
    WriteSetting(u"Camera1", u"Size.EHS", QString::number(x));
    WriteSetting(u"Camera1", u"Size.EVS", QString::number(y));
    // The camera opens with its model's chosen size preset: the window is
    // it, or the built-in preset of that size for a model that has a list.
    CKeyStore store(KeyStorePath());
    const std::u16string key = ModelSettingsKey(kind);
    const std::span<const SIZEPRESET> builtIn = BuiltInSizePresets(kind);
    const auto same = std::find_if(builtIn.begin(), builtIn.end(),
                                   [&](const SIZEPRESET& p) { return p.EH == width && p.EV == height && x == 0 && y == 0; });
    const uint32_t select = same == builtIn.end() ? 0 : uint32_t(same - builtIn.begin());
    EXPECT_TRUE(store.Write({{key + u"\\Size_00",
                              {KEYVALUE::Dword(u"EH", uint32_t(width)), KEYVALUE::Dword(u"EV", uint32_t(height)),
                               KEYVALUE::Dword(u"EHS", uint32_t(x)), KEYVALUE::Dword(u"EVS", uint32_t(y))}},
                             {key, {KEYVALUE::Dword(u"Size", select)}}}));
}

void CLiveE2eApp::InstallPicker()
{
    // The picker runs modally (after its own wait dialog): a timer finds it
    // shown and answers it as the user would.
    theApp.SetCameraPicker([this] {
        CLoginSet picker(nullptr);
        QTimer poll;
        poll.setInterval(kPickerPollMs);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!picker.isVisible() || QApplication::activeModalWidget() != &picker)
                return;
            poll.stop();
            m_PickerLines.clear();
            for (int i = 0; i < picker.m_List1->count(); ++i)
                m_PickerLines << picker.m_List1->item(i)->text();
            m_PickerAnswer(picker);
        });
        poll.start();
        return picker.DoModal();
    });
}

void CLiveE2eApp::Run(const std::function<void(CMainDlg&)>& body)
{
    const char* argv[] = {"ZorMeasure", English() ? "/English" : "/Japanese"};
    theApp.SetCommandLine(2, const_cast<char**>(argv));
    InstallPicker();
    bool shown = false;
    theApp.SetMainWindowRunner([this, &body, &shown] {
        shown = true;
        CMainDlg dialog;
        m_Main = &dialog;
        CMainDlg::s_FirstShow = false;
        dialog.OnInitDialog();
        dialog.resize(kLiveE2eAppMainWidth, kLiveE2eAppMainHeight);
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_TRUE(!English() || theApp.m_EnglishResource) << "the English resource module beside the program";
        Pump(50);
        body(dialog);
        dialog.close();
        Pump(20);
        m_Main = nullptr;
        // The media framework starts once per process; the next run still
        // needs it.
        theApp.m_MediaStarted = false;
    });
    theApp.InitInstance();
    EXPECT_TRUE(shown) << "the program ended before its main window showed";
    theApp.SetMainWindowRunner(nullptr);
    theApp.SetCameraPicker(nullptr);
    ForgetProcessState();
}

// ---- entry points ----------------------------------------------------------------------

void CLiveE2eApp::ClickItem(int32_t index, Qt::MouseButton button)
{
    ClickPanelItem(Main(), index, button);
    Pump(10);
}

void CLiveE2eApp::ZoomTo(const QString& text)
{
    for (int i = 0; i < kZoomSteps && Main().m_StatusBar->PaneText(PANE_ZOOM) != text; ++i)
        ClickItem(kItemZoom);
    ASSERT_EQ(Main().m_StatusBar->PaneText(PANE_ZOOM), text);
}

void CLiveE2eApp::ClickPane(int32_t pane, Qt::MouseButton button)
{
    ClickStatusPane(Main(), pane, button);
    Pump(10);
}

QPoint CLiveE2eApp::PicturePoint(const CImageDlg& window, double x, double y)
{
    const VIEWSTATE view = window.GetViewState();
    return QPoint(int((x + view.ScrollX) * view.Zoom + 0.5), int((y + view.ScrollY) * view.Zoom + 0.5));
}

void CLiveE2eApp::ClickImage(CImageDlg& window, double x, double y)
{
    QWidget* picture = window.PictureControl();
    const QPoint at = PicturePoint(window, x, y);
    QTest::mouseMove(picture, at);
    QTest::mouseClick(picture, Qt::LeftButton, {}, at);
    Pump(10);
}

void CLiveE2eApp::Pump(int ms)
{
    QTest::qWait(ms);
}

bool CLiveE2eApp::WaitFor(const std::function<bool()>& condition, int ms)
{
    // A camera reopened after a replug took 9 s under ThreadSanitizer on two
    // busy cores where the plain build takes 0.4 s.
    return QTest::qWaitFor(condition, ms * kSanitizerSlowdown);
}

// ---- what the user sees -------------------------------------------------------------------

int64_t CLiveE2eApp::ShownSequence(const CImageDlg& window, int row)
{
    const QImage picture = window.GetBackBuffer();
    if (picture.width() < 4 || picture.height() <= row)
        return -1;
    uint32_t sequence = 0;
    for (int i = 0; i < 4; ++i)
        sequence |= uint32_t(qGray(picture.pixel(i, row))) << (8 * i);
    return sequence;
}

int64_t CLiveE2eApp::WaitForNewerPicture(const CImageDlg& window, int64_t after, int row, int ms)
{
    int64_t shown = -1;
    WaitFor(
        [&] {
            shown = ShownSequence(window, row);
            return shown > after;
        },
        ms);
    return shown;
}

CRadUvaU3J5Base* CLiveE2eApp::OwnJ5DriverOf(int32_t kind)
{
    CCameraContext& context = theApp.m_Camera[0];
    if (context.m_Kind != kind || J5Of(0))
        return nullptr;
    return context.m_pJ5.get();
}

bool CLiveE2eApp::FramesGoThrough(const CImageDlg& window)
{
    if (!WaitFor([&] { return window.m_ProcessedCount.load() > 0; }))
        return false;
    const int64_t processed = window.m_ProcessedCount.load();
    return WaitFor([&] { return window.m_ProcessedCount.load() > processed + 2; });
}

bool CLiveE2eApp::RatesRead(CMainDlg& main, bool moving)
{
    for (const int32_t pane : {PANE_DISPLAY_FPS, PANE_CAMERA_FPS}) {
        const QString rate = main.m_StatusBar->PaneText(pane);
        if (!rate.endsWith(" fps") || (rate != "0.0 fps") != moving)
            return false;
    }
    return true;
}

void CLiveE2eApp::UnplugAndReplug(CImageDlg& window, const std::function<void()>& unplug,
                                  const std::function<void()>& replug, int row)
{
    CMainDlg& main = Main();
    EXPECT_TRUE(WaitFor([&] { return RatesRead(main, true); }));
    const int32_t level = CentreLevel(window);
    unplug();
    ASSERT_TRUE(WaitFor([&] { return ThreadsEnded(window); }));
    const int64_t lost = ShownSequence(window, row);
    Pump(500);
    EXPECT_EQ(ShownSequence(window, row), lost);
    EXPECT_TRUE(WaitFor([&] { return RatesRead(main, false); }))
        << qPrintable(main.m_StatusBar->PaneText(PANE_DISPLAY_FPS)) << " "
        << qPrintable(main.m_StatusBar->PaneText(PANE_CAMERA_FPS));
    Shot("unplugged");
    replug();
    int64_t back = -1;
    ASSERT_TRUE(WaitFor([&] {
        back = ShownSequence(window, row);
        return back > 0 && back != lost;
    }));
    EXPECT_GT(WaitForNewerPicture(window, back + 2, row), back + 2);
    // A picture from after the replug, at the level of before: the camera
    // came back at its power-on registers and was set up again.
    EXPECT_EQ(CentreLevel(window), level) << "the picture's level after the replug";
    EXPECT_TRUE(WaitFor([&] { return RatesRead(main, true); }));
    Shot("replugged");
}

bool CLiveE2eApp::WaitForFreshDraw(const CImageDlg& window, int ms)
{
    for (int draws = 0; draws < 2; ++draws) {
        const uint32_t drawn = window.m_LastDrawnTick.load();
        if (!WaitFor([&] { return window.m_LastDrawnTick.load() != drawn; }, ms))
            return false;
    }
    return true;
}

bool CLiveE2eApp::PipelineStopped(const CImageDlg& window)
{
    return std::all_of(std::begin(window.m_RunFlags), std::end(window.m_RunFlags),
                       [](const auto& flag) { return flag.load() == RUN_STOPPED; });
}

bool CLiveE2eApp::ThreadsEnded(const CImageDlg& window)
{
    if (!PipelineStopped(window))
        return false;
    const auto& events = g_CaptureEvents[window.m_CameraIndex & 1].Events;
    return std::all_of(std::begin(events), std::end(events), [](const auto& event) { return !event || event->IsSet(); });
}

int32_t CLiveE2eApp::ShownLevel(const CImageDlg& window)
{
    const QImage picture = window.GetBackBuffer();
    if (picture.width() < 8 || picture.height() < 1)
        return -1;
    return qGray(picture.pixel(6, 0));
}

int32_t CLiveE2eApp::CentreLevel(const CImageDlg& window)
{
    const QImage picture = window.GetBackBuffer();
    if (picture.isNull())
        return -1;
    return qGray(picture.pixel(picture.width() / 2, picture.height() / 2));
}

QRgb CLiveE2eApp::ShownColor(const CImageDlg& window, double x, double y)
{
    const QImage picture = window.GetBackBuffer();
    const QPoint at = PicturePoint(window, x, y);
    return picture.valid(at) ? picture.pixel(at) : 0;
}

CSimJ5Camera* CLiveE2eApp::J5Of(int32_t index)
{
    return dynamic_cast<CSimJ5Camera*>(theApp.m_Camera[index & 1].m_pJ5.get());
}

SIMCAMERA* CLiveE2eApp::SimOf(int32_t index)
{
    CCameraContext& camera = theApp.m_Camera[index & 1];
    if (auto* j5 = dynamic_cast<CSimJ5Camera*>(camera.m_pJ5.get()))
        return j5;
    return dynamic_cast<CSimUsb2Camera*>(camera.m_pUsb2.get());
}

CZCMSdkLib* CLiveE2eApp::Usb2Of(int32_t index)
{
    CCameraContext& camera = theApp.m_Camera[index & 1];
    return CamKind::FamilyOf(camera.m_Kind) == CAMFAMILY::Usb2 ? camera.m_pUsb2.get() : nullptr;
}

std::vector<std::string> CLiveE2eApp::FilesIn(const std::string& folder, const std::string& pattern)
{
    const std::regex match(pattern);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (std::regex_match(name, match))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

void CLiveE2eApp::Shot(const char* step)
{
    const QString name = TourShotName(m_Path, ++m_ShotNumber, step, English());
    if (name.isEmpty() || !m_Main)
        return;
    Pump(150);  // a frame or two drawn, the panel's timers run
    // A live camera is shown with its rates, which the status bar gives once a second.
    if (!PipelineStopped(m_Main->m_ImageDlg[0]))
        WaitFor([this] { return RatesRead(*m_Main, true); }, 2500);
    m_Main->grab().save(name);
}

}  // namespace zmtest
