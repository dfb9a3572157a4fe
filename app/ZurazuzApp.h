#pragma once
// The application object: every setting, both camera records, the shared file
// list, the navigator state, the language with its two string tables, and the
// state of the start-up workers. Every dialog and thread reaches it by name.
#include "app/SingleInstance.h"
#include "camera/CameraContext.h"
#include "camera/CameraList.h"
#include "measure/MeasureChain.h"
#include "measure/ScaleParam.h"
#include "platform/Event.h"
#include "platform/WinTypes.h"
#include "app/FileList.h"
#include "app/ProfileList.h"
#include "app/QtTranslation.h"
#include "app/TemperatureHistory.h"
#include "imaging/DibImage.h"
#include "imaging/BlobLabel.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CLoadingDlg;
class CProfileFile;
class CResourceModule;
class CTargetSetDlg;

// Section "ThumbNail".
struct THUMBNAILOPTIONS {
    int32_t TNTime;
    int32_t FolderTime;
    int32_t TNShow;
    int32_t FolderCheck;
};

// The save keys of section "Option", with the interval-save switch.
struct SAVEOPTIONS {
    int32_t Auto;
    int32_t AutoMode;
    int32_t Measure;
    int32_t MeasureMode;
    int32_t FilterIndex;  // IMAGEFILETYPE in effect
    int32_t FileType[2];
    int32_t JpegRate;
    int32_t SaveArea;
    int32_t FilterIndexRec;
    int32_t UseGPU;
    int32_t AutoSaveTimer;   // "AutoSave.Timer", milliseconds
    int32_t AutoSaveReDraw;  // "AutoSave.ReDraw"
    char16_t Base[260];
    int32_t IntervalRunning;  // interval saving in progress; not stored
};

// The slide-show keys of section "Option", with the running state.
struct SLIDESHOWOPTIONS {
    int32_t Timer;
    int32_t Skip;
    int32_t Controller;
    int32_t Measure;
    int32_t Click[4];
    int32_t Direction;  // 0 not running, 1 forward, -1 backward; not stored
    int32_t Index;      // current slide; not stored
};

// The software defect-pixel filter keys of section "Option".
struct DOTFILTEROPTIONS {
    uint16_t Threshold[2];
    uint16_t BlackValue;
    int32_t Count;
};

// Section "Design", but for "Select" and "Login".
struct DESIGNOPTIONS {
    int32_t Move;      // the divider is being dragged
    int32_t SplitPos;  // divider offset from the middle of the image area
    int32_t Flg;       // 1 side by side, 0 one above the other
    POINT DragPoint;   // last divider-drag point; not stored
    int32_t MenuLR;
    int32_t TNTB;
    int32_t TNPriority;
};

// The control panel's group order and display state ("Category.Number%d",
// "Category.Show%d").
struct CATEGORYOPTIONS {
    int32_t Number[7];
    int32_t Show[7];
};

// The result-display keys of section "Measure".
struct MEASUREOPTIONS {
    int32_t SaveFlg;  // measurement objects drawn into saved images
    int32_t ShowFlg;  // results shown with their numbers
};

// The grid overlay ("m_Grid.*" keys of section "Measure").
struct GRIDOPTIONS {
    int32_t ShowFlg;
    int32_t Color;
    int32_t OffsetX;
    int32_t OffsetY;
    int32_t Width;
    int32_t Save;
    int32_t Interval;
};

// The target overlay ("m_Target.*" keys of section "Measure").
struct TARGETOPTIONS {
    int32_t ShowCrossLine;
    int32_t ShowCircle;
    int32_t ShowText;
    POINT Pos;
    int32_t Interval;
    int32_t DrawCenter;
    int32_t CirclePenStyle;
    int32_t CircleWidth;
    int32_t CircleColor;
    int32_t LinePenStyle;
    int32_t LineWidth;
    int32_t LineColor;
    int32_t CircleNum;
    int32_t ShowPitch;
    int32_t Drag;  // part being dragged, -1 none; not stored
    int32_t Unit;  // 0-3 a MEASUREUNIT, 4 pixel
    int32_t SaveFlg;
    LOGFONTW Font;
    int32_t TextColor;
};

// The calibration in use and its display flags (section "Scale").
struct SCALEOPTIONS {
    int32_t Select;  // position of the calibration in use along m_ScaleChain
    int32_t ShowCAL;
    int32_t ShowScale;
    int32_t Drag;    // part being dragged, -1 none; not stored
};

// The automatic counter (section "Counter").
struct COUNTEROPTIONS {
    int32_t Type;   // 0 similar colour, 1 brightness difference
    int32_t Color;
    int32_t Min;
    int32_t Max;
    int32_t Level;
    int32_t ListCount;
    int32_t SaveFlg;
};

// Indexes of m_LinkFlags (section "2CamMode").
enum : int {
    LINK_CAMERA,
    LINK_SCALE,
    LINK_SAVE,
    LINK_CAMSET,
    LINK_FILTER,
    LINK_BINARY,
    LINK_AI,
    LINK_MEASURE,
    LINK_COUNT
};

class CZurazuzApp {
public:
    // From its making to its end, a message box without a caption of its
    // own is titled with the word "Error" of the language in effect.
    CZurazuzApp();
    ~CZurazuzApp();
    CZurazuzApp(const CZurazuzApp&) = delete;
    CZurazuzApp& operator=(const CZurazuzApp&) = delete;

    // Runs the whole program; returns when it should end. argv as given to
    // main.
    int InitInstance();
    // Finishes both cameras' recordings and releases their driver objects
    // (camera 2 first), then shuts the media framework down, so that no
    // pipeline outlives it.
    void ReleaseCamerasAndMedia();
    void SetCommandLine(int argc, char** argv);

    // Runs the main window modally and returns when it has closed. The
    // program's main() installs it before InitInstance; without one the
    // program ends after start-up.
    using MainWindowRunner = std::function<void()>;
    void SetMainWindowRunner(MainWindowRunner runner) { m_RunMainWindow = std::move(runner); }

    // ---- start-up steps ----------------------------------------------------
    void ReadMonitors();
    void SetDefaults();
    void LoadSettings();
    void SaveSettings();
    // The parts of the settings steps: every setting at its default (without
    // the file's location), and the sections read from or written into a
    // profile, in file order.
    void SetSettingDefaults();
    void ReadSettingSections(const CProfileFile& profile);
    void WriteSettingSections(CProfileFile& profile);
    // "Image/" in m_DocumentsFolder into both current folders.
    void SetCurDirDefaults();
    // "ZorCrossline.dat" in m_DataFolder.
    std::string CrossLinePath() const;
    // Keeps the built-in Japanese table and loads the English string file
    // from the program's folder (null when it is missing).
    void LoadResourceModules();
    // Formats m_Caption from a version text.
    void FormatCaption(std::u16string_view version);
    int InitCameras();
    static void EnumDevicesThread(CZurazuzApp* app);

    // ---- texts -------------------------------------------------------------
    // The string table of the language in effect.
    const CResourceModule* CurrentResource() const;
    // A text of the language in effect; the Japanese text when the English
    // table lacks it.
    QString LoadText(uint32_t id) const;
    // Screen resolution, read once.
    void ReadDpi();

    // ---- members -----------------------------------------------------------
    CSingleInstance m_SingleInstance;
    // The main window while it exists: the target of the program's window
    // messages from the windows and threads below it.
    QPointer<QWidget> m_pMainWnd;
    int32_t m_Language = 0;  // 0 Japanese, 1 English
    char16_t m_Caption[256] = {};
    int32_t m_PropertyPageOpen = 0;
    char16_t m_IniPath[512] = {};
    char16_t m_DataFolder[512] = {};
    char16_t m_DocumentsFolder[512] = {};
    bool m_DpiKnown = false;
    int32_t m_DpiX = 96;
    int32_t m_DpiY = 96;
    int32_t m_MonitorCount = 0;
    std::vector<RECT> m_Monitors;
    int32_t m_TwoCameraMode = 0;
    int32_t m_ActiveCamera = 0;
    int32_t m_TwoCameraRun = 0;
    int32_t m_LinkFlags[LINK_COUNT] = {};
    CCameraContext m_Camera[2];
    QWidget* m_OpenPopups[5] = {};
    CFileList m_FileList;
    int32_t m_ThumbnailWait = 10;  // the thumbnail worker's current pause, ms
    THUMBNAILOPTIONS m_ThumbNail = {};
    int32_t m_Zoom[2] = {};  // percent; 0 = fit
    int32_t m_ShowMenu = 0;
    int32_t m_ShowThumbnail = 0;
    char16_t m_CurDir[2][260] = {};
    SAVEOPTIONS m_Save = {};
    SLIDESHOWOPTIONS m_Show = {};
    DOTFILTEROPTIONS m_DotFilter = {};
    DESIGNOPTIONS m_Design = {};
    int32_t m_LanguageSelect = -1;  // stored choice: -1 none, 0 Japanese, 1 English
    const CResourceModule* m_JapaneseResource = nullptr;
    const CResourceModule* m_EnglishResource = nullptr;
    // Qt's own texts in the language in effect.
    CQtTranslation m_QtTranslation;
    int32_t m_ShowCameraSelect = 1;
    CATEGORYOPTIONS m_Category = {};
    int32_t m_CpuFeatures[2] = {};

    // Measurement workspace.
    CMeasureBase m_MeasureStyle;               // style of new objects
    CMeasureBase* m_ActiveMeasure = nullptr;   // the object being placed or edited
    // 0 idle, 1 placing a new object, 2 editing an object held with the right
    // button, 3 picking the counter colour. Under m_MeasureChain.m_Lock.
    int32_t m_MeasureState = 0;
    CMeasureChain m_MeasureChain;
    // The result list the control panel registers at its initialisation;
    // restored measurement objects get their rows there. Null until then.
    QPointer<QTreeWidget> m_ResultList;
    MEASUREOPTIONS m_Measure = {};
    int32_t m_ListCount = 0;                   // rows of the result list
    CMeasureBase m_CrossLineStyle;             // style of new cross lines
    int32_t m_CrossPosFlg = 0;                 // cross lines show their coordinates
    TARGETOPTIONS m_Target = {};
    GRIDOPTIONS m_Grid = {};
    CScaleChain m_ScaleChain;
    SCALEOPTIONS m_Scale = {};
    COUNTEROPTIONS m_Counter = {};
    CMeasureBase m_CounterStyle;               // style of count marks
    // Line profiles: the list, the placing state (0 none, 1 placing a line,
    // 2 dragging), the entry being placed or dragged and the end held (-1
    // none), and the whole-line grab: the cursor and both ends at the grab.
    CProfileList m_ProfileList;
    int32_t m_ProfileState = 0;
    int32_t m_ProfileIndex = -1;
    int32_t m_ProfilePoint = -1;
    double m_ProfileGrab[2] = {};
    double m_ProfileGrabEnds[4] = {};
    // The blobs of the last counter run and their number (the image windows'
    // display threads read the number).
    std::vector<BLOBINFO> m_Blobs;
    std::atomic<int32_t> m_BlobCount{0};
    // The control panel's counter result list, 3013 (null until the panel
    // registers it).
    QTreeWidget* m_CounterList = nullptr;
    // The last choice of each tool picker; kept until the program ends and
    // never stored.
    int32_t m_LengthTool = 0;  // 0 line, 1 circle, 2 perpendicular, 3 polyline, 4 two circles
    int32_t m_AreaTool = 0;    // 0 polygon, 1 circle, 2 rectangle, 3 parallelogram
    int32_t m_AngleTool = 0;   // 0 three points, 1 two lines
    int32_t m_DrawTool = 0;    // 0 cross line, 2 scale bar, 3 text
    // The open circle settings dialog; cleared by the main window when it
    // reports closing.
    CTargetSetDlg* m_TargetSetDlg = nullptr;
    // The open modeless measurement-settings, calibration and counter
    // dialogs (null when closed); the main window destroys each when it
    // reports closing.
    QWidget* m_MeasureSetDlg = nullptr;
    QWidget* m_CalibSetDlg = nullptr;
    QWidget* m_CounterSetDlg = nullptr;

    // ---- navigator ----------------------------------------------------------
    // The image window whose picture the control panel's navigator shows, a
    // memory-only copy of that picture (the window fills it when it becomes
    // the source or shows another picture, its display thread while it runs
    // live), the part visible in the window in image pixels, a changed flag (1
    // changed, -1 cleared; the panel repaints when it sees it) and a valid
    // flag (1 once a source was set, 0 after it was cleared). All under
    // m_NavigatorLock, which lives as long as the process.
    std::mutex m_NavigatorLock;
    QWidget* m_NavigatorSource = nullptr;
    std::unique_ptr<CDibImage> m_NavigatorImage;
    RECT m_NavigatorView = {};
    int32_t m_NavigatorChanged = 0;
    int32_t m_NavigatorValid = 0;
    // Counts every new copy and every change of its pixels: the panel makes
    // its picture again only from a copy that changed since.
    uint64_t m_NavigatorRevision = 0;

    // Makes source the navigator's source with a new copy of width x height
    // x bits and the visible rectangle view; nothing when it already is and
    // force is 0. Returns 1.
    int32_t SetNavigatorSource(QWidget* source, int32_t width, int32_t height, int32_t bits, const RECT& view,
                               int32_t force);
    // Whether window is the navigator's source now.
    bool IsNavigatorSource(const QWidget* window);
    // While source is the navigator's source: its visible rectangle changed.
    void UpdateNavigatorView(const QWidget* source, const RECT& view);
    // When source is the navigator's source: the navigator is cleared and its
    // copy freed. Returns 1 when it was the source.
    int32_t ClearNavigatorSource(const QWidget* source);

    // Start-up workers.
    CLoadingDlg* m_OpenWaitDlg = nullptr;
    int32_t m_OpenResult = 0;
    std::unique_ptr<CEvent> m_OpenEvent;
    CLoadingDlg* m_EnumWaitDlg = nullptr;
    int32_t m_EnumState = 0;
    std::unique_ptr<CEvent> m_EnumEvent;
    int32_t m_DeviceCount = 0;
    CCameraList m_CameraList;

    bool m_MediaStarted = false;
    std::u16string m_CommandLine;  // the text after the program name

    // ==== image-window timers (view/ImageDlgTimers.cpp) ====
    // The sensor-temperature history of the cooled heads (kinds 19 and 21
    // with the cooler on), shared by both cameras; user-interface thread.
    CTemperatureHistory m_TempHistory;
    // ==== end of image-window timers ====
    // ==== camera start-up (app/CameraStartup.cpp) ====
    // Worker behind the wait dialog: creates the driver objects of the
    // chosen cameras and opens them; m_OpenResult 1 when one opened, else 2.
    static void OpenCamerasThread(CZurazuzApp* app);
    // Chooses the configuration file of camera `index` (0 or 1) into its
    // "DatFile": the camera's own "Config_<id>.dat" beside the program, or
    // the user's choice. Non-zero when the camera may be used.
    int SelectConfigFile(int index);
    // 1 when camera `index`'s stored kind ("Type") needs a configuration file.
    int NeedsConfigFile(int index) const;
    // `name` in the program's folder.
    static std::u16string MakeModulePath(std::u16string_view name);
    // The open-file dialog of the configuration file: the title, the path it
    // starts at; true with the chosen path, false when cancelled. Tests
    // install their own; null restores the standard dialog.
    using ConfigFileChooser =
        std::function<bool(const std::u16string& title, const std::u16string& start, std::u16string& chosen)>;
    void SetConfigFileChooser(ConfigFileChooser chooser) { m_ChooseConfigFile = std::move(chooser); }
    ConfigFileChooser m_ChooseConfigFile;
    // The camera picker, run modally without a parent: IDOK when the choice
    // was written, IDCANCEL to end the program, anything else to start
    // without a camera. The program's main() installs the picker dialog;
    // without one, start-up goes on without a camera.
    using CameraPicker = std::function<int()>;
    void SetCameraPicker(CameraPicker picker) { m_PickCameras = std::move(picker); }
    CameraPicker m_PickCameras;
    // The steps of the open worker.
    bool OpenChosenCameras();
    void ChooseDevicesAutomatically();
    void ChooseCamera2Device();
    bool OpenCamera(int index);
    // ==== end of camera start-up ====
private:
    std::unique_ptr<CResourceModule> m_EnglishModule;
    MainWindowRunner m_RunMainWindow;
};

extern CZurazuzApp theApp;
