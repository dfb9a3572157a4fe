// Recording from the image window: names, the writer chosen and finished,
// the measured rate, failures reported by the check timer, and recordings
// that end with the window.
#include "app/ZurazuzApp.h"
#include "platform/SystemErrorText.h"
#include "platform/WideText.h"
#include "tests/support/Await.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/TempFolder.h"
#include "tests/support/VideoReader.h"
#include "tests/view/RecordingFinish.h"
#include "view/ImageDlg.h"
#include "view/ImageRecorder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace {

// The system's text of a failure, as the boxes show it.
QString FailureText(int32_t error)
{
    // Picks the language by the same setting as the application: 1 gives English, any other value
    // Japanese. The expected text therefore follows the language the test runs in.
    return QString::fromStdU16String(
        SystemErrorText(error, theApp.m_Language == 1 ? LANGID_ENGLISH_US : LANGID_JAPANESE));
}

// Copies the four bytes with memcpy because the offset need not be aligned for a uint32_t. The
// bytes are taken in the machine's own order, which matches the little-endian AVI fields on a
// little-endian machine. The file must hold at least offset + 4 bytes, as no length is checked
// here.
uint32_t U32(const std::string& file, size_t offset)
{
    uint32_t value = 0;
    std::memcpy(&value, file.data() + offset, 4);
    return value;
}

// Lists one level only: a subfolder appears as a name of its own and its files do not.
std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory iterator gives no fixed order, so the names are sorted to let tests compare
    // whole lists and use indexes.
    std::sort(names.begin(), names.end());
    return names;
}

// Upper half bright, lower half dark, in the display ring of a window.
void FillDisplayRing(CImageDlg& window, int32_t width, int32_t height, int32_t bitCount)
{
    // Each slot gets the same picture, so a test may write from whichever slot it likes. A failed
    // ASSERT here leaves only this helper; the calling test goes on with the failure recorded.
    for (CDibImage& image : window.m_DisplayImage) {
        ASSERT_TRUE(image.Create(width, height, bitCount));
        for (int32_t row = 0; row < height; ++row)
            std::memset(image.PictureRow(row), row < height / 2 ? 200 : 30, size_t(image.m_Stride));
    }
}

// The recordings work on the global application object, so the fixture borrows it: settings,
// folders and camera mode are saved, replaced for the test and put back. Windows are locals of the
// tests and are gone before TearDown runs, while the temporary folder, being a member, still
// exists then.
class ImageDlgRecordingTest : public ::testing::Test {
protected:
    // The saving has to come before the first change below. Both cameras start in the same folder
    // with the two-camera mode off; a test that needs something else sets it itself. The clock
    // stands still at 5000 until a test advances it.
    void SetUp() override
    {
        m_Saved = theApp.m_Save;
        std::memcpy(m_SavedDirs, theApp.m_CurDir, sizeof m_SavedDirs);
        m_SavedTwo = theApp.m_TwoCameraMode;
        SetFolder(0, m_Folder.Path() + "/");
        SetFolder(1, m_Folder.Path() + "/");
        theApp.m_TwoCameraMode = 0;
        theApp.m_Save.UseGPU = 0;
        m_Clock.Set(5000);
    }
    // The camera records are global and outlive the test. Writers that an aborted test left open
    // are closed first, while their folder still exists, and the failure marks are cleared so that
    // the next test, which expects 0, does not inherit them.
    void TearDown() override
    {
        for (CCameraContext& camera : theApp.m_Camera) {
            camera.FinalizeWriters();
            camera.m_RecordFailed = 0;
            camera.m_RecordError = 0;
        }
        theApp.m_Save = m_Saved;
        std::memcpy(theApp.m_CurDir, m_SavedDirs, sizeof m_SavedDirs);
        theApp.m_TwoCameraMode = m_SavedTwo;
    }
    // The copy below brings no terminating null, so the whole buffer is cleared first; this also
    // removes the tail of a longer earlier path. The folder must be shorter than the buffer by at
    // least one character.
    static void SetFolder(int camera, const std::string& folder)
    {
        std::memset(theApp.m_CurDir[camera], 0, sizeof theApp.m_CurDir[camera]);
        const std::u16string wide = FromUtf8(folder);
        std::copy(wide.begin(), wide.end(), theApp.m_CurDir[camera]);
    }
    // Gives a window that can record at once: a start needs a frame in the display ring, as an
    // empty ring makes it fail. The defaults give rows of 32 * 3 = 96 bytes and frames of 96 * 24
    // = 2304 bytes, which the file size limits further down count on.
    std::unique_ptr<CImageDlg> MakeWindow(int32_t camera, int32_t width = 32, int32_t height = 24,
                                          int32_t bitCount = 24, double fps = 30.0)
    {
        auto window = std::make_unique<CImageDlg>();
        window->m_CameraIndex = camera;
        window->m_DisplayFps = fps;
        FillDisplayRing(*window, width, height, bitCount);
        return window;
    }
    // Call it after the recording has finished. A wrong number of files is recorded as a failure
    // but does not end the test: with none the path is empty, with several it is the first by
    // name.
    std::string OnlyFile() const
    {
        const auto files = FilesIn(m_Folder.Path());
        EXPECT_EQ(files.size(), 1u);
        return files.empty() ? std::string() : m_Folder / files[0];
    }

    // Members are destroyed in reverse order, so the folder declared first is removed last, after
    // the clock and the box recorder have gone.
    CTempFolder m_Folder;
    CFakeClock m_Clock;
    CMessageBoxRecorder m_Boxes;
    SAVEOPTIONS m_Saved = {};
    // Must have the same total size as the application's folder table, since its own size decides
    // how many bytes are copied in both directions.
    char16_t m_SavedDirs[2][260] = {};
    int32_t m_SavedTwo = 0;
};

// The rate in the file comes from frames over time: 300 frames in 10 s are 30 a second, so one
// frame lasts 1000000 / 30 = 33333 microseconds, or 333333 steps of 100 ns. The frame count stands
// at three offsets, and all of them must say 300.
TEST_F(ImageDlgRecordingTest, AviCarriesTheRateMeasuredOverTheRecording)
{
    theApp.m_Save.FilterIndexRec = 2;
    auto window = MakeWindow(0);
    ASSERT_EQ(window->ToggleRecording(), 1);
    EXPECT_EQ(theApp.m_Camera[0].m_Recording.load(), 1);
    EXPECT_TRUE(window->IsRecordCheckRunning());
    // The ring has 18 slots, so the index wraps: the nineteenth frame comes from slot 0 again.
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(window->WriteRecordingFrame(i % 18), 1);
    m_Clock.Advance(10000);  // 300 frames in 10 s
    EXPECT_EQ(window->ToggleRecording(), 1);
    // The stop returns before the file is complete, so the file may be read only after this wait.
    ASSERT_TRUE(zmtest::AwaitRecordingFinished(*window));
    EXPECT_EQ(theApp.m_Camera[0].m_Recording.load(), 0);
    EXPECT_FALSE(window->IsRecordCheckRunning());
    // With no recording running a frame is turned away with 0, and it is not counted as a failure.
    EXPECT_EQ(window->WriteRecordingFrame(0), 0);

    const std::string path = OnlyFile();
    EXPECT_EQ(path.substr(path.size() - 4), ".avi");
    // The base name kept for the camera has neither folder nor extension.
    EXPECT_EQ(ToUtf8(TextView(theApp.m_Camera[0].m_RecordBaseName)) + ".avi", FilesIn(m_Folder.Path())[0]);
    const std::string file = ReadFileBytes(path);
    EXPECT_EQ(U32(file, 32), 33333u);
    EXPECT_EQ(U32(file, 128), 333333u);
    EXPECT_EQ(U32(file, 48), 300u);
    EXPECT_EQ(U32(file, 140), 300u);
    EXPECT_EQ(U32(file, 16616), 300u);
    EXPECT_EQ(m_Boxes.Count(), 0u);
}

// The fake clock is not moved between start and stop, so the elapsed time is zero and no rate can
// be measured from it. The header must still hold a usable frame time, 33333 microseconds, and the
// one frame must be counted.
TEST_F(ImageDlgRecordingTest, AviWithoutFramesOrTimeTakesThirtyFramesPerSecond)
{
    theApp.m_Save.FilterIndexRec = 2;
    auto window = MakeWindow(0);
    ASSERT_EQ(window->ToggleRecording(), 1);
    EXPECT_EQ(window->WriteRecordingFrame(0), 1);  // one frame, no time passed
    window->ToggleRecording();
    ASSERT_TRUE(zmtest::AwaitRecordingFinished(*window));
    const std::string file = ReadFileBytes(OnlyFile());
    EXPECT_EQ(U32(file, 32), 33333u);
    EXPECT_EQ(U32(file, 48), 1u);
}

// The source has one byte per pixel and the file three: 10 pixels become 30 bytes, padded to 32
// because DIB rows end on a multiple of four. The first frame's chunk starts at 18432 with a
// four-byte name, its size follows at 18436 and the pixels at 18440.
TEST_F(ImageDlgRecordingTest, GreyFramesAreRecordedAsColour)
{
    theApp.m_Save.FilterIndexRec = 2;
    auto window = MakeWindow(0, 10, 4, 8);
    ASSERT_EQ(window->ToggleRecording(), 1);
    ASSERT_EQ(window->WriteRecordingFrame(3), 1);
    window->ToggleRecording();
    ASSERT_TRUE(zmtest::AwaitRecordingFinished(*window));
    const std::string file = ReadFileBytes(OnlyFile());
    ASSERT_EQ(U32(file, 18436), 32u * 4);  // rows of 30 bytes padded to 32
    // Bottom row first: the dark half, then the bright half.
    EXPECT_EQ(file.substr(18440, 30), std::string(30, char(30)));
    // Rows are stored from the bottom up, so the fourth stored row, 3 * 32 bytes further on, is
    // the top row of the picture.
    EXPECT_EQ(file.substr(18440 + 3 * 32, 30), std::string(30, char(200)));
}

TEST_F(ImageDlgRecordingTest, NamesCarryTheTimeAndTheCameraWhenFoldersAreShared)
{
    // The fields follow std::tm: years count from 1900 and months from 0, so 11 is December and
    // appears as 12 in the names.
    std::tm time = {};
    time.tm_year = 2026 - 1900;
    time.tm_mon = 11;
    time.tm_mday = 12;
    time.tm_hour = 16;
    time.tm_min = 5;
    time.tm_sec = 9;
    auto first = MakeWindow(0);
    auto second = MakeWindow(1);
    const std::string folder = m_Folder.Path() + "/";
    // The camera number is added only when two cameras share one folder; with separate folders or
    // a single camera the plain time is enough. Option 2 adds .avi and 1 adds .mp4, while an
    // unknown option such as 7 gets no extension but keeps the number.
    struct CASE {
        int32_t TwoCameras;
        bool SameFolder;
        int32_t Option;
        const char* First;
        const char* Second;
    } cases[] = {
        {1, true, 2, "20261212160509_1.avi", "20261212160509_2.avi"},
        {1, false, 1, "20261212160509.mp4", "other/20261212160509.mp4"},
        {0, true, 1, "20261212160509.mp4", "20261212160509.mp4"},
        {1, true, 7, "20261212160509_1", "20261212160509_2"},
    };
    for (const CASE& c : cases) {
        theApp.m_TwoCameraMode = c.TwoCameras;
        theApp.m_Save.FilterIndexRec = c.Option;
        SetFolder(1, c.SameFolder ? folder : folder + "other/");
        EXPECT_EQ(ToUtf8(first->BuildRecordingPath(time)), folder + c.First);
        EXPECT_EQ(ToUtf8(second->BuildRecordingPath(time)), folder + c.Second);
    }
}

// The same path is started three times. The first start takes the plain name, the next two find it
// taken and get -2 and then -3, before the extension. The stops are not waited for one by one, so
// a start may come while the file before it is still being finished.
TEST_F(ImageDlgRecordingTest, ATakenNameGetsTheNextNumber)
{
    theApp.m_Save.FilterIndexRec = 2;
    auto window = MakeWindow(0);
    const std::u16string path = FromUtf8(m_Folder / "sub/20261212160509.avi");
    ASSERT_EQ(window->StartRecording(path.c_str()), 1);  // the folder is made
    ASSERT_EQ(window->WriteRecordingFrame(0), 1);
    window->StopRecording();
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(window->StartRecording(path.c_str()), 1);
        window->StopRecording();
    }
    ASSERT_TRUE(zmtest::AwaitRecordingFinished(*window));
    const auto files = FilesIn(m_Folder / "sub");
    // The numbered names sort before the plain one because '-' comes before '.' in the character
    // order.
    EXPECT_EQ(files, (std::vector<std::string>{"20261212160509-2.avi", "20261212160509-3.avi", "20261212160509.avi"}));
    EXPECT_EQ(ToUtf8(TextView(theApp.m_Camera[0].m_RecordBaseName)), "20261212160509-3");
    // The first recording was not overwritten.
    EXPECT_EQ(U32(ReadFileBytes(m_Folder / "sub/20261212160509.avi"), 48), 1u);
}

// The start has to fail before anything is set up: no recording mark, no check timer and no file
// may remain.
TEST_F(ImageDlgRecordingTest, AnUnknownFileTypeFailsTheStart)
{
    theApp.m_Save.FilterIndexRec = 3;
    auto window = MakeWindow(0);
    EXPECT_EQ(window->ToggleRecording(), 0);
    EXPECT_EQ(theApp.m_Camera[0].m_Recording.load(), 0);
    EXPECT_FALSE(window->IsRecordCheckRunning());
    EXPECT_TRUE(FilesIn(m_Folder.Path()).empty());
}

TEST_F(ImageDlgRecordingTest, AStartThatCannotOpenLeavesNoFile)
{
    // The ring was not filled, so there is no frame from which a writer could take its size. Both
    // writers must refuse without leaving an empty file behind.
    auto empty = std::make_unique<CImageDlg>();  // no frame yet
    for (const int32_t option : {1, 2}) {
        theApp.m_Save.FilterIndexRec = option;
        EXPECT_EQ(empty->ToggleRecording(), 0) << option;
    }
    EXPECT_TRUE(FilesIn(m_Folder.Path()).empty());
    EXPECT_EQ(theApp.m_Camera[0].m_Recording.load(), 0);
}

// The writer is chosen at the start, and the stop must close that one. If the stop went by the
// setting again, it would turn to the MP4 writer, and the AVI file would stay open.
TEST_F(ImageDlgRecordingTest, StopFinishesTheWriterThatWasOpened)
{
    theApp.m_Save.FilterIndexRec = 2;
    auto window = MakeWindow(0);
    ASSERT_EQ(window->ToggleRecording(), 1);
    for (int i = 0; i < 3; ++i)
        window->WriteRecordingFrame(i);
    theApp.m_Save.FilterIndexRec = 1;  // changed while recording
    window->ToggleRecording();
    ASSERT_TRUE(zmtest::AwaitRecordingFinished(*window));
    EXPECT_FALSE(theApp.m_Camera[0].m_AviWriter.IsOpen());
    EXPECT_EQ(U32(ReadFileBytes(OnlyFile()), 48), 3u);
}

TEST_F(ImageDlgRecordingTest, Mp4FramesStayUpright)
{
    theApp.m_Save.FilterIndexRec = 1;
    auto window = MakeWindow(0, 64, 48, 24, 7.9);
    ASSERT_EQ(window->ToggleRecording(), 1);
    CMp4Writer& writer = theApp.m_Camera[0].m_Mp4Writer;
    // The count tells when a frame was taken, as the return value cannot. A retry is sent only
    // after a check that found frame i still missing, so no more than one frame is added per round
    // and the file ends with exactly five.
    for (uint64_t i = 0; i < 5; ++i) {
        // The display thread's result is always 0 for MP4; the writer counts
        // the frame it took (it refuses one while its encoder is behind).
        EXPECT_EQ(window->WriteRecordingFrame(0), 0);
        EXPECT_TRUE(zmtest::Await([&] { return writer.GetFrameCount() > i; }, "the writer's frame " + std::to_string(i),
                                  [&] {
                                      std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                      window->WriteRecordingFrame(0);
                                  }));
    }
    theApp.m_Save.FilterIndexRec = 2;  // the MP4 is still the one finished
    window->ToggleRecording();
    ASSERT_TRUE(zmtest::AwaitRecordingFinished(*window));
    const std::string path = OnlyFile();
    EXPECT_EQ(path.substr(path.size() - 4), ".mp4");
    const auto video = zmtest::ReadVideoFile(path, "BGRx");
    ASSERT_TRUE(video.Ok) << video.Error;
    ASSERT_EQ(video.Frames.size(), 5u);
    const auto& pixels = video.Frames[0].Pixels;
    // Four bytes make a pixel in BGRx, so byte 40 is the blue value of pixel 10. Row 4 lies in the
    // bright half (200) and row 40 in the dark half (30); the limits 150 and 80 leave room for the
    // losses of the encoding. A picture turned upside down would fail both.
    EXPECT_GT(pixels[size_t(4 * video.Stride + 40)], 150);  // top: bright
    EXPECT_LT(pixels[size_t(40 * video.Stride + 40)], 80);  // bottom: dark
}

TEST_F(ImageDlgRecordingTest, AFailedFrameIsReportedOnceAndStopsTheRecording)
{
    theApp.m_Save.FilterIndexRec = 2;
    auto window = MakeWindow(0);
    ASSERT_EQ(window->ToggleRecording(), 1);
    int written = 0;
    {
        // One frame takes an 8-byte chunk head and 96 * 24 = 2304 bytes, so the limit is 18432 + 2
        // * 2312 = 23056 bytes. Two frames fill the file exactly and the third fails with EFBIG.
        const uint32_t d = 96 * 24;
        zmtest::CFileSizeLimit limit(18432 + 2 * (8 + d));
        for (int i = 0; i < 5; ++i)
            written += window->WriteRecordingFrame(0);
        EXPECT_EQ(theApp.m_Camera[0].m_RecordFailed.load(), 1);
        EXPECT_EQ(theApp.m_Camera[0].m_RecordError.load(), EFBIG);
        // The failure is only noted while writing; the timer's handler is what shows the box and
        // stops the recording. It is called directly so that the test need not wait for the timer.
        // The finish is awaited inside this block so that it, too, meets the limit.
        window->OnRecordCheckTimer();  // no main window: it stops here
        ASSERT_TRUE(zmtest::AwaitRecordingFinished(*window));
    }
    EXPECT_EQ(written, 2);
    EXPECT_EQ(theApp.m_Camera[0].m_Recording.load(), 0);
    ASSERT_EQ(m_Boxes.Count(), 1u);  // the failed finish after it is not shown again
    const MESSAGEBOXCALL box = m_Boxes.Calls()[0];
    EXPECT_EQ(box.text, theApp.LoadText(3190).replace("%s", FailureText(EFBIG)));
    // The mask keeps the icon bits of the box type and drops the button bits.
    EXPECT_EQ(box.type & 0xF0, MB_ICONEXCLAMATION);
    // The frames that were acknowledged are in the file.
    EXPECT_EQ(U32(ReadFileBytes(OnlyFile()), 48), 2u);
    // Toggling again starts a new recording.
    EXPECT_EQ(window->ToggleRecording(), 1);
    window->ToggleRecording();
}

TEST_F(ImageDlgRecordingTest, AFinishThatFailsIsReportedAtTheStop)
{
    theApp.m_Save.FilterIndexRec = 2;
    auto window = MakeWindow(0);
    ASSERT_EQ(window->ToggleRecording(), 1);
    {
        // The limit is 18432 + 2 * 2312 + 10 = 23066 bytes: after two whole frames ten bytes
        // remain, too few for the index that is written at the end. The failure thus arises in the
        // finish and not in a frame.
        const uint32_t d = 96 * 24;
        zmtest::CFileSizeLimit limit(18432 + 2 * (8 + d) + 10);  // the frames fit, the index not
        EXPECT_EQ(window->WriteRecordingFrame(0), 1);
        EXPECT_EQ(window->WriteRecordingFrame(1), 1);
        window->OnRecordCheckTimer();  // nothing failed yet
        EXPECT_EQ(theApp.m_Camera[0].m_Recording.load(), 1);
        // The stop answers 1 although the file is going to fail, because the finish runs after it;
        // the failure is reported once the finish has ended.
        EXPECT_EQ(window->ToggleRecording(), 1);
        // The file is finished, and fails, while the disk is still full.
        ASSERT_TRUE(zmtest::AwaitRecordingFinished(*window));
    }
    EXPECT_EQ(theApp.m_Camera[0].m_RecordFailed.load(), 1);
    ASSERT_EQ(m_Boxes.Count(), 1u);
    EXPECT_TRUE(m_Boxes.Calls()[0].text.contains(FailureText(EFBIG)));
    EXPECT_EQ(U32(ReadFileBytes(OnlyFile()), 48), 2u);
}

// Two cameras record at once with different writers, since the setting is changed between the two
// starts. The windows are then destroyed without a stop, and the files are read straight away: a
// window's destruction must therefore stop its recording and wait until the file is complete.
TEST_F(ImageDlgRecordingTest, ClosingWindowsFinishesTheirRecordings)
{
    theApp.m_TwoCameraMode = 1;
    auto first = MakeWindow(0, 64, 48);
    auto second = MakeWindow(1, 64, 48, 24, 10.0);
    theApp.m_Save.FilterIndexRec = 2;
    ASSERT_EQ(first->ToggleRecording(), 1);
    theApp.m_Save.FilterIndexRec = 1;
    ASSERT_EQ(second->ToggleRecording(), 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(first->WriteRecordingFrame(i), 1);
    for (uint64_t i = 0; i < 3; ++i) {
        second->WriteRecordingFrame(0);
        EXPECT_TRUE(zmtest::Await([&] { return theApp.m_Camera[1].m_Mp4Writer.GetFrameCount() > i; },
                                  "the second writer's frame " + std::to_string(i), [&] {
                                      std::this_thread::sleep_for(std::chrono::milliseconds(2));
                                      second->WriteRecordingFrame(0);
                                  }));
    }
    first.reset();
    second.reset();
    EXPECT_EQ(theApp.m_Camera[0].m_Recording.load(), 0);
    EXPECT_EQ(theApp.m_Camera[1].m_Recording.load(), 0);
    EXPECT_FALSE(theApp.m_Camera[1].m_Mp4Writer.IsOpen());
    const auto files = FilesIn(m_Folder.Path());
    ASSERT_EQ(files.size(), 2u);
    // The files are told apart by extension, so the test does not depend on the order of their
    // names.
    const std::string avi = m_Folder / (files[0].find(".avi") != std::string::npos ? files[0] : files[1]);
    const std::string mp4 = m_Folder / (files[0].find(".mp4") != std::string::npos ? files[0] : files[1]);
    EXPECT_NE(avi.find("_1.avi"), std::string::npos);
    EXPECT_NE(mp4.find("_2.mp4"), std::string::npos);
    EXPECT_EQ(U32(ReadFileBytes(avi), 48), 4u);
    const auto aviVideo = zmtest::ReadVideoFile(avi, "BGR");
    EXPECT_TRUE(aviVideo.Ok) << aviVideo.Error;
    EXPECT_EQ(aviVideo.Frames.size(), 4u);
    const auto mp4Video = zmtest::ReadVideoFile(mp4, "BGRx");
    EXPECT_TRUE(mp4Video.Ok) << mp4Video.Error;
    EXPECT_EQ(mp4Video.Frames.size(), 3u);
}

// The display thread takes a frame for one recording and writes it after a
// stop and a start: the frame is dropped, also when the next recording runs
// at another frame size, and counts as no failure; each recording holds its
// own frames only.
TEST_F(ImageDlgRecordingTest, AFrameTakenForAnEndedRecordingIsNotWrittenIntoTheNext)
{
    theApp.m_Save.FilterIndexRec = 2;
    struct CASE {
        int32_t Width, Height;  // of the next recording's frames
    } cases[] = {{32, 24}, {64, 48}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::to_string(c.Width) + " x " + std::to_string(c.Height));
        auto window = MakeWindow(0, 32, 24);
        // The width keeps the names of the two cases apart. With equal names the second case would
        // get numbered files, and the checks would read those of the first.
        const std::string first = m_Folder / ("first" + std::to_string(c.Width) + ".avi");
        const std::string next = m_Folder / ("next" + std::to_string(c.Width) + ".avi");
        ASSERT_EQ(window->StartRecording(FromUtf8(first).c_str()), 1);
        // Taking and writing are called separately here, so that the stop and the new start fall
        // between them on a single thread, in the same order each time.
        ASSERT_TRUE(window->TakeRecordingFrame(0));
        window->StopRecording();
        // Refilled before the next start, which takes its frame size from the ring. In the second
        // case the frame still held is 32 x 24 while the file expects 64 x 48.
        FillDisplayRing(*window, c.Width, c.Height, 24);
        ASSERT_EQ(window->StartRecording(FromUtf8(next).c_str()), 1);
        EXPECT_EQ(window->WriteTakenRecordingFrame(), 0);
        EXPECT_EQ(theApp.m_Camera[0].m_RecordFailed.load(), 0);
        EXPECT_EQ(window->WriteRecordingFrame(1), 1);
        window->StopRecording();
        ASSERT_TRUE(zmtest::AwaitRecordingFinished(*window));
        // The frame that was taken but not written is lost to the first file as well, so that file
        // has no frames; the next file holds only the one written after its start.
        EXPECT_EQ(U32(ReadFileBytes(first), 48), 0u);
        const std::string file = ReadFileBytes(next);
        EXPECT_EQ(U32(file, 48), 1u);
        EXPECT_EQ(U32(file, 64), uint32_t(c.Width));
    }
    EXPECT_EQ(m_Boxes.Count(), 0u);
}

// The display thread meets a failure with a frame of a recording that a
// stop and the next start ended meanwhile (the order a busy machine may
// give its threads, forced here): the failure is that recording's, and the
// one that runs now goes on unmarked, its check finding nothing; a failure
// of its own is found. Also when the next recording's writer is the other
// one, at the same count of openings.
TEST_F(ImageDlgRecordingTest, AFailureOfAnEndedRecordingNeverMarksTheNext)
{
    const struct {
        int32_t First, Next;  // "Save.FilterIndexRec" of the two recordings
        const char* What;
    } cases[] = {
        {RECORD_AVI, RECORD_AVI, "AVI, then AVI"},
        {RECORD_AVI, RECORD_MP4, "AVI, then MP4: each writer's first opening"},
    };
    CDibImage frame;
    ASSERT_TRUE(frame.Create(32, 24, 24));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // A new camera and recorder for each case make the counts of openings begin afresh. In the
        // second case both writers are therefore at their first opening, and the count alone could
        // not tell the two recordings apart.
        CCameraContext camera;
        CImageRecorder recorder;
        // The recorder reads the writer from the global setting, so it is set before each start;
        // TearDown restores it. The name includes the next writer's option to keep the files of
        // the two cases apart.
        const auto start = [&](int32_t writer, const std::string& name) {
            theApp.m_Save.FilterIndexRec = writer;
            const std::string path = m_Folder / (name + std::to_string(c.Next) + (writer == RECORD_MP4 ? ".mp4" : ".avi"));
            return recorder.Start(camera, FromUtf8(path).c_str(), frame, 30.0);
        };
        ASSERT_EQ(start(c.First, "first"), 1);
        // A copy taken before the stop, as the display thread would hold it; after the next start
        // Current() describes the new recording.
        const CImageRecorder::RECORDING ended = recorder.Current();
        ASSERT_TRUE(recorder.Stop(camera));
        EXPECT_EQ(recorder.FinishWriter(camera, m_Clock.Now(), false), -1);
        ASSERT_EQ(start(c.Next, "next"), 1);
        // The two failures use different codes, EIO for the ended recording and ENOSPC for the
        // running one, so the code read back at the end shows whose failure was kept.
        recorder.NoteFailure(camera, ended, EIO);
        int32_t error = 0;
        EXPECT_EQ(camera.m_RecordFailed.load(), 0) << "the ended recording's failure marked the next";
        EXPECT_EQ(recorder.TakeFailure(camera, error), 0);
        recorder.NoteFailure(camera, recorder.Current(), ENOSPC);
        EXPECT_EQ(recorder.TakeFailure(camera, error), 1);
        EXPECT_EQ(error, ENOSPC);
        recorder.Stop(camera);
        recorder.FinishWriter(camera, m_Clock.Now(), true);
    }
}

// No window or recorder takes part: the writer is opened directly and the scope ends without a
// stop, so only the destruction of the camera record can close the file. A row of 8 pixels has 24
// bytes, already a multiple of four, so a frame is 24 * 8 = 192 bytes without padding.
TEST_F(ImageDlgRecordingTest, TheCameraRecordFinishesWritersLeftOpenAtTheEnd)
{
    const std::string path = m_Folder / "left.avi";
    {
        CCameraContext camera;
        camera.m_AviWriter.m_Width = 8;
        camera.m_AviWriter.m_Height = 8;
        camera.m_AviWriter.m_Rate = 30;
        ASSERT_EQ(camera.m_AviWriter.Open(FromUtf8(path).c_str()), 1);
        const std::vector<uint8_t> frame(24 * 8, 90);
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(camera.m_AviWriter.WriteFrame(frame.data()), 1);
    }  // the record goes with the program
    const std::string file = ReadFileBytes(path);
    EXPECT_EQ(U32(file, 48), 3u);
    EXPECT_EQ(U32(file, 224), 1u);
    EXPECT_EQ(U32(file, 32), 33333u);
}

}  // namespace
