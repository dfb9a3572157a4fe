// Every window a user reaches, read in the Japanese program and in the
// English one: the main window with its panel, lists and status bar, the
// hints, the window menu and the About box, each dialog the control panel
// opens (with each of its pages and the dialogs they open in turn), Qt's file
// dialogs with their lists (one also a level above "/", at the drives) and
// the menus of their edit fields, and the message boxes met on the way. No
// text of the Japanese program is English (EnglishTexts), and every text
// shows whole in both (WindowTexts).
#include "tests/e2e/E2eApp.h"
#include "tests/e2e/EnglishTexts.h"
#include "tests/e2e/LiveE2eApp.h"
#include "tests/e2e/WindowWalk.h"

#include "camera/CameraKind.h"
#include "dialogs/CalibSetDlg.h"
#include "dialogs/CameraSetDlg.h"
#include "dialogs/CaptureControlsDlg.h"
#include "dialogs/CaptureFormatDlg.h"
#include "dialogs/ColorBox.h"
#include "dialogs/ControlDlg.h"
#include "dialogs/ControlItems.h"
#include "dialogs/FontBox.h"
#include "dialogs/LineSelectDlg.h"
#include "dialogs/LoginSet.h"
#include "dialogs/OptionSetDlg.h"
#include "dialogs/PickerButton.h"
#include "dialogs/ToolSelectDlg.h"
#include "drivers/disk/DiskCameraModels.h"
#include "imaging/DibImage.h"
#include "imaging/ImageFile.h"
#include "media/Capture.h"
#include "platform/MessageBox.h"
#include "platform/WideText.h"
#include "shell/MainDlg.h"
#include "shell/MainStatusBar.h"
#include "tests/support/FileDialogAnswer.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/Sanitized.h"
#include "tests/support/SimConverterBox.h"
#include "tests/support/SimRoicBoard.h"
#include "tests/support/SkipReason.h"
#include "tests/support/SpotFrames.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestVideoDevices.h"
#include "tests/support/Watchdog.h"
#include "view/ImageDlg.h"
#include "view/ThumbnailDlg.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <shared_mutex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace zmtest;

// The control panel's items.
constexpr int32_t kWalkZoomItem = 3;
constexpr int32_t kWalkFileSaveItem = 4;
constexpr int32_t kWalkOptionsItem = 5;
constexpr int32_t kWalkCameraSettingsItem = 6;
constexpr int32_t kWalkDrawSettingsItem = 19;
constexpr int32_t kWalkCalibrationItem = 20;
constexpr int32_t kWalkDeleteItem = 21;
constexpr int32_t kWalkMeasureSaveItem = 22;
constexpr int32_t kWalkCountItem = 23;
constexpr int32_t kWalkAutoCountItem = 24;
constexpr int32_t kWalkCountDeleteItem = 25;
constexpr int32_t kWalkCountSaveItem = 26;

// A panel item, the button that opens its window, and the station it is
// read under.
struct ITEMWINDOW {
    int32_t item;
    Qt::MouseButton button;
    const char* station;
};
// The items that open windows over a still picture.
const ITEMWINDOW kStillItemWindows[] = {
    {kWalkZoomItem, Qt::RightButton, "zoom"},
    {kWalkFileSaveItem, Qt::RightButton, "save settings"},
    {ITEM_BINARY, Qt::RightButton, "binarize"},
    {ITEM_LENGTH, Qt::RightButton, "distance tools"},
    {ITEM_AREA, Qt::RightButton, "area tools"},
    {ITEM_ANGLE, Qt::RightButton, "angle tools"},
    {kWalkDrawSettingsItem, Qt::LeftButton, "drawing settings"},
    {kWalkCalibrationItem, Qt::LeftButton, "calibration"},
    {kWalkAutoCountItem, Qt::LeftButton, "auto count"},
};

// A file dialog once its folder has been read: its list shows each entry
// with its type.
void AwaitFileList(QFileDialog& dialog)
{
    const auto* list = dialog.findChild<QAbstractItemView*>("treeView");
    ASSERT_NE(list, nullptr);
    const bool listed = QTest::qWaitFor([&] {
        const QModelIndex root = list->rootIndex();
        const QAbstractItemModel* model = list->model();
        if (model->rowCount(root) == 0)
            return false;
        for (int row = 0; row < model->rowCount(root); ++row)
            if (model->index(row, 2, root).data().toString().isEmpty())
                return false;
        return true;
    }, 10000);
    EXPECT_TRUE(listed) << "the file dialog's list";
}

// The file dialog one level above "/", as its button to the folder above
// shows it there: its list names the drives, "/" with its type.
void ShowDrives(QFileDialog& dialog)
{
    dialog.setDirectory(QDir::rootPath());
    auto* up = dialog.findChild<QToolButton*>(QStringLiteral("toParentButton"));
    ASSERT_NE(up, nullptr);
    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_FALSE(ListedFile(dialog, QDir::rootPath()).type.isEmpty()) << "the file dialog's list of drives";
}

// Shows the tab page that holds widget.
void ShowPageOf(QWidget& widget)
{
    for (QWidget* page = &widget; page && page->parentWidget(); page = page->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget()))
            if (tabs->indexOf(page) >= 0)
                tabs->setCurrentWidget(page);
}

void Explore(CWindowWalk& walk, QWidget& window, const QString& station);

// Opens a window by a click on widget and explores it.
void OpenByClick(CWindowWalk& walk, const QString& station, QWidget& widget)
{
    ShowPageOf(widget);
    walk.Open(station, [&] { QTest::mouseClick(&widget, Qt::LeftButton); },
              [&walk, station](QWidget& opened) { Explore(walk, opened, station); });
}

// Whether a click on the box opens its chooser.
bool Opens(const CColorBox& box)
{
    return box.isEnabled() && box.m_Colour && box.m_Store;
}

bool Opens(const CFontBox& box)
{
    return box.isEnabled();
}

// The first box of a kind in the window that opens a chooser: the chooser.
template <class BOX>
void OpenFirstBox(CWindowWalk& walk, QWidget& window, const QString& station)
{
    for (BOX* box : window.findChildren<BOX*>()) {
        if (Opens(*box)) {
            OpenByClick(walk, station, *box);
            return;
        }
    }
}

// A file dialog: its list once read, and the menu of its name field.
void ExploreFileDialog(CWindowWalk& walk, QFileDialog& dialog, const QString& station)
{
    AwaitFileList(dialog);
    walk.ReadEveryPage(dialog);
    auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
    if (!name || !name->isVisible())
        return;
    walk.Open(station + QStringLiteral(": name menu"), [&] {
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), name->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(name, &menu);
    });
}

// What a window opens besides: a file dialog's list and menu, the choosers
// of its first colour and font boxes, and the windows of the drawing
// picker, the options' folder buttons and the calibrations' buttons.
void Explore(CWindowWalk& walk, QWidget& window, const QString& station)
{
    if (auto* files = qobject_cast<QFileDialog*>(&window)) {
        ExploreFileDialog(walk, *files, station);
        return;
    }
    OpenFirstBox<CColorBox>(walk, window, station + QStringLiteral(": colour"));
    OpenFirstBox<CFontBox>(walk, window, station + QStringLiteral(": font"));
    if (auto* picker = qobject_cast<CLineSelectDlg*>(&window)) {
        OpenByClick(walk, station + QStringLiteral(": grid"), *picker->Button(1));
        OpenByClick(walk, station + QStringLiteral(": circle"), *picker->Button(4));
    } else if (qobject_cast<CCameraSetDlg*>(&window)) {
        auto* firmware = window.findChild<QPushButton*>(QStringLiteral("3005"));
        // The camera's firmware, where it tells any.
        if (firmware && firmware->isVisible() && firmware->isEnabled())
            walk.OpenIfShown(station + QStringLiteral(": firmware"), [&] { firmware->click(); });
    } else if (qobject_cast<COptionSetDlg*>(&window)) {
        if (auto* browse = window.findChild<QPushButton*>(QStringLiteral("1268")))
            OpenByClick(walk, station + QStringLiteral(": save folder"), *browse);
    } else if (auto* calibration = qobject_cast<CCalibSetDlg*>(&window)) {
        // A new calibration of a name taken is refused; one deleted is asked about.
        auto* create = window.findChild<QPushButton*>(QStringLiteral("6201"));
        auto* remove = window.findChild<QPushButton*>(QStringLiteral("6202"));
        ASSERT_TRUE(create && remove);
        calibration->m_Combo->setEditText(calibration->m_Combo->itemText(0));
        OpenByClick(walk, station + QStringLiteral(": name taken"), *create);
        calibration->m_Combo->setEditText(QStringLiteral("2024"));
        create->click();
        OpenByClick(walk, station + QStringLiteral(": delete"), *remove);
    }
}

// Opens a window by step and explores it.
void OpenAndExplore(CWindowWalk& walk, const QString& station, const std::function<void()>& step)
{
    walk.Open(station, step, [&walk, station](QWidget& window) { Explore(walk, window, station); });
}

// Saves in the next file dialog under a name while no file can grow: the
// box that says so.
void SaveFails(CWindowWalk& walk, CE2eApp& app, int32_t item, const QString& station)
{
    const CFileSizeLimit full(0);
    walk.Open(station, [&] { app.ClickItem(item); }, [&walk, station](QWidget& window) {
        auto* dialog = qobject_cast<QFileDialog*>(&window);
        ASSERT_NE(dialog, nullptr);
        walk.Then(station + QStringLiteral(": not saved"));
        SaveAsUser(*dialog, 0, QStringLiteral("full"));
    });
}

// A picture and a folder in folder, for the file lists' rows of a file and
// of a folder.
void FillFolder(const std::string& folder)
{
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder + "/2024")));
    const CDibImage frame = MakeSpotFrame(24, 320, 240, {{40, 40, 30, 20}});
    ASSERT_TRUE(SaveImageFile(FromUtf8(folder + "/spots.bmp").c_str(), &frame, 90, 8, 1));
}

// The program's folder in the documents of the home the test runs with.
std::string DocumentsFolder()
{
    return qEnvironmentVariable("HOME").toStdString() + "/Documents/Zorvik/ZorMeasure-InGaAs";
}

void WalkStillPicture(CE2eApp& app, CWindowWalk& walk, CMainDlg& main, const QString& picture)
{
    CImageDlg& window = main.m_ImageDlg[0];
    SetMessageBoxAnswerer({});  // real boxes, read as they show
    walk.SetStation(QStringLiteral("start"));
    walk.Read(main);
    walk.Hints(main);

    app.DropFiles(window, {picture});
    ASSERT_FALSE(window.m_Still.Copy().IsEmpty());
    walk.SetStation(QStringLiteral("picture"));
    walk.Read(main);

    walk.Open(QStringLiteral("window menu"), [&] { app.ClickPane(PANE_MENU, Qt::RightButton); },
              [&](QWidget& menu) {
                  // Its item opens the About box as the menu closes.
                  walk.Then(QStringLiteral("about"));
                  auto* items = qobject_cast<QMenu*>(&menu);
                  ASSERT_NE(items, nullptr);
                  items->setActiveAction(items->actions().value(0));
                  QTest::keyClick(items, Qt::Key_Return);
              });
    // The panel and the strip hidden and shown again from their panes.
    for (const int pane : {PANE_MENU, PANE_THUMBNAIL}) {
        app.ClickPane(pane);
        walk.SetStation(QStringLiteral("pane %1 clicked").arg(pane));
        walk.Read(main);
        app.ClickPane(pane);
    }

    for (const ITEMWINDOW& w : kStillItemWindows)
        OpenAndExplore(walk, QString::fromLatin1(w.station), [&] { app.ClickItem(w.item, w.button); });

    walk.Open(QStringLiteral("picture save"), [&] { app.ClickItem(kWalkFileSaveItem); }, [&](QWidget& dialog) {
        Explore(walk, dialog, QStringLiteral("picture save"));
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        ASSERT_NE(files, nullptr);
        walk.Open(QStringLiteral("picture save: a name of no type"),
                  [&] { SaveAsUser(*files, 4, QStringLiteral("picture.gif")); });
        walk.SetStation(QStringLiteral("picture save: the drives"));
        ShowDrives(*files);
        walk.ReadEveryPage(*files);
    });
    OpenAndExplore(walk, QStringLiteral("options"), [&] { app.ClickItem(kWalkOptionsItem); });

    // The strip's folder chooser and the slide show with its bar.
    CThumbnailDlg& strip = main.m_ThumbnailDlg;
    OpenByClick(walk, QStringLiteral("strip folder"), *strip.findChild<QWidget*>(QStringLiteral("1001")));
    // With its bar, and a picture shown until the bar's step: the show goes
    // on by the walk's clicks alone.
    theApp.m_Show.Controller = 1;
    theApp.m_Show.Timer = 3600000;
    QWidget& slideShow = *strip.findChild<QWidget*>(QStringLiteral("1002"));
    walk.Open(QStringLiteral("slide show"), [&] { QTest::mouseClick(&slideShow, Qt::LeftButton); }, [&](QWidget& bar) {
        // Past the last picture the show asks whether to go on from the first.
        walk.Open(QStringLiteral("slide show: past the last picture"),
                  [&] { bar.findChild<QPushButton*>(QStringLiteral("2406"))->click(); });
    });
    if (theApp.m_Show.Direction != 0)
        QTest::mouseClick(&slideShow, Qt::LeftButton);  // the show ends

    // The drawing picker: its grid and circle windows, then the text tool,
    // whose click on the picture asks for the text.
    walk.Open(QStringLiteral("drawing tools"), [&] { app.ClickItem(ITEM_DRAW, Qt::RightButton); },
              [&](QWidget& picker) { Explore(walk, picker, QStringLiteral("drawing tools")); });
    // The picker closes by itself once the pointer has gone to one of the
    // windows it opens: it is opened again for the tool.
    walk.Open(QStringLiteral("drawing tools: the text tool"), [&] { app.ClickItem(ITEM_DRAW, Qt::RightButton); },
              [&](QWidget& picker) {
                  QTest::mouseClick(qobject_cast<CToolSelectDlg*>(&picker)->Button(3), Qt::LeftButton);
              });
    OpenAndExplore(walk, QStringLiteral("text"), [&] { app.ClickImage(window, 230, 30); });

    // A distance: its rows, the save dialog of the measurements (and the box
    // when the disk is full) and the question before all of them are deleted.
    app.ClickItem(ITEM_LENGTH);
    app.ClickImage(window, 40, 100);
    app.ClickImage(window, 200, 100);
    walk.SetStation(QStringLiteral("distance"));
    walk.Read(main);
    walk.Hints(main);
    OpenAndExplore(walk, QStringLiteral("measurement save"), [&] { app.ClickItem(kWalkMeasureSaveItem); });
    SaveFails(walk, app, kWalkMeasureSaveItem, QStringLiteral("measurement save on a full disk"));
    walk.Open(QStringLiteral("delete all measurements"), [&] { app.ClickItem(kWalkDeleteItem); });

    // Counted points: their rows and their save dialog.
    app.ClickItem(kWalkCountItem);
    app.ClickImage(window, 60, 60);
    app.ClickImage(window, 120, 60);
    app.ClickImage(window, 120, 60, Qt::RightButton);
    walk.SetStation(QStringLiteral("count"));
    walk.Read(main);
    OpenAndExplore(walk, QStringLiteral("count save"), [&] { app.ClickItem(kWalkCountSaveItem); });
    SaveFails(walk, app, kWalkCountSaveItem, QStringLiteral("count save on a full disk"));
    walk.Open(QStringLiteral("delete all counts"), [&] { app.ClickItem(kWalkCountDeleteItem); });
}

// The window a text's key names: "<station> | <window>".
QString WindowOf(const QString& key)
{
    return key.section(QStringLiteral(" | "), 0, 1);
}

// The windows (station and window) of a reading that the other did not read.
std::vector<std::string> Unmatched(const WINDOWREADING& texts, const WINDOWREADING& other)
{
    std::set<QString> read;
    for (const auto& [key, text] : other)
        read.insert(WindowOf(key));
    std::set<std::string> unmatched;
    for (const auto& [key, text] : texts)
        if (!read.count(WindowOf(key)))
            unmatched.insert(WindowOf(key).toStdString());
    return {unmatched.begin(), unmatched.end()};
}

// With ZM_WINDOW_TEXTS naming a folder, the reading goes there as
// <name>-<ja|en>.txt, a text a line, for looking through.
void WriteIfAsked(const char* name, const WINDOWREADING& texts, bool english)
{
    const QString folder = qEnvironmentVariable("ZM_WINDOW_TEXTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QFile file(QStringLiteral("%1/%2-%3.txt").arg(folder, QLatin1String(name), english ? "en" : "ja"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.fileName().toStdString();
    for (const auto& [key, text] : texts)
        file.write((key + QStringLiteral(": ") + QString(text).replace(u'\n', QStringLiteral("\\n")) + u'\n').toUtf8());
}

std::string Lines(const std::vector<std::string>& lines)
{
    std::string joined;
    for (const std::string& line : lines)
        joined += "\n  " + line;
    return joined;
}

// Every text a walk read showed whole where it showed.
void ExpectShownWhole(const CWindowWalk& walk, bool english)
{
    std::vector<std::string> cut;
    for (const auto& [key, text] : walk.CutTexts())
        cut.push_back((key + QStringLiteral(": ") + QString(text).replace(u'\n', QStringLiteral("\\n"))).toStdString());
    EXPECT_EQ(Lines(cut), "") << "texts not shown whole in the " << (english ? "English" : "Japanese") << " program";
}

// The windows ("<station> | <window>") each walk must open, by the walk's
// name (kStillWalk, or a camera case's): tests/data/window_walk.txt, a line
// "<walk>: <station> | <window>" each.
using WALKWINDOWS = std::map<std::string, std::set<std::string>>;
WALKWINDOWS WindowsToOpen()
{
    WALKWINDOWS windows;
    std::istringstream lines(ReadFileBytes(TestDataDir() + "/window_walk.txt"));
    for (std::string line; std::getline(lines, line);) {
        const size_t colon = line.find(": ");
        if (!line.starts_with('#') && colon != std::string::npos)
            windows[line.substr(0, colon)].insert(line.substr(colon + 2));
    }
    return windows;
}

constexpr const char* kStillWalk = "still";

// The walk of that name opened every window of its list.
void ExpectOpenedItsWindows(const std::string& walkName, const WINDOWREADING& reading, bool english)
{
    std::set<std::string> opened;
    for (const auto& [key, text] : reading)
        opened.insert(WindowOf(key).toStdString());
    WALKWINDOWS listed = WindowsToOpen();
    std::vector<std::string> missing;
    for (const std::string& window : listed[walkName])
        if (!opened.count(window))
            missing.push_back(window);
    EXPECT_EQ(Lines(missing), "") << "windows the walk \"" << walkName
                                  << "\" must open (tests/data/window_walk.txt) and did not, in the "
                                  << (english ? "English" : "Japanese") << " program";
}

// The readings of one walk in Japanese (0) and English (1): the same places
// read, and no English text in the Japanese program.
void ExpectNoEnglish(const WINDOWREADING (&readings)[2])
{
    EXPECT_GT(readings[0].size(), 200u) << "the walk read the windows";
    EXPECT_EQ(Lines(Unmatched(readings[0], readings[1])), "") << "windows the English walk did not read";
    EXPECT_EQ(Lines(EnglishTexts(readings[0], readings[1])), "") << "English texts in the Japanese program";
}

// The walks look at texts, through the live paths and the dialogs that the
// other tests of this folder and of the dialogs run under ThreadSanitizer:
// there they are left out, for the time of their two languages.
constexpr const char* kTextsOnly = "texts only: the threads of these walks are other tests' subject";

TEST(JapaneseWindows, StillPictureWindowsShowNoEnglish)
{
    if (kUnderThreadSanitizer)
        ZM_SKIP(SanitizerBuild) << kTextsOnly;
    CWatchdog watchdog(std::chrono::seconds(240));
    WINDOWREADING readings[2];
    for (const E2eLanguage language : {E2eLanguage::English, E2eLanguage::Japanese}) {
        CE2eApp app("jawindows", language);
        FillFolder(app.Work().Path());
        const std::string picture = app.Work() / "spots.bmp";
        CWindowWalk walk;
        app.Run([&](CMainDlg& main) { WalkStillPicture(app, walk, main, QString::fromStdString(picture)); });
        readings[language == E2eLanguage::English ? 1 : 0] = walk.Texts();
        WriteIfAsked(kStillWalk, walk.Texts(), language == E2eLanguage::English);
        ExpectShownWhole(walk, language == E2eLanguage::English);
        ExpectOpenedItsWindows(kStillWalk, walk.Texts(), language == E2eLanguage::English);
    }
    ExpectNoEnglish(readings);
}

// ---- a live camera of each family -------------------------------------------------

// The panel's items that open windows over a live picture.
const ITEMWINDOW kLiveItemWindows[] = {
    {kWalkCameraSettingsItem, Qt::LeftButton, "camera settings"},
    {kWalkCameraSettingsItem, Qt::RightButton, "camera settings popup"},
    {kItemFilterSettings, Qt::LeftButton, "image settings"},
    {kItemFilterSettings, Qt::RightButton, "image settings popup"},
    {ITEM_MONITOR, Qt::LeftButton, "monitor settings"},
    {ITEM_BINARY, Qt::RightButton, "binarize"},
    {ITEM_AUTOIRIS, Qt::RightButton, "auto iris"},
    {ITEM_FOCUS, Qt::LeftButton, "focus value"},
    {ITEM_MULTIFOCUS, Qt::LeftButton, "multi focus"},
};

// What a case sets up before the program starts: what it keeps of it lives
// as long as the runs.
using LIVERIG = std::shared_ptr<void>;

struct LIVEWINDOWSCASE {
    const char* name;
    LIVECAMERAS cameras;
    LIVERIG (*prepare)(CLiveE2eApp& app, CWindowWalk& walk);
    const char* opensNothing = nullptr;  // the station of an item that opens no window for this camera
    bool temperature = false;            // the camera tells its temperature: the walk waits for it
};

void WalkLiveCamera(CLiveE2eApp& app, CWindowWalk& walk, CMainDlg& main, const LIVEWINDOWSCASE& c)
{
    CImageDlg& window = main.m_ImageDlg[0];
    SetMessageBoxAnswerer({});  // real boxes, read as they show
    ASSERT_TRUE(CLiveE2eApp::WaitForFreshDraw(window));
    if (c.temperature) {
        ASSERT_TRUE(CLiveE2eApp::WaitFor([&] { return !main.m_StatusBar->PaneText(PANE_TEMPERATURE).isEmpty(); }));
    }
    walk.SetStation(QStringLiteral("live"));
    walk.Read(main);
    walk.Hints(main);
    for (const ITEMWINDOW& w : kLiveItemWindows)
        if (main.m_ControlDlg.IsItemUsable(w.item) && !(c.opensNothing && !std::strcmp(w.station, c.opensNothing)))
            OpenAndExplore(walk, QString::fromLatin1(w.station), [&] { app.ClickItem(w.item, w.button); });

    // A line profile: its window, and the save dialog of its samples.
    app.ClickItem(ITEM_PROFILE);
    app.ClickImage(window, 10, 20);
    walk.Open(QStringLiteral("profile"), [&] { app.ClickImage(window, 60, 20); }, [&](QWidget& profile) {
        OpenByClick(walk, QStringLiteral("profile: samples save"),
                    *profile.findChild<QPushButton*>(QStringLiteral("1185")));
    });
    // Closed, the window goes with its line, as the image window tidies up.
    EXPECT_TRUE(CLiveE2eApp::WaitFor([] {
        std::shared_lock list(theApp.m_ProfileList.m_Lock);
        return theApp.m_ProfileList.Count() == 0;
    }));

    // A recording under way, and a start on a full disk: the box of each
    // camera that could not start.
    app.ClickItem(ITEM_RECORD);
    walk.SetStation(QStringLiteral("recording"));
    walk.Read(main);
    app.ClickItem(ITEM_RECORD);
    const CFileSizeLimit full(0);
    walk.Open(QStringLiteral("recording start on a full disk"), [&] { app.ClickItem(ITEM_RECORD); }, [&](QWidget&) {
        // The second camera's box follows the first's.
        if (theApp.m_TwoCameraMode)
            walk.Then(QStringLiteral("recording start on a full disk: camera 2"));
    });
}

void PrintTo(const LIVEWINDOWSCASE& c, std::ostream* out)
{
    *out << c.name;
}

// A camera of kind at 320 x 240, 20 frames a second.
LIVECAMERAS Small(int32_t kind)
{
    return {kind, 1, 320, 240, 20};
}

// The camera of kind opens at start without the picker, at the size of
// the case's frames.
template <int32_t KIND, int32_t WIDTH = 320, int32_t HEIGHT = 240>
LIVERIG Stored(CLiveE2eApp& app, CWindowWalk&)
{
    app.StoreCameraWindow(KIND, WIDTH, HEIGHT);
    return nullptr;
}

// The camera's configuration file, asked for at start after the picker:
// the dialog is read, and the file chosen.
LIVERIG ChooseConfigFile(CLiveE2eApp& app, CWindowWalk& walk)
{
    auto folder = std::make_shared<CTempFolder>();
    const QString file = QString::fromStdString(folder->Path() + "/Config.dat");
    QFile(file).open(QIODevice::WriteOnly);
    app.SetPickerAnswer([&walk, file](CLoginSet& picker) {
        walk.Then(QStringLiteral("configuration file"), [&walk, file](QWidget& window) {
            auto* dialog = qobject_cast<QFileDialog*>(&window);
            ASSERT_NE(dialog, nullptr);
            ExploreFileDialog(walk, *dialog, QStringLiteral("configuration file"));
            dialog->selectFile(file);
            static_cast<QDialog*>(dialog)->accept();
        });
        picker.m_Start->click();
    });
    return folder;
}

LIVERIG ColourUsb2(CLiveE2eApp& app, CWindowWalk& walk)
{
    app.WriteSetting(u"Camera1", u"Color", QStringLiteral("2"));
    return Stored<CAMKIND_QH32>(app, walk);
}

LIVERIG ConverterBox(CLiveE2eApp& app, CWindowWalk& walk)
{
    if (const std::shared_ptr<CSimUsb2Device> device = app.Devices().Usb2Device(0))
        CSimConverterBox::Equip(*device);
    app.WriteSetting(u"Camera1", u"Color", QStringLiteral("2"));
    return Stored<CAMKIND_CNV, 720, 480>(app, walk);
}

LIVERIG RoicBoard(CLiveE2eApp& app, CWindowWalk&)
{
    auto board = std::make_shared<CSimRoicBoard>();
    app.Devices().SetRoicPorts({board->PortPath()});
    return board;
}

// Both heads chosen in the picker, in two-camera mode.
LIVERIG BothHeads(CLiveE2eApp& app, CWindowWalk&)
{
    app.SetPickerAnswer([](CLoginSet& picker) {
        picker.m_TwoCamera->click();
        picker.m_List1->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
        picker.m_List2->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
        picker.m_Start->click();
    });
    return nullptr;
}

// A Q57ZELT head on a cooled board (a board version above 255, in FPGA
// registers 0x11 and 0x10), with its configuration file.
LIVERIG CooledQ57Head(CLiveE2eApp& app, CWindowWalk& walk)
{
    CSimFpga& fpga = app.Devices().Fx3Device(0)->Fpga();
    fpga.m_Registers[0x10] = 0x00;
    fpga.m_Registers[0x11] = 0x01;
    return ChooseConfigFile(app, walk);
}

// A video device, with its pages as the program's start installs them.
LIVERIG VideoDevice(CLiveE2eApp&, CWindowWalk&)
{
    InstallTestVideoDevices({{"ZM Test Camera"}});
    CCapture::SetPages(CCaptureControlsDlg::Run, CCaptureFormatDlg::Choose);
    return LIVERIG(nullptr, [](void*) { CCapture::SetPages(nullptr, nullptr); });
}

std::vector<LIVEWINDOWSCASE> LiveWindowsCases()
{
    // The monitor output of each register layout.
    LIVECAMERAS monitor = Small(CAMKIND_QK54);
    monitor.Usb2Model.fpga16 = true;
    LIVECAMERAS monitor2 = Small(CAMKIND_RH54);
    monitor2.Usb2Model.fpga16 = true;
    // USB3-J5 heads on the program's own driver: the image settings show
    // the panels of their sensors (a shutter, a gain mode and a cooler; the
    // colours).
    LIVECAMERAS q57 = {CAMKIND_Q57ZELT_J5, 1, 640, 512, 20};
    q57.OwnJ5Driver = true;
    LIVECAMERAS imx226 = Small(CAMKIND_IMX226_J5);
    imx226.OwnJ5Driver = true;
    LIVECAMERAS twoHeads = Small(CAMKIND_Y54ZELT_J5);
    twoHeads.Units = 2;
    // The smallest disk-interface model.
    const DISKCAMERAMODEL& disk = *DiskCameraModelOf(CAMKIND_QN76_USB3);
    return {
        // The start-up picker lists the head: read as it shows.
        {"J5InGaAs", Small(CAMKIND_Y54ZELT_J5), nullptr},
        // A cooled head: its temperature, and its cooler in the caption.
        {"J5Cooled", Small(CAMKIND_Q26REDE_TEC_J5), Stored<CAMKIND_Q26REDE_TEC_J5>, nullptr, true},
        {"J5Visible", imx226, Stored<CAMKIND_IMX226_J5>},
        {"J5Q57Head", q57, CooledQ57Head},
        {"Usb2Colour", Small(CAMKIND_QH32), ColourUsb2},
        {"KezInfrared", {CAMKIND_Q75REDE_KEZ, 1, 640, 512, 20}, ChooseConfigFile},
        {"Disk", {CAMKIND_QN76_USB3, 1, disk.width, disk.height, 10}, nullptr},
        {"ConverterBox", {CAMKIND_CNV, 1, 720, 480, 30, CSimConverterBox::Model(false)}, ConverterBox},
        {"MonitorOutput", monitor, Stored<CAMKIND_QK54>},
        {"MonitorOutput2", monitor2, Stored<CAMKIND_RH54>},
        {"RoicHead", Small(CAMKIND_QK75REDE_ROIC), RoicBoard},
        {"TwoCameras", twoHeads, BothHeads},
        // The simulated video device offers no controls: its page of them
        // does not open.
        {"VideoDevice", Small(CAMKIND_DIRECTSHOW), VideoDevice, "image settings"},
    };
}

class JapaneseWindowsOfCamera : public ::testing::TestWithParam<LIVEWINDOWSCASE> {};

TEST_P(JapaneseWindowsOfCamera, ShowNoEnglish)
{
    if (kUnderThreadSanitizer)
        ZM_SKIP(SanitizerBuild) << kTextsOnly;
    const LIVEWINDOWSCASE& c = GetParam();
    CWatchdog watchdog(std::chrono::seconds(240));
    WINDOWREADING readings[2];
    for (const LiveLanguage language : {LiveLanguage::English, LiveLanguage::Japanese}) {
        CLiveE2eApp app(std::string("jawindows-") + c.name, language, c.cameras);
        if (app.English() != (language == LiveLanguage::English))
            ZM_SKIP(OnRequest) << "the tour sets the language";
        CWindowWalk walk;
        FillFolder(DocumentsFolder());
        // Recordings as AVI files, which need no encoder of the system's.
        app.WriteSetting(u"Option", u"Save.FilterIndexRec", QStringLiteral("2"));
        const LIVERIG rig = c.prepare ? c.prepare(app, walk) : LIVERIG();
        app.Run([&](CMainDlg& main) { WalkLiveCamera(app, walk, main, c); });
        readings[app.English() ? 1 : 0] = walk.Texts();
        WriteIfAsked(c.name, walk.Texts(), app.English());
        ExpectShownWhole(walk, app.English());
        ExpectOpenedItsWindows(c.name, walk.Texts(), app.English());
    }
    ExpectNoEnglish(readings);
}

INSTANTIATE_TEST_SUITE_P(Cameras, JapaneseWindowsOfCamera, ::testing::ValuesIn(LiveWindowsCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The walks that must open the listed windows are there: a case removed
// fails naming each window that only it opened; a walk without a list of
// its windows fails too.
TEST(JapaneseWindows, EveryWindowToOpenHasItsWalk)
{
    std::set<std::string> walks = {kStillWalk};
    for (const LIVEWINDOWSCASE& c : LiveWindowsCases())
        walks.insert(c.name);
    const WALKWINDOWS listed = WindowsToOpen();
    std::vector<std::string> orphaned, unlisted;
    for (const auto& [walk, windows] : listed)
        if (!walks.count(walk))
            for (const std::string& window : windows)
                orphaned.push_back(walk + ": " + window);
    for (const std::string& walk : walks)
        if (!listed.count(walk))
            unlisted.push_back(walk);
    EXPECT_EQ(Lines(orphaned), "") << "windows no walk opens any more (tests/data/window_walk.txt): their walk is gone";
    EXPECT_EQ(Lines(unlisted), "") << "walks without a list of the windows they must open in tests/data/window_walk.txt";
}

}  // namespace
