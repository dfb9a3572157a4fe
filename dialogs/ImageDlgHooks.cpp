/*
 * Supplies the text dialog and the profile window as plain functions and stores them in
 * CImageDlg's static pointers, through which the image windows reach them.
 */
#include "dialogs/ImageDlgHooks.h"

#include "dialogs/ProfileDlg.h"
#include "dialogs/TextDlg.h"
#include "view/ImageDlg.h"

#include <algorithm>
#include <cstring>
#include <shared_mutex>

namespace {

int32_t AskText(QWidget* owner, char16_t* text, int32_t capacity)
{
    if (!text || capacity < 1)
        return 0;
    CTextDlg dialog(owner);
    // Both copies are limited to the shorter buffer, and each is terminated afterwards, as a full
    // copy may carry no zero.
    const int32_t units = std::min(capacity, TEXT_DLG_CAPACITY);
    std::memcpy(dialog.m_Text, text, size_t(units) * sizeof(char16_t));
    dialog.m_Text[TEXT_DLG_CAPACITY - 1] = 0;
    if (dialog.DoModal() != 1)
        return 0;
    std::memcpy(text, dialog.m_Text, size_t(units) * sizeof(char16_t));
    text[capacity - 1] = 0;
    return 1;
}

QWidget* CreateProfileWindow(QWidget* owner, int32_t index)
{
    auto* window = new CProfileDlg(owner);
    {
        // The window finds its entry by itself from the start.
        std::shared_lock list(theApp.m_ProfileList.m_Lock);
        // The entry gets its window before show and InitControls run; the lock is released by
        // then.
        if (PROFILEENTRY* entry = theApp.m_ProfileList.At(index))
            entry->Window = window;
    }
    window->show();
    window->InitControls();
    return window;
}

}  // namespace

void InstallImageDlgHooks()
{
    CImageDlg::s_AskText = AskText;
    CImageDlg::s_CreateProfileWindow = CreateProfileWindow;
}
