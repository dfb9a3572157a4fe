// The multi-focus capture window: presses take one frame each from the
// image window's workers and fuse them as the file composition does;
// frames of other layouts are converted, frames of another size skipped;
// the result is saved through the picture save dialog with the window's own
// counter; closing while frames arrive is clean.
#include "dialogs/MultiFocusDlg.h"

#include "dialogs/MyFileDialog.h"
#include "imaging/ImageFile.h"
#include "platform/Sleep.h"
#include "platform/WideText.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/support/Await.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Watchdog.h"
#include "view/FocusComposer.h"
#include "view/ImageDlg.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

using namespace zmtest;

namespace {

// Drives the capture window in two ways. The plain tests call OnStart, OnSave and ProcessFrame
// themselves, so the moment a frame is handed over is fixed; the concurrency tests let CFeeders
// hand frames over from six threads while the test thread presses the buttons. Either way a press
// leaves a request in m_Request, a fitting frame serves it, and the window's worker then brings
// m_WorkerState back to ready for the next press. The fixture prepares camera 0 and the save
// options that these steps read and resets them afterwards.
constexpr int32_t kWidth = 96;
constexpr int32_t kHeight = 64;
// The fixture gives this kind to camera 0. With it the sixteen-bit test expects twelve data bits,
// so a sample of 0xFFF becomes the grey 0xFFF >> 4 = 255.
constexpr int32_t kMultiFocusTwelveBitKind = 7;

// A 24-bit frame, sharp (a fine checker) on one half and flat on the other.
std::unique_ptr<CDibImage> MakeFrame(bool sharpLeft, int32_t width = kWidth, int32_t height = kHeight)
{
    auto frame = std::make_unique<CDibImage>();
    frame->Create(width, height, 24);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = frame->PictureRow(y);
        for (int32_t x = 0; x < width; ++x) {
            // With width 96 and sharpLeft set, columns 0 to 47 are sharp and 48 to 95 flat;
            // without it the halves swap. Two such frames are sharp in opposite halves, so the
            // fusion has a clear choice on both sides.
            const bool sharp = (x < width / 2) == sharpLeft;
            // The flat value 125 is the mean of 30 and 220: the halves differ in contrast, not in
            // average level.
            const uint8_t v = sharp ? uint8_t(((x + y) & 1) ? 220 : 30) : uint8_t(125);
            row[3 * x] = v;
            // Adding the column makes even the flat half differ from column to column, so a
            // sideways shift would show. The sum cannot wrap: the widest frame made here, 104
            // pixels, reaches at most 110 + 103 = 213.
            row[3 * x + 1] = uint8_t(v / 2 + x);
            row[3 * x + 2] = uint8_t(255 - v);
        }
    }
    return frame;
}

bool SamePixels(const CDibImage& a, const CDibImage& b)
{
    // Size and depth come first because the byte count is taken from a alone; && stops before
    // memcmp when b has another layout.
    return a.m_Width == b.m_Width && a.m_Height == b.m_Height && a.m_BitCount == b.m_BitCount
           && std::memcmp(a.m_pBits, b.m_pBits, a.ImageSize()) == 0;
}

// Threads standing in for the image window's workers: each hands the
// current frame to the open window, again and again.
// Worker threads handing the shown frame to the window over and over, as the
// image window's workers do. Show() returns once every thread has started a
// round after the change, so no frame shown before is handed over after it.
class CFeeders {
public:
    // The round slots are sized here once, before a thread starts, because a vector of atomics
    // cannot grow later. Thread i writes slot i and no other.
    explicit CFeeders(int count) : m_Rounds(size_t(count))
    {
        for (int i = 0; i < count; ++i)
            m_Threads.emplace_back([this, i] {
                while (!m_Stop.load()) {
                    // Read before the frame, the reverse of the order in which Show() writes. Read
                    // after it, a thread could pick up the old frame, then see the new number and
                    // report a round that had not used the new frame.
                    const uint64_t generation = m_Generation.load();
                    if (const CDibImage* frame = m_Frame.load())
                        FeedMultiFocus(frame);
                    // Stored after the hand-over, so a reported round is a finished one. A round
                    // without a frame is reported too.
                    m_Rounds[size_t(i)].store(generation);
                    std::this_thread::yield();
                }
            });
    }
    ~CFeeders()
    {
        // The threads hold plain pointers to the test's frames, so they must be joined before
        // those frames go. The tests ensure this by declaring the frames before the feeders.
        m_Stop.store(true);
        for (std::thread& t : m_Threads)
            t.join();
    }
    void Show(const CDibImage* frame)
    {
        // The frame is stored before the number goes up, so a thread that sees the new number also
        // sees the new frame. For example, after the step from 1 to 2 the wait lasts until every
        // slot holds at least 2; a slot still at 1 may belong to a round that used the old frame.
        m_Frame.store(frame);
        const uint64_t generation = ++m_Generation;
        for (const std::atomic<uint64_t>& round : m_Rounds)
            EXPECT_TRUE(zmtest::Await([&] { return round.load() >= generation; }, "every painter's round"));
    }

private:
    // Not owned; null means there is nothing to hand over yet.
    std::atomic<const CDibImage*> m_Frame{nullptr};
    std::atomic<uint64_t> m_Generation{0};
    std::vector<std::atomic<uint64_t>> m_Rounds;
    std::atomic<bool> m_Stop{false};
    std::vector<std::thread> m_Threads;
};

// Stands in for the program's sleep and ignores the time asked for, so waits in the code under
// test last about a millisecond instead of their real length.
void QuickSleep(uint32_t)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Tests here change the global theApp, so what they touch is reset in the destructor. The windows
// are locals of the test bodies and are gone by then.
class MultiFocusDlgTest : public ::testing::Test {
protected:
    MultiFocusDlgTest()
    {
        SetSleepFunction(&QuickSleep);
        theApp.m_Camera[0].m_Kind = theApp.m_Camera[0].m_Type = kMultiFocusTwelveBitKind;
        theApp.m_Camera[0].m_CaptureMode = CAPTURE_LIVE;
        m_Save = theApp.m_Save;
    }
    ~MultiFocusDlgTest() override
    {
        SetSleepFunction(nullptr);
        // The answer set by a test captures that test's locals by reference and must not outlive
        // them.
        CSaveFileDialog::s_TestAnswer = nullptr;
        theApp.m_Camera[0].m_Kind = theApp.m_Camera[0].m_Type = 0;
        theApp.m_Camera[0].m_CaptureMode = CAPTURE_STOPPED;
        theApp.m_CurDir[0][0] = 0;
        theApp.m_Save = m_Save;
    }

    // Presses Start and waits until the press has been served.
    static void Press(CMultiFocusDlg& window)
    {
        // A click on a disabled button does nothing, so the press waits for Start first. qWaitFor
        // keeps the event loop running meanwhile, and feeders must be running, since a frame has
        // to serve the request. On return the frame is taken, but the worker may still be busy
        // with it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.m_Start->isEnabled(); }, 10000));
        window.m_Start->click();
        EXPECT_FALSE(window.m_Start->isEnabled());
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.m_Request.load() == MFREQUEST_NONE; }, 10000));
    }

    // The all-in-focus composition of frames saved as 24-bit files.
    CDibImage ComposedFiles(const std::vector<const CDibImage*>& frames)
    {
        // Gives the expected picture by the other route: the frames are written as frame0.bmp,
        // frame1.bmp and so on, in the order of the presses, and fused from disk.
        std::vector<FOCUSFILE> files;
        for (size_t i = 0; i < frames.size(); ++i) {
            const std::u16string path = FromUtf8(m_Folder / ("frame" + std::to_string(i) + ".bmp"));
            EXPECT_TRUE(frames[i]->SaveBmpFile(path.c_str()));
            files.push_back({path, 1});
        }
        CDibImage result;
        EXPECT_TRUE(ComposeFocusFiles(files, {}, &result));
        return result;
    }

    CDialogTestEnvironment m_Env;
    CTempFolder m_Folder;
    SAVEOPTIONS m_Save;
};

TEST_F(MultiFocusDlgTest, SixteenBitFramesAreConvertedAndFramesOfAnotherSizeSkipped)
{
    CMultiFocusDlg window;
    CDibImage grey;
    ASSERT_TRUE(grey.Create(kWidth, kHeight, 16));
    // Samples run over the twelve-bit range and wrap: at x = 95, y = 63 the sum 4336 becomes 240,
    // whose grey is 15.
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            reinterpret_cast<uint16_t*>(grey.Row(y))[x] = uint16_t((x * 41 + y * 7) & 0xFFF);
    window.OnStart();
    window.ProcessFrame(&grey);
    ASSERT_EQ(window.m_Request.load(), MFREQUEST_NONE);
    CDibImage result;
    window.CopyResult(&result);
    ASSERT_EQ(result.m_BitCount, 24);
    // Twelve data bits: the grey is the sample's top eight bits, never the
    // 5-5-5 colour a plain blit would read.
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            const uint8_t g = uint8_t(((x * 41 + y * 7) & 0xFFF) >> 4);
            const uint8_t* p = result.Row(y) + 3 * x;
            ASSERT_TRUE(p[0] == g && p[1] == g && p[2] == g) << x << "," << y;
        }

    // The next press needs the worker to have finished with the first frame.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.m_WorkerState.load() == MFWORKER_READY; }, 10000));
    window.OnStart();
    const std::unique_ptr<CDibImage> wide = MakeFrame(true, kWidth + 8, kHeight);
    window.ProcessFrame(wide.get());
    // A skipped frame does not use up the press: the request stays open for the next frame that
    // fits, and the worker is left alone.
    EXPECT_EQ(window.m_Request.load(), MFREQUEST_TAKE);
    EXPECT_EQ(window.m_WorkerState.load(), MFWORKER_READY);
    const std::unique_ptr<CDibImage> frame = MakeFrame(true);
    window.ProcessFrame(frame.get());
    EXPECT_EQ(window.m_Request.load(), MFREQUEST_NONE);
    // The worker runs on its own thread and may already have moved on from fused to ready when the
    // state is read, so both pass.
    EXPECT_EQ(window.m_WorkerState.load() == MFWORKER_FUSED || window.m_WorkerState.load() == MFWORKER_READY, true);
}

TEST_F(MultiFocusDlgTest, ResultIsShownScaledBelowTheButtons)
{
    CMultiFocusDlg window;
    EXPECT_EQ(window.size(), QSize(MULTIFOCUS_WIDTH, MULTIFOCUS_HEIGHT));
    const std::unique_ptr<CDibImage> frame = MakeFrame(true);
    window.OnStart();
    window.ProcessFrame(frame.get());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.Picture().isNull(); }, 10000));
    EXPECT_EQ(window.Picture().size(), QSize(MULTIFOCUS_PICTURE_WIDTH, MULTIFOCUS_PICTURE_HEIGHT));
    const QImage shown = window.grab().toImage();
    // The points are in picture coordinates, hence the offset by the height of the button area;
    // the mask leaves alpha out of the comparison.
    for (const QPoint p : {QPoint(10, 10), QPoint(600, 400), QPoint(330, 200)})
        EXPECT_EQ(shown.pixel(p + QPoint(0, MULTIFOCUS_PICTURE_TOP)) & 0xFFFFFF, window.Picture().pixel(p) & 0xFFFFFF)
            << p.x() << "," << p.y();
}

TEST_F(MultiFocusDlgTest, ThreeSavesAreNumberedApartFromTheImageWindowCounter)
{
    std::filesystem::create_directories(m_Folder / "cam1");
    const std::u16string folder = FromUtf8(m_Folder / "cam1/");
    // One more than the length, to copy the closing zero as well.
    std::copy_n(folder.c_str(), folder.size() + 1, theApp.m_CurDir[0]);
    theApp.m_Save.AutoMode = 1;
    theApp.m_Save.FilterIndex = 1;
    const std::u16string base = u"mf";
    std::copy_n(base.c_str(), base.size() + 1, theApp.m_Save.Base);
    g_MultiFocusSaveCounter = 1;
    g_SaveCounter = 40;

    CMultiFocusDlg window;
    const std::unique_ptr<CDibImage> a = MakeFrame(true), b = MakeFrame(false);
    window.OnStart();
    window.ProcessFrame(a.get());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.m_WorkerState.load() == MFWORKER_READY; }, 10000));
    window.OnStart();
    window.ProcessFrame(b.get());
    std::vector<QString> proposed;
    CSaveFileDialog::s_TestAnswer = [&](CSaveFileDialog& dialog) {
        proposed.push_back(dialog.FileNameText());
        // Accepts the proposed name unchanged but with its full folder, so the file lands in cam1
        // under the name being checked.
        dialog.selectFile(QString::fromStdString(m_Folder / "cam1/") + dialog.FileNameText());
        return true;
    };
    for (int i = 0; i < 3; ++i) {
        window.OnSave();
        window.ProcessFrame(a.get());  // any frame carries the save request
        EXPECT_EQ(window.m_Request.load(), MFREQUEST_NONE);
        // The frame only passes the request on; the dialog is opened from the event loop, which
        // runs during this wait.
        ASSERT_TRUE(QTest::qWaitFor([&] { return proposed.size() == size_t(i + 1); }, 10000));
    }
    EXPECT_EQ(proposed, (std::vector<QString>{"mf0001.bmp", "mf0002.bmp", "mf0003.bmp"}));
    // The window counted 1, 2, 3 on its own counter; a shared one would have proposed mf0040.bmp
    // first and moved on from 40.
    EXPECT_EQ(g_SaveCounter.load(), 40);
    CDibImage saved, result;
    ASSERT_TRUE(LoadImageFile(FromUtf8(m_Folder / "cam1/mf0003.bmp").c_str(), &saved, 10, 0));
    window.CopyResult(&result);
    EXPECT_TRUE(SamePixels(saved, result));
}

TEST_F(MultiFocusDlgTest, ASaveRequestWithoutResultStaysPending)
{
    CMultiFocusDlg window;
    const std::unique_ptr<CDibImage> a = MakeFrame(true);
    // Called directly because the Save button is still disabled at this point.
    window.OnSave();
    window.ProcessFrame(a.get());
    EXPECT_EQ(window.m_Request.load(), MFREQUEST_SAVE);
}

TEST_F(MultiFocusDlgTest, AStoppedCameraIsDrawnAgainForTheWindow)
{
    // Must be set before the window is built, since the message is expected from its construction.
    theApp.m_Camera[0].m_CaptureMode = CAPTURE_STOPPED;
    CMultiFocusDlg window;
    const std::vector<RECORDEDMESSAGE> sent = m_Env.m_Main.Of(WM_IMAGE_PARAM_CHANGED);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].WParam, 0u);
    EXPECT_EQ(g_pMultiFocusDlg.load(), &window);
}

// Six feeder threads, as the image window's workers.
class MultiFocusDlgConcurrency : public MultiFocusDlgTest {};

TEST_F(MultiFocusDlgConcurrency, PressesTakeOneFrameEachAndFuseAsTheFilesDo)
{
    // Declared first and so destroyed last: the time limit also covers joining the feeders.
    CWatchdog watchdog(std::chrono::seconds(60));
    const std::unique_ptr<CDibImage> a = MakeFrame(true), b = MakeFrame(false);
    auto window = std::make_unique<CMultiFocusDlg>();
    window->open();
    EXPECT_FALSE(window->m_SaveButton->isEnabled());
    CFeeders feeders(6);
    feeders.Show(a.get());
    Press(*window);
    CDibImage result;
    window->CopyResult(&result);
    // A single frame is its own result, without any change to its pixels.
    EXPECT_TRUE(SamePixels(result, *a));
    // Start comes back only once the worker holds the result.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (window->m_Start->isEnabled()) {
                EXPECT_EQ(window->m_WorkerState.load(), MFWORKER_READY);
            }
            return window->m_Start->isEnabled();
        },
        10000));
    // One frame is not yet a composition; Save becomes available after the second.
    EXPECT_FALSE(window->m_SaveButton->isEnabled());

    feeders.Show(b.get());
    Press(*window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->m_SaveButton->isEnabled(); }, 10000));
    window->CopyResult(&result);
    EXPECT_TRUE(SamePixels(result, ComposedFiles({a.get(), b.get()})));
    // Destroyed while the six threads are still handing frames over.
    window.reset();
    EXPECT_EQ(g_pMultiFocusDlg.load(), nullptr);
}

TEST_F(MultiFocusDlgConcurrency, ClosingWhileFramesArriveIsClean)
{
    CWatchdog watchdog(std::chrono::seconds(60));
    const std::unique_ptr<CDibImage> a = MakeFrame(true), b = MakeFrame(false);
    CFeeders feeders(6);
    feeders.Show(a.get());
    // Closed with a press pending, right after the first frame (worker busy)
    // and right after a fused frame.
    for (int presses = 0; presses < 3; ++presses) {
        auto window = std::make_unique<CMultiFocusDlg>();
        window->open();
        for (int i = 0; i < presses; ++i) {
            // Press 0 takes a and press 1 takes b, so the pass with two presses ends on a fused
            // pair.
            feeders.Show(i % 2 ? b.get() : a.get());
            Press(*window);
        }
        // Leaves one more request open, which a feeder may or may not serve before the window
        // closes.
        window->OnStart();
        QTest::mousePress(window.get(), Qt::RightButton, {}, QPoint(5, 300));
        EXPECT_FALSE(window->isVisible()) << presses;
        EXPECT_EQ(window->result(), 1);
        // Finishes the click on the window that has just been hidden, before it is destroyed.
        QTest::mouseRelease(window.get(), Qt::RightButton, {}, QPoint(5, 300));
        window.reset();
        EXPECT_EQ(g_pMultiFocusDlg.load(), nullptr);
    }
}

}  // namespace
