/*
 * Proposes a save path, lets the user change it and writes a picture there. SavePictureWithDialog
 * takes the proposal from PictureSavePath, runs the dialog, converts the picture to a 24-bit image
 * and hands it to the image writer; AskImageSavePath stops at the path and type. While the dialog
 * is open, a type change rewrites the shown name and AcceptsPath turns away names of no known
 * type. For picture saves the folder, naming mode and starting type come from theApp.
 */
#include "dialogs/MyFileDialog.h"

#include "app/FileUtil.h"
#include "app/ZurazuzApp.h"
#include "imaging/DibImage.h"
#include "imaging/ImageFile.h"
#include "platform/MessageBox.h"
#include "view/ImageDlg.h"

#include <QFileInfo>
#include <cstring>

namespace {

constexpr uint32_t IDS_SAVE_FILTER = 3059;
constexpr uint32_t IDS_SAVE_FAILED_PATH = 3270;  // %1: the path
constexpr uint32_t IDS_SAVE_UNKNOWN_TYPE = 3272;  // %1: the name, %2: the types

// The picture as a 24-bit image of the image library.
bool ToDibImage(const QImage& picture, CDibImage& image)
{
    const QImage bgr = picture.convertToFormat(QImage::Format_BGR888);
    if (bgr.isNull() || !image.Create(bgr.width(), bgr.height(), 24))
        return false;
    // Row by row, because QImage pads each row to a multiple of 4 bytes: 5 pixels take 15 bytes in
    // a row of 16.
    for (int y = 0; y < bgr.height(); ++y)
        std::memcpy(image.PictureRow(y), bgr.constScanLine(y), size_t(bgr.width()) * 3);
    return true;
}

}  // namespace

CMyFileDialog::CMyFileDialog(QWidget* parent, std::u16string_view initialPath, const QString& filter,
                             int32_t filterIndex)
    : CSaveFileDialog(parent, QString(), CFileUtil::NameFiltersFromText(filter), filterIndex,
                      QString::fromUtf16(initialPath.data(), qsizetype(initialPath.size())), QStringLiteral("bmp"))
{
    connect(this, &QFileDialog::filterSelected, this, [this] { OnTypeChange(); });
}

int CMyFileDialog::DoModal()
{
    return Run() ? 1 : 0;
}

std::u16string CMyFileDialog::GetPathName()
{
    return ChosenPath();
}

int32_t CMyFileDialog::GetFilterIndex()
{
    return ChosenType();
}

bool CMyFileDialog::AcceptsPath(const QString& path)
{
    if (TypeOfName(Filters(), path, SelectedType()) != 0)
        return true;
    // One arg call fills both places, so a %2 in the file name is not taken for the list of types.
    MessageBoxW(this, theApp.LoadText(IDS_SAVE_UNKNOWN_TYPE).arg(QFileInfo(path).fileName(), Filters().join(u'\n')),
                QString(), MB_OK | MB_ICONERROR);
    return false;
}

std::u16string CMyFileDialog::NameForType(std::u16string_view name, int32_t index)
{
    const std::u16string_view extension = SaveFileExtension(index);
    if (extension.empty())
        return std::u16string(name);
    // The folder goes first, or a dot in its name could pass for the extension: "/a.b/shot" leaves
    // "shot".
    const size_t slash = name.find_last_of(u"/");
    if (slash != std::u16string_view::npos)
        name.remove_prefix(slash + 1);
    // Only the last dot counts, so "a.b.jpg" keeps "a.b"; the new extension has to bring its own
    // dot.
    const size_t dot = name.rfind(u'.');
    return std::u16string(dot == std::u16string_view::npos ? name : name.substr(0, dot)) + std::u16string(extension);
}

void CMyFileDialog::OnTypeChange()
{
    const std::u16string name = FileNameText().toStdU16String();
    const int32_t index = SelectedType();
    // An empty name would turn into a bare extension.
    if (name.empty() || index < 1 || index > 5)
        return;
    SetFileNameText(QString::fromStdU16String(NameForType(name, index)));
}

bool AskImageSavePath(QWidget* owner, std::u16string& path, int32_t& fileType)
{
    CMyFileDialog dialog(owner, path, theApp.LoadText(IDS_SAVE_FILTER), fileType);
    if (!dialog.DoModal())
        return false;
    path = dialog.GetPathName();
    fileType = dialog.GetFilterIndex();
    return !path.empty();
}

std::u16string PictureSavePath(int32_t* counter)
{
    const std::u16string_view extension = SaveFileExtension(theApp.m_Save.FilterIndex);
    const std::u16string_view folder = theApp.m_CurDir[theApp.m_ActiveCamera == 1 ? 1 : 0];
    // The number is used up when the name is proposed, so a cancelled save takes one as well.
    if (counter && theApp.m_Save.AutoMode)
        return CounterSavePath(folder, theApp.m_Save.Base, extension, *counter);
    return TimeSavePath(folder, g_SaveClock(), extension);
}

int SavePictureWithDialog(QWidget* owner, const QImage& picture, int32_t* counter)
{
    CMyFileDialog dialog(owner, PictureSavePath(counter), theApp.LoadText(IDS_SAVE_FILTER),
                         theApp.m_Save.FilterIndex);
    if (!dialog.DoModal())
        return 0;
    const std::u16string path = dialog.GetPathName();
    if (path.empty())
        return 0;
    CDibImage image;
    // A failed conversion skips the write and ends in the same message.
    if (ToDibImage(picture, image) && SaveImageFile(path.c_str(), &image, 60, 10, 1))
        return 1;
    MessageBoxW(owner, theApp.LoadText(IDS_SAVE_FAILED_PATH).arg(QString::fromStdU16String(path)), QString(),
                MB_OK | MB_ICONERROR);
    return -1;
}
