/*
 * Asks for a path to save to, either through the modal file dialog or through an installed
 * answerer that takes its place.
 */
#include "dialogs/SaveFileDialog.h"

#include "app/FileUtil.h"

#include <QFileDialog>
#include <QStringList>

namespace {

SaveFileAnswerer& SaveAnswerer()
{
    static SaveFileAnswerer answerer;
    return answerer;
}

}  // namespace

bool RunSaveFileDialog(QWidget* owner, const QString& title, const QString& filters, std::u16string& path,
                       int32_t& filterIndex, const QString& initialName)
{
    // An empty answerer tests false, so the real dialog runs until one is set.
    if (SaveAnswerer())
        return SaveAnswerer()(path, filterIndex);
    const QStringList list = CFileUtil::NameFiltersFromText(filters);
    QFileDialog dialog(owner, title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    CFileUtil::PrepareDialog(dialog, list, 1, initialName);
    // Cancelling returns before path and filterIndex are written, so the caller keeps its old
    // values.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QString file = dialog.selectedFiles().first();
    path = file.toStdU16String();
    // A filter not found in the list gives -1 + 1 = 0.
    filterIndex = int32_t(list.indexOf(dialog.selectedNameFilter())) + 1;
    return true;
}

void SetSaveFileAnswerer(SaveFileAnswerer answerer)
{
    SaveAnswerer() = std::move(answerer);
}
