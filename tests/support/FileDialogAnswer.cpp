/*
 * Drives Qt file dialogs from a test. A modal dialog blocks the code that opens it, so the answer
 * is arranged beforehand: a timer polls from within the dialog's own event loop, notes what the
 * dialog shows and then runs the chosen action. The other functions work on a dialog already shown
 * and find its widgets by the object names of Qt's own dialog, which a native one does not have.
 */
#include "tests/support/FileDialogAnswer.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace zmtest {

namespace {

constexpr int kPollMs = 5;
constexpr int kGiveUpMs = 10000;

}  // namespace

namespace {

// Calls act with the next modal file dialog as soon as it shows, after
// noting what it showed in seen.
void WhenFileDialogShown(FILEDIALOGSEEN* seen, std::function<void(QFileDialog&)> act)
{
    // Has no parent and deletes itself, either after answering or after giving up.
    auto* poll = new QTimer;
    auto waited = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, seen, waited, act = std::move(act)] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            *waited += kPollMs;
            // At 5 ms a tick this is reached after 2000 ticks; seen->shown then stays false.
            if (*waited >= kGiveUpMs)
                poll->deleteLater();
            return;
        }
        // Stopped before act runs, because act may open a nested event loop in which another tick
        // would answer again. The deletion is deferred since the timer owns the lambda now
        // running.
        poll->stop();
        poll->deleteLater();
        seen->shown = true;
        seen->title = dialog->windowTitle();
        seen->proposed = dialog->selectedFiles().value(0);
        act(*dialog);
    });
    poll->start(kPollMs);
}

}  // namespace

void AnswerFileDialogWhenShown(const QString& file, FILEDIALOGSEEN* seen)
{
    WhenFileDialogShown(seen, [file](QFileDialog& dialog) {
        if (file.isEmpty()) {
            dialog.reject();
            return;
        }
        dialog.selectFile(file);
        // accept() is protected in QFileDialog but public in QDialog; the call is virtual and
        // still runs the file dialog's own version.
        static_cast<QDialog&>(dialog).accept();
    });
}

void SaveAsUserWhenShown(int type, const QString& name, FILEDIALOGSEEN* seen)
{
    WhenFileDialogShown(seen, [type, name](QFileDialog& dialog) { SaveAsUser(dialog, type, name); });
}

bool PickTypeAsUser(QFileDialog& dialog, int type)
{
    auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
    if (!types)
        return false;
    // Home selects the first type whatever was shown before, then type 3 takes two presses of
    // Down.
    QTest::keyClick(types, Qt::Key_Home);
    for (int i = 1; i < type; ++i)
        QTest::keyClick(types, Qt::Key_Down);
    return true;
}

void SaveAsUser(QFileDialog& dialog, int type, const QString& name)
{
    if (type > 0 && !PickTypeAsUser(dialog, type))
        return;
    if (!name.isEmpty()) {
        auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit");
        if (!edit)
            return;
        edit->setFocus();
        // With the old name selected, the first key typed replaces it.
        edit->selectAll();
        QTest::keyClicks(edit, name);
    }
    const auto* buttons = dialog.findChild<QDialogButtonBox*>("buttonBox");
    if (QPushButton* save = buttons ? buttons->button(QDialogButtonBox::Save) : nullptr)
        QTest::mouseClick(save, Qt::LeftButton);
}

LISTEDFILE ListedFile(const QFileDialog& dialog, const QString& name)
{
    const auto* list = dialog.findChild<QAbstractItemView*>("treeView");
    LISTEDFILE listed;
    if (!list || !list->model())
        return listed;
    const QAbstractItemModel* model = list->model();
    // The folder and each file's type are read in the background.
    (void)QTest::qWaitFor(
        [&] {
            const QModelIndex root = list->rootIndex();
            for (int row = 0; row < model->rowCount(root); ++row) {
                if (model->index(row, 0, root).data().toString() != name)
                    continue;
                // Columns 1 to 3 are size, type and date. An entry whose type is still empty is
                // read again at the next poll; if time runs out, what was read last is returned.
                listed = {model->index(row, 1, root).data().toString(), model->index(row, 2, root).data().toString(),
                          model->index(row, 3, root).data().toString()};
                return !listed.type.isEmpty();
            }
            return false;
        },
        kGiveUpMs);
    return listed;
}

}  // namespace zmtest
