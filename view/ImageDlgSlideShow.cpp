// CImageDlg: the slide show. The window steps through the files of the
// shared file list at the shared slide index, by its step timer or by hand,
// with the control bar when "Show.Controller" is set. The list may change
// under the show (the strip's worker follows the folder), so every step that
// opens a file looks at the list again, also after a wrap question.
#include "view/ImageDlg.h"

#include "app/AppMessages.h"
#include "app/ZurazuzApp.h"
#include "platform/MessageBox.h"
#include "platform/WideText.h"
#include "view/SlideShowCtrl.h"

#include <mutex>

namespace {

constexpr uint32_t IDS_SLIDE_WRAP_TO_FIRST = 3060;
constexpr uint32_t IDS_SLIDE_WRAP_TO_LAST = 3061;
// The bar's top-left corner lies this far above the window's bottom edge.
constexpr int32_t kBarAboveBottom = 80;

enum SLIDEACTION : int32_t {
    SLIDE_NEXT = 1,
    SLIDE_PREVIOUS = 2,
    SLIDE_SKIP_FORWARD = 3,
    SLIDE_SKIP_BACK = 4,
    SLIDE_STOP = 5,
    SLIDE_CHECK = 6,
};

int32_t SlideFileCount()
{
    std::lock_guard lock(theApp.m_FileList.m_Lock);
    return theApp.m_FileList.GetCount();
}

// The path of entry index; empty outside the list.
std::u16string SlideFilePath(int32_t index)
{
    std::lock_guard lock(theApp.m_FileList.m_Lock);
    const FILEENTRY* entry = theApp.m_FileList.GetAt(index);
    return entry ? entry->m_Path : std::u16string();
}

// Asks whether to go on from the other end; true for Yes.
bool AskWrap(QWidget* owner, bool fromFirst)
{
    const QString text = theApp.LoadText(fromFirst ? IDS_SLIDE_WRAP_TO_FIRST : IDS_SLIDE_WRAP_TO_LAST);
    const QString caption = QString::fromStdU16String(std::u16string(TextView(theApp.m_Caption)));
    return MessageBoxW(owner, text, caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

}  // namespace

CImageDlg::CSlideBarClose::~CSlideBarClose()
{
    delete Window->m_SlideShow;
    Window->m_SlideShow = nullptr;
}

void CImageDlg::StartSlideShow()
{
    const int32_t count = SlideFileCount();
    if (count == 0) {
        StopSlideShow();
        return;
    }
    if (theApp.m_Show.Index < 0 || theApp.m_Show.Index >= count)
        theApp.m_Show.Index = 0;
    if (theApp.m_Show.Controller)
        ShowSlideBar();
    if (!OpenSlide())
        return;
    SetSlideTimer();
}

void CImageDlg::StopSlideShow()
{
    if (CSlideShowCtrl* bar = m_SlideShow) {
        // A bar button may have led here: the bar goes once its click is over.
        m_SlideShow = nullptr;
        bar->hide();
        bar->deleteLater();
    }
    theApp.m_Show.Direction = 0;
    KillTimer(TIMER_SLIDESHOW);
    m_SlideTimer = 0;
}

void CImageDlg::SlideNext(int32_t step)
{
    SlideStep(step);
}

void CImageDlg::SlidePrevious(int32_t step)
{
    SlideStep(-int64_t(step));
}

void CImageDlg::SlideAutoForward()
{
    theApp.m_Show.Direction = 1;
    KillTimer(TIMER_SLIDESHOW);
    SetSlideTimer();
}

void CImageDlg::SlideAutoBackward()
{
    theApp.m_Show.Direction = -1;
    KillTimer(TIMER_SLIDESHOW);
    SetSlideTimer();
}

void CImageDlg::SlidePause()
{
    KillTimer(TIMER_SLIDESHOW);
    m_SlideTimer = 0;
}

void CImageDlg::SlideMouseAction(int32_t action)
{
    switch (action) {
    case SLIDE_NEXT:
        SlideNext(1);
        break;
    case SLIDE_PREVIOUS:
        SlidePrevious(1);
        break;
    case SLIDE_SKIP_FORWARD:
        SlideNext(theApp.m_Show.Skip);
        break;
    case SLIDE_SKIP_BACK:
        SlidePrevious(theApp.m_Show.Skip);
        break;
    case SLIDE_STOP:
        StopSlideShow();
        break;
    case SLIDE_CHECK: {
        std::lock_guard lock(theApp.m_FileList.m_Lock);
        if (FILEENTRY* entry = theApp.m_FileList.GetAt(theApp.m_Show.Index))
            entry->m_Selected = 1;
        break;
    }
    default:
        break;
    }
}

void CImageDlg::SlideStep(int64_t delta)
{
    const bool timerWasSet = m_SlideTimer != 0;
    if (timerWasSet)
        KillTimer(TIMER_SLIDESHOW);
    m_SlideTimer = 0;
    if (theApp.m_Show.Direction == 0)
        return;
    int32_t count = SlideFileCount();
    if (count == 0) {
        StopSlideShow();
        return;
    }
    const int64_t index = theApp.m_Show.Index + delta;
    if (index < 0 || index >= count) {
        // Past either end (also from an index the list no longer holds):
        // on from the other end, or stop there.
        const bool pastLast = index >= count;
        const bool wrap = AskWrap(this, pastLast);
        count = SlideFileCount();  // the box was modal; the list may have changed
        theApp.m_Show.Index = pastLast || count == 0 ? 0 : count - 1;
        if (!wrap || count == 0) {
            StopSlideShow();
            return;
        }
    } else {
        theApp.m_Show.Index = int32_t(index);
    }
    if (!OpenSlide())
        return;
    if (timerWasSet)
        SetSlideTimer();
}

bool CImageDlg::OpenSlide()
{
    const int32_t index = theApp.m_Show.Index;
    const std::u16string path = SlideFilePath(index);
    if (path.empty()) {
        StopSlideShow();
        return false;
    }
    OpenImageFile(path.c_str());
    PostMessageW(theApp.m_pMainWnd.data(), WM_THUMBNAIL_SELECT, WPARAM(index), 0);
    return true;
}

void CImageDlg::ShowSlideBar()
{
    if (!m_SlideShow) {
        QWidget* owner = theApp.m_pMainWnd ? theApp.m_pMainWnd.data() : window();
        CSlideShowCtrl* bar = new CSlideShowCtrl(owner);
        bar->OnInitDialog();
        // The owner may take the bar with it first.
        connect(bar, &QObject::destroyed, this, [this, bar] {
            if (m_SlideShow == bar)
                m_SlideShow = nullptr;
        });
        m_SlideShow = bar;
    }
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    m_SlideShow->PlaceAt(QPoint(origin.x() + width() / 2, origin.y() + height() - kBarAboveBottom));
    m_SlideShow->show();
    m_SlideShow->raise();
}

void CImageDlg::SetSlideTimer()
{
    SetTimer(TIMER_SLIDESHOW, uint32_t(theApp.m_Show.Timer));
    m_SlideTimer = TIMER_SLIDESHOW;
}
