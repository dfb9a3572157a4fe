// The control panel: item rules, the column on screen, and the items'
// actions as the main window sees them (recorded messages).
#include "dialogs/CalibrationApply.h"
#include "dialogs/ControlDlg.h"
#include "dialogs/ToolSelectDlg.h"
#include "dialogs/CountFile.h"
#include "dialogs/CounterSetDlg.h"
#include "dialogs/ModalDialogRunner.h"
#include "app/SaveFileDialog.h"
#include "measure/MeasureFactory.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "view/ToolWindows.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SimCameras.h"
#include "tests/support/TempFolder.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <csignal>
#include <iterator>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <shared_mutex>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Zeroes the input and sets just the mode, the kind and an ActiveKind of -1, so a case spells out
// nothing but what it depends on.
ITEMSTATEINPUT State(int32_t mode, int32_t kind = 0)
{
    ITEMSTATEINPUT s = {};
    s.CaptureMode = mode;
    s.Kind = kind;
    s.ActiveKind = -1;
    return s;
}

TEST(ControlItems, EnablingByCaptureModeKindAndPanelFlag)
{
    // The last field decides outside live mode: with 0 the item is refused in still and trigger
    // mode, with 1 it is usable even while stopped. The monitor rows show the kind overruling that
    // flag, as 120 and 128 pass while 3 and 129 fail in live mode with the same item.
    const CONTROLITEM always = {3014, 0, 1, 1};
    const CONTROLITEM liveOnly = {3025, 0, 1, 0};
    struct {
        int32_t index;
        CONTROLITEM item;
        ITEMSTATEINPUT state;
        int32_t enabled;
    } cases[] = {
        {0, always, State(CAPTURE_STOPPED), 1},
        {ITEM_AUTOIRIS, liveOnly, State(CAPTURE_STILL), 0},
        {ITEM_AUTOIRIS, liveOnly, State(CAPTURE_TRIGGER), 0},
        {ITEM_AUTOIRIS, liveOnly, State(CAPTURE_LIVE), 1},
        {ITEM_MONITOR, always, State(CAPTURE_LIVE, 3), 0},
        {ITEM_MONITOR, always, State(CAPTURE_LIVE, 120), 1},
        {ITEM_MONITOR, always, State(CAPTURE_LIVE, 128), 1},
        {ITEM_MONITOR, always, State(CAPTURE_LIVE, 129), 0},
        // The multi-focus item outside live mode follows the strip's flag.
        {ITEM_MULTIFOCUS, {1087, 0, 1, 1}, State(CAPTURE_STILL), 1},
        {ITEM_MULTIFOCUS, {1087, 0, 1, 0}, State(CAPTURE_STILL), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsItemEnabled(c.index, c.item, c.state), c.enabled) << c.index << " kind " << c.state.Kind;
}

// The still item is lit in stopped mode too. A tool item is lit while MeasureState is 1 and
// ActiveKind belongs to that tool: 9 lights the angle item but not the length item, and state 2
// puts it out again.
TEST(ControlItems, OnStatesAndColours)
{
    EXPECT_TRUE(IsItemOn(ITEM_LIVE, State(CAPTURE_LIVE)));
    EXPECT_TRUE(IsItemOn(ITEM_STILL, State(CAPTURE_STILL)));
    EXPECT_TRUE(IsItemOn(ITEM_STILL, State(CAPTURE_STOPPED)));
    EXPECT_TRUE(IsItemOn(ITEM_TRIGGER, State(CAPTURE_TRIGGER)));
    ITEMSTATEINPUT placing = State(CAPTURE_LIVE);
    placing.MeasureState = 1;
    placing.ActiveKind = 9;
    EXPECT_TRUE(IsItemOn(ITEM_ANGLE, placing));
    EXPECT_FALSE(IsItemOn(ITEM_LENGTH, placing));
    placing.MeasureState = 2;
    EXPECT_FALSE(IsItemOn(ITEM_ANGLE, placing));

    // A first argument of 0 gives grey whatever the other two say. For an enabled item the last
    // argument outranks the middle one.
    EXPECT_EQ(ItemTextColor(0, 1, 1), ITEM_COLOR_GREY);
    EXPECT_EQ(ItemTextColor(1, 0, 0), 0u);
    EXPECT_EQ(ItemTextColor(1, 1, 0), 0x800000u);
    EXPECT_EQ(ItemTextColor(1, 1, 1), 0x0000FFu);
}

// The expected tool columns fit a group start plus the chosen tool: length 0 + 3, area 6 + 2,
// angle 12 + 1 and drawing 16 + 3. The second argument moves the cell down one row, from 0 to 1
// for a plain item and from 2 to 3 for a tool.
TEST(ControlItems, IconCellsAndHints)
{
    const int32_t tools[4] = {3, 2, 1, 3};
    EXPECT_EQ(ItemIconCell(0, 0, tools).Column, 0);
    EXPECT_EQ(ItemIconCell(0, 1, tools).Row, 1);
    EXPECT_EQ(ItemIconCell(ITEM_LENGTH, 0, tools).Column, 3);
    EXPECT_EQ(ItemIconCell(ITEM_LENGTH, 0, tools).Row, 2);
    EXPECT_EQ(ItemIconCell(ITEM_AREA, 1, tools).Column, 8);
    EXPECT_EQ(ItemIconCell(ITEM_AREA, 1, tools).Row, 3);
    EXPECT_EQ(ItemIconCell(ITEM_ANGLE, 0, tools).Column, 13);
    EXPECT_EQ(ItemIconCell(ITEM_DRAW, 0, tools).Column, 19);
    for (int i = 0; i < CONTROL_ITEM_COUNT; ++i) {
        const int32_t id = g_ControlItems[i].Id;
        // An item's hint has the same id as the item, except for 3023 and 1089, which have none. A
        // new item therefore needs a text under its own id, or the check below fails.
        EXPECT_EQ(ItemHintId(i), id == 3023 || id == 1089 ? 0u : uint32_t(id));
        if (ItemHintId(i)) {
            EXPECT_FALSE(theApp.LoadText(ItemHintId(i)).isEmpty()) << id;
        }
    }
}

// Runs the panel over a main window that records messages. Items are addressed by index through
// Click, and the results are read from theApp, the recorded messages or the panel's widgets. SetUp
// fixes the parts of theApp that the panel reads, so a test that needs other stored options
// changes them before Open.
class ControlDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The panel's OnDestroy writes the section states into m_Category, so the options are
        // saved here and put back after the panel is gone.
        m_SavedCategory = theApp.m_Category;
        for (int i = 0; i < 7; ++i) {
            theApp.m_Category.Number[i] = i;
            theApp.m_Category.Show[i] = 1;
        }
        theApp.m_ListCount = 5;
        theApp.m_Counter.ListCount = 3;
        theApp.m_Zoom[0] = theApp.m_Zoom[1] = 0;
        theApp.m_Camera[0].m_AutoIris = 0;
        theApp.m_Camera[0].m_BinaryFlg = 0;
        theApp.m_Camera[0].m_Type = 0;
        theApp.m_Camera[0].m_CaptureMode = CAPTURE_LIVE;
        // Takes the place of modal dialogs: the id is noted and cancel is returned at once, so no
        // test waits in a dialog's event loop. Tests that need another answer, or the real dialog,
        // replace it.
        SetModalDialogAnswerer([this](int32_t id) {
            m_Dialogs.push_back(id);
            return IDCANCEL;
        });
    }
    // The panel goes first, while the main window and the state it refers to are still there. The
    // answerer and the save answer are cleared because they are shared beyond the fixture and may
    // capture variables of a finished test.
    void TearDown() override
    {
        m_Panel.reset();
        SetModalDialogAnswerer({});
        CSaveFileDialog::s_TestAnswer = nullptr;
        // A test may end with a tool still armed. Deleting null is harmless, and the pointer and
        // the state are reset together because the panel treats them as a pair.
        delete theApp.m_ActiveMeasure;
        theApp.m_ActiveMeasure = nullptr;
        theApp.m_MeasureState = 0;
        theApp.m_Category = m_SavedCategory;
        theApp.m_Camera[0].m_CaptureMode = CAPTURE_STOPPED;
    }

    // Opens the panel 200 wide. The explicit Layout after show settles the positions for this size
    // before the test reads them. The reference is valid until m_Panel is reset.
    CControlDlg& Open(int height = 2000)
    {
        m_Panel = std::make_unique<CControlDlg>();
        m_Panel->Create(&m_Env.m_Main);
        m_Panel->resize(200, height);
        m_Env.m_Main.resize(300, height);
        m_Env.m_Main.show();
        m_Panel->show();
        m_Panel->Layout();
        return *m_Panel;
    }

    // Asks IsItemUsable first and drops the click if the item is disabled, so a test can click a
    // greyed item and expect nothing to happen. Button 0 runs the item; the picker test passes 1
    // to open the tool choice.
    void Click(int32_t index, int32_t button = 0)
    {
        if (m_Panel->IsItemUsable(index))
            m_Panel->OnItemAction(index, button);
    }

    // m_Env is declared before m_Panel and so destroyed after it, which keeps the panel's parent
    // window alive long enough.
    CDialogTestEnvironment m_Env;
    CATEGORYOPTIONS m_SavedCategory = {};
    std::unique_ptr<CControlDlg> m_Panel;
    std::vector<int32_t> m_Dialogs;
};

TEST_F(ControlDlgTest, ClosedSectionsStackHeaders30ApartWithoutScrollBar)
{
    CControlDlg& panel = Open(600);
    // SetUp marks the sections as open, so one toggle closes each.
    for (int s = 0; s < CONTROL_SECTION_COUNT; ++s)
        panel.ToggleSection(g_ControlSections[s].HeaderId);
    for (int s = 0; s < CONTROL_SECTION_COUNT; ++s) {
        EXPECT_EQ(panel.Header(s)->y(), 30 * s);
        EXPECT_EQ(panel.Header(s)->width(), 200);
        EXPECT_EQ(panel.Header(s)->objectName(), QString::number(g_ControlSections[s].HeaderId));
    }
    EXPECT_FALSE(panel.ScrollBar()->isVisible());
    EXPECT_FALSE(panel.ItemLabel(0)->isVisible());
    // Called directly to check that the closed state reaches the stored options, from which the
    // next panel would start.
    panel.OnDestroy();
    EXPECT_EQ(theApp.m_Category.Show[3], 0);
}

// At a height of 300 the open sections do not fit. The scroll bar takes 16 of the 200 pixels,
// which leaves 184 for the headers, and one wheel notch of -120 moves the column up by 10.
TEST_F(ControlDlgTest, AllOpenOnAShortPanelScrollsByTheWheelStep)
{
    CControlDlg& panel = Open(300);
    EXPECT_TRUE(panel.ScrollBar()->isVisible());
    EXPECT_EQ(panel.Header(0)->width(), 184);
    QWheelEvent down(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&panel, &down);
    EXPECT_EQ(panel.m_ScrollPos, 10);
    EXPECT_EQ(panel.Header(0)->y(), -10);
}

TEST_F(ControlDlgTest, StoredOrderPutsTheCounterFirstAndListsAreRegisteredById)
{
    // Reverses the stored order to 6, 5, and so on down to 0. It has to be set before Open, which
    // lays the sections out from it.
    for (int i = 0; i < 7; ++i)
        theApp.m_Category.Number[i] = 6 - i;
    CControlDlg& panel = Open();
    EXPECT_EQ(panel.Header(SECTION_COUNTER)->y(), 0);
    EXPECT_GT(panel.Header(0)->y(), panel.Header(1)->y());
    EXPECT_EQ(panel.MeasureList()->objectName(), QStringLiteral("3010"));
    EXPECT_EQ(panel.CounterList()->objectName(), QStringLiteral("3013"));
}

TEST_F(ControlDlgTest, LiveOnlyItemsIgnoreClicksOutsideLiveMode)
{
    CControlDlg& panel = Open();
    // The mode changes while the panel is open, so usability has to be worked out at the moment of
    // the click and not remembered from opening.
    theApp.m_Camera[0].m_CaptureMode = CAPTURE_STILL;
    EXPECT_FALSE(panel.IsItemUsable(ITEM_AUTOIRIS));
    EXPECT_FALSE(panel.IsItemUsable(ITEM_RECORD));
    Click(ITEM_RECORD);
    Click(ITEM_AUTOIRIS);
    EXPECT_TRUE(m_Env.m_Main.Of(WM_TOGGLE_RECORDING).empty());
    EXPECT_EQ(theApp.m_Camera[0].m_AutoIris, 0);
    // Usability follows the mode at once, but the label colour is checked after a refresh.
    panel.RefreshItems();
    EXPECT_EQ(panel.ItemLabel(ITEM_RECORD)->palette().color(QPalette::WindowText), QColor(0xA8, 0xA8, 0xA8));
    theApp.m_Camera[0].m_CaptureMode = CAPTURE_LIVE;
    Click(ITEM_RECORD);
    // Exactly one message also confirms that the earlier click in still mode left nothing queued.
    EXPECT_EQ(m_Env.m_Main.Of(WM_TOGGLE_RECORDING).size(), 1u);
}

// A right click counts as the item's anywhere in its hit area, which reaches further left than the
// label. On bare background the event has to stay unaccepted so that it can go on to the window
// behind.
TEST_F(ControlDlgTest, RightClickOverAnItemIsTheItemsAndElsewhereGoesToTheWindow)
{
    CControlDlg& panel = Open();
    const QRect item = panel.ItemHitRect(3);
    ASSERT_TRUE(panel.IsItemUsable(3));
    const struct {
        const char* where;
        QPoint point;
        bool taken;
    } cases[] = {
        {"zoom item", item.center(), true},
        {"left of the item's label, still its hit area", QPoint(item.left() + 2, item.center().y()), true},
        {"the panel's background below the sections", QPoint(100, panel.height() - 3), false},
    };
    for (const auto& c : cases) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, c.point, panel.mapToGlobal(c.point));
        // A new event starts out accepted. Clearing the flag first means that an accepted event
        // afterwards was really taken by a handler.
        event.ignore();
        QCoreApplication::sendEvent(&panel, &event);
        EXPECT_EQ(event.isAccepted(), c.taken) << c.where;
    }
}

// Zoom 0 stands for fit to window. Seven clicks run through the steps and return to 0.
TEST_F(ControlDlgTest, ZoomCyclesFromFitAndPostsTheRelayout)
{
    Open();
    const int32_t expected[] = {50, 100, 200, 400, 800, 1600, 0};
    for (const int32_t zoom : expected) {
        Click(3);
        EXPECT_EQ(theApp.m_Zoom[0], zoom);
    }
    // 75 is not one of the steps, so the click goes to the next larger one, 100.
    theApp.m_Zoom[0] = 75;
    Click(3);
    EXPECT_EQ(theApp.m_Zoom[0], 100);
    // The messages are posted, so the queue has to be emptied before counting: seven clicks in the
    // loop and one from 75 make eight relayouts.
    PumpEvents();
    EXPECT_EQ(m_Env.m_Main.Of(WM_RELAYOUT_IMAGE).size(), 8u);
    EXPECT_EQ(m_Env.m_Main.Of(WM_SET_STATUS_TEXT).back().Text, QStringLiteral("100%"));
}

// Three clicks go through both iris modes and back to 0. The status pane with index 5 gets a text
// for each mode and an empty one when the iris is off, so no stale text stays behind.
TEST_F(ControlDlgTest, AutoIrisCyclesAndShowsItsPane)
{
    Open();
    for (int k = 0; k < 3; ++k)
        Click(ITEM_AUTOIRIS);
    EXPECT_EQ(theApp.m_Camera[0].m_AutoIris, 0);
    std::vector<QString> texts;
    for (const RECORDEDMESSAGE& m : m_Env.m_Main.Of(WM_SET_STATUS_TEXT))
        if (m.WParam == 5)
            texts.push_back(m.Text);
    EXPECT_EQ(texts, (std::vector<QString>{theApp.LoadText(3043), theApp.LoadText(3044), QString()}));
}

// The first click creates the pending object and sets the state to 1; the second on the same tool
// deletes it and returns to 0. The highlight is computed from theApp by CurrentItemState, so it
// follows without being stored in the panel.
TEST_F(ControlDlgTest, ClickingTheSameToolTwiceCancelsIt)
{
    Open();
    theApp.m_DrawTool = 0;
    Click(ITEM_DRAW);
    ASSERT_NE(theApp.m_ActiveMeasure, nullptr);
    EXPECT_EQ(theApp.m_MeasureState, 1);
    EXPECT_TRUE(IsItemOn(ITEM_DRAW, CControlDlg::CurrentItemState()));
    Click(ITEM_DRAW);
    EXPECT_EQ(theApp.m_ActiveMeasure, nullptr);
    EXPECT_EQ(theApp.m_MeasureState, 0);
    EXPECT_FALSE(IsItemOn(ITEM_DRAW, CControlDlg::CurrentItemState()));
}

// The scale dialog is made by its caller, never by the runner itself: without
// a maker the runner has nothing to show.
TEST_F(ControlDlgTest, ModalDialogsAnswerCancelWithoutAWindowUntilBuilt)
{
    // Without this the answerer from SetUp would return IDCANCEL itself and the runner would not
    // be tested.
    SetModalDialogAnswerer({});
    EXPECT_EQ(RunModalDialog(IDD_SCALESET, nullptr), IDCANCEL);
}

// The length per pixel is the reference length divided by the sum of the two arm lengths: 100 / (0
// + 200) and 100 / (100 + 100) both give 0.5, and vertically 10 / (5 + 5) gives 1.0. If the sum or
// the length is 0, the old value of 7.0 stays, so there is no division by zero and no zero scale.
// The other axis and the decimals are still applied.
TEST(CalibrationApply, LengthPerPixelFromTheReferenceCross)
{
    struct {
        double x;
        int32_t left, right;
        double expected;
    } cases[] = {{100, 0, 200, 0.5}, {100, 100, 100, 0.5}, {100, 0, 0, 7.0}, {0, 0, 200, 7.0}};
    for (const auto& c : cases) {
        CScaleChain chain;
        auto* scale = new SCALEPARAM{};
        scale->x = c.x;
        scale->y = 10;
        scale->Size = {c.left, 5, c.right, 5};
        scale->Da = 3;
        chain.Add(scale);
        CMeasureBase style;
        style.m_XPerPixel = 7.0;
        EXPECT_TRUE(ApplyCalibration(chain, 0, style));
        EXPECT_DOUBLE_EQ(style.m_XPerPixel, c.expected);
        EXPECT_DOUBLE_EQ(style.m_YPerPixel, 1.0);
        EXPECT_EQ(style.m_Decimals, 3);
    }
    // With no calibration to take from, the call returns false and leaves the style as it was.
    CScaleChain empty;
    CMeasureBase style;
    style.m_XPerPixel = 2.0;
    EXPECT_FALSE(ApplyCalibration(empty, 0, style));
    EXPECT_DOUBLE_EQ(style.m_XPerPixel, 2.0);
}

// Binary mode keeps carriage returns and zero bytes as they are in the file. A file that cannot be
// opened reads as an empty string.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(ControlDlgTest, CountSaveWritesThreeCommaLines)
{
    CTempFolder folder;
    const std::string path = folder / "counts.csv";
    CControlDlg& panel = Open();
    // Just the count column is filled. The leading 1, 2 and 3 in the file therefore come from the
    // row positions and not from the list's own text.
    for (const char* count : {"12", "7", "30"}) {
        auto* row = new QTreeWidgetItem(panel.CounterList());
        row->setText(1, QString::fromLatin1(count));
    }
    // Stands for the user: the second name filter is the comma format, and true confirms the
    // dialog.
    CSaveFileDialog::s_TestAnswer = [&path](CSaveFileDialog& dialog) {
        dialog.selectNameFilter(dialog.nameFilters()[1]);
        dialog.selectFile(QString::fromStdString(path));
        return true;
    };
    Click(26);
    EXPECT_EQ(ReadAll(path), "1,12\r\n2,7\r\n3,30\r\n");
    std::string tabs;
    // The tab format is checked on the formatter directly, without going through the dialog again.
    ASSERT_TRUE(FormatCountFile({QStringLiteral("5")}, true, tabs));
    EXPECT_EQ(tabs, "1\t5\r\n");
}

// The new content needs at least 10 bytes for each of its 2000 rows, far beyond the 1024 allowed,
// so the write must fail partway. The old 4096 bytes have to survive, which rules out truncating
// the target before the new data is complete.
TEST(CountFile, AFailedWriteReportsAndKeepsTheOldFile)
{
    CTempFolder folder;
    const std::string path = folder / "counts.csv";
    const std::string old(4096, 'o');
    std::ofstream(path, std::ios::binary) << old;
    std::vector<QString> counts(2000, QStringLiteral("123456"));
    // In a child process with a tiny file-size limit, so the write fails.
    const pid_t child = fork();
    if (child == 0) {
        // By default this signal ends the process when the limit is passed. Ignored, it lets the
        // write return an error, which is the path under test.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit = {1024, 1024};
        // The limit holds for the calling process, and the child is used so that the test program
        // itself is not restricted.
        setrlimit(RLIMIT_FSIZE, &limit);
        // _exit leaves without running the exit handlers or flushing the buffers copied from the
        // parent. The exit code carries the result: 3 means that the failure was reported.
        _exit(WriteCountFile(QString::fromStdString(path).toStdU16String(), counts, false) ? 0 : 3);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // False if a signal ended the child, in which case the exit code below would mean nothing.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_EQ(ReadAll(path), old);
}

}  // namespace

// ---- result lists, deleting and saving, tools, profile, counter dialog ----------

namespace {

// Adds result objects to the panel tests. Each test starts with an empty chain and in still mode,
// fills the chain and the panel's lists through AddObject, and then clicks items or selects rows.
// A test that needs live mode sets it itself.
class ControlListsTest : public ControlDlgTest {
protected:
    void SetUp() override
    {
        ControlDlgTest::SetUp();
        theApp.m_MeasureChain.RemoveAll();
        theApp.m_Camera[0].m_CaptureMode = CAPTURE_STILL;
    }
    void TearDown() override
    {
        {
            // The inner block releases the lock before the base class destroys the panel. The
            // objects are removed while the lists that hold their rows still exist.
            std::unique_lock lock(theApp.m_MeasureChain.m_Lock);
            theApp.m_MeasureChain.RemoveAll();
        }
        ControlDlgTest::TearDown();
    }
    // An object of kind with n points (x = 10 i, y = 5 i^2) in the list.
    static CMeasureBase* AddObject(MEASUREKIND kind, int32_t n, QTreeWidget* list)
    {
        CMeasureBase* object = CreateMeasureObject(kind);
        // The points lie on a parabola, so no three are in line and no two coincide: (0, 0), (10,
        // 5), (20, 20) and so on. Lengths and angles thus do not collapse to zero.
        for (int32_t i = 0; i < n; ++i)
            object->SetPoint(i, {10.0 * i, 5.0 * i * i});
        object->m_PointCount = n;
        object->m_XPerPixel = object->m_YPerPixel = 1.0;
        // Linking the object and calculating it happen under the chain's lock. The chain keeps the
        // object, so the returned pointer is good until the object is deleted from it. The list
        // may be null for a kind without rows.
        std::unique_lock lock(theApp.m_MeasureChain.m_Lock);
        theApp.m_MeasureChain.AddToList(object, list);
        object->Calculate(0, 0);
        return object;
    }
    // Replaces the selection by the given zero-based rows, which must exist because topLevelItem
    // returns null beyond the end. The events are pumped so that whatever the panel queues on a
    // selection change is done before the test looks.
    static void SelectRows(QTreeWidget* list, std::initializer_list<int> rows)
    {
        list->clearSelection();
        for (int row : rows)
            list->topLevelItem(row)->setSelected(true);
        PumpEvents();
    }
    // Column 0 holds the running row number, which has to stay without gaps after a deletion.
    static QStringList Numbers(QTreeWidget* list)
    {
        QStringList numbers;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            numbers << list->topLevelItem(i)->text(0);
        return numbers;
    }
};

// Other code reaches the lists through theApp. Both pointers have to become null with the panel,
// or a later result would be added to a destroyed list.
TEST_F(ControlListsTest, ListsAreTheApplicationsUntilThePanelGoes)
{
    CControlDlg& panel = Open();
    EXPECT_EQ(theApp.m_ResultList.data(), panel.MeasureList());
    EXPECT_EQ(theApp.m_CounterList, panel.CounterList());
    m_Panel.reset();
    EXPECT_EQ(theApp.m_ResultList.data(), nullptr);
    EXPECT_EQ(theApp.m_CounterList, nullptr);
}

TEST_F(ControlListsTest, SelectedRowsMarkTheirObjectsAndRedraw)
{
    CControlDlg& panel = Open();
    CMeasureBase* line = AddObject(MK_LINE, 2, panel.MeasureList());
    CMeasureBase* perpendicular = AddObject(MK_VERTICAL, 5, panel.MeasureList());
    CMeasureBase* counted = AddObject(MK_COUNTPOINTS, 4, panel.CounterList());
    // The line takes rows 0 to 2 and the perpendicular rows 3 to 5. The perpendicular's first row
    // is its element 2, so a row's offset in the list is not the index of its mark.
    ASSERT_EQ(panel.MeasureList()->topLevelItemCount(), 3 + 3);
    const size_t redraws = m_Env.m_Main.Of(WM_IMAGE_PARAM_CHANGED).size();

    // The second and third rows of the perpendicular: its elements 3 and 4.
    SelectRows(panel.MeasureList(), {4, 5});
    EXPECT_EQ(perpendicular->m_Selected.At(2), 0);
    EXPECT_EQ(perpendicular->m_Selected.At(3), 1);
    EXPECT_EQ(perpendicular->m_Selected.At(4), 1);
    EXPECT_EQ(line->m_Selected.At(0), 0);
    // A new selection also clears the old marks: row 0 marks the line and releases the
    // perpendicular.
    SelectRows(panel.MeasureList(), {0});
    EXPECT_EQ(line->m_Selected.At(0), 1);
    EXPECT_EQ(perpendicular->m_Selected.At(3), 0);
    SelectRows(panel.CounterList(), {0});
    EXPECT_EQ(counted->m_Selected.At(0), 1);
    // Asks for more redraws than before without fixing how many a selection change sends.
    EXPECT_GT(m_Env.m_Main.Of(WM_IMAGE_PARAM_CHANGED).size(), redraws);
}

// With nothing selected the item offers to clear the whole chain. This includes the cross line,
// which was added without a list and so could not be selected by row.
TEST_F(ControlListsTest, DeleteWithoutSelectionAsksThenTakesEverything)
{
    CMessageBoxRecorder boxes;
    CControlDlg& panel = Open();
    AddObject(MK_LINE, 2, panel.MeasureList());
    AddObject(MK_CROSSLINE, 1, nullptr);
    AddObject(MK_COUNTPOINTS, 3, panel.CounterList());

    // The answer is queued before the click because the message box is answered while Click is
    // still running. No leaves all three objects in place.
    boxes.QueueAnswer(IDNO);
    Click(21);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, theApp.LoadText(3045));
    EXPECT_EQ(boxes.Calls()[0].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(theApp.m_MeasureChain.m_Count, 3);

    boxes.QueueAnswer(IDYES);
    Click(21);
    EXPECT_EQ(theApp.m_MeasureChain.m_Count, 0);
    EXPECT_EQ(panel.MeasureList()->topLevelItemCount(), 0);
    EXPECT_EQ(panel.CounterList()->topLevelItemCount(), 0);
    Click(21);  // an empty chain: nothing asked
    EXPECT_EQ(boxes.Count(), 2u);
}

// The line has rows 0 to 2, the polyline of five points rows 3 to 7, and the angle row 8.
// Selecting rows means the deletion goes ahead without a question.
TEST_F(ControlListsTest, DeletingSelectedPolylineRowsRemovesThosePoints)
{
    CMessageBoxRecorder boxes;
    CControlDlg& panel = Open();
    AddObject(MK_LINE, 2, panel.MeasureList());
    CMeasureBase* polyline = AddObject(MK_CONTLINE, 5, panel.MeasureList());
    AddObject(MK_ANGLETRIGONE, 3, panel.MeasureList());
    ASSERT_EQ(panel.MeasureList()->topLevelItemCount(), 3 + 5 + 1);

    // Its last two segment rows: two points go, three stay.
    SelectRows(panel.MeasureList(), {6, 7});
    Click(21);
    EXPECT_EQ(boxes.Count(), 0u);
    ASSERT_EQ(theApp.m_MeasureChain.m_Count, 3);
    EXPECT_EQ(polyline->m_PointCount, 3);
    // Three rows for the line, three for the shortened polyline and one for the angle, numbered
    // anew from 1.
    EXPECT_EQ(Numbers(panel.MeasureList()), (QStringList{"1", "2", "3", "4", "5", "6", "7"}));

    // One more point would leave two: the polyline goes; so does the line.
    SelectRows(panel.MeasureList(), {0, 4});
    Click(21);
    EXPECT_EQ(theApp.m_MeasureChain.m_Count, 1);
    EXPECT_EQ(theApp.m_MeasureChain.m_Head->m_Kind, MK_ANGLETRIGONE);
    EXPECT_EQ(Numbers(panel.MeasureList()), QStringList{"1"});
    // The object's own record of its row is renumbered too, since deleting by selection depends on
    // the two agreeing.
    EXPECT_EQ(theApp.m_MeasureChain.m_Head->m_Rows.At(0), 1);
}

// Item 25 works on the counter list alone. The selected set goes without a question and the other
// moves up to row 1; with no selection it asks and clears the remaining counts. The line with its
// three rows stays in both cases.
TEST_F(ControlListsTest, CountDeleteTakesOnlyCountedPoints)
{
    CMessageBoxRecorder boxes;
    CControlDlg& panel = Open();
    AddObject(MK_LINE, 2, panel.MeasureList());
    AddObject(MK_COUNTPOINTS, 3, panel.CounterList());
    CMeasureBase* second = AddObject(MK_COUNTPOINTS, 7, panel.CounterList());
    SelectRows(panel.CounterList(), {0});
    Click(25);
    EXPECT_EQ(theApp.m_MeasureChain.m_Count, 2);
    EXPECT_EQ(Numbers(panel.CounterList()), QStringList{"1"});
    EXPECT_EQ(second->m_Rows.At(0), 1);

    boxes.QueueAnswer(IDYES);
    panel.CounterList()->clearSelection();
    Click(25);
    EXPECT_EQ(theApp.m_MeasureChain.m_Count, 1);
    EXPECT_EQ(panel.MeasureList()->topLevelItemCount(), 3);
}

TEST_F(ControlListsTest, MeasurementsSavedByTheChosenFilterAndAFailureSaysSo)
{
    CMessageBoxRecorder boxes;
    CTempFolder folder;
    CControlDlg& panel = Open();
    // The answerer below captures this path and the filter number by reference, so changing them
    // later steers the next save without installing a new answerer.
    std::u16string target = QString::fromStdString(folder / "lines.csv").toStdU16String();
    int32_t chosenFilter = 2;
    int asked = 0;
    CSaveFileDialog::s_TestAnswer = [&](CSaveFileDialog& dialog) {
        ++asked;
        // The filter number counts from 1 while the list of filters counts from 0.
        dialog.selectNameFilter(dialog.nameFilters()[chosenFilter - 1]);
        dialog.selectFile(QString::fromStdU16String(target));
        return true;
    };
    Click(22);  // nothing to save: no dialog
    EXPECT_EQ(asked, 0);

    AddObject(MK_LINE, 2, panel.MeasureList());
    Click(22);
    EXPECT_EQ(asked, 1);
    const std::string comma = ReadAll(folder / "lines.csv");
    // The file starts with the byte order mark of little-endian UTF-16.
    EXPECT_EQ(comma.substr(0, 2), "\xFF\xFE");
    // In that encoding a comma is followed by a zero byte and comes after the zero high byte of
    // the preceding character. The length of 3 is given because a plain literal would end at its
    // first zero.
    EXPECT_NE(comma.find(std::string("\0,\0", 3)), std::string::npos);

    chosenFilter = 3;
    target = QString::fromStdString(folder / "lines.mes").toStdU16String();
    Click(22);
    const std::string records = ReadAll(folder / "lines.mes");
    ASSERT_GT(records.size(), 12u);
    // The record file ends in 12 bytes, of which the first eight are this marker.
    EXPECT_EQ(records.substr(records.size() - 12, 8), "_MES1200");
    EXPECT_EQ(boxes.Count(), 0u);

    // The folder does not exist, so the dialog succeeds and the write fails. That has to bring up
    // exactly one message.
    target = QString::fromStdString(folder / "missing/x.csv").toStdU16String();
    Click(22);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, theApp.LoadText(3264));
}

// Each row stores a tool choice, clicks the item and expects the matching kind. Since the rows
// follow one another without a reset, each click also has to replace the object pending from the
// row before.
TEST_F(ControlListsTest, ToolsArmTheirKindInTheStyleOfItsTemplate)
{
    Open();
    // The whole style objects are copied because theApp keeps them beyond the test.
    const CMeasureBase savedMeasure = theApp.m_MeasureStyle, savedCounter = theApp.m_CounterStyle;
    theApp.m_MeasureStyle.m_Decimals = 4;
    theApp.m_MeasureStyle.m_XPerPixel = 0.5;
    theApp.m_CounterStyle.m_PenColor = 0x00FF00;
    struct {
        int32_t item;
        int32_t* tool;
        int32_t choice;
        MEASUREKIND kind;
    } cases[] = {{ITEM_LENGTH, &theApp.m_LengthTool, 3, MK_CONTLINE}, {ITEM_AREA, &theApp.m_AreaTool, 1, MK_AREACIRCLE},
                 {ITEM_ANGLE, &theApp.m_AngleTool, 1, MK_ANGLETWOLINE}, {ITEM_DRAW, &theApp.m_DrawTool, 3, MK_TEXT},
                 {ITEM_LENGTH, &theApp.m_LengthTool, 0, MK_LINE}};
    for (const auto& c : cases) {
        *c.tool = c.choice;
        Click(c.item);  // switching tools drops the pending object
        ASSERT_NE(theApp.m_ActiveMeasure, nullptr);
        EXPECT_EQ(theApp.m_ActiveMeasure->m_Kind, c.kind);
        // An id of 0 marks an object that is pending and has not been placed yet.
        EXPECT_EQ(theApp.m_ActiveMeasure->m_Id, 0u);
        EXPECT_EQ(theApp.m_MeasureState, 1);
    }
    // The object armed last is the line, and it carries the changed values of the measuring
    // template. The counting tool armed next takes its pen colour from the counter template
    // instead.
    EXPECT_EQ(theApp.m_ActiveMeasure->m_Decimals, 4);
    EXPECT_DOUBLE_EQ(theApp.m_ActiveMeasure->m_XPerPixel, 0.5);
    Click(23);
    ASSERT_NE(theApp.m_ActiveMeasure, nullptr);
    EXPECT_EQ(theApp.m_ActiveMeasure->m_Kind, MK_COUNTPOINTS);
    EXPECT_EQ(theApp.m_ActiveMeasure->m_PenColor, COLORREF(0x00FF00));
    theApp.m_DrawTool = 1;  // no such drawing tool: nothing armed
    Click(ITEM_DRAW);
    EXPECT_EQ(theApp.m_ActiveMeasure, nullptr);
    theApp.m_DrawTool = 0;
    theApp.m_LengthTool = theApp.m_AreaTool = theApp.m_AngleTool = 0;
    theApp.m_MeasureStyle = savedMeasure;
    theApp.m_CounterStyle = savedCounter;
}

TEST_F(ControlListsTest, APickerLeftWithoutAChoiceArmsNothing)
{
    Open();
    const struct {
        const char* what;
        bool choose;
    } cases[] = {{"left without a choice", false}, {"a tool clicked, then left", true}};
    for (const auto& c : cases) {
        theApp.m_DrawTool = 3;  // the text tool, chosen before
        // The answerer would reply before a dialog is built. Removing it lets the driver work on
        // the real picker.
        SetModalDialogAnswerer({});
        SetModalDialogDriver([&](int32_t, QDialog& dialog) {
            if (c.choose)
                static_cast<CToolSelectDlg&>(dialog).OnToolButton(0);  // the cross line
            // Both rows close the picker with accept, so the dialog's result cannot tell a choice
            // from none. The panel has to know whether a tool button was pressed.
            dialog.accept();  // as the pointer leaves it
        });
        Click(ITEM_DRAW, 1);
        SetModalDialogDriver({});
        EXPECT_EQ(theApp.m_ActiveMeasure != nullptr, c.choose) << c.what;
        EXPECT_EQ(theApp.m_MeasureState, c.choose ? 1 : 0) << c.what;
        // Without a choice the stored tool stays 3 and is not armed; after a choice it is 0, the
        // button that was clicked.
        EXPECT_EQ(theApp.m_DrawTool, c.choose ? 0 : 3) << c.what;
        if (theApp.m_ActiveMeasure) {
            EXPECT_EQ(theApp.m_ActiveMeasure->m_Kind, MK_CROSSLINE) << c.what;
            // Cancelling leaves no pending object, which the check after the loop relies on.
            Click(ITEM_DRAW);  // the same tool again: cancelled
        }
    }
    EXPECT_EQ(theApp.m_ActiveMeasure, nullptr);
    theApp.m_DrawTool = 0;
}

// The new line is appended, so its index equals the old count, and point 0 is the first to place.
// The second click removes it and sets both index and point to -1, the values for no line being
// placed.
TEST_F(ControlListsTest, ProfileItemAddsALineToPlaceAndTakesItBack)
{
    Open();
    const int32_t before = theApp.m_ProfileList.Count();
    Click(ITEM_PROFILE);
    EXPECT_EQ(theApp.m_ProfileList.Count(), before + 1);
    EXPECT_EQ(theApp.m_ProfileState, 1);
    EXPECT_EQ(theApp.m_ProfileIndex, before);
    EXPECT_EQ(theApp.m_ProfilePoint, 0);
    EXPECT_TRUE(IsItemOn(ITEM_PROFILE, CControlDlg::CurrentItemState()));
    Click(ITEM_PROFILE);
    EXPECT_EQ(theApp.m_ProfileList.Count(), before);
    EXPECT_EQ(theApp.m_ProfileState, 0);
    EXPECT_EQ(theApp.m_ProfileIndex, -1);
    EXPECT_EQ(theApp.m_ProfilePoint, -1);
}

// The counter dialog is not modal and is kept in theApp. After hiding it, the second click has to
// show the same object again and not create another.
TEST_F(ControlListsTest, AutoCountOpensTheCounterDialogOnce)
{
    Open();
    Click(24);
    auto* dialog = dynamic_cast<CCounterSetDlg*>(theApp.m_CounterSetDlg);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    dialog->hide();
    Click(24);
    EXPECT_EQ(theApp.m_CounterSetDlg, dialog);
    EXPECT_TRUE(dialog->isVisible());
    // The test deletes the dialog itself and clears the pointer, so later code does not find a
    // destroyed window.
    delete dialog;
    theApp.m_CounterSetDlg = nullptr;
}

TEST_F(ControlListsTest, CancelledImageSettingsComeBack)
{
    Open();
    CCameraContext& camera = theApp.m_Camera[0];
    struct {
        int32_t type;       // camera kind: 0 the visible-light dialog, 5 InGaAs
        int32_t autoIris;   // kept by the dialog
        int answer;
        int32_t brightness, gain, exposure;  // afterwards
    } cases[] = {
        {0, 0, IDCANCEL, 10, 3, 400},  // all back
        {0, 2, IDCANCEL, 10, 9, 400},  // the auto iris owns the gain
        {0, 1, IDCANCEL, 10, 3, 800},  // and here the exposure
        {0, 0, IDOK, 55, 9, 800},      // OK keeps what the dialog set
        {5, 0, IDCANCEL, 10, 3, 400},  // InGaAs: all back as well
    };
    for (const auto& c : cases) {
        camera.m_Type = camera.m_Kind = c.type;
        camera.m_AutoIris = c.autoIris;
        camera.m_Brightness = 10;
        camera.m_GlobalGain = 3;
        camera.m_Exposure = 400;
        // Plays the open dialog: it changes all three values as a user would and then returns the
        // row's answer. What the record holds after the click is therefore the panel's doing.
        SetModalDialogAnswerer([&](int32_t) {
            camera.m_Brightness = 55;
            camera.m_GlobalGain = 9;
            camera.m_Exposure = 800;
            return c.answer;
        });
        Click(7);
        EXPECT_EQ(camera.m_Brightness, c.brightness) << c.type << " " << c.autoIris;
        EXPECT_EQ(camera.m_GlobalGain, c.gain) << c.type << " " << c.autoIris;
        EXPECT_EQ(camera.m_Exposure, c.exposure) << c.type << " " << c.autoIris;
    }
    camera.m_Type = camera.m_Kind = 0;
    camera.m_AutoIris = 0;
}

// Cancel puts back what the record held when the dialog opened, each value
// within the camera's range: a record filled before the camera was known
// can hold more than it takes.
TEST_F(ControlListsTest, CancelPutsTheCameraBackWithinItsRanges)
{
    Open();
    CCameraContext& camera = theApp.m_Camera[0];
    CSimUsb3DiskCamera* sim = InstallSimUsb3Disk(camera, CAMKIND_QP32_USB3);
    camera.m_Type = CAMKIND_QP32_USB3;
    const struct {
        const char* what;
        int32_t* field;
        int32_t opened, kept;
    } cases[] = {
        {"vertical mirror", &camera.m_MirrorV, 5, 1},  {"horizontal mirror", &camera.m_MirrorH, -2, 0},
        {"gain", &camera.m_GlobalGain, 900, 127},      {"G1", &camera.m_ColorGain[0], 300, 127},
        {"red", &camera.m_ColorGain[1], -4, 0},        {"blue", &camera.m_ColorGain[2], 40, 40},
        {"G2", &camera.m_ColorGain[3], 99999, 127},    {"exposure", &camera.m_Exposure, -1, 1},
    };
    // The values are written straight into the record after the simulated camera is installed, so
    // nothing limits them before the dialog opens.
    for (const auto& c : cases)
        *c.field = c.opened;
    // 20 differs from each opened and each kept value, so a field that is not put back shows up.
    SetModalDialogAnswerer([&](int32_t) {
        for (const auto& c : cases)
            *c.field = 20;
        return IDCANCEL;
    });
    // Drops the calls made while the camera was set up, leaving those that the click causes.
    sim->ClearCalls();
    Click(7);
    for (const auto& c : cases)
        EXPECT_EQ(*c.field, c.kept) << c.what;
    std::vector<std::string> sent;
    // Looks for names that begin with Set, so reads the panel may do are left out of the
    // comparison.
    for (const std::string& call : sim->Calls())
        if (call.rfind("Set", 0) == 0)
            sent.push_back(call);
    // Each limited value is sent exactly once and in this order. The colour gain ids do not rise
    // with the array index: red, at index 1, goes to 12378 and blue, at index 2, to 12376.
    const std::vector<std::string> expected = {
        "SetMirrorV(1)",          "SetMirrorH(0)",          "SetGlobalGain(127)",       "SetColorGain(12374, 127)",
        "SetColorGain(12378, 0)", "SetColorGain(12376, 40)", "SetColorGain(12380, 127)", "SetExposureTime(1)"};
    EXPECT_EQ(sent, expected) << ::testing::PrintToString(sent);
    // The base TearDown does not reset these fields, and theApp would carry them into the next
    // test.
    camera.DestroySdkObject();
    camera.m_Type = camera.m_Kind = 0;
    camera.m_MirrorV = camera.m_MirrorH = camera.m_GlobalGain = camera.m_Exposure = 0;
    std::fill(std::begin(camera.m_ColorGain), std::end(camera.m_ColorGain), 0);
}

// ApplySettings takes up the new list length when its argument is 1 and ignores it when 0. The
// counter header has to move down by exactly the growth of the list above it, or the sections
// would overlap or leave a gap.
TEST_F(ControlListsTest, ClosingSettingsDialogResizesTheResultList)
{
    CControlDlg& panel = Open();
    const int before = panel.MeasureList()->height();
    const int counterTop = panel.Header(SECTION_COUNTER)->y();
    theApp.m_ListCount = 10;
    panel.ApplySettings(0);  // closed without a change: nothing moves
    EXPECT_EQ(panel.MeasureList()->height(), before);
    panel.ApplySettings(1);
    EXPECT_GT(panel.MeasureList()->height(), before);
    EXPECT_EQ(panel.Header(SECTION_COUNTER)->y() - counterTop, panel.MeasureList()->height() - before);
}

// The flag is read from inside the answerer, the one moment when the dialog counts as open; the
// start value of -1 shows whether it ran at all. Afterwards the flag must be 0 even though the
// dialog ended with OK.
TEST_F(ControlListsTest, FocusValueIsComputedWhileItsDialogIsOpen)
{
    Open();
    theApp.m_Camera[0].m_CaptureMode = CAPTURE_LIVE;
    int32_t whileOpen = -1;
    SetModalDialogAnswerer([&](int32_t id) {
        EXPECT_EQ(id, IDD_FOCUS);
        whileOpen = g_FocusMeterOn.load();
        return IDOK;
    });
    Click(ITEM_FOCUS);
    EXPECT_EQ(whileOpen, 1);
    EXPECT_EQ(g_FocusMeterOn.load(), 0);
}

}  // namespace
