#pragma once
// The save dialog of pictures: the program's save dialog (CSaveFileDialog)
// whose file name takes the extension of a newly picked file type at once.
// Types follow the filter text of string 3059: 1 bmp, 2 jpg, 3 tif, 4 png,
// 5 csv. A name whose extension is none of them is refused with a message
// that names the types, and the dialog stays open.
#include "app/SaveFileDialog.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

class CMyFileDialog : public CSaveFileDialog {
public:
    // A save dialog proposing initialPath, with the filters of filter ("description|pattern|..."
    // pairs) and the type at filterIndex (1-based) selected. Prompts before
    // replacing a file; default extension "bmp".
    CMyFileDialog(QWidget* parent, std::u16string_view initialPath, const QString& filter, int32_t filterIndex);

    // Shows the dialog; 1 when the user confirmed a name, else 0 (see
    // CSaveFileDialog::Run for tests' answers).
    int DoModal();
    // The confirmed path and the type it is written as (1-based; 0 for none).
    std::u16string GetPathName();
    int32_t GetFilterIndex();

    // The user picked another type: the shown file name gets its extension.
    void OnTypeChange();
    // name (without folder) with its extension replaced by that of type
    // index 1 to 5; unchanged for any other index.
    static std::u16string NameForType(std::u16string_view name, int32_t index);

protected:
    bool AcceptsPath(const QString& path) override;
};

// The image window's save question through the dialog: proposes path with
// type fileType (string 3059's filters) and on confirmation gives back the
// chosen path and type. False when cancelled.
bool AskImageSavePath(QWidget* owner, std::u16string& path, int32_t& fileType);

// The proposed path of a picture save: the active camera's save folder
// (CurDir or CurDir1) and, with the extension of Save.FilterIndex, a counter
// name from Save.Base when counter is given and Save.AutoMode is set (the
// counter then moves past it), else a time name from the save clock.
std::u16string PictureSavePath(int32_t* counter);

// Saves picture through the save dialog, proposing PictureSavePath(counter)
// with the type of Save.FilterIndex, in the format of the confirmed name's
// extension. 1 when saved; 0 when cancelled; -1 when the file could not be
// written, which the user is told (an old file of that name stays whole).
int SavePictureWithDialog(QWidget* owner, const QImage& picture, int32_t* counter);
