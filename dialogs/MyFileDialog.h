#pragma once
// The save dialog of pictures: a file dialog in its save form (never the
// desktop's own, so that it behaves the same everywhere) whose file name
// takes the extension of a newly picked file type at once. Types follow the
// filter text of string 3059: 1 bmp, 2 jpg, 3 tif, 4 png, 5 csv.
#include <QFileDialog>
#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class CMyFileDialog : public QFileDialog {
public:
    // A save dialog proposing initialPath, with the filters of filter ("description|pattern|..."
    // pairs) and the type at filterIndex (1-based) selected. Prompts before
    // replacing a file; default extension "bmp".
    CMyFileDialog(QWidget* parent, std::u16string_view initialPath, const QString& filter, int32_t filterIndex);

    // Shows the dialog; 1 when the user confirmed a name, else 0. While a
    // test answer is set it is called in place of showing the dialog.
    int DoModal();
    // The confirmed path and the type chosen (1-based; 0 for none).
    std::u16string GetPathName() const;
    int32_t GetFilterIndex() const;

    // The user picked another type: the shown file name gets its extension.
    void OnTypeChange();
    // name (without folder) with its extension replaced by that of type
    // index 1 to 5; unchanged for any other index.
    static std::u16string NameForType(std::u16string_view name, int32_t index);

    // Tests answer the dialog through this: given the dialog, return what
    // DoModal returns.
    static std::function<int(CMyFileDialog&)> s_TestAnswer;

    // The text of the file-name box.
    QString FileNameText() const;
    void SetFileNameText(const QString& name);

private:
    QStringList m_Filters;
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
