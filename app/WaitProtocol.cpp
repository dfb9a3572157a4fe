#include "app/WaitProtocol.h"

#include "platform/WideText.h"

#include <cstdio>
#include <thread>
#include <utility>

namespace {

void RunWorker(const std::function<void()>& work, CLoadingDlg* dialog, CEvent* event)
{
    try {
        if (work)
            work();
    } catch (...) {
        std::fputs("RunBehindWaitDialog: the worker failed\n", stderr);
    }
    dialog->m_Done = 1;
    event->Set();
}

}  // namespace

void RunBehindWaitDialog(CLoadingDlg*& dialogSlot, std::unique_ptr<CEvent>& eventSlot,
                         const std::function<void()>& work, const QString& waitText)
{
    // The dialog's modal loop may start another wait on the same slots (a
    // restart asked for while one runs). That wait keeps this one's event and
    // dialog aside and puts them back when it ends, so that each wait and its
    // worker go on with their own.
    std::unique_ptr<CEvent> outerEvent = std::move(eventSlot);
    CLoadingDlg* const outerDialog = dialogSlot;

    eventSlot = std::make_unique<CEvent>(true, false);
    dialogSlot = new CLoadingDlg(nullptr);
    CEvent* const event = eventSlot.get();
    CLoadingDlg* const dialog = dialogSlot;
    if (!waitText.isEmpty())
        CopyText(dialog->m_WaitText, std::u16string_view(reinterpret_cast<const char16_t*>(waitText.utf16()),
                                                          size_t(waitText.size())));
    std::thread worker(RunWorker, std::cref(work), dialog, event);
    dialog->DoModal();
    event->Wait(INFINITE);
    worker.join();
    delete dialog;
    eventSlot = std::move(outerEvent);  // frees this wait's event
    dialogSlot = outerDialog;
}
