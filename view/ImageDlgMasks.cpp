// The image window's mask files: loading a file into both mask sets,
// saving the sets, and the open and save dialogs for them; the defect fill
// with the selected set.
#include "app/FileUtil.h"
#include "app/ZurazuzApp.h"
#include "platform/WideText.h"
#include "view/ImageDlg.h"

#include <QDateTime>
#include <string>

namespace {

constexpr uint32_t IDS_SELECT_FILE = 3131;
constexpr uint32_t IDS_SAVE_FILE_AS = 3232;
constexpr uint32_t IDS_SETTINGS_FILE = 3233;
constexpr uint32_t IDS_MASK_FILTER = 3249;

std::u16string Text(uint32_t id)
{
    return theApp.LoadText(id).toStdU16String();
}

// A file-dialog filter list from a string-table text.
std::u16string FilterList(uint32_t id)
{
    return CFileUtil::FilterFromText(Text(id));
}

std::u16string DocumentsPath(std::u16string_view name)
{
    return std::u16string(TextView(theApp.m_DocumentsFolder)) + std::u16string(name);
}

}  // namespace

int32_t CImageDlg::LoadMaskFile(const char16_t* path)
{
    CCameraContext& camera = theApp.m_Camera[m_CameraIndex & 1];
    // The path becomes "MaskFile": one that does not fit is not taken.
    if (!path || TextLength(path, MAX_PATH) >= size_t(MAX_PATH))
        return 0;
    DEFECTMASK loaded[2];
    if (!ReadMaskFile(path, camera.GetDefaultWidth(), camera.GetDefaultHeight(), camera.GetSensorBitDepth(), loaded))
        return 0;
    std::lock_guard lock(m_MaskLock);
    SwapDefectMask(m_Masks[0], loaded[0]);
    SwapDefectMask(m_Masks[1], loaded[1]);
    CopyText(camera.m_MaskFile, path);
    return 1;
}

int32_t CImageDlg::SaveMaskFile()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QString name = QString::asprintf("%4d%02d%02d%02d%02d%02d", now.date().year(), now.date().month(),
                                           now.date().day(), now.time().hour(), now.time().minute(),
                                           now.time().second());
    char16_t path[MAX_PATH] = {};
    CopyText(path, DocumentsPath(name.toStdU16String()));
    const std::u16string title = Text(IDS_SAVE_FILE_AS);
    const std::u16string filter = FilterList(IDS_MASK_FILTER);
    CFileUtil util;
    if (!util.FileDialog(this, path, title.c_str(), filter.c_str(), 0, u"msk"))
        return 0;
    return SaveMaskFileTo(path);
}

int32_t CImageDlg::SaveMaskFileTo(const char16_t* path)
{
    CCameraContext& camera = theApp.m_Camera[m_CameraIndex & 1];
    if (!path || TextLength(path, MAX_PATH) >= size_t(MAX_PATH))
        return 0;
    // The references are copied under the lock, so that a registration on
    // the capture thread cannot tear them, and written outside it.
    DEFECTMASK copy[2];
    {
        std::lock_guard lock(m_MaskLock);
        if (!CopyMaskReferences(m_Masks, copy))
            return 0;
    }
    if (!WriteMaskFile(path, copy))
        return 0;
    {
        std::lock_guard lock(m_MaskLock);
        CopyText(camera.m_MaskFile, path);
    }
    camera.m_MaskChanged.store(0);
    return 1;
}

int32_t CImageDlg::ChooseAndLoadMaskFile()
{
    char16_t path[MAX_PATH] = {};
    CopyText(path, DocumentsPath(Text(IDS_SETTINGS_FILE)));
    const std::u16string title = Text(IDS_SELECT_FILE);
    const std::u16string filter = FilterList(IDS_MASK_FILTER);
    CFileUtil util;
    if (!util.FileDialog(this, path, title.c_str(), filter.c_str(), 1, nullptr))
        return 0;
    return LoadMaskFile(path);
}

int32_t CImageDlg::FillDefectPixels8(CDibImage* frame)
{
    return frame ? ::FillDefectPixels8(*frame, m_Masks[m_MaskSet & 1]) : 0;
}

int32_t CImageDlg::FillDefectPixels16(CDibImage* frame)
{
    return frame ? ::FillDefectPixels16(*frame, m_Masks[m_MaskSet & 1]) : 0;
}
