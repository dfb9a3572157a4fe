#include "tests/support/FileDialogAnswer.h"

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

namespace zmtest {

namespace {

constexpr int kPollMs = 5;
constexpr int kGiveUpMs = 10000;

}  // namespace

void AnswerFileDialogWhenShown(const QString& file, FILEDIALOGSEEN* seen)
{
    auto* poll = new QTimer;
    auto waited = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, file, seen, waited] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            *waited += kPollMs;
            if (*waited >= kGiveUpMs)
                poll->deleteLater();
            return;
        }
        poll->stop();
        poll->deleteLater();
        seen->shown = true;
        seen->title = dialog->windowTitle();
        seen->proposed = dialog->selectedFiles().value(0);
        if (file.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->selectFile(file);
        static_cast<QDialog*>(dialog)->accept();
    });
    poll->start(kPollMs);
}

}  // namespace zmtest
