#pragma once
// The whole program in the test process: start-up as main() runs it (settings
// from a temporary configuration folder, the language from the command line,
// camera discovery on simulated devices), the real main window shown, then
// closed and the settings saved as at the end of the process. A test walks
// one user path through the entry points a user's clicks reach: control-panel
// items, mouse events on the image window, status-bar clicks, dropped files,
// file dialogs and message boxes answered as a user would.
//
// With ZM_TOUR_SHOTS naming a folder, Shot() saves the screen (or the main
// window off-screen) as <folder>/<path>-<nn>-<step>-<lang>.png.
#include "app/ZurazuzApp.h"
#include "measure/MeasureTypes.h"
#include "tests/support/FakeDiscovery.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <QPoint>
#include <gtest/gtest.h>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>

class CImageDlg;
class CMainDlg;
class QTreeWidget;
class QWidget;

namespace zmtest {

enum class E2eLanguage { Japanese, English };

// A row of a path's table: the picture dropped and the language.
struct E2EIMAGECASE {
    int bits;          // of the picture file
    const char* file;  // its name
    E2eLanguage language;
};
// "24bitEnglish" and the like.
std::string ImageCaseName(const ::testing::TestParamInfo<E2EIMAGECASE>& info);

class CE2eApp {
public:
    // path names the screenshots of this walk ("still", "focus", ...).
    CE2eApp(std::string path, E2eLanguage language);
    ~CE2eApp();
    CE2eApp(const CE2eApp&) = delete;
    CE2eApp& operator=(const CE2eApp&) = delete;

    // One run of the program: start-up, the main window shown at a fixed
    // size, body with it, then the window closed (as the user closes it),
    // settings saved and the cameras released. The process's state that a
    // new process would not have (objects, files of the strip) is dropped
    // afterwards, so a second Run is a fresh start on the same settings.
    void Run(const std::function<void(CMainDlg&)>& body);

    // A key of the settings file, written before the next start.
    void WriteSetting(const char16_t* section, const char16_t* key, const QString& value);

    // A folder for the test's own files (images, saved results).
    const CTempFolder& Work() const { return m_Work; }
    CFakeDiscovery& Devices() { return m_Devices; }
    CMessageBoxRecorder& Boxes() { return m_Boxes; }
    bool English() const { return m_Language == E2eLanguage::English; }
    // The text of a string id in the language of the run.
    static QString Text(uint32_t id);

    // ---- entry points -----------------------------------------------------
    // Clicks control-panel item index (scrolling the panel so it shows).
    void ClickItem(int32_t index, Qt::MouseButton button = Qt::LeftButton);
    // Clicks status-bar pane `pane`.
    void ClickPane(int32_t pane, Qt::MouseButton button = Qt::LeftButton);
    // Drops files on an image window as a file manager does.
    void DropFiles(CImageDlg& window, const QStringList& paths);
    // The window point (picture control coordinates) of an image pixel.
    static QPoint PicturePoint(CImageDlg& window, double x, double y);
    // A mouse press and release (and a move first) at an image pixel.
    void ClickImage(CImageDlg& window, double x, double y, Qt::MouseButton button = Qt::LeftButton);
    void MoveOverImage(CImageDlg& window, double x, double y, Qt::MouseButtons held = Qt::NoButton);
    // Holds button on image pixel from, moves to `to` and lets go.
    void DragImage(CImageDlg& window, QPointF from, QPointF to, Qt::MouseButton button);
    // The next modal or popup window of the program, as soon as it shows,
    // goes to answer (which closes it). Gives up after ten seconds.
    static void AnswerNextModal(std::function<void(QWidget*)> answer);
    // The next text dialog (the text tool's) takes text and closes with OK.
    static void AnswerNextTextDialog(const QString& text);
    // Lets queued calls and timers run for ms milliseconds.
    static void Pump(int ms);

    // ---- what the user sees -------------------------------------------------
    CMainDlg& Main() const { return *m_Main; }
    // Texts of a result list's rows: columns 0..3 joined by '|'.
    static QStringList Rows(const QTreeWidget* list);

    // ---- screenshots ----------------------------------------------------------
    // Saves the screen after a step when ZM_TOUR_SHOTS is set.
    void Shot(const char* step);

private:
    std::string m_Path;
    E2eLanguage m_Language;
    int m_ShotNumber = 0;
    CTempFolder m_Home;
    CTempFolder m_Work;
    CScopedEnv m_ConfigHome;
    CScopedEnv m_HomeEnv;
    CScopedEnv m_RuntimeEnv;
    CFakeDiscovery m_Devices;
    CMessageBoxRecorder m_Boxes;
    CMainDlg* m_Main = nullptr;
};

}  // namespace zmtest
