#include "app/WaitProtocol.h"

#include "platform/WideText.h"

#include <cstdio>
#include <thread>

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
    eventSlot = std::make_unique<CEvent>(true, false);
    dialogSlot = new CLoadingDlg(nullptr);
    if (!waitText.isEmpty())
        CopyText(dialogSlot->m_WaitText, std::u16string_view(reinterpret_cast<const char16_t*>(waitText.utf16()),
                                                              size_t(waitText.size())));
    std::thread worker(RunWorker, std::cref(work), dialogSlot, eventSlot.get());
    dialogSlot->DoModal();
    eventSlot->Wait(INFINITE);
    worker.join();
    eventSlot.reset();
    delete dialogSlot;
    dialogSlot = nullptr;
}
