/*
 * Builds one sharp picture from several camera frames. The buttons only leave a request;
 * ProcessFrame serves it with the next frame, on the caller's thread and under m_Lock. A worker
 * thread then prepares the fusion for the following frame, and m_WorkerState passes m_Result and
 * m_Fusion between the two. Anything that touches a widget is posted to the dialog's own thread.
 */
#include "dialogs/MultiFocusDlg.h"

#include "app/AppMessages.h"
#include "app/ZurazuzApp.h"
#include "dialogs/DialogControls.h"
#include "dialogs/MyFileDialog.h"
#include "dialogs/PopupPlacement.h"
#include "imaging/BandPool.h"
#include "imaging/Resize.h"
#include "platform/Sleep.h"
#include "platform/ThreadCall.h"
#include "view/FocusComposer.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimerEvent>
#include <cstring>

// Outside the dialog, so its value outlives each instance.
int32_t g_MultiFocusSaveCounter = 1;

namespace {

constexpr uint32_t kWorkerPeriod = 100;  // ms

// A copy of a 24-bit image as an upright picture.
QImage UprightPicture(const CDibImage& image)
{
    return image.MemoryView().mirrored(false, true);
}

}  // namespace

CMultiFocusDlg::CMultiFocusDlg(QWidget* parent) : CPopupDlg(124, POPUP_GRACE_PICKER, true, parent)
{
    m_Fusion.SetPool(&CBandPool::Shared());
    m_Start = MakePushButton(this, IDC_MULTIFOCUS_START, QStringLiteral("Start"));
    m_SaveButton = MakePushButton(this, IDC_MULTIFOCUS_SAVE, QStringLiteral("Save"));
    const int buttonWidth = DpiScaleX(45), buttonHeight = DpiScaleY(20);
    m_Start->setGeometry(0, 0, buttonWidth, buttonHeight);
    m_SaveButton->setGeometry(DpiScaleX(57), 0, buttonWidth, buttonHeight);
    connect(m_Start, &QPushButton::clicked, this, &CMultiFocusDlg::OnStart);
    connect(m_SaveButton, &QPushButton::clicked, this, &CMultiFocusDlg::OnSave);
    // Comes last because OnInitDialog uses the Save button and publishes the dialog to other
    // threads.
    OnInitDialog();
}

CMultiFocusDlg::~CMultiFocusDlg()
{
    // No worker reaches ProcessFrame once this returns; then the fusion
    // worker goes, and only then the result, the engine and the lock.
    ReleaseMultiFocusDlg();
    StopWorker();
}

void CMultiFocusDlg::OnInitDialog()
{
    resize(MULTIFOCUS_WIDTH, MULTIFOCUS_HEIGHT);
    PlacePopupAtCursor(this);
    // The mask keeps the index at 0 or 1.
    const int32_t index = theApp.m_ActiveCamera & 1;
    CCameraContext& camera = theApp.m_Camera[index];
    m_DataBits = camera.GetSensorBitDepth();
    m_RightAligned = camera.IsJ5Kind() ? 0 : 1;
    m_Timer = startTimer(POPUP_CLOSE_PERIOD);
    m_SaveButton->setEnabled(false);
    // Stored after the bit depth and alignment are set, since TakeFrame may need both as soon as
    // another thread finds the dialog.
    g_pMultiFocusDlg.store(this);
    if (camera.m_CaptureMode.load() != CAPTURE_LIVE)
        SendMessageW(theApp.m_pMainWnd, WM_IMAGE_PARAM_CHANGED, WPARAM(index));
}

void CMultiFocusDlg::OnStart()
{
    m_Start->setEnabled(false);
    m_Request.store(MFREQUEST_TAKE);
}

void CMultiFocusDlg::OnSave()
{
    m_Request.store(MFREQUEST_SAVE);
}

void CMultiFocusDlg::OnTimer()
{
    // Start returns once no request waits and the worker has finished its preparation. Both the
    // periodic timer and the worker's posted call lead here.
    const int32_t state = m_WorkerState.load();
    if (state != MFWORKER_FIRST && state != MFWORKER_FUSED && m_Request.load() == MFREQUEST_NONE)
        m_Start->setEnabled(true);
}

void CMultiFocusDlg::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_Timer)
        OnTimer();
    else
        CPopupDlg::timerEvent(event);
}

// A request stays set until it is served: if TakeFrame refuses a frame, the next one is tried. A
// save likewise waits while there is no result.
void CMultiFocusDlg::ProcessFrame(const CDibImage* frame)
{
    if (!frame || frame->IsEmpty())
        return;
    std::lock_guard lock(m_Lock);
    const int32_t request = m_Request.load();
    if (request == MFREQUEST_TAKE) {
        TakeFrame(*frame);
    } else if (request == MFREQUEST_SAVE && !m_Result.IsEmpty()) {
        // The dialog runs on the user-interface thread, with a copy: the
        // workers go on meanwhile.
        const QImage picture = UprightPicture(m_Result);
        m_Request.store(MFREQUEST_NONE);
        PostToObjectThread(this, [this, picture] { SaveResult(picture); });
    }
}

bool CMultiFocusDlg::TakeFrame(const CDibImage& frame)
{
    // In these two states the worker reads m_Result and fills m_Fusion without taking m_Lock, so
    // the state alone keeps this method from changing them at the same time.
    const int32_t state = m_WorkerState.load();
    if (state == MFWORKER_FIRST || state == MFWORKER_FUSED)
        return false;
    const bool first = m_Result.IsEmpty();
    // The fusion was sized from the first frame, so later frames must match it.
    if (!first && (frame.m_Width != m_Result.m_Width || frame.m_Height != m_Result.m_Height))
        return false;
    // Frames of other layouts are made 24-bit as the files of the
    // composition are.
    CDibImage converted;
    const CDibImage* image = &frame;
    if (frame.m_BitCount != 24) {
        MakeFocusImage(frame, m_DataBits, m_RightAligned, &converted);
        if (converted.IsEmpty())
            return false;
        image = &converted;
    }
    // The first frame becomes the result as it is, and the worker loads it into the fusion. The
    // second is added and the fused picture overwrites the result; the worker then resets the
    // fusion and loads that result, so a third frame is fused with the outcome of the first two.
    if (first) {
        if (!m_Result.CreateMemory(image->m_Width, image->m_Height, 24))
            return false;
        std::memcpy(m_Result.m_pBits, image->m_pBits, m_Result.ImageSize());
        StartWorker();
    } else {
        m_Fusion.AddImage(24, image->m_pBits);
        m_Fusion.GetResult(24, m_Result.m_pBits);
        // Set after GetResult has written the picture, because the worker starts reading m_Result
        // once it sees this state.
        m_WorkerState.store(MFWORKER_FUSED);
        PostToObjectThread(this, [this] { m_SaveButton->setEnabled(true); });
    }
    m_Request.store(MFREQUEST_NONE);
    ShowResult();
    return true;
}

void CMultiFocusDlg::ShowResult()
{
    CDibImage scaled;
    if (!scaled.CreateMemory(MULTIFOCUS_PICTURE_WIDTH, MULTIFOCUS_PICTURE_HEIGHT, 24)
        || scaled.ApplyOperation(ImgResize, &m_Result) != IMG_OK)
        return;
    // The flipped picture has pixels of its own, so the posted call can use it after scaled is
    // gone.
    const QImage picture = UprightPicture(scaled);
    PostToObjectThread(this, [this, picture] {
        m_Picture = picture;
        update();
    });
}

void CMultiFocusDlg::StartWorker()
{
    // Set before the thread starts, so that its first pass already finds work.
    m_WorkerState.store(MFWORKER_FIRST);
    m_WorkerDone.Reset();
    m_Worker = std::thread([this] { WorkerLoop(); });
}

void CMultiFocusDlg::WorkerLoop()
{
    for (int32_t state = m_WorkerState.load(); state != MFWORKER_STOP; state = m_WorkerState.load()) {
        if (state == MFWORKER_FIRST || state == MFWORKER_FUSED) {
            if (state == MFWORKER_FIRST)
                m_Fusion.SetSize(m_Result.m_Width, m_Result.m_Height);
            else
                m_Fusion.Reset();
            m_Fusion.AddImage(24, m_Result.m_pBits);
            // A stop asked for meanwhile stays.
            if (m_WorkerState.compare_exchange_strong(state, MFWORKER_READY))
                PostToObjectThread(this, [this] { OnTimer(); });
        }
        Sleep(kWorkerPeriod);
    }
    m_WorkerDone.Set();
}

// Without a first frame there is no thread to stop. Otherwise the wait can last for the fusion
// step in hand plus one sleep of 100 ms.
void CMultiFocusDlg::StopWorker()
{
    if (!m_Worker.joinable())
        return;
    m_WorkerState.store(MFWORKER_STOP);
    m_WorkerDone.Wait();
    m_Worker.join();
    m_WorkerState.store(MFWORKER_NONE);
}

void CMultiFocusDlg::SaveResult(const QImage& picture)
{
    SavePictureWithDialog(this, picture, &g_MultiFocusSaveCounter);
}

void CMultiFocusDlg::CopyResult(CDibImage* copy)
{
    // The lock keeps ProcessFrame from rewriting the result during the copy. With no result yet,
    // the caller's image is emptied rather than left with old content.
    std::lock_guard lock(m_Lock);
    if (m_Result.IsEmpty())
        copy->Destroy();
    else
        copy->Copy(&m_Result);
}

void CMultiFocusDlg::paintEvent(QPaintEvent* event)
{
    CPopupDlg::paintEvent(event);
    if (m_Picture.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(0, MULTIFOCUS_PICTURE_TOP, m_Picture);
}

void CMultiFocusDlg::keyPressEvent(QKeyEvent* event)
{
    if (!EndPopupOnEnter(this, event))
        CPopupDlg::keyPressEvent(event);
}
