// CImageDlg: the all-in-focus composition of the files checked in the
// thumbnail strip. The files are loaded and fused on a worker behind the wait
// dialog (ComposeFocusFiles); the first image and the result come back to
// the window by queued calls, and the progress goes to the main window and
// to the wait dialog's bar.
#include "view/ImageDlg.h"

#include "app/AppMessages.h"
#include "app/LoadingDlg.h"
#include "app/WaitProtocol.h"
#include "app/ZurazuzApp.h"
#include "platform/ThreadCall.h"
#include "view/FocusComposer.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <memory>
#include <mutex>

namespace {

// The paths and checked flags of the shared file list, copied under its lock.
std::vector<FOCUSFILE> CopyFocusFiles()
{
    std::lock_guard lock(theApp.m_FileList.m_Lock);
    std::vector<FOCUSFILE> files;
    const int32_t count = theApp.m_FileList.GetCount();
    files.reserve(size_t(count));
    for (int32_t n = 0; n < count; ++n)
        if (const FILEENTRY* entry = theApp.m_FileList.GetAt(n))
            files.push_back({entry->m_Path, entry->m_Selected});
    return files;
}

// Shows a position in the wait dialog's bar (control 1192), which runs as a
// busy bar until the first position arrives.
void ShowWaitProgress(CLoadingDlg* dialog, int32_t position)
{
    PostToObjectThread(dialog, [dialog, position] {
        dialog->m_Progress->setRange(0, 100);
        dialog->m_Progress->setValue(position);
    });
}

}  // namespace

int CImageDlg::ComposeAllInFocus()
{
    CCameraContext& camera = theApp.m_Camera[m_CameraIndex & 1];
    if (camera.m_CaptureMode != CAPTURE_STOPPED && camera.m_CaptureMode != CAPTURE_STILL) {
        StopCapture();
        m_StartEvent.store(nullptr);
    }
    QObject* const main = theApp.m_pMainWnd.data();
    const std::vector<FOCUSFILE> files = CopyFocusFiles();
    if (CountCheckedFiles(files) >= 2) {
        FOCUSSTEPS steps;
        steps.Progress = [this, main](int32_t position) {
            PostMessageW(main, WM_SET_PROGRESS, WPARAM(position), 0);
            ShowWaitProgress(m_FocusWaitDlg, position);
        };
        steps.FirstImage = [this](const CDibImage& first) {
            auto image = std::make_shared<CDibImage>(first);
            PostToObjectThread(this, [this, image] { ShowComposedImage(*image); });
        };
        steps.ImageAdded = [this] {
            PostToObjectThread(this, [this] {
                LayoutPicture();
                InvalidatePicture();
            });
        };
        const QString waitText = theApp.m_Language != 0 ? QStringLiteral("Composing the all-in-focus image...")
                                                        : QStringLiteral(u"全焦点画像を合成中です");
        RunBehindWaitDialog(
            m_FocusWaitDlg, m_FocusEvent,
            [this, &files, &steps] {
                auto result = std::make_shared<CDibImage>();
                if (ComposeFocusFiles(files, steps, result.get()))
                    PostToObjectThread(this, [this, result] { ShowComposedImage(*result); });
            },
            waitText);
        // The worker's last calls may still wait in the queue.
        QCoreApplication::sendPostedEvents();
    }
    LayoutPicture();
    InvalidatePicture();
    SendMessageW(main, WM_SET_PROGRESS, 0, 0);
    return 1;
}

void CImageDlg::ShowComposedImage(const CDibImage& image)
{
    {
        std::lock_guard capture(m_CaptureLock);
        const auto still = m_Still.Lock();
        CDibImage& display = m_DisplayImage[m_DisplaySlot];
        if (image.IsEmpty()) {
            display.Destroy();
            m_Still.Image(still).Destroy();
        } else {
            display.Copy(&image);
            m_Still.Image(still).Copy(&image);
            // Shown as a still image, as an opened file is: a stopped
            // window lays out at the camera's frame size, not the image's.
            theApp.m_Camera[m_CameraIndex & 1].m_CaptureMode = CAPTURE_STILL;
        }
        m_Pipeline.PublishDisplaySize(m_DisplaySlot);
        m_PartialProcess = 0;
    }
    TakeStillAsShown();
    RenewNavigator();
    LayoutPicture();
    InvalidatePicture();
}
