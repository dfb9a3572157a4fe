// CImageDlg: a picture that cannot be opened, told to the user in a box
// that names the file and why, in the program's language. The window, its
// picture and its data stay as they were (OpenImageFile changes nothing
// then).
#include "view/ImageDlg.h"

#include "app/ZurazuzApp.h"
#include "imaging/DibImage.h"
#include "imaging/ImageFileProblem.h"
#include "platform/MessageBox.h"

namespace {

// A picture that cannot be opened: %1 the file, %2 why (one of the texts
// that follow, in the order of IMAGEFILEPROBLEM).
constexpr uint32_t IDS_OPEN_FAILED = 3290;
constexpr uint32_t IDS_OPEN_UNREADABLE = 3291;
constexpr uint32_t IDS_OPEN_TOO_LARGE = 3295;

QString OpenFailureText(const std::u16string& path)
{
    const IMAGEFILEDIAGNOSIS diagnosis = DiagnoseImageFile(path.c_str());
    const uint32_t id = IDS_OPEN_UNREADABLE + uint32_t(diagnosis.Problem);
    QString why = theApp.LoadText(id);
    if (id == IDS_OPEN_TOO_LARGE)
        why = why.arg(diagnosis.Width).arg(diagnosis.Height).arg(kDibMaxPixels);
    return theApp.LoadText(IDS_OPEN_FAILED).arg(QString::fromStdU16String(path), why);
}

}  // namespace

int CImageDlg::OpenImageFileOrReport(const char16_t* path)
{
    if (!path)
        return 0;
    if (OpenImageFile(path))
        return 1;
    ReportOpenFailures({path});
    return 0;
}

void CImageDlg::ReportOpenFailures(const std::vector<std::u16string>& paths)
{
    if (paths.empty())
        return;
    QStringList texts;
    for (const std::u16string& path : paths)
        texts << OpenFailureText(path);
    MessageBoxW(this, texts.join(QStringLiteral("\n\n")), QString(), MB_OK | MB_ICONERROR);
}
