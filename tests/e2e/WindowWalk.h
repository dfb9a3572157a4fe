#pragma once
// What the windows of one run of the program show, read as a user's walk
// through them opens them. Every window that shows while the walk goes on is
// read as it shows (the wait dialogs and the boxes that threads post among
// them; a box that no step waits for is closed once read); Open() takes a
// user's step that opens a window, reads the window with each of its pages,
// lets the walk look further into it, and closes it as Escape does. Hints()
// reads the hint each control-panel item and status-bar pane puts in the
// hint pane while the pointer rests on it.
//
// Each text is kept under "<station> | <window> | <place>": the station is
// the step of the walk, the window its class (WindowName), the place the
// widget and its part (WindowTexts). The same walk in another language
// gives each text the same key.
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

class CMainDlg;
class QWidget;

namespace zmtest {

using WINDOWREADING = std::map<QString, QString>;

class CWindowWalk {
public:
    CWindowWalk();
    ~CWindowWalk();
    CWindowWalk(const CWindowWalk&) = delete;
    CWindowWalk& operator=(const CWindowWalk&) = delete;

    // The step the windows shown from now on belong to.
    void SetStation(const QString& station);
    // Reads the window as it is now.
    void Read(QWidget& window);
    // Reads the window with each page of its tabs (and of the options
    // dialog's list of pages) in turn, the first page shown again at the end.
    void ReadEveryPage(QWidget& window);
    // Runs open (a user's click or key) under station: the window it opens,
    // modal or not, is read page by page as soon as it shows, explore sees it
    // (and may open further windows from it), and it is closed. Open returns
    // once that window and those that Then() awaits meanwhile have been
    // read; a failed expectation when one of them does not show within ten
    // seconds.
    void Open(const QString& station, const std::function<void()>& open,
              const std::function<void(QWidget&)>& explore = {});
    // As Open, for a step that opens a window only in some states (a box
    // that shows only when there is something to tell): true when one
    // showed while open() ran; nothing is expected otherwise.
    bool OpenIfShown(const QString& station, const std::function<void()>& open,
                     const std::function<void(QWidget&)>& explore = {});
    // Awaits the next window to show (the one a menu item or a button opens
    // as its window closes) and reads it under station as Open does.
    void Then(const QString& station, const std::function<void(QWidget&)>& explore = {});
    // Rests the pointer on each control-panel item, status-bar pane, button
    // of the strip, on the strip and on the picture in turn and reads the
    // hint pane each time, under the station.
    void Hints(CMainDlg& main);

    const WINDOWREADING& Texts() const { return m_Texts; }
    // The texts read that did not show whole, by the same keys.
    const WINDOWREADING& CutTexts() const { return m_Cut; }

private:
    class CWatcher;
    struct CATCH;
    void ReadPagesWithin(QWidget& window, QWidget& within);
    // The window in hand: read, looked into and closed.
    void Handle(CATCH& awaited, QWidget& window);
    bool Waiting() const;
    // Hands a window that has just shown to the first step awaiting one;
    // false when none does.
    bool Offer(QWidget& window);

    QString m_Station;
    WINDOWREADING m_Texts;
    WINDOWREADING m_Cut;
    std::vector<std::shared_ptr<CATCH>> m_Awaited;
    // The windows being read and looked into now.
    std::set<const QWidget*> m_InHand;
    std::unique_ptr<CWatcher> m_Watcher;
};

}  // namespace zmtest
