#include "dialogs/ModalDialogRunner.h"

#include "platform/WinTypes.h"

namespace {

ModalDialogAnswerer& Answerer()
{
    static ModalDialogAnswerer answerer;
    return answerer;
}

}  // namespace

int RunModalDialog(int32_t templateId, QWidget* owner, const ModalDialogFactory& make)
{
    if (Answerer())
        return Answerer()(templateId);
    if (!make)
        return IDCANCEL;
    std::unique_ptr<QDialog> dialog = make(owner);
    return dialog && dialog->exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void SetModalDialogAnswerer(ModalDialogAnswerer answerer)
{
    Answerer() = std::move(answerer);
}
