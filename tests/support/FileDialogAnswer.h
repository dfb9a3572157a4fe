#pragma once
// Answers the next file dialog of the program as soon as it is shown: the
// dialog may open at once or later, inside a timer tick.
#include <QString>

class QFileDialog;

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

// Picks type (1-based) from the dialog's list of types as a user does with
// the keyboard; false when the dialog shows no list of types.
bool PickTypeAsUser(QFileDialog& dialog, int type);
// Saves in a shown save dialog as a user does: picks type (1-based; 0
// leaves the type shown) from the list of types with the keyboard, types
// name over the name shown (empty keeps it) and clicks the Save button.
void SaveAsUser(QFileDialog& dialog, int type, const QString& name);
// The same in the next modal file dialog as soon as it is shown.
void SaveAsUserWhenShown(int type, const QString& name, FILEDIALOGSEEN* seen);

// What the dialog's list of files shows of the file name, once the folder
// has been read: its size, type and date columns (empty when it is not
// listed within ten seconds).
struct LISTEDFILE {
    QString size;
    QString type;
    QString date;
};
LISTEDFILE ListedFile(const QFileDialog& dialog, const QString& name);

}  // namespace zmtest
