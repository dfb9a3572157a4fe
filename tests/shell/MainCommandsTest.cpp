// The main window's commands as their senders see them: capture, saving,
// recording with its error boxes, the gain-mode change, the modeless dialogs'
// closing, the panel-item flag, the checked indexes and the Delete key.
#include "app/AppMessages.h"
#include "app/ZurazuzApp.h"
#include "shell/MainDlg.h"
#include "shell/MainStatusBar.h"
#include "dialogs/CounterSetDlg.h"
#include "imaging/ImageFile.h"
#include "platform/ResourceModule.h"
#include "platform/WideText.h"
#include "tests/support/AutoSaveSettings.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/RecordingDrivers.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/SpotFrames.h"
#include "tests/support/TempFolder.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <optional>
#include <iterator>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include "tests/support/TestPaths.h"

namespace {

using namespace zmtest;

// The tests work on the global theApp, which lives on from one test to the next. SetUp therefore
// sets the fields they depend on, and TearDown removes the window and puts the cameras back to
// stopped. m_Dialog stays null until Open runs, so a test calls Open before Send.
class MainCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        theApp.m_Language = 0;
        theApp.m_DpiKnown = true;
        // A fixed 96 DPI, marked as known, keeps pane and window sizes independent of the
        // machine's screen.
        theApp.m_DpiX = theApp.m_DpiY = 96;
        theApp.m_TwoCameraMode = 0;
        theApp.m_ActiveCamera = 0;
        for (int32_t& flag : theApp.m_LinkFlags)
            flag = 0;
        theApp.m_ShowMenu = theApp.m_ShowThumbnail = 1;
        theApp.m_Design = {};
        theApp.m_Save.IntervalRunning = 0;
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // Right and bottom are exclusive here, so they are built from x plus width. QRect::right()
        // would give one less: 799 for a screen 800 wide at 0.
        theApp.m_Monitors = {{screen.x(), screen.y(), screen.x() + screen.width(), screen.y() + screen.height()}};
        // With the flag set, the first show would restore a stored placement and override the size
        // that Open gives.
        CMainDlg::s_FirstShow = false;
    }

    void TearDown() override
    {
        // The window goes before the camera objects, so nothing in it can still use them when they
        // are destroyed below.
        m_Dialog.reset();
        // Objects given to deleteLater die when their DeferredDelete event is delivered. No event
        // loop runs between tests, so the events are sent by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        theApp.m_TwoCameraMode = 0;
        theApp.m_ActiveCamera = 0;
        // A camera object installed by one test would otherwise still answer in the next one.
        for (CCameraContext& camera : theApp.m_Camera) {
            camera.DestroySdkObject();
            camera.m_CaptureMode = CAPTURE_STOPPED;
        }
    }

    // Builds, initialises and shows a new main window. A second call replaces the first window,
    // but the assignment destroys the old one after the new one has been constructed.
    CMainDlg& Open()
    {
        m_Dialog = std::make_unique<CMainDlg>();
        m_Dialog->OnInitDialog();
        m_Dialog->resize(1000, 700);
        m_Dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_Dialog.get()));
        return *m_Dialog;
    }

    // Delivers the message at once and returns the handler's answer, so a test can check the
    // effects on the next line. Needs an open window.
    LRESULT Send(uint32_t message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        return SendMessageW(m_Dialog.get(), message, wParam, lParam);
    }

    // Writes the modes straight into both cameras; no camera has to be started for a test to begin
    // from "live".
    void SetModes(int32_t first, int32_t second)
    {
        theApp.m_Camera[0].m_CaptureMode = first;
        theApp.m_Camera[1].m_CaptureMode = second;
    }

    std::unique_ptr<CMainDlg> m_Dialog;
};

TEST_F(MainCommandsTest, StopCaptureFollowsTheCameraLink)
{
    theApp.m_TwoCameraMode = 1;
    Open();
    theApp.m_ActiveCamera = 1;
    SetModes(CAPTURE_LIVE, CAPTURE_LIVE);
    // The second camera is active and the link is off, so the first one has to stay live.
    EXPECT_EQ(Send(WM_STOP_CAPTURE), 1);
    EXPECT_EQ(theApp.m_Camera[0].m_CaptureMode, CAPTURE_LIVE);
    EXPECT_EQ(theApp.m_Camera[1].m_CaptureMode, CAPTURE_STOPPED);

    // The first message left camera 2 stopped, so both are set live again. Otherwise the second
    // half could not tell whether the link stopped both.
    theApp.m_LinkFlags[LINK_CAMERA] = 1;
    SetModes(CAPTURE_LIVE, CAPTURE_LIVE);
    Send(WM_STOP_CAPTURE);
    EXPECT_EQ(theApp.m_Camera[0].m_CaptureMode, CAPTURE_STOPPED);
    EXPECT_EQ(theApp.m_Camera[1].m_CaptureMode, CAPTURE_STOPPED);
}

TEST_F(MainCommandsTest, SaveWhileIntervalSavingRunsOnlyEndsIt)
{
    Open();
    // The flag stands for a running interval save. The message clears it and still answers 1, as
    // it does for an ordinary save.
    theApp.m_Save.IntervalRunning = 1;
    EXPECT_EQ(Send(WM_SAVE_IMAGE), 1);
    EXPECT_EQ(theApp.m_Save.IntervalRunning, 0);
}

TEST_F(MainCommandsTest, RecordingFailuresShowTheMessageOfEachCamera)
{
    // Recording cannot start yet in these image windows, so every toggle
    // fails; in two-camera mode camera 2 is still tried after camera 1.
    CMessageBoxRecorder boxes;
    theApp.m_TwoCameraMode = 1;
    Open();
    EXPECT_EQ(Send(WM_TOGGLE_RECORDING), 0);
    const std::vector<MESSAGEBOXCALL> calls = boxes.Calls();
    // An assertion rather than an expectation: the lines below index both entries and must not run
    // on a shorter list.
    ASSERT_EQ(calls.size(), 2u);
    // The order matters as well as the texts: 3262 belongs to the first camera, 3263 to the
    // second.
    EXPECT_EQ(calls[0].text, theApp.LoadText(3262));
    EXPECT_EQ(calls[1].text, theApp.LoadText(3263));
    for (const MESSAGEBOXCALL& call : calls) {
        // The caption is Japanese because SetUp chose language 0.
        EXPECT_EQ(call.caption, QStringLiteral(u"エラー"));
        // The type also carries the button bits, so it is masked before the comparison.
        EXPECT_EQ(call.type & MB_ICONERROR, MB_ICONERROR);
    }
}

// The box is titled as every untitled box of the program: its word for an
// error in the language it runs in.
TEST_F(MainCommandsTest, RecordingFailureWithOneCamera)
{
    // A null text means that the wording is not compared for that language; the number of boxes
    // and the caption still are.
    const struct {
        int32_t language;
        const char16_t* text;
        const char16_t* caption;
    } cases[] = {{0, u"録画の開始に失敗しました", u"エラー"}, {1, nullptr, u"Error"}};
    const auto english = CResourceModule::LoadFile(BinaryDir() + "/" + kEnglishResourceFile);
    ASSERT_NE(english, nullptr);
    // theApp keeps a plain pointer to the module, while the local unique_ptr owns it. The old
    // pointer is put back at the end, before the module is freed.
    const CResourceModule* const englishBefore = theApp.m_EnglishResource;
    theApp.m_EnglishResource = english.get();
    for (const auto& c : cases) {
        theApp.m_Language = c.language;
        // A recorder per language, so that the second round also expects a count of 1 and finds
        // its box at index 0.
        CMessageBoxRecorder boxes;
        Open();
        Send(WM_TOGGLE_RECORDING);
        ASSERT_EQ(boxes.Count(), 1u) << c.language;
        if (c.text) {
            EXPECT_EQ(boxes.Calls()[0].text, QString::fromUtf16(c.text));
        }
        EXPECT_EQ(boxes.Calls()[0].caption, QString::fromUtf16(c.caption)) << c.language;
    }
    theApp.m_Language = 0;
    theApp.m_EnglishResource = englishBefore;
}

TEST_F(MainCommandsTest, TwoFailingRecordingsEachStopTheirOwnAndStayStopped)
{
    // Both writers failed: each window's check asks for its own recording
    // to stop. Neither stop may reach the other window, or the second one
    // would start both recordings again.
    CMessageBoxRecorder boxes;
    theApp.m_TwoCameraMode = 1;
    CMainDlg& main = Open();
    for (CCameraContext& camera : theApp.m_Camera) {
        // The state of a recording whose writer has failed is written directly into the camera;
        // nothing is really being recorded.
        camera.m_Recording = 1;
        camera.m_RecordFailed = 1;
        camera.m_RecordError = 0;
    }
    for (CImageDlg& window : main.m_ImageDlg) {
        window.SetTimer(TIMER_RECORD_CHECK, CImageDlg::RECORD_CHECK_PERIOD);
        // The handler is called directly, so the check runs now and not after RECORD_CHECK_PERIOD.
        // Both windows run theirs before any posted message is delivered.
        window.OnTimer(TIMER_RECORD_CHECK);
    }
    // Requests posted by the two checks arrive here one after the other. If a stop acted as a
    // toggle on both cameras, the second would undo the first, and the loop below would find them
    // recording.
    QCoreApplication::sendPostedEvents();
    for (const CCameraContext& camera : theApp.m_Camera)
        EXPECT_EQ(camera.m_Recording.load(), 0);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(MainCommandsTest, ClosingMessagesDestroyTheOpenDialogAndForgetIt)
{
    Open();
    // The slot is held by address, so the loop can fill theApp's pointer and later see that the
    // message cleared it.
    struct {
        uint32_t message;
        QWidget** slot;
    } cases[] = {
        {WM_MEASURESET_CLOSED, &theApp.m_MeasureSetDlg},
        {WM_CALIBSET_CLOSED, &theApp.m_CalibSetDlg},
        {WM_COUNTERSET_CLOSED, &theApp.m_CounterSetDlg},
    };
    for (const auto& c : cases) {
        // A plain widget is enough, since the slots hold QWidget pointers and the closing is the
        // same for all three.
        auto* dialog = new QWidget(m_Dialog.get(), Qt::Dialog);
        // A QPointer turns null when its object is destroyed, which makes the moment of deletion
        // visible without touching a dead widget.
        QPointer<QWidget> alive(dialog);
        *c.slot = dialog;
        EXPECT_EQ(Send(c.message, 1), 1);
        EXPECT_EQ(*c.slot, nullptr);
        // Deleted only once the dialog's own handler has returned.
        EXPECT_FALSE(alive.isNull());
        // Delivers the deferred deletion that a running event loop would otherwise carry out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(alive.isNull());
        // Already closed: nothing happens.
        EXPECT_EQ(Send(c.message, 1), 1);
    }
}

TEST_F(MainCommandsTest, DestroyClosesTheModelessDialogsInOrder)
{
    Open();
    std::vector<int> order;
    // Listed in the order in which they are expected to go: measurement, counter, calibration. The
    // index in this array is what gets recorded.
    QWidget** dialogSlots[] = {&theApp.m_MeasureSetDlg, &theApp.m_CounterSetDlg, &theApp.m_CalibSetDlg};
    for (int i = 0; i < 3; ++i) {
        *dialogSlots[i] = new QWidget(nullptr, Qt::Dialog);
        // The dialogs have no parent, so the main window's own destruction cannot delete them. The
        // lambda holds order by reference, and the deletions are therefore flushed before the
        // function returns.
        QObject::connect(*dialogSlots[i], &QObject::destroyed, [&order, i] { order.push_back(i); });
    }
    m_Dialog->OnDestroy();
    // Qt delivers posted deletions in the order they were requested, so the recorded order is the
    // order OnDestroy worked in.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    for (QWidget** slot : dialogSlots)
        EXPECT_EQ(*slot, nullptr);
}

TEST_F(MainCommandsTest, IndexesOutsideTheirTablesDoNothing)
{
    CMainDlg& dialog = Open();
    // Starts at 0 so that the first message visibly sets the flag; the two messages with bad
    // indexes then try to clear it.
    dialog.m_ControlDlg.m_Items[12].EnabledNotLive = 0;
    // The item index travels in wParam and the new value in lParam.
    Send(WM_ENABLE_PANEL_ITEM, 12, 1);
    EXPECT_EQ(dialog.m_ControlDlg.m_Items[12].EnabledNotLive, 1);
    // 2^32 + 12 becomes 12 when cut to 32 bits. The index has to be checked at its full width, or
    // this message would clear item 12.
    Send(WM_ENABLE_PANEL_ITEM, (uint64_t(1) << 32) + 12, 0);
    Send(WM_ENABLE_PANEL_ITEM, 27, 0);
    EXPECT_EQ(dialog.m_ControlDlg.m_Items[12].EnabledNotLive, 1);

    const QString before = dialog.m_StatusBar->PaneText(PANE_CALIBRATION);
    const std::u16string text = u"wrong pane";
    // The same trap for the panes: cut to 32 bits, the index would name the calibration pane.
    Send(WM_SET_STATUS_TEXT, (uint64_t(1) << 32) + PANE_CALIBRATION, LPARAM(text.c_str()));
    EXPECT_EQ(dialog.m_StatusBar->PaneText(PANE_CALIBRATION), before);
    // The same text with the plain index is taken, so it was the index that kept it out above.
    Send(WM_SET_STATUS_TEXT, PANE_CALIBRATION, LPARAM(text.c_str()));
    EXPECT_EQ(dialog.m_StatusBar->PaneText(PANE_CALIBRATION), QStringLiteral("wrong pane"));
}

TEST_F(MainCommandsTest, ProgressPositionsTheHiddenBar)
{
    CMainDlg& dialog = Open();
    // The answer is 0 although the position was taken; the bar keeps its value while hidden.
    EXPECT_EQ(Send(WM_SET_PROGRESS, 40), 0);
    EXPECT_EQ(dialog.m_Progress->value(), 40);
    EXPECT_FALSE(dialog.m_Progress->isVisible());
}

// Kind 24 is stopped around the change and restarted in the modes it had;
// another USB3-J5 kind only changes mode; a kind without the USB3-J5 object
// nothing.
TEST_F(MainCommandsTest, GainModeChangeByKind)
{
    struct {
        int32_t kind;
        bool hdr;
    } cases[] = {{24, true}, {10, true}, {3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // This window is not initialised or shown; the change works on the cameras and needs just
        // the pointer.
        CMainDlg dialog;
        CCameraContext& camera = theApp.m_Camera[0];
        // Frees the object of the round before, so each kind starts from a new one.
        camera.DestroySdkObject();
        CRecordingJ5* j5 = c.hdr ? InstallJ5(camera, c.kind) : nullptr;
        if (!c.hdr)
            InstallUsb2(camera, c.kind);
        camera.m_HdrMode = 2;
        // The second camera gets a different mode, so a change that touched it by mistake would
        // show.
        SetModes(CAPTURE_LIVE, CAPTURE_STILL);
        // Called as an ordinary function on the test's thread, so the change is complete when it
        // returns.
        CMainDlg::ChangeGainModeThread(&dialog);
        if (j5) {
            const std::vector<std::string> calls = j5->Calls();
            // Searched for anywhere in the list, because the restart of kind 24 comes after the
            // mode change and can add calls behind it.
            EXPECT_NE(std::find(calls.begin(), calls.end(), "SetHdrMode(2)"), calls.end());
        }
        // Kind 24 was started again: without a frame size that start fails
        // and leaves the camera stopped.
        EXPECT_EQ(theApp.m_Camera[0].m_CaptureMode, c.kind == 24 ? CAPTURE_STOPPED : CAPTURE_LIVE);
        EXPECT_EQ(theApp.m_Camera[1].m_CaptureMode, CAPTURE_STILL);
        camera.DestroySdkObject();
    }
}

TEST_F(MainCommandsTest, GainModeChangeRunsBehindTheWaitDialog)
{
    Open();
    CRecordingJ5* j5 = InstallJ5(theApp.m_Camera[0], 10);
    theApp.m_Camera[0].m_HdrMode = 1;
    // No waiting follows: when the message returns, the change has been made and the wait dialog's
    // pointer is null again.
    EXPECT_EQ(Send(WM_CHANGE_GAIN_MODE), 1);
    EXPECT_EQ(j5->LastCall(), "SetHdrMode(1)");
    EXPECT_EQ(m_Dialog->m_GainWaitDlg, nullptr);
}

// HOME and XDG_DATA_HOME point into a temporary folder, so a trashed file does not land in the
// user's own trash. m_Home is declared first because the other two take their paths from it; it is
// also destroyed after them.
class DeleteKeyTest : public MainCommandsTest {
protected:
    CTempFolder m_Home;
    CScopedEnv m_HomeEnv{"HOME", m_Home.Path()};
    CScopedEnv m_DataEnv{"XDG_DATA_HOME", m_Home / "data"};
};

TEST_F(DeleteKeyTest, DeleteTrashesStripFilesOnlyWithTheFocusInTheStrip)
{
    CMessageBoxRecorder boxes;
    CMainDlg& dialog = Open();
    // The strip opens its folder on its worker: the entry comes after.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.m_ThumbnailDlg.ListShown(); }, 20000));
    const std::string file = m_Home / "picture.bmp";
    // One byte is enough: the test asks whether the file exists, not whether it is a picture.
    std::ofstream(file) << "x";
    CFileList& list = theApp.m_FileList;
    FILEENTRY* entry = list.AddFile(std::filesystem::path(file).u16string());
    ASSERT_NE(entry, nullptr);
    {
        // The strip's worker shares the list, so the entry is changed under its lock. The block
        // ends before OnDeleteKey, because a std::mutex must not be locked twice by one thread.
        std::lock_guard<std::mutex> guard(list.m_Lock);
        entry->m_Selected = 1;
    }
    // The focused widget is passed as an argument, so no real keyboard focus is needed. The
    // selected entry stays while the focus is in an image window or the panel.
    dialog.OnDeleteKey(&dialog.m_ImageDlg[0]);
    dialog.OnDeleteKey(&dialog.m_ControlDlg);
    EXPECT_TRUE(std::filesystem::exists(file));
    // A widget inside the strip counts as the strip. Its parent owns it and deletes it.
    auto* stripChild = new QWidget(&dialog.m_ThumbnailDlg);
    dialog.OnDeleteKey(stripChild);
    EXPECT_FALSE(std::filesystem::exists(file));
    // The strip's worker may be building the entry's thumbnail: the window
    // (and its worker) goes before the list is emptied.
    m_Dialog.reset();
    list.Clear();
}

// ---- saving and opening images through the main window ----------------------------

class MainFilesTest : public MainCommandsTest {
protected:
    void SetUp() override
    {
        // The base fixture runs first; the save settings are laid over the state it leaves.
        MainCommandsTest::SetUp();
        m_SaveSettings.emplace(m_First.Path());
        // Camera 2 saves into a folder of its own, so the place of a file tells which window saved
        // it.
        CopyText(theApp.m_CurDir[1], FromUtf8(m_Second.Path()));
    }
    void TearDown() override
    {
        // The window closes while the save settings are still in force; they are withdrawn after
        // it. The chain is emptied because it belongs to theApp and would carry records into the
        // next test.
        MainCommandsTest::TearDown();
        m_SaveSettings.reset();
        theApp.m_MeasureChain.RemoveAll();
    }
    // Gives the window an 8 by 6 picture to save. ASSERT needs a void function and leaves this
    // helper alone, not the calling test.
    static void SetStill(CImageDlg& window)
    {
        CDibImage picture;
        ASSERT_TRUE(picture.Create(8, 6, 8));
        window.m_Still.Replace(picture);
    }
    static bool Exists(const std::string& path) { return std::filesystem::exists(path); }
    QString HintPane() const { return m_Dialog->m_StatusBar->PaneText(PANE_HINT); }

    // Every box goes here, so that a failing save fails its test rather
    // than waiting for a click.
    CMessageBoxRecorder m_Boxes;
    CTempFolder m_First;
    CTempFolder m_Second;
    // Optional, so that it can start after the base SetUp and end at a chosen point in TearDown.
    std::optional<CAutoSaveSettings> m_SaveSettings;
};

TEST_F(MainFilesTest, SaveImageSavesTheWindowsTheSaveLinkReaches)
{
    theApp.m_TwoCameraMode = 1;
    CMainDlg& dialog = Open();
    SetStill(dialog.m_ImageDlg[0]);
    SetStill(dialog.m_ImageDlg[1]);
    theApp.m_ActiveCamera = 1;
    EXPECT_EQ(Send(WM_SAVE_IMAGE), 1);
    // Unlinked, just the active second window saves, and it takes number 1.
    EXPECT_FALSE(Exists(m_First / "img0001.bmp"));
    EXPECT_TRUE(Exists(m_Second / "img0001.bmp"));

    theApp.m_LinkFlags[LINK_SAVE] = 1;
    Send(WM_SAVE_IMAGE);
    // The numbers run on across both folders: the first save used 1, so the linked save gives 2 to
    // the first window and 3 to the second.
    EXPECT_TRUE(Exists(m_First / "img0002.bmp"));
    EXPECT_TRUE(Exists(m_Second / "img0003.bmp"));
    // Prints the text of any box, so a failed save explains itself in the test log.
    for (const MESSAGEBOXCALL& box : m_Boxes.Calls())
        ADD_FAILURE() << box.text.toStdString();
}

TEST_F(MainFilesTest, OpenImageFileOpensInTheActiveWindow)
{
    CMainDlg& dialog = Open();
    CDibImage picture;
    ASSERT_TRUE(picture.Create(12, 9, 24));
    const std::u16string path = FromUtf8(m_First / "shot.bmp");
    ASSERT_TRUE(SaveImageFile(path.c_str(), &picture, 90, 8, 1));
    // The path is passed as a bare pointer. That works because the send returns after the file has
    // been opened, while the string still exists.
    EXPECT_EQ(Send(WM_OPEN_IMAGE_FILE, 0, LPARAM(path.c_str())), 1);
    // The width of 12 identifies the picture in this and the later checks.
    EXPECT_EQ(dialog.m_ImageDlg[0].m_Still.Copy().m_Width, 12);
    EXPECT_EQ(theApp.m_Camera[0].m_CaptureMode, CAPTURE_STILL);
    EXPECT_EQ(Send(WM_OPEN_IMAGE_FILE, 0, 0), 0);  // no path: nothing opens
    EXPECT_EQ(dialog.m_ImageDlg[0].m_Still.Copy().m_Width, 12);
    EXPECT_EQ(m_Boxes.Count(), 0u);
    // A file that does not open answers 0 and is reported; the picture stays.
    const std::u16string text = FromUtf8(m_First / "text.png");
    // The name says PNG but the content is four letters, so opening fails on the content and not
    // on a missing file.
    WriteFileBytes(m_First / "text.png", "text");
    EXPECT_EQ(Send(WM_OPEN_IMAGE_FILE, 0, LPARAM(text.c_str())), 0);
    ASSERT_EQ(m_Boxes.Count(), 1u);
    EXPECT_TRUE(m_Boxes.Calls()[0].text.contains(QString::fromStdU16String(text)));
    EXPECT_EQ(dialog.m_ImageDlg[0].m_Still.Copy().m_Width, 12);
}

TEST_F(MainFilesTest, AutomaticSaveFailureAndDamagedMeasurementsShowInTheStatusBar)
{
    CMainDlg& dialog = Open();
    SetStill(dialog.m_ImageDlg[0]);
    // A folder that was not created makes the save fail.
    CopyText(theApp.m_CurDir[0], FromUtf8(m_First / "missing"));
    EXPECT_EQ(dialog.m_ImageDlg[0].SaveImage(CImageDlg::SaveSource::Automatic), 0);
    // Runs pending events, so that a status text sent by post has arrived before the pane is read.
    QApplication::processEvents();
    // The resource text has a placeholder. section() keeps what stands before the first percent
    // sign, which is the part that does not depend on the path.
    EXPECT_TRUE(HintPane().startsWith(theApp.LoadText(3270).section(u'%', 0, 0)));
    EXPECT_TRUE(HintPane().contains(QStringLiteral("missing")));
    EXPECT_EQ(m_Boxes.Count(), 0u);

    // A ".mes" whose first record claims 3 bytes: damaged, said so.
    CDibImage picture;
    ASSERT_TRUE(picture.Create(12, 9, 8));
    const std::u16string path = FromUtf8(m_First / "shot.bmp");
    ASSERT_TRUE(SaveImageFile(path.c_str(), &picture, 90, 8, 1));
    std::ifstream in(TestDataDir() + "/measure_records/crossline_append.mes", std::ios::binary);
    std::string mes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Guards the writes to bytes 2 to 5 below.
    ASSERT_GT(mes.size(), 20u);
    // Bytes 2 to 5 become 3, 0, 0, 0, which is 3 as a little-endian 32-bit number.
    mes[2] = 3;
    mes[3] = mes[4] = mes[5] = 0;
    // Same folder and same stem as the picture, which is how opening shot.bmp comes to read it.
    // The picture itself still opens and answers 1.
    std::ofstream(m_First / "shot.mes", std::ios::binary) << mes;
    ASSERT_EQ(dialog.m_ImageDlg[0].OpenImageFile(path.c_str()), 1);
    EXPECT_TRUE(HintPane().startsWith(theApp.LoadText(3271).section(u'%', 0, 0)));
    EXPECT_TRUE(HintPane().contains(QStringLiteral("shot.mes")));
}

TEST_F(MainFilesTest, CounterDialogFromThePanelCountsIntoThePanelsList)
{
    CMainDlg& dialog = Open();
    // The options belong to theApp, so they are kept and put back at the end.
    const COUNTEROPTIONS saved = theApp.m_Counter;
    theApp.m_Counter = {0, int32_t(RGB(kSpotValue, kSpotValue, kSpotValue)), 1, 1000000, 20, 20, 0};
    CImageDlg& window = dialog.m_ImageDlg[0];
    // Slot 5 is made the displayed one and filled on the next line. The two numbers must agree for
    // the count to see the spots.
    window.m_DisplaySlot = 5;
    FillSpotFrame(window.m_DisplayImage[5], 24, 120, 80, {{20, 15, 5, 6}, {60, 35, 2, 5}, {90, 55, 6, 5}});

    dialog.m_ControlDlg.OnItemAction(24, 0);
    // The slot is a plain QWidget pointer; the cast gives null if another kind of dialog was
    // opened.
    auto* counter = dynamic_cast<CCounterSetDlg*>(theApp.m_CounterSetDlg);
    ASSERT_NE(counter, nullptr);
    counter->OnRun(0);  // a test run adds nothing
    counter->OnRun(1);
    QTreeWidget* list = dialog.m_ControlDlg.CounterList();
    // One row after two runs: the run with 0 left no trace.
    ASSERT_EQ(list->topLevelItemCount(), 1);
    // Three spots were drawn in the frame, so the row says 3.
    EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("3"));
    ASSERT_EQ(theApp.m_MeasureChain.m_Count, 1);
    EXPECT_EQ(theApp.m_MeasureChain.m_Head->m_Kind, MK_COUNTPOINTS);

    // Closing clears theApp's pointer at once, while the object itself lives until the deferred
    // deletion is delivered two lines below.
    counter->OnClose();
    EXPECT_EQ(theApp.m_CounterSetDlg, nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    theApp.m_Counter = saved;
}

}  // namespace
