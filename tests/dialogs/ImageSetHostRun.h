#pragma once
// Opens the image-settings host as the user does: item 7 of a control panel
// (made on parent the first time), left click. check sees the shown host;
// then OK closes it when ok, else Cancel. False when no host opened.
#include "dialogs/ControlDlg.h"
#include "dialogs/ImageSetDlgBase.h"
#include "dialogs/ModalDialogRunner.h"

#include <QPushButton>
#include <functional>
#include <memory>

namespace zmtest {

inline bool RunImageSetHost(std::unique_ptr<CControlDlg>& panel, QWidget* parent,
                            const std::function<void(CImageSetDlgBase&)>& check, bool ok = false)
{
    if (!panel) {
        panel = std::make_unique<CControlDlg>();
        panel->Create(parent);
        panel->resize(200, 2000);
    }
    bool ran = false;
    SetModalDialogDriver([&](int32_t, QDialog& dialog) {
        auto* host = dynamic_cast<CImageSetDlgBase*>(&dialog);
        if (!host)
            return;
        dialog.show();
        ran = true;
        check(*host);
        if (ok)
            host->findChild<QPushButton*>(QStringLiteral("1"))->click();
        else if (dialog.isVisible())
            dialog.done(QDialog::Rejected);
    });
    panel->OnItemAction(7, 0);
    SetModalDialogDriver({});
    return ran;
}

}  // namespace zmtest
