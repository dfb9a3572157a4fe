/*
 * Shows one row of a folder's thumbnails, which a worker thread lists, makes and keeps up to date.
 * The window's thread asks for a folder through AskLoad; WorkerLoop takes the request, fills the
 * shared file list and then works in passes. The worker reports through news bits, which a timer
 * on the window's thread turns into repaints and a new scroll range. m_StateLock guards the
 * worker's state, request and options, the list's own lock its entries, and a pair of load
 * counters tells whether the list is the one last asked for. Create starts the worker and
 * OnDestroy joins it.
 */
#include "view/ThumbnailDlg.h"

#include "app/AppMessages.h"
#include "app/FileList.h"
#include "app/FileUtil.h"
#include "imaging/PngFile.h"
#include "platform/MessageBox.h"
#include "platform/UiFont.h"
#include "platform/WideText.h"
#include "view/ThumbnailButton.h"
#include "view/ThumbnailCursor.h"
#include "view/ThumbnailLayout.h"
#include "view/ThumbnailTrash.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QWheelEvent>
#include <qdrawutil.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// The index ties these ids to kButtonHints, to the sprite's rows and to the clicked handlers in
// OnInitDialog, so all four must keep the same order.
constexpr int kButtonIds[4] = {1001, 1002, 1003, 1004};
constexpr uint32_t kButtonHints[4] = {3078, 3079, 3080, 3081};
constexpr uint32_t IDS_HINT_CELL = 3082;
constexpr uint32_t IDS_HINT_STRIP = 3083;
constexpr uint32_t IDS_TRASH_FAILED = 3900;
constexpr uint32_t IDS_FOLDER_MISSING = 3940;
constexpr uint32_t IDS_FOLDER_UNREADABLE = 3941;
constexpr int32_t kPanelItemFolderFiles = 12;

int32_t Dpi()
{
    return theApp.m_DpiX;
}

QRect ToQRect(const RECT& r)
{
    // A RECT's right and bottom lie just outside it, so the differences are the width and height
    // QRect takes: left 10 and right 34 give 24.
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

POINT ToPOINT(const QPointF& p)
{
    const QPoint q = p.toPoint();
    return {q.x(), q.y()};
}

std::u16string CachePathOf(std::u16string_view folder)
{
    // A folder from a hand-edited settings file may lack its last '/'.
    std::u16string path(folder);
    if (!path.empty() && path.back() != u'/')
        path += u'/';
    return path + kThumbCacheName;
}

// The 24-bit thumbnail as an upright picture in the layout the window's
// surface takes as it is: drawing it is then a copy, which the toolkit does
// not hand to its thread pool as it does a conversion.
QImage ThumbnailPicture(const CDibImage& thumbnail)
{
    QImage picture(thumbnail.m_Width, thumbnail.m_Height, QImage::Format_RGB32);
    for (int32_t y = 0; y < thumbnail.m_Height; ++y) {
        // The source pixels are three bytes each, with red last, and each row is looked up anew
        // instead of running on from the one before.
        const uint8_t* s = thumbnail.PictureRow(y);
        QRgb* d = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int32_t x = 0; x < thumbnail.m_Width; ++x, s += 3)
            d[x] = qRgb(s[2], s[1], s[0]);
    }
    return picture;
}

// What the names and marks are drawn on: two thirds black, so that their
// white stays readable on a light, a dark or a busy picture.
const QColor kStripTextBand(0, 0, 0, 170);

// White text on its band: the band over box, the text laid out in it by
// flags.
void DrawStripText(QPainter& painter, const QRect& box, int flags, const QString& text)
{
    painter.fillRect(box, kStripTextBand);
    painter.setPen(Qt::white);
    painter.drawText(box, flags, text);
}

// A mark at the cell's top-left corner, line `line` below it: its band just
// wider than the text.
void DrawStripMark(QPainter& painter, const QRect& cell, int line, const QString& text)
{
    const QFontMetrics metrics = painter.fontMetrics();
    const QRect box(cell.left(), cell.top() + line * metrics.height(), metrics.horizontalAdvance(text) + 2,
                    metrics.height());
    DrawStripText(painter, box, Qt::AlignHCenter | Qt::AlignTop, text);
}

constexpr int kStripNameFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWrapAnywhere;

// The height of text wrapped at width, as it is laid out (Japanese glyphs
// of a fallback face make a line taller than the font's own).
int StripTextHeight(const QFontMetrics& metrics, int width, int flags, const QString& text)
{
    // The box is far taller than a file name needs, so the height found is that of the text.
    return metrics.boundingRect(QRect(0, 0, width, 1 << 20), flags, text).height();
}

// The file name at the foot of the cell, its last line ending at bottom,
// centred: a name wider than the cell wraps onto the lines above, as many
// as the cell holds below its marks (marks lines), and only a name longer
// still is shortened in its middle.
void DrawStripName(QPainter& painter, const QRect& cell, int bottom, int marks, const QString& name)
{
    const QFontMetrics metrics = painter.fontMetrics();
    // Measured at a width that keeps the name on one line. At least 1, because it is a divisor
    // below.
    const int line = std::max(StripTextHeight(metrics, 1 << 20, Qt::AlignLeft | Qt::AlignTop, name), 1);
    // One line is kept even in a cell too low for it.
    const int room = std::max(bottom - cell.top() - marks * metrics.height(), line);
    QString shown = name;
    int height = StripTextHeight(metrics, cell.width(), kStripNameFlags, shown);
    // Starts from the width of all the lines that fit and shortens until the wrapped text does.
    // With a cell 100 wide, room 40 and lines of 15, it tries 200, then 174, then 148. Wrapping
    // can waste part of a line, so the first width may still be too long.
    for (int width = cell.width() * (room / line); height > room && width > 0; width -= cell.width() / 4 + 1) {
        shown = metrics.elidedText(name, Qt::ElideMiddle, width);
        height = StripTextHeight(metrics, cell.width(), kStripNameFlags, shown);
    }
    // The loop may run out of widths with the text still too high, so the band is held to the room
    // there is.
    height = std::max(std::min(height, room), line);
    DrawStripText(painter, QRect(cell.left(), bottom - height, cell.width(), height), kStripNameFlags, shown);
}

}  // namespace

CThumbnailDlg::CThumbnailDlg(QWidget* parent) : QWidget(parent)
{
    setObjectName("104");
}

CThumbnailDlg::~CThumbnailDlg()
{
    OnDestroy();
}

int CThumbnailDlg::Create(QWidget* parent)
{
    // Qt::Widget embeds the strip in its parent instead of making it a window of its own.
    setParent(parent, Qt::Widget);
    setFocusPolicy(Qt::ClickFocus);
    // Without tracking, moves would arrive only while a button is held, and the hints would not
    // follow the cursor.
    setMouseTracking(true);
    m_Created = true;
    OnInitDialog();
    return 1;
}

// Makes the children, then starts the worker paused and releases it only once the first load has
// been asked for. Called once, from Create.
void CThumbnailDlg::OnInitDialog()
{
    LoadSprite();
    m_CellCursor = ThumbnailCursor();
    for (int k = 0; k < 4; ++k) {
        m_Buttons[k] = new CThumbnailButton(kButtonIds[k], k, this);
        m_Buttons[k]->SetSprite(m_SpriteImage);
        m_Buttons[k]->setMouseTracking(true);
        m_Buttons[k]->installEventFilter(this);
    }
    connect(m_Buttons[0], &QToolButton::clicked, this, [this] { OnFolder(); });
    connect(m_Buttons[1], &QToolButton::clicked, this, [this] { OnSlideShow(); });
    connect(m_Buttons[2], &QToolButton::clicked, this, [this] { OnDelete(); });
    connect(m_Buttons[3], &QToolButton::clicked, this, [this] { OnRefresh(); });
    m_ScrollBar = new QScrollBar(Qt::Vertical, this);
    m_ScrollBar->setObjectName("scroll");
    m_ScrollBar->setSingleStep(1);
    m_ScrollBar->setPageStep(2);
    m_ScrollBar->hide();
    // Emitted only when the value really changes; code that keeps the same row has to call
    // MarkVisible itself, as UpdateScrollRange does.
    connect(m_ScrollBar, &QScrollBar::valueChanged, this, [this](int row) {
        m_Row = row;
        MarkVisible();
        update();
    });
    {
        std::lock_guard<std::mutex> guard(m_StateLock);
        m_Options = theApp.m_ThumbNail;
        // The worker waits in state 1 until SetWorkerState(2) below, so its first round already
        // finds the load.
        m_WorkerState = 1;
    }
    m_Worker = std::thread([this] { WorkerThreadProc(); });
    // The worker touches no widget; it sets bits, and this timer takes them up on the window's
    // thread.
    m_NewsTimer = new QTimer(this);
    connect(m_NewsTimer, &QTimer::timeout, this, [this] { TakeWorkerNews(); });
    m_NewsTimer->start(30);
    AskLoad(TextView(theApp.m_CurDir[0]), false);
    SetWorkerState(2);
    PlaceChildren();
    UpdateScrollRange();
}

void CThumbnailDlg::OnDestroy()
{
    // Covers a strip that was never created, whose timer does not exist, and the destructor's call
    // after an earlier one.
    if (!m_Worker.joinable())
        return;
    m_NewsTimer->stop();
    // State 0 wakes a sleeping worker and ends its loop after the pass in hand, so the join may
    // last as long as that pass.
    SetWorkerState(0);
    m_Worker.join();
    // Stopped only after the join, because the worker uses m_Follow in its passes.
    m_Follow.Stop();
}

void CThumbnailDlg::TakeWorkerNews()
{
    // Reads and clears in one step, so a bit the worker sets meanwhile is kept for the next tick.
    const int32_t news = m_WorkerNews.exchange(0);
    if (news & NEWS_SCROLLRANGE)
        UpdateScrollRange();
    if (news)
        update();
}

void CThumbnailDlg::LoadSprite()
{
    // mirrored gives an image of its own, turned top to bottom, whose rows FaceCell counts from
    // the top. If loading fails the image stays null and the buttons paint plain.
    if (LoadPngFromResource(&m_Sprite, GetLanguageModule(theApp.m_Language), 158, u"Png") && !m_Sprite.IsEmpty())
        m_SpriteImage = m_Sprite.MemoryView().mirrored();
}

void CThumbnailDlg::PlaceChildren()
{
    // A resize may come before OnInitDialog has made the children, hence the tests for null.
    for (int k = 0; k < 4; ++k)
        if (m_Buttons[k])
            m_Buttons[k]->setGeometry(ToQRect(StripButtonRect(k, Dpi())));
    if (m_ScrollBar) {
        const int barWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        m_ScrollBar->setGeometry(width() - barWidth, 0, barWidth, height());
    }
}

// ---- worker -------------------------------------------------------------------

int32_t CThumbnailDlg::WorkerState() const
{
    std::lock_guard<std::mutex> guard(m_StateLock);
    return m_WorkerState;
}

// State 0 ends the worker, 1 pauses it and 2 lets it run. The raised wake count also cuts short a
// sleep between passes.
void CThumbnailDlg::SetWorkerState(int32_t state)
{
    std::lock_guard<std::mutex> guard(m_StateLock);
    m_WorkerState = state;
    ++m_WakeCount;
    m_StateChanged.notify_all();
}

// Returns once the pass or load in hand is over; none begins until SetWorkerState is called with
// 2. State 0 is kept, so a worker told to end is not revived. The worker itself must not call
// this: it would wait for its own pass to finish.
void CThumbnailDlg::PauseWorker()
{
    std::unique_lock<std::mutex> lock(m_StateLock);
    if (m_WorkerState != 0)
        m_WorkerState = 1;
    ++m_WakeCount;
    m_StateChanged.notify_all();
    m_StateChanged.wait(lock, [this] { return !m_WorkerBusy; });
}

// Puts the short wait between thumbnails back and wakes the worker, which may be in the longer
// wait used when there is nothing to make.
void CThumbnailDlg::ResetWorkerPause()
{
    std::lock_guard<std::mutex> guard(m_StateLock);
    theApp.m_ThumbnailWait = m_Options.TNTime;
    ++m_WakeCount;
    m_StateChanged.notify_all();
}

void CThumbnailDlg::WorkerThreadProc()
{
    WorkerLoop();
}

// Holds m_StateLock except while it loads, makes a pass or sleeps. A pending load goes before a
// pass, and each round looks at the state again, so pausing or ending takes effect between two
// pieces of work.
void CThumbnailDlg::WorkerLoop()
{
    std::unique_lock<std::mutex> lock(m_StateLock);
    m_WorkerBusy = false;
    while (m_WorkerState != 0) {
        if (m_WorkerState == 1) {
            m_StateChanged.wait(lock, [this] { return m_WorkerState != 1; });
            continue;
        }
        m_WorkerBusy = true;
        // Requests made while the worker was busy melt into one: with 3 taken and 5 asked, only
        // the newest folder is loaded and taken becomes 5.
        if (m_LoadAsked.load() != m_LoadTaken) {
            m_LoadTaken = m_LoadAsked.load();
            const std::u16string folder = m_LoadFolder;
            const bool fresh = m_LoadFresh;
            lock.unlock();
            LoadFolder(folder, fresh, m_LoadTaken);
            lock.lock();
            m_WorkerBusy = false;
            m_StateChanged.notify_all();
            continue;
        }
        // What the pass needs is copied while the lock is held, because the window's thread may
        // change it during the pass.
        const bool visibleOnly = m_Options.TNShow != 0;
        const std::u16string folder = m_Folder;
        const uint64_t wake = m_WakeCount;
        lock.unlock();
        const int32_t pause = WorkerPass(visibleOnly, folder);
        lock.lock();
        m_WorkerBusy = false;
        m_StateChanged.notify_all();
        if (m_WakeCount != wake)
            continue;  // woken during the pass (the view moved, say): at once again
        // A negative pause leaves the wait as it was.
        if (pause >= 0)
            theApp.m_ThumbnailWait = pause;
        const int32_t wait = std::max<int32_t>(theApp.m_ThumbnailWait, 0);
        // The lock is held from here until wait_for releases it, so no wake can slip in between
        // and be missed.
        const uint64_t slept = m_WakeCount;
        if (wait > 0)
            m_StateChanged.wait_for(lock, std::chrono::milliseconds(wait), [&] { return m_WakeCount != slept; });
    }
}

// One of the wait times of the options, which the window's thread may change
// while the worker runs.
int32_t CThumbnailDlg::OptionTime(int32_t THUMBNAILOPTIONS::*time) const
{
    std::lock_guard<std::mutex> guard(m_StateLock);
    return m_Options.*time;
}

// Does one piece of work and returns the milliseconds to wait before the next, 0 for none.
// Notified changes come first, then one thumbnail, and only when there is none left to make a
// check of the folder.
int32_t CThumbnailDlg::WorkerPass(bool visibleOnly, const std::u16string& folder)
{
    CFileList& list = theApp.m_FileList;
    m_Follow.SetLeastGap(uint32_t(std::max(OptionTime(&THUMBNAILOPTIONS::FolderTime), 0)));
    m_Follow.Collect();
    // Files notified as added, removed or changed come in before the next
    // thumbnail, however many are still to be made; so do those a paced
    // full look finds in a folder without notification.
    if (!folder.empty() && m_Follow.HasNews() && FollowFolder(list))
        return 0;
    bool made = false;
    if (FILEENTRY* entry = list.BuildNextThumbnail(visibleOnly, &made)) {
        int32_t position = 0;
        {
            std::lock_guard<std::mutex> guard(list.m_Lock);
            // Read under the lock because sorting the list renumbers the entries.
            position = entry->m_Position;
        }
        const int32_t first = m_Columns * m_Row;
        if (position >= first && position <= first + m_Columns)
            m_WorkerNews.fetch_or(NEWS_REPAINT);
        // Only the making of a thumbnail is paced; one read from the cache
        // is followed by the next at once.
        return made ? OptionTime(&THUMBNAILOPTIONS::TNTime) : 0;
    }
    // With nothing to make and nothing changed the worker rests for the folder time; after a
    // change it returns sooner, as there may be thumbnails to make.
    if (folder.empty() || !FollowFolder(list))
        return OptionTime(&THUMBNAILOPTIONS::FolderTime);
    return OptionTime(&THUMBNAILOPTIONS::TNTime);
}

// True when the list or an entry changed. Files added or removed shift the positions, so they need
// a new sort and scroll range; a changed file keeps its place and needs a repaint only.
bool CThumbnailDlg::FollowFolder(CFileList& list)
{
    const FOLDERACCESS access = m_Follow.Access();
    const FOLDERCHANGES changes = m_Follow.Check(list);
    if (m_Follow.Access() != access)
        m_WorkerNews.fetch_or(NEWS_REPAINT);  // the folder's word comes or goes
    if (changes.Added > 0 || changes.Removed > 0) {
        list.SortAndRenumber();
        m_WorkerNews.fetch_or(NEWS_SCROLLRANGE | NEWS_REPAINT);
        return true;
    }
    if (changes.Changed > 0) {
        m_WorkerNews.fetch_or(NEWS_REPAINT);
        return true;
    }
    return false;
}

// ---- folder -------------------------------------------------------------------

void CThumbnailDlg::AskLoad(std::u16string_view folder, bool fresh)
{
    std::lock_guard<std::mutex> guard(m_StateLock);
    m_LoadFolder = std::u16string(folder);
    m_LoadFresh = fresh;
    // Raised under the same lock as the folder is stored, so the worker pairs each number with its
    // folder. Until the load is done the counters differ, and the scroll range counts no files.
    ++m_LoadAsked;
    ++m_WakeCount;
    m_StateChanged.notify_all();
}

// Runs on the worker's thread without m_StateLock, and so does m_BeforeOpen. load is the number of
// the request it answers.
void CThumbnailDlg::LoadFolder(const std::u16string& folder, bool fresh, uint64_t load)
{
    if (m_BeforeOpen)
        m_BeforeOpen(folder);
    CFileList& list = theApp.m_FileList;
    list.Clear();
    // The folder is followed before it is listed: nothing in between goes
    // unseen.
    m_Follow.Start(folder);
    if (!folder.empty()) {
        // A fresh load drops the folder's cache file first, so no thumbnail can be read back from
        // it.
        if (fresh)
            CThumbnailCache::DeleteOwnFile(CachePathOf(folder));
        list.OpenCache(CachePathOf(folder));
        list.ScanFolder(folder);
        list.SortAndRenumber();
    } else {
        list.ResetCache(u"");
    }
    // m_LoadDone is left behind in this case, so the half-wanted list is not taken for a finished
    // one, and WorkerLoop turns to the newer request next.
    if (m_LoadAsked.load() != load) {
        list.Clear();  // a newer folder was asked for meanwhile
        return;
    }
    {
        std::lock_guard<std::mutex> guard(m_StateLock);
        m_Folder = folder;
        theApp.m_ThumbnailWait = m_Options.TNTime;
    }
    // Set only after the list and m_Folder are complete, since the window's thread trusts the list
    // as soon as this number matches the one asked for.
    m_LoadDone = load;
    m_WorkerNews.fetch_or(NEWS_SCROLLRANGE | NEWS_REPAINT);
}

void CThumbnailDlg::ChangeFolder(std::u16string_view folder)
{
    std::u16string path(folder);
    if (path.empty() || path.back() != u'/')
        path += u'/';
    // A path as long as the buffer is refused too: the terminating null needs the last place.
    if (path.size() >= std::size(theApp.m_CurDir[0])) {
        std::fprintf(stderr, "CThumbnailDlg::ChangeFolder: the folder's path is too long\n");
        return;
    }
    CopyText(theApp.m_CurDir[0], path);
    // Asked before the scroll range is worked out, so the range below is that of an empty strip
    // until the new list is in.
    AskLoad(path, false);
    theApp.m_Show.Index = 0;
    m_ScrollBar->setValue(0);
    UpdateScrollRange();
    update();
}

void CThumbnailDlg::OnFolder()
{
    char16_t path[260] = {};
    CopyText(path, TextView(theApp.m_CurDir[0]));
    CFileUtil util;
    if (util.BrowseForFolder(this, path, 260, 1))
        ChangeFolder(TextView(path));
}

void CThumbnailDlg::OnRefresh()
{
    // The row shown stays: the scroll range is taken in with the new list.
    AskLoad(TextView(theApp.m_CurDir[0]), true);
    update();
}

void CThumbnailDlg::OnDelete()
{
    CFileList& list = theApp.m_FileList;
    // Paths, not entries, are collected: the entries belong to the list and may change once its
    // lock is released.
    std::vector<std::u16string> paths;
    if (ListReady()) {
        std::lock_guard<std::mutex> guard(list.m_Lock);
        for (int32_t i = 0; i < list.GetCount(); ++i)
            if (list.GetAt(i)->m_Selected)
                paths.push_back(list.GetAt(i)->m_Path);
    }
    if (paths.empty())
        return;
    // No pass is running when the first file moves, and none starts until all have been tried.
    PauseWorker();
    int failed = 0;
    for (const std::u16string& path : paths)
        if (!MoveFileToTrash(path))
            ++failed;
    // The worker runs again before the message box, which may stay open for long. The entries are
    // not removed here; that is left to the worker when it finds files gone from the folder.
    SetWorkerState(2);
    if (failed > 0)
        MessageBoxW(this, theApp.LoadText(IDS_TRASH_FAILED).replace(QStringLiteral("%d"), QString::number(failed)), QString::fromStdU16String(std::u16string(TextView(theApp.m_Caption))),
                    MB_OK | MB_ICONWARNING);
}

void CThumbnailDlg::OnSlideShow()
{
    if (!ListReady())
        return;
    {
        std::lock_guard<std::mutex> guard(theApp.m_FileList.m_Lock);
        if (theApp.m_FileList.GetCount() == 0)
            return;
    }
    const bool running = theApp.m_Show.Direction != 0;
    // Switched before the message is sent, so the receiver already finds the new direction.
    theApp.m_Show.Direction = running ? 0 : 1;
    SendMessageW(theApp.m_pMainWnd, running ? WM_SLIDESHOW_STOP : WM_SLIDESHOW_START);
}

// ---- rows ---------------------------------------------------------------------

RECT CThumbnailDlg::ClientRect() const
{
    // isHidden tells whether the bar itself was hidden; isVisible would also be false while the
    // strip's parent is not shown.
    const int barWidth = m_ScrollBar && !m_ScrollBar->isHidden() ? m_ScrollBar->width() : 0;
    return {0, 0, width() - barWidth, height()};
}

void CThumbnailDlg::UpdateScrollRange()
{
    if (!m_ScrollBar)
        return;
    int32_t count = 0;
    const uint64_t done = m_LoadDone.load();
    // While a load is pending the list is being emptied and refilled by the worker, so the strip
    // counts as empty.
    if (done == m_LoadAsked.load()) {
        std::lock_guard<std::mutex> guard(theApp.m_FileList.m_Lock);
        count = theApp.m_FileList.GetCount();
    }
    m_RangeLoad = done;
    const int32_t boxWidth = theApp.m_FileList.m_ThumbWidth;
    int32_t columns = StripColumns(width(), boxWidth, Dpi());
    STRIPSCROLL range = StripScrollRange(count, columns);
    // Showing the bar narrows the strip, which may cost a column and so change the number of rows;
    // the range is therefore worked out a second time.
    if (range.Show) {
        // The bar takes its width from the client area.
        columns = StripColumns(width() - m_ScrollBar->width(), boxWidth, Dpi());
        range = StripScrollRange(count, columns);
    }
    // Set before the range, because setRange may move the value, and the bar's handler then runs
    // MarkVisible with these columns.
    m_Columns = columns;
    m_ScrollBar->setRange(0, range.Max);
    m_ScrollBar->setVisible(range.Show);
    // Read back, as a smaller range may have clamped it.
    m_Row = m_ScrollBar->value();
    MarkVisible();
}

void CThumbnailDlg::MarkVisible()
{
    int32_t tnShow = 0;
    {
        std::lock_guard<std::mutex> guard(m_StateLock);
        tnShow = m_Options.TNShow;
    }
    // Row 2 of 4 columns, for example, shows positions 8 to 11.
    const int32_t first = m_Columns * m_Row;
    CFileList& list = theApp.m_FileList;
    list.SetView(first, m_Columns);
    // The marks are refreshed only under the option that limits the worker to visible thumbnails.
    // The two locks are taken in turn, not one inside the other.
    if (tnShow) {
        std::lock_guard<std::mutex> guard(list.m_Lock);
        for (int32_t i = 0; i < list.GetCount(); ++i) {
            FILEENTRY* entry = list.GetAt(i);
            entry->m_Visible = entry->m_Position >= first && entry->m_Position < first + m_Columns ? 1 : 0;
        }
    }
    // The worker turns to the cells shown now, whatever it waits for.
    ResetWorkerPause();
}

// The worker reads m_Options, not the program's settings, so a change there has no effect on it
// until this copies them. The copy comes before the reset, which takes its wait from it.
void CThumbnailDlg::ApplyOptions()
{
    {
        std::lock_guard<std::mutex> guard(m_StateLock);
        m_Options = theApp.m_ThumbNail;
    }
    ResetWorkerPause();
    MarkVisible();
}

void CThumbnailDlg::Scroll(int32_t row)
{
    m_ScrollBar->setValue(row);  // clamped to the range; the bar's signal repaints
}

void CThumbnailDlg::SelectItem(int32_t index)
{
    CFileList& list = theApp.m_FileList;
    if (!ListReady())
        return;
    {
        std::lock_guard<std::mutex> guard(list.m_Lock);
        if (!list.GetAt(index))
            return;
        for (int32_t i = 0; i < list.GetCount(); ++i)
            list.GetAt(i)->m_Selected = i == index ? 1 : 0;
    }
    // Item 13 in 4 columns lies in row 3. The list's lock is released by now: scrolling can run
    // MarkVisible, which takes it, and a std::mutex cannot be taken twice by one thread.
    if (m_Columns > 0)
        Scroll(index / m_Columns);
    update();
}

// ---- mouse --------------------------------------------------------------------

int32_t CThumbnailDlg::HitItem(POINT point) const
{
    const int32_t k = StripCellAt(ClientRect(), point, m_Columns, theApp.m_FileList.m_ThumbWidth,
                                  theApp.m_FileList.m_ThumbHeight, Dpi());
    // Cell 2 of row 3 in 4 columns is item 14. The number may lie past the end of the list, which
    // callers have to check. OnLButtonDblClk calls this with the list's lock held, so it must not
    // take that lock.
    return k < 0 || !ListReady() ? -1 : m_Columns * m_Row + k;
}

// Notes the selected files and the current one by path, so that ApplySelection can find them again
// after the list has been sorted anew.
CThumbnailDlg::STRIPSELECTION CThumbnailDlg::TakeSelection() const
{
    STRIPSELECTION selection;
    selection.Index = theApp.m_Show.Index;
    CFileList& list = theApp.m_FileList;
    std::lock_guard<std::mutex> guard(list.m_Lock);
    for (int32_t n = 0; n < list.GetCount(); ++n) {
        const FILEENTRY* entry = list.GetAt(n);
        if (entry->m_Selected)
            selection.Selected.insert(entry->m_Path);
        if (n == selection.Index)
            selection.Anchor = entry->m_Path;
    }
    return selection;
}

void CThumbnailDlg::ApplySelection(const STRIPSELECTION& selection)
{
    CFileList& list = theApp.m_FileList;
    int32_t selected = 0;
    // Stays at the old index when the file of that path is no longer in the list.
    int32_t index = selection.Index;
    {
        // By path: the worker may have added or removed files meanwhile.
        std::lock_guard<std::mutex> guard(list.m_Lock);
        for (int32_t n = 0; n < list.GetCount(); ++n) {
            FILEENTRY* entry = list.GetAt(n);
            entry->m_Selected = selection.Selected.count(entry->m_Path) ? 1 : 0;
            selected += entry->m_Selected;
            if (entry->m_Path == selection.Anchor)
                index = n;
        }
    }
    theApp.m_Show.Index = index;
    update();
    // The panel item is enabled only with two or more files selected.
    SendMessageW(theApp.m_pMainWnd, WM_ENABLE_PANEL_ITEM, kPanelItemFolderFiles, selected > 1 ? 1 : 0);
}

// Keeps the selection from before and after the press, because a double click needs both: its
// first press has already changed the selection when OnLButtonDblClk runs.
void CThumbnailDlg::OnLButtonDown(POINT point, bool ctrl, bool shift)
{
    m_BeforePress = TakeSelection();
    CFileList& list = theApp.m_FileList;
    const int32_t i = HitItem(point);
    bool hit = false;
    int32_t selected = 0;
    {
        std::lock_guard<std::mutex> guard(list.m_Lock);
        if (FILEENTRY* entry = list.GetAt(i)) {
            hit = true;
            if (ctrl) {
                entry->m_Selected = !entry->m_Selected;
            } else {
                // With the current item 3, a shift click on 7 selects 3 to 7; low and high make it
                // work backwards as well. Without shift the range is the clicked item alone.
                const int32_t anchor = shift ? theApp.m_Show.Index : i;
                const int32_t low = std::min(i, anchor), high = std::max(i, anchor);
                for (int32_t n = 0; n < list.GetCount(); ++n)
                    list.GetAt(n)->m_Selected = n >= low && n <= high ? 1 : 0;
            }
        }
        // Counted over the whole list, as Ctrl changes one entry and leaves the others, and a
        // press beside the cells changes none.
        for (int32_t n = 0; n < list.GetCount(); ++n)
            selected += list.GetAt(n)->m_Selected ? 1 : 0;
    }
    if (hit) {
        // Ctrl and shift clicks move the current item too, so the next shift click reaches from
        // the item clicked last.
        theApp.m_Show.Index = i;
        update();
    }
    SendMessageW(theApp.m_pMainWnd, WM_ENABLE_PANEL_ITEM, kPanelItemFolderFiles, selected > 1 ? 1 : 0);
    m_AfterPress = TakeSelection();
    setFocus();
    UpdateHint(point);
}

void CThumbnailDlg::OnLButtonDblClk(POINT point)
{
    // A copy, so that the lock is free while the file opens and the text outlives any change to
    // the list.
    std::u16string path;
    {
        std::lock_guard<std::mutex> guard(theApp.m_FileList.m_Lock);
        if (const FILEENTRY* entry = theApp.m_FileList.GetAt(HitItem(point)))
            path = entry->m_Path;
    }
    if (!path.empty()) {
        // The selection stays on the picture shown: the press of this double
        // click moved it to the file, which it follows once the file opened.
        const STRIPSELECTION pressed = m_AfterPress;
        ApplySelection(m_BeforePress);
        // The pointer is good only during this call. When the file does not open, the selection
        // stays as it was before the press.
        if (SendMessageW(theApp.m_pMainWnd, WM_OPEN_IMAGE_FILE, 0, LPARAM(path.c_str())))
            ApplySelection(pressed);
    }
    UpdateHint(point);
}

void CThumbnailDlg::UpdateHint(POINT point)
{
    int32_t count = 0;
    {
        std::lock_guard<std::mutex> guard(theApp.m_FileList.m_Lock);
        count = theApp.m_FileList.GetCount();
    }
    const int32_t i = HitItem(point);
    // A cell of the last row without a file counts as bare strip.
    if (i >= 0 && i < count) {
        setCursor(m_CellCursor);
        SendHint(IDS_HINT_CELL);
    } else {
        unsetCursor();
        SendHint(IDS_HINT_STRIP);
    }
}

std::vector<uint32_t> CThumbnailDlg::HintIds()
{
    std::vector<uint32_t> ids(std::begin(kButtonHints), std::end(kButtonHints));
    ids.push_back(IDS_HINT_CELL);
    ids.push_back(IDS_HINT_STRIP);
    return ids;
}

void CThumbnailDlg::SendHint(uint32_t id)
{
    const QString text = theApp.LoadText(id);
    // The text is local, so the receiver has to copy what it keeps before it returns.
    SendMessageW(theApp.m_pMainWnd, WM_SET_STATUS_TEXT, 0, LPARAM(text.utf16()));
}

bool CThumbnailDlg::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        // The buttons get these mouse events themselves, so the strip's own handlers cannot show
        // their hints. The event is only watched and goes on to the button.
        for (int k = 0; k < 4; ++k)
            if (watched == m_Buttons[k])
                SendHint(kButtonHints[k]);
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void CThumbnailDlg::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(ToPOINT(event->position()), event->modifiers() & Qt::ControlModifier,
                      event->modifiers() & Qt::ShiftModifier);
    else
        UpdateHint(ToPOINT(event->position()));
    QWidget::mousePressEvent(event);
}

void CThumbnailDlg::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click is this alone (no press of its
    // own, which would select again).
    if (event->button() == Qt::LeftButton)
        OnLButtonDblClk(ToPOINT(event->position()));
    // The base class is left out, as its double-click handler calls mousePressEvent.
    event->accept();
}

void CThumbnailDlg::mouseMoveEvent(QMouseEvent* event)
{
    UpdateHint(ToPOINT(event->position()));
    QWidget::mouseMoveEvent(event);
}

void CThumbnailDlg::mouseReleaseEvent(QMouseEvent* event)
{
    UpdateHint(ToPOINT(event->position()));
    QWidget::mouseReleaseEvent(event);
}

void CThumbnailDlg::wheelEvent(QWheelEvent* event)
{
    // One row for each event, whatever the size of its delta; turning the wheel up goes back a
    // row.
    Scroll(m_Row + (event->angleDelta().y() <= 0 ? 1 : -1));
    event->accept();
}

void CThumbnailDlg::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The bar is placed first, because UpdateScrollRange takes its width into account.
    PlaceChildren();
    UpdateScrollRange();
    update();
}

// ---- painting -----------------------------------------------------------------

void CThumbnailDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    DrawThumbnails(painter);
}

void CThumbnailDlg::DrawThumbnails(QPainter& painter)
{
    const RECT client = ClientRect();
    // 8 pixels at 96 dpi, so 12 at 144 dpi.
    const int32_t margin = MulDiv(8, Dpi(), 96);
    painter.setClipRect(QRect(client.left + margin, client.top, client.right - client.left - 2 * margin,
                              client.bottom - client.top));
    painter.setFont(UiFont("MS UI Gothic", 9));
    // Drawn before the test of the list, since FolderWord does that test itself and gives nothing
    // while a load is pending.
    DrawFolderWord(painter, client);
    if (!ListReady())
        return;
    const CFileList& list = theApp.m_FileList;
    // Held until the last cell is drawn: DrawCell works on references into the list, which the
    // worker could change.
    std::lock_guard<std::mutex> guard(list.m_Lock);
    const int32_t first = m_Columns * m_Row;
    // The last row may hold fewer files than columns.
    for (int32_t k = 0; k < m_Columns && first + k < list.GetCount(); ++k)
        DrawCell(painter, StripCellRect(client, k, list.m_ThumbWidth, list.m_ThumbHeight, Dpi()),
                 *list.GetAt(first + k), first + k);
}

QString CThumbnailDlg::FolderWord() const
{
    const FOLDERACCESS access = m_Follow.Access();
    if (access == FOLDER_READABLE || !ListReady())
        return {};
    std::u16string folder;
    {
        // The worker replaces m_Folder when a load ends, so it is copied under the lock.
        std::lock_guard<std::mutex> guard(m_StateLock);
        folder = m_Folder;
    }
    if (folder.empty())
        return {};
    return theApp.LoadText(access == FOLDER_MISSING ? IDS_FOLDER_MISSING : IDS_FOLDER_UNREADABLE)
        .replace(QStringLiteral("%s"), QString::fromStdU16String(folder));
}

void CThumbnailDlg::DrawFolderWord(QPainter& painter, const RECT& client)
{
    const QString word = FolderWord();
    if (word.isEmpty())
        return;
    // Where the cells would be, wrapped to the strip's width.
    const RECT first = StripCellRect(client, 0, theApp.m_FileList.m_ThumbWidth, theApp.m_FileList.m_ThumbHeight, Dpi());
    // At least one pixel wide, even in a strip narrower than its margins.
    const QRect box(first.left, first.top, std::max<int>(client.right - first.left - MulDiv(8, Dpi(), 96), 1),
                    first.bottom - first.top);
    painter.setPen(palette().windowText().color());
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWrapAnywhere, word);
}

// The caller holds the list's lock. The picture goes first, then name and marks, then the
// selection frame, each over what came before.
void CThumbnailDlg::DrawCell(QPainter& painter, const RECT& cellRect, const FILEENTRY& entry, int32_t index)
{
    const QRect cell = ToQRect(cellRect);
    // The sunken frame lies two pixels outside the cell, clear of the picture and the marks.
    qDrawShadeRect(&painter, cell.adjusted(-2, -2, 2, 2), palette(), true, 1);
    if (entry.HasThumbnail()) {
        const QImage picture = ThumbnailPicture(*entry.m_Thumbnail);
        // The picture keeps its size and is centred; only the rest of the cell is filled, so no
        // pixel is painted twice.
        QRect place(QPoint(0, 0), picture.size());
        place.moveCenter(cell.center());
        // The strips the picture leaves uncovered, and the picture.
        for (const QRect& strip : QRegion(cell).subtracted(QRegion(place)))
            painter.fillRect(strip, palette().midlight());
        painter.drawImage(place.topLeft(), picture);
    }
    // The name leaves free one line for the index, or two when the entry also carries the
    // measurement mark.
    const QString name = QString::fromStdU16String(std::u16string(FileNameOf(entry.m_Path)));
    // The name's line ends one pixel above the box's foot.
    DrawStripName(painter, cell, ClientRect().top + theApp.m_FileList.m_ThumbHeight - 1, entry.m_HasMeasurements ? 2 : 1,
                  name);
    DrawStripMark(painter, cell, 0, QString::number(index));
    if (entry.m_HasMeasurements)
        DrawStripMark(painter, cell, 1, QStringLiteral("M"));
    if (entry.m_Selected) {
        painter.setPen(QPen(Qt::red, 1));
        painter.setBrush(Qt::NoBrush);
        // A one-pixel outline reaches one pixel past the rectangle's width and height, so both are
        // reduced to keep it inside the cell.
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
    }
}
