// What both kinds of end-to-end fixture do the same way: clicks on the
// control panel and the status bar, the settings file of a temporary home,
// the names of the tour's screenshots, and the program state a run leaves
// in the process.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <Qt>

#include <cstdint>
#include <functional>
#include <string>

class CControlDlg;
class CImageDlg;
class CMainDlg;
class QWidget;

namespace zmtest {

// Scrolls the control panel until area (panel coordinates, asked again after
// each step) lies inside it; whether it does.
bool ScrollPanelTo(CControlDlg& panel, const std::function<QRect()>& area);
// Clicks a control-panel item, scrolling the panel until the item shows.
void ClickPanelItem(CMainDlg& main, int32_t index, Qt::MouseButton button);
// Clicks the middle of a status-bar pane.
void ClickStatusPane(CMainDlg& main, int32_t pane, Qt::MouseButton button);
// A widget as its window last painted it, as the screen shows it: read
// from the surface of its top-level window, which reading does not paint (a
// widget's grab would paint it afresh).
QImage WidgetOnScreen(const QWidget& widget);
// The image window's picture so.
QImage PictureOnScreen(const CImageDlg& window);
// A folder of home, made and private to its owner (as a runtime folder
// must be); its path.
std::string MakeHomeFolder(const std::string& home, const char* name);
// Writes one key of the settings file the program reads under home.
void WriteHomeSetting(const std::string& home, const char16_t* section, const char16_t* key, const QString& value);
// The key store (per-model image settings) of the program run with HOME at home.
std::string HomeKeyStorePath(const std::string& home);
// The file of a tour screenshot, <folder>/<path>-<nn>-<step>-<ja|en>.png;
// empty when ZM_TOUR_SHOTS names no folder. The folder is made. A name
// given twice in one process fails the test that asks for it again.
QString TourShotName(const std::string& path, int number, const char* step, bool english);
// Forgets what one run of the program leaves in the process for the next:
// windows still to be deleted, measurements, the file list, the counter's
// blobs, modes and tool choices, the instance guard.
void ForgetProcessState();

}  // namespace zmtest
