/*
 * Builds picture files and application state for strip tests, and records the messages a main
 * window gets. SolidImage feeds WriteImageFile, and MakeLinkedFiles multiplies one such file with
 * hard links. PrepareStripApp and ReleaseStripApp change the global theApp, so a test uses them as
 * a pair. OnAppMessage appends to a list that Of filters, keeping the order of arrival.
 */
#include "tests/view/ThumbnailTestSupport.h"

#include "app/FileList.h"
#include "imaging/ImageFile.h"
#include "platform/WideText.h"
#include "view/ThumbnailDlg.h"

#include <QTest>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace zmtest {

const CDibImage& Picture(const FILEENTRY& entry)
{
    // Static, so the returned reference stays valid after the call when the entry holds no
    // thumbnail.
    static const CDibImage none;
    return entry.HasThumbnail() ? *entry.m_Thumbnail : none;
}

CDibImage SolidImage(int width, int height, uint32_t colour)
{
    CDibImage image;
    image.CreateMemory(width, height, 24);
    for (int y = 0; y < height; ++y) {
        uint8_t* p = image.Row(y);
        for (int x = 0; x < width; ++x, p += 3) {
            // Bytes go blue, green, red: 0x0000FF is stored as 0, 0, 255, which is red.
            p[0] = uint8_t(colour >> 16);
            p[1] = uint8_t(colour >> 8);
            p[2] = uint8_t(colour);
        }
    }
    return image;
}

bool WriteImageFile(const CTempFolder& folder, const std::string& name, int width, int height, uint32_t colour)
{
    const CDibImage image = SolidImage(width, height, colour);
    const std::u16string path = FromUtf8(folder / name);
    return SaveImageFile(path.c_str(), &image, 90, 10, 1) != 0;
}

std::string Numbered(int i)
{
    char name[32];
    std::snprintf(name, sizeof name, "f%05d.png", i);
    return name;
}

bool MakeLinkedFiles(const CTempFolder& folder, int count)
{
    if (!WriteImageFile(folder, Numbered(0), 16, 12, 0x404040))
        return false;
    // Hard links share their content, so appending to one file changes them all. A name that
    // already exists makes link fail.
    for (int i = 1; i < count; ++i)
        if (::link((folder / Numbered(0)).c_str(), (folder / Numbered(i)).c_str()) != 0)
            return false;
    return true;
}

std::u16string FolderPath(const CTempFolder& folder)
{
    return FromUtf8(folder.Path() + "/");
}

void AppendMeasurementTrailer(const std::string& path)
{
    std::ofstream out(path, std::ios::binary | std::ios::app);
    // The length is given because the text holds zero bytes: 8 characters and 4 zeros make 12.
    out.write("_MES1200\0\0\0\0", 12);
}

void PrepareStripApp(const CTempFolder& folder, QWidget* main, const THUMBNAILOPTIONS& options)
{
    theApp.m_Language = 0;
    theApp.m_DpiX = theApp.m_DpiY = 96;
    theApp.m_FileList.m_ThumbWidth = 140;
    theApp.m_FileList.m_ThumbHeight = 105;
    theApp.m_ThumbNail = options;
    theApp.m_Show.Direction = 0;
    theApp.m_Show.Index = 0;
    theApp.m_pMainWnd = main;
    CopyText(theApp.m_CurDir[0], FolderPath(folder));
}

void ReleaseStripApp()
{
    theApp.m_pMainWnd = nullptr;
    theApp.m_FileList.Clear();
    theApp.m_FileList.SetView(0, 0);
    theApp.m_FileList.SetHeldAround(CFileList::kDefaultHeldAround);
}

bool WaitListShown(const CThumbnailDlg& strip)
{
    // qWaitFor keeps processing events, so queued work can go on while it waits up to 20 seconds.
    return QTest::qWaitFor([&] { return strip.ListShown(); }, 20000);
}

LRESULT CMessageRecorder::OnAppMessage(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    MESSAGE m = {message, wParam, lParam, {}};
    // Only these two messages are taken to carry a text pointer; for others lParam stays a plain
    // number. A null pointer leaves the text empty.
    if ((message == WM_SET_STATUS_TEXT || message == WM_OPEN_IMAGE_FILE) && lParam)
        m.text = reinterpret_cast<const char16_t*>(lParam);
    m_Messages.push_back(m);
    return message == WM_OPEN_IMAGE_FILE ? m_OpenAnswer : 1;
}

std::vector<CMessageRecorder::MESSAGE> CMessageRecorder::Of(uint32_t message) const
{
    std::vector<MESSAGE> found;
    for (const MESSAGE& m : m_Messages)
        if (m.message == message)
            found.push_back(m);
    return found;
}

}  // namespace zmtest
