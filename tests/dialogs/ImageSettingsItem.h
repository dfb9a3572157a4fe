#pragma once
// Runs the control panel's image-settings item (7) as a click of the given
// mouse button (0 left, 1 right); driver gets the dialog the item opens,
// made as the program makes it, and ends it as a user would. The panel is
// made under main on first use.
#include "dialogs/ControlDlg.h"
#include "dialogs/ModalDialogRunner.h"

#include <functional>
#include <memory>

namespace zmtest {

inline void RunImageSettingsItem(std::unique_ptr<CControlDlg>& panel, QWidget* main, int32_t button,
                                 const std::function<void(int32_t templateId, QDialog& dialog)>& driver)
{
    if (!panel) {
        panel = std::make_unique<CControlDlg>();
        panel->Create(main);
        panel->resize(200, 2000);
    }
    SetModalDialogDriver(driver);
    panel->OnItemAction(7, button);
    SetModalDialogDriver({});
}

}  // namespace zmtest
