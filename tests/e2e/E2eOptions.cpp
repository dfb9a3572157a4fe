/*
 * Drives the options dialog through the modal-dialog driver, which is set before the click that
 * opens the dialog.
 */
#include "tests/e2e/E2eOptions.h"

#include "dialogs/ModalDialogRunner.h"
#include "dialogs/OptionSetDlg.h"
#include "tests/e2e/E2eInput.h"

#include <QApplication>
#include <QPushButton>
#include <gtest/gtest.h>

namespace zmtest {

void ChangeOptions(CMainDlg& main, const std::function<void(COptionSetDlg&)>& change)
{
    bool opened = false;
    SetModalDialogDriver([&](int32_t templateId, QDialog& dialog) {
        auto* options = qobject_cast<COptionSetDlg*>(&dialog);
        ASSERT_EQ(templateId, IDD_OPTIONSET);
        ASSERT_NE(options, nullptr);
        opened = true;
        change(*options);
        options->findChild<QPushButton*>(QStringLiteral("1"))->click();
    });
    ClickPanelItem(main, kOptionsItem, Qt::LeftButton);
    // The driver refers to this call's locals, so it must be removed before they go; a later
    // dialog would otherwise use them.
    SetModalDialogDriver(nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(opened);
}

}  // namespace zmtest
