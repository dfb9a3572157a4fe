#pragma once
// Shared by the file-list and thumbnail-strip tests: image files in a test
// folder, the main window's messages recorded, and a watchdog.
#include "app/AppMessages.h"
#include "app/FileList.h"
#include "app/ZurazuzApp.h"
#include "imaging/DibImage.h"
#include "tests/support/TempFolder.h"

#include <QWidget>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CThumbnailDlg;

namespace zmtest {

// A width x height picture of one colour (0x00BBGGRR), 24 bits.
CDibImage SolidImage(int width, int height, uint32_t colour);
// Writes a solid picture as folder/name by its extension; true on success.
bool WriteImageFile(const CTempFolder& folder, const std::string& name, int width, int height, uint32_t colour);
// The name of picture i of a numbered folder: "f00000.png" and on.
std::string Numbered(int i);
// count pictures Numbered(0) on, all links to one small grey file: a large
// folder made in moments. True on success.
bool MakeLinkedFiles(const CTempFolder& folder, int count);
// The folder as the program names folders: wide, ending with '/'.
std::u16string FolderPath(const CTempFolder& folder);
// The thumbnail an entry holds; an empty picture when it holds none.
const CDibImage& Picture(const FILEENTRY& entry);
// Appends a measurement trailer ("_MES1200" and a length of 0) to a file.
void AppendMeasurementTrailer(const std::string& path);

// A main window that records the messages sent to it; the status texts
// and opened paths are copied, since their pointers die with the call.
class CMessageRecorder : public QWidget, public CMessageTarget {
public:
    struct MESSAGE {
        uint32_t message;
        WPARAM wParam;
        LPARAM lParam;
        std::u16string text;  // WM_SET_STATUS_TEXT, WM_OPEN_IMAGE_FILE
    };
    LRESULT OnAppMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override;
    std::vector<MESSAGE> Of(uint32_t message) const;
    void Clear() { m_Messages.clear(); }
    // The answer to WM_OPEN_IMAGE_FILE: 1, the picture opened.
    LRESULT m_OpenAnswer = 1;

private:
    std::vector<MESSAGE> m_Messages;
};

// The application as a strip test needs it: Japanese, 96 DPI, a 140 x 105
// box, the thumbnail options given, main as the main window and folder as
// CurDir, no slide show. ReleaseStripApp undoes what would outlive the test.
void PrepareStripApp(const CTempFolder& folder, QWidget* main, const THUMBNAILOPTIONS& options);
void ReleaseStripApp();

// Waits (with its own deadline) until the strip shows the list of the
// newest folder asked for; false when it does not.
bool WaitListShown(const CThumbnailDlg& strip);

}  // namespace zmtest
