// Camera start-up: the cameras are found behind the wait dialog, chosen in
// the camera picker (or taken from the settings), opened behind the wait
// dialog, and given their per-unit configuration file.
#include "app/ZurazuzApp.h"

#include "app/FileUtil.h"
#include "app/ModelSettings.h"
#include "app/SizePresets.h"
#include "app/WaitProtocol.h"
#include "drivers/j5/RadUvaU3J5Base.h"
#include "platform/KeyStore.h"
#include "platform/MessageBox.h"
#include "platform/SharedSetting.h"
#include "platform/UserFolders.h"
#include "platform/WideText.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

constexpr uint32_t IDS_COLOR_CAMERA = 3191;
constexpr uint32_t IDS_SELECT_CONFIG_FILE = 3205;
constexpr uint32_t IDS_DOT_FILTER_OFF = 3206;

// The kinds that read a configuration file of their unit.
constexpr KindSet kConfigFileKinds = "3, 4, 5, 7, 11, 14, 15, 17, 22";
// The kinds whose stored image settings the parameter-panel hosts own; the
// others belong to the single-page image settings dialog.
constexpr KindSet kHostReaderKinds = "2-31, 66";
// The kinds whose colour models cannot be shown.
constexpr KindSet kMonochromeOnlyKinds = "7, 8, 11, 12";
constexpr int32_t COLORTYPE_COLOR = 2;

bool FileExists(std::u16string_view path)
{
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(std::filesystem::path(ToUtf8(path)), ec);
}

// The identification text names a file beside the program only when it is
// 1-31 characters of [A-Za-z0-9._-] and not "." or "..": anything else read
// from a camera could lead the name out of the folder.
bool IsConfigId(std::string_view id)
{
    if (id.empty() || id.size() > 31 || id == "." || id == "..")
        return false;
    for (const char c : id) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '_' || c == '-';
        if (!ok)
            return false;
    }
    return true;
}

// The standard open-file dialog of the configuration file.
bool ShowConfigFileDialog(const std::u16string& title, const std::u16string& start, std::u16string& chosen)
{
    static constexpr char16_t kFilter[] = u"Config File(*.dat)\0*.dat\0";
    char16_t path[MAX_PATH] = {};
    CopyText(path, start);
    if (!CFileUtil().FileDialog(nullptr, path, title.c_str(), kFilter, 1, u"dat"))
        return false;
    chosen = std::u16string(TextView(path));
    return true;
}

}  // namespace

std::u16string CZurazuzApp::MakeModulePath(std::u16string_view name)
{
    return GetProgramFolder() + u"/" + std::u16string(name.substr(0, MAX_PATH));
}

int CZurazuzApp::NeedsConfigFile(int index) const
{
    if (index < 0 || index > 1)
        return 0;
    return kConfigFileKinds.Has(m_Camera[index].m_Type) ? 1 : 0;
}

int CZurazuzApp::SelectConfigFile(int index)
{
    if (index < 0 || index > 1)
        return 0;
    CCameraContext& camera = m_Camera[index];
    if (kMonochromeOnlyKinds.Has(camera.m_Kind) && camera.GetColorType() == COLORTYPE_COLOR) {
        MessageBoxW(nullptr, LoadText(IDS_COLOR_CAMERA), QString(), MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    if (!NeedsConfigFile(index))
        return 1;
    if (camera.m_Type == CAMKIND_RH24_KEZ && camera.m_DotFilterOn == 0) {
        MessageBoxW(nullptr, LoadText(IDS_DOT_FILTER_OFF), QString(), MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    char id[32] = {};
    if (camera.ReadSerialNumber(id) && IsConfigId(std::string_view(id, strnlen(id, sizeof(id))))) {
        const std::u16string own = MakeModulePath(u"Config_" + FromUtf8(id) + u".dat");
        if (FileExists(own) && own.size() < MAX_PATH) {
            CopyText(camera.m_DatFile, own);
            return 1;
        }
    }
    const std::u16string stored(TextView(camera.m_DatFile));
    const std::u16string start = FileExists(stored) ? stored : MakeModulePath(u"Config.dat");
    const std::u16string title =
        LoadText(IDS_SELECT_CONFIG_FILE).replace(QStringLiteral("%d"), QString::number(camera.m_Device + 1)).toStdU16String();
    std::u16string chosen;
    const bool picked = m_ChooseConfigFile ? m_ChooseConfigFile(title, start, chosen)
                                           : ShowConfigFileDialog(title, start, chosen);
    if (!picked || chosen.empty() || chosen.size() >= MAX_PATH)
        return 0;
    CopyText(camera.m_DatFile, chosen);
    return 1;
}

void CZurazuzApp::EnumDevicesThread(CZurazuzApp* app)
{
    if (!app)
        return;
    app->m_DeviceCount = app->m_CameraList.Enumerate();
    app->m_EnumState = app->m_DeviceCount > 0 ? 1 : 2;
}

void CZurazuzApp::OpenCamerasThread(CZurazuzApp* app)
{
    if (app)
        app->m_OpenResult = app->OpenChosenCameras() ? 1 : 2;
}

bool CZurazuzApp::OpenChosenCameras()
{
    CCameraContext& camera1 = m_Camera[0];
    CCameraContext& camera2 = m_Camera[1];
    camera1.CreateSdkObject(camera1.m_Type, 0);
    const bool automatic = !m_ShowCameraSelect && camera1.HasSdkObject();
    if (automatic) {
        ChooseDevicesAutomatically();
        if (m_TwoCameraMode)
            camera1.m_Clock = camera2.m_Clock = 1;
    }
    bool opened = OpenCamera(0);
    if (m_TwoCameraMode) {
        camera2.CreateSdkObject(camera2.m_Type, 1);
        if (automatic) {
            ChooseCamera2Device();
            camera1.m_Clock = camera2.m_Clock = 1;
        }
        if (OpenCamera(1)) {
            camera1.m_Clock = camera2.m_Clock = 1;
            opened = true;
        }
    }
    return opened;
}

void CZurazuzApp::ChooseDevicesAutomatically()
{
    constexpr int32_t kSlots = 10;
    CCameraContext& camera1 = m_Camera[0];
    CCameraContext& camera2 = m_Camera[1];
    bool free[kSlots] = {};
    int32_t found = 0;
    const int32_t count = std::min(camera1.EnumerateDevices(), kSlots);
    for (int32_t i = 0; i < count; ++i) {
        if (camera1.IsDevicePresent(i)) {
            free[i] = true;
            ++found;
        }
    }
    const auto isFree = [&](int32_t device) { return device >= 0 && device < kSlots && free[device]; };
    if (found >= 2 && m_TwoCameraRun) {
        m_TwoCameraMode = 1;
        for (CCameraContext* camera : {&camera1, &camera2}) {
            if (isFree(camera->m_Device))
                free[camera->m_Device] = false;
            else
                camera->m_Device = -1;
        }
        for (CCameraContext* camera : {&camera1, &camera2}) {
            for (int32_t i = 0; i < kSlots && camera->m_Device < 0; ++i) {
                if (free[i]) {
                    free[i] = false;
                    camera->m_Device = i;
                }
            }
        }
        return;  // with two free devices both cameras have one
    }
    m_TwoCameraMode = 0;
    m_ActiveCamera = 0;
    if (!isFree(camera1.m_Device))
        camera1.m_Device = 0;
}

// Camera 2 of camera 1's kind keeps the free device it was given; of
// another kind it takes the lowest present device of that kind, or 0.
void CZurazuzApp::ChooseCamera2Device()
{
    CCameraContext& camera2 = m_Camera[1];
    if (camera2.m_Type == m_Camera[0].m_Type && camera2.m_Device >= 0)
        return;
    const int32_t count = std::min(camera2.EnumerateDevices(), 10);
    camera2.m_Device = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (camera2.IsDevicePresent(i)) {
            camera2.m_Device = i;
            return;
        }
    }
}

// The camera opens with its model's chosen size preset (a video device is
// opened first so that its formats can be read). Once open, it takes its
// model's stored image settings (or their defaults).
bool CZurazuzApp::OpenCamera(int index)
{
    CCameraContext& camera = m_Camera[index];
    if (camera.m_Kind == CAMKIND_DIRECTSHOW)
        camera.OpenDevice(camera.m_Device, 1);
    CKeyStore presetStore(UserKeysPath(TextView(m_DataFolder)));
    const auto presets = std::make_unique<SIZEPRESETS>();
    LoadSizePresets(presetStore, camera, PRESETRULES::Dialog, *presets);
    ApplyStartupPreset(camera, *presets);
    if (camera.OpenDevice(camera.m_Device, presets->Select) != 0)
        return false;
    double offset = 0.0;
    CRadUvaU3J5Base* j5 = camera.IsJ5Kind() ? camera.m_pJ5.get() : nullptr;
    if (!j5 || !j5->IsSensorTempOffsetAvailable())
        camera.m_SensorTempOffset = 0.0;
    else if (camera.m_SensorTempOffset == 0.0 && j5->GetSensorTempOffset(&offset))
        camera.m_SensorTempOffset = offset;
    const CKeyStore store(UserKeysPath(TextView(m_DataFolder)));
    ReadModelSettings(store, camera, kHostReaderKinds.Has(camera.m_Kind) ? SETTINGSOWNER::Host : SETTINGSOWNER::Dialog);
    // Frames and the RAW box agree from the start: the frame correction runs
    // unless the raw view is on.
    if (camera.HasRawImageMode())
        StoreSetting(camera.m_CameraCorrectionOn, 1 - LoadSetting(camera.m_RawImage));
    camera.PublishFrameSettings();
    return true;
}

int CZurazuzApp::InitCameras()
{
    for (;;) {
        if (m_ShowCameraSelect) {
            RunBehindWaitDialog(m_EnumWaitDlg, m_EnumEvent, [this] { EnumDevicesThread(this); });
            m_EnumState = 0;
            if (m_DeviceCount == 0)
                return 1;  // start without a camera
            const int choice = m_PickCameras ? m_PickCameras() : IDABORT;
            if (choice == IDCANCEL)
                return 0;
            if (choice != IDOK)
                return 1;
        }
        RunBehindWaitDialog(m_OpenWaitDlg, m_OpenEvent, [this] { OpenCamerasThread(this); });
        const bool opened = m_OpenResult == 1;
        m_OpenResult = 0;
        if (opened) {
            if (!SelectConfigFile(0))
                return 0;
            return m_TwoCameraMode ? (SelectConfigFile(1) ? 1 : 0) : 1;
        }
        if (m_ShowCameraSelect)
            break;
        m_ShowCameraSelect = 1;  // once more with the picker, and at later starts
    }
    MessageBoxW(nullptr, QStringLiteral("Initialization failed.\r\nPlease check if camera is valid."), QString(),
                MB_OK | MB_ICONEXCLAMATION);
    return 0;
}
