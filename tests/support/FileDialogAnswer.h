#pragma once
// Answers the next file dialog of the program as soon as it is shown: the
// dialog may open at once or later, inside a timer tick.
#include <QString>

namespace zmtest {

// What the answered dialog showed.
struct FILEDIALOGSEEN {
    bool shown = false;
    QString title;
    QString proposed;  // the first selected file when it opened
};

// Chooses file in the next modal file dialog, or cancels it when file is
// empty; seen (which must outlive the dialog) receives what it showed.
// Gives up after ten seconds.
void AnswerFileDialogWhenShown(const QString& file, FILEDIALOGSEEN* seen);

}  // namespace zmtest
