// Opening image files (with the measurement objects stored with them),
// dropped files, and saving the still image with its measurements.
#include "view/ImageDlg.h"

#include "app/AppMessages.h"
#include "app/ZurazuzApp.h"
#include "imaging/FileBuffer.h"
#include "imaging/ImageFile.h"
#include "measure/MeasureRecord.h"
#include "platform/MessageBox.h"
#include "platform/ReplaceGroup.h"
#include "platform/WideText.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QThread>
#include <QUrl>
#include <cstdio>
#include <sys/stat.h>

// Save failed (%s the path) and damaged measurement data (%s the file).
constexpr uint32_t IDS_SAVE_FAILED = 3270;
constexpr uint32_t IDS_MEASURE_DAMAGED = 3271;

// Replaceable source of the time in names, so a caller can fix the clock that TimeSavePath starts
// from.
std::function<QDateTime()> g_SaveClock = [] { return QDateTime::currentDateTime(); };
// Next number to try for counter names. It is shared by both windows, so their automatic saves
// draw from one sequence.
std::atomic<int32_t> g_SaveCounter{1};

namespace {

// lstat does not follow links, so a dangling link still counts as a taken name.
bool FileExists(const std::u16string& path)
{
    struct stat info = {};
    return ::lstat(ToUtf8(path).c_str(), &info) == 0;
}

std::u16string Ascii(const char* text)
{
    return std::u16string(text, text + std::strlen(text));
}

bool IsCsvPath(std::u16string_view path)
{
    // The size test comes first because substr would otherwise start at a wrapped offset. The
    // length 4 is passed on because a view need not end in a null.
    return path.size() >= 4 && QString::fromUtf16(path.substr(path.size() - 4).data(), 4).compare(".csv", Qt::CaseInsensitive) == 0;
}

// Raises the save-pause counter for the life of the object.
class CSavePause {
public:
    explicit CSavePause(std::atomic<int32_t>& counter) : m_Counter(counter) { ++m_Counter; }
    ~CSavePause() { --m_Counter; }
    CSavePause(const CSavePause&) = delete;
    CSavePause& operator=(const CSavePause&) = delete;

private:
    std::atomic<int32_t>& m_Counter;
};

}  // namespace

// Types 1 to 5 index the table directly; anything else gives an empty extension, never a null
// pointer.
const char16_t* SaveFileExtension(int32_t fileType)
{
    static const char16_t* const extensions[] = {u"", u".bmp", u".jpg", u".tif", u".png", u".csv"};
    return fileType >= 1 && fileType <= 5 ? extensions[fileType] : u"";
}

// The counter is advanced past each number tried, so on return it holds the one after the name
// chosen. With counter 7 and files 0007 and 0008 present, the result ends in 0009 and the counter
// is 10. Four digits is a minimum width: 10000 is written in full.
std::u16string CounterSavePath(std::u16string_view folder, std::u16string_view base, std::u16string_view extension,
                               int32_t& counter)
{
    for (;;) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%04d", counter++);
        std::u16string path = std::u16string(folder) + std::u16string(base) + Ascii(digits) + std::u16string(extension);
        if (!FileExists(path) || counter <= 0)
            return path;
    }
}

std::u16string TimeSavePath(std::u16string_view folder, QDateTime time, std::u16string_view extension)
{
    for (;;) {
        const QString stamp = time.toString(u"yyyyMMddhhmmsszzz");
        std::u16string path = std::u16string(folder) + stamp.toStdU16String() + std::u16string(extension);
        if (!FileExists(path))
            return path;
        // A taken name moves on by one millisecond with normal carry: after a time of 12:30:59.999
        // the next name tried ends in 123100000.
        time = time.addMSecs(1);
    }
}

// ---- opening ---------------------------------------------------------------------

int CImageDlg::OpenImageFile(const char16_t* path)
{
    CCameraContext& camera = theApp.m_Camera[m_CameraIndex & 1];
    CDibImage loaded;
    // Without a camera a 16-bit picture keeps its own 16 bits.
    const int32_t dataBits = camera.GetCameraBitDepth();
    // The picture is loaded into a local image first, so a missing path or a failed load returns
    // with the capture and the shown picture untouched.
    if (!path || !LoadImageFile(path, &loaded, dataBits, 0) || loaded.IsEmpty())
        return 0;
    // The mode is read before it is overwritten with CAPTURE_STILL below, and a running capture is
    // stopped before m_CaptureLock is taken and the images are replaced.
    const int32_t mode = camera.m_CaptureMode;
    if (mode == CAPTURE_LIVE || mode == CAPTURE_TRIGGER) {
        StopCapture();
        m_StartEvent.store(nullptr);
    }
    camera.m_CaptureMode = CAPTURE_STILL;
    camera.m_PictureDataBits = dataBits;
    m_OpenedPictureFile = true;
    const int32_t slot = m_DisplaySlot;
    {
        // The capture lock is taken before the still image's lock, and both are held until the
        // display, data and still images and their flags agree.
        std::lock_guard capture(m_CaptureLock);
        const auto still = m_Still.Lock();
        // A 16-bit picture is kept whole in the still and data images, while the display image
        // gets an 8-bit reduction. Other depths go unchanged to the display and still images and
        // leave the data image unused. The m_Color set here later picks the file type in
        // SaveImage: 1 takes the second entry, 0 and 2 the first.
        if (loaded.m_BitCount == 16) {
            camera.m_Color = 1;
            m_DisplayImage[slot].Create(loaded.m_Width, loaded.m_Height, 8);
            m_Still.Image(still).Copy(&loaded);
            CFrameProcessor::ReduceToDisplay(camera, m_DisplayImage[slot], loaded, 0);
            m_DataImage[slot].Copy(&loaded);
            m_MaskSet = 1;
        } else {
            m_DisplayImage[slot].Copy(&loaded);
            m_Still.Image(still).Copy(&loaded);
            m_MaskSet = 0;
            camera.m_Color = loaded.m_BitCount == 8 ? 0 : 2;
        }
        m_PartialProcess = 0;
        ReleaseUnusedPictures(slot, loaded.m_BitCount == 16);
    }
    // Called after the block above, so m_StartStopLock is not taken while m_CaptureLock is held.
    ReleaseWorkerStills();
    TakeStillAsShown();
    // A slide show without measurements skips the records and refreshes the navigator only if it
    // already shows this window; otherwise this window becomes its source.
    if (!m_SlideShow || theApp.m_Show.Measure) {
        ReadMeasureData(path);
        SetNavigatorSource(1);
    } else {
        RenewNavigator();
    }
    LayoutPicture();
    InvalidatePicture();
    return 1;
}

void CImageDlg::ReleaseUnusedPictures(int32_t slot, bool keepData)
{
    m_Pipeline.KeepOnlyStill(slot, keepData);
    m_Still.ReleaseSpare();
}

void CImageDlg::ReleaseWorkerStills()
{
    std::lock_guard lock(m_StartStopLock);
    // The lock spans both the test and the release, so a start or stop that takes it cannot fall
    // between them.
    if (!m_Pipeline.HasThreads())
        m_Processor.ReleaseWorkerStills();
}

// The records file beside the picture is tried first, and the picture file itself only when that
// load fails, since save mode 1 appends records to the picture. The variable source follows the
// file tried last, so the status text names the right one.
void CImageDlg::ReadMeasureData(const char16_t* imagePath)
{
    const std::u16string beside = MeasureFileBeside(imagePath);
    MeasureBlockResult result = MeasureBlockResult::None;
    std::u16string source = beside;
    {
        std::unique_lock lock(theApp.m_MeasureChain.m_Lock);
        const MEASURETARGET target = {&theApp.m_MeasureChain, &theApp.m_MeasureStyle, theApp.m_ResultList.data()};
        if (!LoadMeasureFile(beside.c_str(), target, &result)) {
            source = imagePath;
            LoadMeasureFile(imagePath, target, &result);
        }
    }
    if (result == MeasureBlockResult::Damaged) {
        const QString text = theApp.LoadText(IDS_MEASURE_DAMAGED).arg(QString::fromStdU16String(source));
        // Sent once the chain's lock is released. The send waits for the handler, so the local
        // text outlives its use.
        SendMessageW(theApp.m_pMainWnd, WM_SET_STATUS_TEXT, 0, LPARAM(text.utf16()));
    }
}

// The first path that opens as a picture ends the drop: with a failing a.txt, then b.bmp and
// c.bmp, b.bmp is shown, c.bmp is not tried and a.txt goes unreported. Failures are reported only
// when no picture opened, and a records path is never among them.
void CImageDlg::OnDropFiles(const std::vector<std::u16string>& paths)
{
    std::vector<std::u16string> failed;
    for (const std::u16string& path : paths) {
        const bool records = path.find(u".mes") != std::u16string::npos;
        if (records) {
            MeasureBlockResult result = MeasureBlockResult::None;
            std::unique_lock lock(theApp.m_MeasureChain.m_Lock);
            LoadMeasureFile(path.c_str(), {&theApp.m_MeasureChain, &theApp.m_MeasureStyle, theApp.m_ResultList.data()},
                            &result);
            lock.unlock();
            // Damaged counts here too: any result but None asks for a repaint.
            if (result != MeasureBlockResult::None)
                InvalidatePicture();
        }
        if (OpenImageFile(path.c_str()))
            return;
        if (!records)
            failed.push_back(path);
    }
    ReportOpenFailures(failed);
}

void CImageDlg::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CImageDlg::dropEvent(QDropEvent* event)
{
    std::vector<std::u16string> paths;
    // Dragging accepts any URL, so remote ones are dropped here; the list may end up empty.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths.push_back(url.toLocalFile().toStdU16String());
    event->acceptProposedAction();
    OnDropFiles(paths);
}

// ---- saving ----------------------------------------------------------------------

int CImageDlg::SaveImage()
{
    return SaveImage(SaveSource::User);
}

std::u16string CImageDlg::ProposeSavePath(int32_t fileType)
{
    std::u16string folder(TextView(theApp.m_CurDir[m_CameraIndex & 1]));
    if (!folder.empty() && folder.back() != u'/')
        folder += u'/';
    const char16_t* extension = SaveFileExtension(fileType);
    if (theApp.m_Save.AutoMode) {
        // Windows and threads saving at once each take their own number.
        static std::mutex naming;
        std::lock_guard lock(naming);
        int32_t counter = g_SaveCounter.load();
        std::u16string path = CounterSavePath(folder, TextView(theApp.m_Save.Base), extension, counter);
        // Stored under the same lock as the load and the search, as the atomic alone would let two
        // saves read the same number. The number stays used even if the user then cancels or the
        // write fails.
        g_SaveCounter = counter;
        return path;
    }
    return TimeSavePath(folder, g_SaveClock(), extension);
}

int CImageDlg::SaveImage(SaveSource source)
{
    // Held through the path question and the write; each return, a cancel included, lowers the
    // counter again.
    CSavePause pause(m_SavePause);
    const CCameraContext& camera = theApp.m_Camera[m_CameraIndex & 1];
    // A colour frame demosaiced only where it was visible is done whole.
    if (camera.m_BayerArea) {
        const int32_t slot = m_DisplaySlot;
        // The slot is marked as being read before it is compared with the capture slot, leaving no
        // gap between the test and the claim.
        CSlotReader reader(m_SlotReaders, slot);
        if (slot != m_CaptureSlot.load()) {
            // A worker may be processing a newer frame in the slot, or the
            // display thread drawing it.
            std::lock_guard images(m_SlotImageLock[slot]);
            ProcessWholeFrame(slot);
        }
    }
    int32_t fileType = theApp.m_Save.FileType[std::atomic_ref<const int32_t>(camera.m_Color).load() == 1 ? 1 : 0];
    const bool user = source == SaveSource::User;
    if (user)
        theApp.m_Save.FilterIndex = fileType;
    std::u16string path = ProposeSavePath(fileType);
    if (user && !theApp.m_Save.Auto) {
        // A missing callback or a refused path ends the save with 0 and no failure message.
        if (!m_AskSavePath || !m_AskSavePath(path, fileType))
            return 0;
        theApp.m_Save.FilterIndex = fileType;
    }
    CDibImage still;
    m_Still.CopyTo(still);
    // Encoding and the flush to disk work on the copy, under no lock.
    const int written = WriteImageFile(path.c_str(), &still, user);
    // An empty still image also lands here, because WriteImageFile returns 0 for it.
    if (!written)
        ReportSaveFailure(source, path);
    // Widgets may be touched only on their own thread, so a save from another thread skips this.
    if (QThread::currentThread() == thread())
        UpdateScrollBars();
    return written;
}

void CImageDlg::ReportSaveFailure(SaveSource source, const std::u16string& path)
{
    const QString text = theApp.LoadText(IDS_SAVE_FAILED).arg(QString::fromStdU16String(path));
    // Only a user's save gets a modal box; other saves may run off the interface thread and post
    // their text instead.
    if (source == SaveSource::User) {
        MessageBoxW(this, text, QString(), MB_OK | MB_ICONERROR);
        return;
    }
    PostStatusText(0, text);
}

// The options are tested in order of precedence: SaveArea wins over everything, then a save
// without Measure writes the plain picture, and only then does MeasureMode count. Mode 0 draws the
// overlays into a copy, and an unknown mode writes nothing and returns 0.
int CImageDlg::WriteImageFile(const char16_t* path, const CDibImage* image, bool durable)
{
    if (!path || !image || image->IsEmpty())
        return 0;
    const SAVEOPTIONS& save = theApp.m_Save;
    if (save.SaveArea)
        return WriteSnapshotFile(path, image, durable);
    if (!save.Measure)
        return WriteStillFile(path, image, durable);
    if (save.MeasureMode == 0) {
        CDibImage burnt;
        return RenderOverlayImage(burnt, *image) ? WriteStillFile(path, &burnt, durable) : 0;
    }
    if (save.MeasureMode == 1 || save.MeasureMode == 2) {
        // The picture and its records take their names together or not at
        // all: mode 1 appends the records to the new picture file, mode 2
        // to a new copy of the ".mes" beside it.
        CReplaceGroup group(durable);
        if (!WriteStillFile(path, image, durable))
            return 0;
        const std::u16string records = save.MeasureMode == 1 ? std::u16string(path) : MeasureFileBeside(path);
        // Records never go into a ".csv".
        const bool recorded = (save.MeasureMode == 1 && IsCsvPath(path))
                              || SaveMeasureData(theApp.m_MeasureChain, records.c_str(), MEASURE_SAVE_RECORDS, 1, durable);
        // For a ".csv" in mode 1 the records count as done without being written, so the picture
        // alone is committed. If the records fail, Commit is not reached.
        return recorded && group.Commit() ? 1 : 0;
    }
    return 0;
}

int32_t CImageDlg::SaveRawFlag() const
{
    return CFrameProcessor::RightAlignedSamples(theApp.m_Camera[m_CameraIndex & 1]);
}

// Works from the published view, a copy taken under the paint lock, so a save on another thread
// need not read the widgets.
int CImageDlg::WriteSnapshotFile(const char16_t* path, const CDibImage* image, bool durable)
{
    // The view as shown: the overlay pass draws 16-bit data as the window
    // shows them. The file holds one pixel a window unit, whatever the
    // screen's scale.
    VIEWSTATE view = GetViewState();
    view.Ratio = 1.0;
    CDibImage snapshot;
    return DrawOverlays(snapshot, *image, view) ? WriteStillFile(path, &snapshot, durable) : 0;
}

int CImageDlg::WriteStillFile(const char16_t* path, const CDibImage* image, bool durable)
{
    const CCameraContext& camera = theApp.m_Camera[m_CameraIndex & 1];
    // A user's save reaches the disk, with the folder that names it, before
    // it takes the file's name.
    const bool syncing = CFileBuffer::SetSyncOnCommit(durable);
    const int32_t saved = SaveImageFile(path, image, theApp.m_Save.JpegRate, camera.GetDataBitDepth(), SaveRawFlag());
    // The earlier setting is put back whether or not the save succeeded, so one durable save does
    // not change later commits.
    CFileBuffer::SetSyncOnCommit(syncing);
    return saved ? 1 : 0;
}
