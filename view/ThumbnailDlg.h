#pragma once
// The thumbnail strip: the image files of camera 1's save folder (CurDir) as
// one row of thumbnails with their names, a scroll bar over the rows, and
// four buttons (folder, slide show, delete, refresh). A child of the main
// window, which forwards the strip's messages to it.
//
// A worker thread builds the thumbnails (CFileList::BuildNextThumbnail), the
// shown ones first, and follows the folder (CFolderFollow): files notified
// as changed are taken in before the next thumbnail, and the folder is
// checked whenever no thumbnail is wanted. It pauses TNTime after a
// thumbnail made from its picture, none after one read from the cache, and
// FolderTime after a check of the folder that found nothing. Its state (0
// stop, 1 pause, 2 run) and its busy flag live under m_StateLock with a
// condition variable: a pause waits for the running pass to end, passes
// start only in state 2, and its sleeps end at any state change. The
// user-interface thread changes the list's structure only while the worker
// is paused; both sides read and change entries under the list's own lock.
// The worker also opens the folder (its cache and its listing), which a
// folder of many pictures makes long: the window's thread only asks for it
// (AskLoad) and shows no cell until the newest folder asked for is listed.
// The worker touches no widget and makes no call into the toolkit: it
// leaves word of a needed repaint or scroll-range update in an atomic,
// which a timer on the strip's thread picks up (every 30 ms).
#include "app/FolderFollow.h"
#include "app/ZurazuzApp.h"
#include "imaging/DibImage.h"
#include "platform/WinTypes.h"

#include <QCursor>
#include <QImage>
#include <QWidget>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

class CFileList;
class CThumbnailButton;
class QPainter;
class QScrollBar;
class QTimer;
struct FILEENTRY;

class CThumbnailDlg : public QWidget {
    Q_OBJECT
public:
    explicit CThumbnailDlg(QWidget* parent = nullptr);
    ~CThumbnailDlg() override;

    // Creates the strip as a child of parent (template 104) and opens CurDir.
    // Returns 1.
    int Create(QWidget* parent);
    bool IsCreated() const { return m_Created; }

    // Selects exactly that entry and scrolls to its row.
    void SelectItem(int32_t index);

    // The strings the strip puts into the main window's hint pane: its
    // buttons', a cell's and the strip's own.
    static std::vector<uint32_t> HintIds();
    // Recomputes the columns, the scroll range and the visible marks.
    void UpdateScrollRange();
    // Takes over the thumbnail options: the pause starts again at TNTime and
    // the visible entries are marked again.
    void ApplyOptions();
    // Tells the list which cells are shown, and wakes the worker for them;
    // with TNShow set, also marks the entries of the visible row visible and
    // the others not.
    void MarkVisible();

    // The buttons.
    void OnFolder();
    void OnSlideShow();
    // Moves the files of the selected entries to the trash; one box says
    // how many could not be moved.
    void OnDelete();
    void OnRefresh();
    // The folder button's work once a folder was chosen: shows that folder
    // (a '/' appended when missing) and makes it CurDir.
    void ChangeFolder(std::u16string_view folder);
    // Stops the worker and waits for it.
    void OnDestroy();

    // Mouse handling, in client coordinates.
    void OnLButtonDown(POINT point, bool ctrl, bool shift);
    void OnLButtonDblClk(POINT point);
    void UpdateHint(POINT point);

    // The client area (without the scroll bar while it shows), the number
    // of columns and the row shown.
    RECT ClientRect() const;
    int32_t Columns() const { return m_Columns.load(); }
    int32_t Row() const { return m_Row.load(); }
    // The index of the file in the cell under point, or -1.
    int32_t HitItem(POINT point) const;
    QScrollBar* ScrollBar() const { return m_ScrollBar; }
    // What the strip says, where its cells would be, of a folder that is
    // missing or cannot be read; empty for one that can.
    QString FolderWord() const;
    // Worker state: 0 stop, 1 pause, 2 run.
    int32_t WorkerState() const;
    // How the worker follows the folder; read only while the strip is
    // closed or its worker paused (tests), but for FullLooks and Access.
    // Notification may be turned off before Create.
    CFolderFollow& FolderFollow() { return m_Follow; }
    // Whether the newest folder asked for is listed (until then the strip
    // shows no cell).
    bool ListReady() const { return m_LoadDone.load() == m_LoadAsked.load(); }
    // And the scroll range counts that list (the strip's thread takes it in
    // within 30 ms of its listing).
    bool ListShown() const { return m_RangeLoad == m_LoadAsked.load(); }
    // Called on the worker with each folder asked for, before it is opened
    // (tests hold the opening there); set before Create.
    void SetBeforeOpen(std::function<void(std::u16string_view)> beforeOpen) { m_BeforeOpen = std::move(beforeOpen); }

protected:
    void OnInitDialog();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Worker handshake.
    void SetWorkerState(int32_t state);
    // Waits for the running pass to end and pauses the worker.
    void PauseWorker();
    // The pause starts again at TNTime and a sleeping worker wakes.
    void ResetWorkerPause();
    void WorkerThreadProc();
    void WorkerLoop();
    // One pass: a thumbnail, or a folder check. The pause that follows it.
    int32_t WorkerPass(bool visibleOnly, const std::u16string& folder);
    // Brings the list in line with the folder; whether anything changed.
    bool FollowFolder(CFileList& list);
    int32_t OptionTime(int32_t THUMBNAILOPTIONS::*time) const;

    // Carries out what the worker asked for.
    void TakeWorkerNews();

    // Asks the worker to open folder (fresh: without its cache file).
    void AskLoad(std::u16string_view folder, bool fresh);
    // The worker's part: opens the folder asked for as load, when it still
    // is the newest asked for once listed.
    void LoadFolder(const std::u16string& folder, bool fresh, uint64_t load);
    void LoadSprite();
    void PlaceChildren();
    void DrawThumbnails(QPainter& painter);
    void DrawFolderWord(QPainter& painter, const RECT& client);
    void DrawCell(QPainter& painter, const RECT& cell, const FILEENTRY& entry, int32_t index);
    void SendHint(uint32_t id);
    void Scroll(int32_t row);

    bool m_Created = false;
    CDibImage m_Sprite;
    QImage m_SpriteImage;
    CThumbnailButton* m_Buttons[4] = {};
    QScrollBar* m_ScrollBar = nullptr;
    QCursor m_CellCursor;  // cursor 159, over a thumbnail

    std::thread m_Worker;
    mutable std::mutex m_StateLock;
    std::condition_variable m_StateChanged;
    int32_t m_WorkerState = 0;
    bool m_WorkerBusy = false;
    uint64_t m_WakeCount = 0;      // raised by every state change and pause reset
    THUMBNAILOPTIONS m_Options = {};  // the worker's copy
    std::u16string m_Folder;          // the folder the worker follows
    std::u16string m_LoadFolder;      // the folder asked for last
    bool m_LoadFresh = false;
    uint64_t m_LoadTaken = 0;         // the load the worker took last
    std::atomic<uint64_t> m_LoadAsked{0};
    std::atomic<uint64_t> m_LoadDone{0};
    uint64_t m_RangeLoad = 0;         // the load the scroll range counts
    std::function<void(std::u16string_view)> m_BeforeOpen;
    CFolderFollow m_Follow;           // the worker's, set while it is paused
    enum : int32_t { NEWS_REPAINT = 1, NEWS_SCROLLRANGE = 2 };
    std::atomic<int32_t> m_WorkerNews{0};
    QTimer* m_NewsTimer = nullptr;
    std::atomic<int32_t> m_Columns{0};
    std::atomic<int32_t> m_Row{0};

    // What the strip selects (by path, the worker may change the list) and
    // its anchor, the current slide index.
    struct STRIPSELECTION {
        std::unordered_set<std::u16string> Selected;
        std::u16string Anchor;
        int32_t Index = 0;
    };
    STRIPSELECTION TakeSelection() const;
    // Selects what selection holds, repaints, and tells the panel whether
    // more than one file is selected.
    void ApplySelection(const STRIPSELECTION& selection);
    // The selection before and after the last left press: a double click
    // that opens no picture leaves the one before.
    STRIPSELECTION m_BeforePress;
    STRIPSELECTION m_AfterPress;
};
