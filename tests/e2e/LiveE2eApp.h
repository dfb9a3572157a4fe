#pragma once
// The whole program in the test process with simulated cameras attached:
// start-up as main() runs it (settings from a temporary configuration
// folder, the language from the command line, discovery finding the
// simulated cameras, the start-up picker answered as a user answers it),
// the real main window shown and live, then closed and the settings saved.
// A test walks a live path through the entry points a user's clicks reach:
// control-panel items, status-bar panes, scroll bars, the dialogs the panel
// opens (answered as a user would).
//
// With ZM_TOUR_SHOTS naming a folder, Shot() saves the main window as
// <folder>/<path>-<nn>-<step>-<lang>.png; ZM_TOUR_LANGUAGE ("ja" or "en")
// then runs every path in that language.
#include "app/ZurazuzApp.h"
#include "tests/support/FakeDiscovery.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/SimCameras.h"
#include "tests/support/SimDiskCamera.h"
#include "tests/support/SimKezProfiles.h"
#include "tests/support/SimUsb2Device.h"
#include "tests/support/TempFolder.h"

#include <QPoint>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CImageDlg;
class CLoginSet;
class CMainDlg;

namespace zmtest {

// The control panel's item that opens the image settings.
constexpr int32_t kItemFilterSettings = 7;

enum class LiveLanguage { Japanese, English };

// What discovery finds: USB3-J5 heads of one kind (FX3 table entries); each
// driver object the program makes is a simulated camera of that family
// producing frames of the given shape. For a disk-interface kind the USB
// disks are simulated: the camera's disk (the kind's own camera,
// SimDiskModelOfKind) between two user disks, and the program's own driver
// object finds it. For a USB2
// kind the USB2 cameras are simulated on the USB bus (CSimUsb2Device, units
// 0 to Units - 1, tagged with the device base name of Usb2Model, else of the
// model table, else of the test model, else of the KEZ-board profile, else
// the name the kind's own driver looks for), sending frames at Fps on the steady
// clock; the driver object is the program's own class, or the test model
// (Usb2TestModel.h) for its kind. A test shapes the frames' raw lines
// through Usb2Device() before Run (the test model's are set here). For
// kind 1 the program's own video-device object is made: the test installs
// its devices (TestVideoDevices.h).
struct LIVECAMERAS {
    int32_t Kind = 0;
    int32_t Units = 1;
    int32_t Width = 320;
    int32_t Height = 240;
    int32_t Fps = 20;
    SIMUSB2MODEL Usb2Model{};
    // USB3-J5 kinds: the program's own driver object (with the product's own
    // sensor driver) on the simulated heads instead of a simulated camera
    // object. The heads then send frames of the size the driver gives them.
    bool OwnJ5Driver = false;
    // Simulated USB3-J5 cameras: answers set before the program asks
    // (operation name and answer), e.g. capabilities checked at open.
    std::vector<std::pair<std::string, double>> J5Answers{};
};

class CLiveDevices : public CFakeDiscovery {
public:
    explicit CLiveDevices(const LIVECAMERAS& cameras);
    std::unique_ptr<CRadUvaU3J5Base> MakeJ5(const char* className) override;
    std::unique_ptr<CZCMSdkLib> MakeUsb2(const char* className, int32_t argument) override;
    std::unique_ptr<CCapture> MakeCapture() override;
    // The device the reconnection probe looks for (the model's friendly
    // name on the USB bus) comes and goes with the camera.
    void SetPresentOnBus(bool present);
    // The simulated disks of a disk-interface kind; null for other kinds.
    CSimDiskLister* DiskCameras() { return m_DiskCameras.get(); }
    // The simulated USB2 camera of unit `unit` of a USB2 kind; null for
    // other kinds and units.
    std::shared_ptr<CSimUsb2Device> Usb2Device(int32_t unit) const;

private:
    void ShapeSource(SIMCAMERA& sim) const;
    void PrepareHeads();
    void AttachDisks();
    void AttachUsb2Cameras();
    std::string Usb2DeviceBase() const;
    static std::string OwnDriverBase(int32_t kind);
    static SIMKEZPROFILE KezProfile(int32_t kind);
    std::vector<std::shared_ptr<CSimUsb2Device>> m_Usb2Devices;
    std::string m_Usb2Base;  // the name the USB2 units carry on the bus
    LIVECAMERAS m_Cameras;
    std::unique_ptr<CTempFolder> m_DiskFolder;
    std::unique_ptr<CSimDiskLister> m_DiskCameras;
};

class CLiveE2eApp {
public:
    CLiveE2eApp(std::string path, LiveLanguage language, const LIVECAMERAS& cameras);
    ~CLiveE2eApp();
    CLiveE2eApp(const CLiveE2eApp&) = delete;
    CLiveE2eApp& operator=(const CLiveE2eApp&) = delete;

    // The start-up picker's answer: it sees the dialog with its lists
    // filled and ends it (clicking Start, say). By default line 0 is taken
    // for camera 1.
    using PickerAnswer = std::function<void(CLoginSet& picker)>;
    void SetPickerAnswer(PickerAnswer answer) { m_PickerAnswer = std::move(answer); }
    // The lines the picker showed in its camera 1 list.
    const QStringList& PickerLines() const { return m_PickerLines; }

    // One run of the program: start-up, the main window shown at a fixed
    // size, body with it, the window closed as by its close box, settings
    // saved and the cameras released.
    void Run(const std::function<void(CMainDlg&)>& body);

    void WriteSetting(const char16_t* section, const char16_t* key, const QString& value);
    // The key store holding the cameras' per-model image settings.
    std::string KeyStorePath() const;
    // The camera the program opens at start without the picker: camera 1 of
    // `kind` on `device`, shown as it comes (no colour decoding).
    void StoreCamera(int32_t kind, int32_t device = 0);
    // As StoreCamera, with the window StoreWindow gives.
    void StoreCameraWindow(int32_t kind, int32_t width, int32_t height, int32_t x = 0, int32_t y = 0);
    // The window (format size, start x, y) camera 1 of `kind` opens at,
    // whether stored or picked: the model's chosen size preset.
    void StoreWindow(int32_t kind, int32_t width, int32_t height, int32_t x = 0, int32_t y = 0);
    // The folder the images and recordings are saved into.
    const CTempFolder& Work() const { return m_Work; }
    CLiveDevices& Devices() { return m_Devices; }
    CMessageBoxRecorder& Boxes() { return m_Boxes; }
    bool English() const { return m_Language == LiveLanguage::English; }
    CMainDlg& Main() const { return *m_Main; }

    // ---- entry points ---------------------------------------------------------
    // Clicks control-panel item index (scrolling the panel so it shows).
    void ClickItem(int32_t index, Qt::MouseButton button = Qt::LeftButton);
    void ClickPane(int32_t pane, Qt::MouseButton button = Qt::LeftButton);
    // Clicks the panel's zoom item until the zoom pane shows `text` (a
    // failed assertion when it never does).
    void ZoomTo(const QString& text);
    // A mouse move to an image pixel of the window, then a left click there.
    void ClickImage(CImageDlg& window, double x, double y);
    // Lets queued calls and timers run for ms milliseconds.
    static void Pump(int ms);
    // Pumps until condition holds; false after ms. The default bound is
    // wide: a reconnect under a sanitizer on a loaded machine takes seconds.
    static bool WaitFor(const std::function<bool()>& condition, int ms = 20000);

    // ---- what the user sees -----------------------------------------------------
    // The sequence number of the frame shown at the start of the picture's
    // row (0: the top; as the simulated sensor writes it into each row's
    // first samples) when the picture is shown at 100 % without scrolling;
    // -1 without a picture.
    static int64_t ShownSequence(const CImageDlg& window, int row = 0);
    // Waits until the picture shows a frame newer than `after` (at most ms,
    // as WaitFor); its number.
    static int64_t WaitForNewerPicture(const CImageDlg& window, int64_t after, int row = 0, int ms = 20000);
    // Waits until a frame has been drawn from start to end after now: the
    // draw that ends first may have begun before (with the view and scene of
    // before). False when no frame came within the wait (as WaitFor).
    static bool WaitForFreshDraw(const CImageDlg& window, int ms = 20000);
    // Every run flag of the window's pipeline reads stopped (a thread may
    // still be drawing the frame it had taken).
    static bool PipelineStopped(const CImageDlg& window);
    // The run flags read stopped and every pipeline thread has ended, its
    // last frame drawn. Only while nothing starts or stops the pipeline
    // (after a camera went): a start would remake the threads' done events.
    static bool ThreadsEnded(const CImageDlg& window);
    // The level of the picture's sample beyond the sequence number.
    static int32_t ShownLevel(const CImageDlg& window);
    // The grey of the picture's centre as the window shows it, away from
    // the stamps at the start of rows; -1 without a picture.
    static int32_t CentreLevel(const CImageDlg& window);
    // The picture's colour at an image pixel as the window shows it.
    static QRgb ShownColor(const CImageDlg& window, double x, double y);
    // The simulated camera behind camera record index.
    static CSimJ5Camera* J5Of(int32_t index);
    static SIMCAMERA* SimOf(int32_t index);
    // The USB2 driver object behind camera record index; null for other
    // families.
    static CZCMSdkLib* Usb2Of(int32_t index);
    // The driver object of camera record 0 when the program opened a
    // USB3-J5 head of `kind` with its own driver (not a simulated camera
    // object); else null.
    static CRadUvaU3J5Base* OwnJ5DriverOf(int32_t kind);
    // The window's pipeline processes frames: it has processed one, then
    // more than two further ones (false when it does not within the wait).
    static bool FramesGoThrough(const CImageDlg& window);
    // Both rate panes of the status bar read "<rate> fps": a moving rate,
    // or "0.0 fps" when not moving.
    static bool RatesRead(CMainDlg& main, bool moving);
    // The unplug and replug of a live camera as the user sees them (failed
    // assertions otherwise): after unplug() the pipeline ends, the picture
    // stands still and both rates read 0.0 fps; after replug() the window
    // finds the camera by itself and the picture moves on (frames counted
    // anew or going on) at the level it had before (CentreLevel), with both
    // rates moving. Stamps are read on `row`.
    void UnplugAndReplug(CImageDlg& window, const std::function<void()>& unplug,
                         const std::function<void()>& replug, int row = 0);

    // The names in folder that match pattern, sorted.
    static std::vector<std::string> FilesIn(const std::string& folder, const std::string& pattern);

    // Saves the main window after a step when ZM_TOUR_SHOTS is set.
    void Shot(const char* step);

private:
    // Where an image pixel lies in the picture control.
    static QPoint PicturePoint(const CImageDlg& window, double x, double y);
    void InstallPicker();

    std::string m_Path;
    LiveLanguage m_Language;
    int m_ShotNumber = 0;
    CTempFolder m_Home;
    CTempFolder m_Work;
    CScopedEnv m_ConfigHome;
    CScopedEnv m_HomeEnv;
    CScopedEnv m_RuntimeEnv;
    CLiveDevices m_Devices;
    CMessageBoxRecorder m_Boxes;
    PickerAnswer m_PickerAnswer;
    QStringList m_PickerLines;
    CMainDlg* m_Main = nullptr;
};

}  // namespace zmtest
