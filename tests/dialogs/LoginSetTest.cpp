// The start-up camera picker, offscreen: its lines, the refusals that keep
// it open, what it writes into theApp and how it ends.
#include "dialogs/LoginSet.h"

#include "app/ZurazuzApp.h"
#include "tests/support/FakeDiscovery.h"
#include "tests/support/MessageBoxRecorder.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zmtest;

namespace {

// A global because a Qt message handler is a plain function and cannot carry the fixture with it.
std::vector<QString> g_Warnings;

void RecordWarning(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    // Debug and info texts are let through unrecorded; warnings and anything graver are kept, and
    // TearDown fails the test for them.
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_Warnings.push_back(text);
}

QStringList LoginLines(const QListWidget* list)
{
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text();
    return lines;
}

// Tests mostly call OnInitDialog and OnOK directly, without a modal loop, and then read the
// picker's result and theApp. SetUp and TearDown both reset theApp since it is shared by the whole
// test program.
class LoginSet : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_Warnings.clear();
        m_PreviousHandler = qInstallMessageHandler(RecordWarning);
        theApp.m_CameraList.Clear();
        // One entry for each way a line can be put together. The row numbers used in the tests
        // follow this order: row 0 is Y26 and row 3 is Y87.
        theApp.m_CameraList.AddEntry(CAMIF_USB2DRIVER, 3, u"Y26", 0);
        theApp.m_CameraList.AddEntry(CAMIF_DIRECTSHOW, 0, u"Cam", 0);
        theApp.m_CameraList.AddEntry(CAMIF_USB3DISK, 34, u"USB3.0 - RADUVA-QH32", 0);
        theApp.m_CameraList.AddEntry(CAMIF_USB3J5, 15, u"Y87", 1);
        theApp.m_CameraList.AddEntry(CAMIF_ROIC, 2, u"R", 0);
        // Count and list go together: the tests that empty or shorten the list set both.
        theApp.m_DeviceCount = theApp.m_CameraList.m_EntryCount;
        theApp.m_ShowCameraSelect = 1;
        theApp.m_TwoCameraMode = 0;
        for (CCameraContext& camera : theApp.m_Camera) {
            // With -1 in both fields a test can tell a camera the picker wrote from one it left
            // alone.
            camera.m_Type = -1;
            camera.m_Device = -1;
        }
    }
    void TearDown() override
    {
        // Put back before the check, so nothing that runs later lands in g_Warnings. front() on an
        // empty list is not reached, because gtest evaluates the streamed text on failure alone.
        qInstallMessageHandler(m_PreviousHandler);
        EXPECT_TRUE(g_Warnings.empty()) << g_Warnings.front().toStdString();
        theApp.m_CameraList.Clear();
        theApp.m_DeviceCount = 0;
        theApp.m_TwoCameraMode = 0;
        theApp.m_ShowCameraSelect = 1;
    }

    // ClearAndSelect drops the earlier choice, so exactly the given row is selected; moving the
    // current row is not the same thing as selecting it.
    void Select(QListWidget* list, int row) { list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect); }

    CFakeDiscovery m_Devices;
    CMessageBoxRecorder m_Boxes;
    QtMessageHandler m_PreviousHandler = nullptr;
};

TEST_F(LoginSet, OneLinePerEntryInBothListsWithLineZeroChosen)
{
    CLoginSet picker;
    picker.OnInitDialog();
    // Unit 0 reads as Device1, counted from one. The unit of Y87 is 1 but does not appear in its
    // line, and the name that already begins with USB3.0 gets no second prefix.
    const QStringList expected = {"Y26 - Device1", "DirectShow - Cam", "USB3.0 - RADUVA-QH32", "USB3.0 - RadUva-Y87",
                                  "R"};
    EXPECT_EQ(LoginLines(picker.findChild<QListWidget*>("1108")), expected);
    EXPECT_EQ(LoginLines(picker.findChild<QListWidget*>("1111")), expected);
    EXPECT_EQ(picker.m_List1->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(picker.m_List1->selectionModel()->selectedRows().value(0).row(), 0);
    EXPECT_TRUE(picker.m_List2->selectionModel()->selectedRows().isEmpty());
    EXPECT_TRUE(picker.findChild<QPushButton*>("1110")->isEnabled());
    // The second list stays disabled until two-camera mode is switched on.
    EXPECT_FALSE(picker.m_List2->isEnabled());
    EXPECT_EQ(picker.m_CameraList.m_EntryCount, 5);
}

TEST_F(LoginSet, ASingleCameraLeavesTwoCameraModeOff)
{
    theApp.m_CameraList.Clear();
    theApp.m_CameraList.AddEntry(CAMIF_USB2DRIVER, 3, u"Y26", 0);
    theApp.m_DeviceCount = 1;
    CLoginSet picker;
    picker.OnInitDialog();
    EXPECT_FALSE(picker.m_TwoCamera->isEnabled());
    picker.OnOK();
    EXPECT_EQ(picker.result(), IDOK);
    EXPECT_EQ(theApp.m_Camera[0].m_Type, 3);
    EXPECT_EQ(theApp.m_Camera[0].m_Device, 0);
    EXPECT_EQ(theApp.m_TwoCameraMode, 0);
    // The check box 1112 was left alone, so the picker will be offered again next time.
    EXPECT_EQ(theApp.m_ShowCameraSelect, 1);
}

TEST_F(LoginSet, IncompleteTwoCameraChoicesKeepItOpen)
{
    CLoginSet picker;
    picker.OnInitDialog();
    picker.m_TwoCamera->click();
    EXPECT_TRUE(picker.m_List2->isEnabled());

    // The two refusals come in this order: first a missing second camera (text 3203), then, with
    // row 0 in both lists, the same camera twice (text 3204).
    picker.OnOK();  // nothing chosen for camera 2
    Select(picker.m_List2, 0);
    picker.OnOK();  // the same camera twice
    // ASSERT, because the lines below index both recorded calls.
    ASSERT_EQ(m_Boxes.Count(), 2u);
    EXPECT_EQ(m_Boxes.Calls()[0].text, theApp.LoadText(3203));
    EXPECT_EQ(m_Boxes.Calls()[1].text, theApp.LoadText(3204));
    EXPECT_EQ(m_Boxes.Calls()[1].caption, theApp.LoadText(3201));
    EXPECT_EQ(m_Boxes.Calls()[1].type, MB_OK | MB_ICONERROR);
    // A result of 0 means that the dialog was never ended, and the untouched camera type shows
    // that a refused OK writes nothing.
    EXPECT_EQ(picker.result(), 0);
    EXPECT_EQ(theApp.m_Camera[0].m_Type, -1);

    Select(picker.m_List2, 3);
    picker.findChild<QCheckBox*>("1112")->setChecked(true);
    // This time through the button, so its connection to OnOK is covered too.
    picker.findChild<QPushButton*>("1")->click();
    EXPECT_EQ(picker.result(), IDOK);
    EXPECT_EQ(theApp.m_TwoCameraMode, 1);
    EXPECT_EQ(theApp.m_Camera[0].m_Type, 3);
    EXPECT_EQ(theApp.m_Camera[0].m_Device, 0);
    EXPECT_EQ(theApp.m_Camera[1].m_Type, 15);
    EXPECT_EQ(theApp.m_Camera[1].m_Device, 1);
    EXPECT_EQ(theApp.m_ShowCameraSelect, 0);
}

TEST_F(LoginSet, WithoutTwoCameraModeTheSecondListIsIgnored)
{
    CLoginSet picker;
    picker.OnInitDialog();
    Select(picker.m_List1, 1);
    // The same row as in the first list would be refused in two-camera mode. Here no box may
    // appear and camera 1 must keep its -1.
    Select(picker.m_List2, 1);
    picker.OnOK();
    EXPECT_EQ(picker.result(), IDOK);
    EXPECT_EQ(m_Boxes.Count(), 0u);
    EXPECT_EQ(theApp.m_Camera[0].m_Type, 1);
    EXPECT_EQ(theApp.m_Camera[1].m_Type, -1);
}

TEST_F(LoginSet, NoCameraChosenIsRefused)
{
    CLoginSet picker;
    picker.OnInitDialog();
    // Clears the selection but leaves the current row where it is, so the picker must go by what
    // is selected.
    picker.m_List1->clearSelection();
    picker.OnOK();
    ASSERT_EQ(m_Boxes.Count(), 1u);
    EXPECT_EQ(m_Boxes.Calls()[0].text, theApp.LoadText(3202));
    EXPECT_EQ(picker.result(), 0);
}

TEST_F(LoginSet, NothingFoundEndsWithThree)
{
    theApp.m_CameraList.Clear();
    theApp.m_DeviceCount = 0;
    CLoginSet picker;
    // With no device name given to m_Devices, DoModal has to return by itself; nobody is there to
    // close the picker.
    EXPECT_EQ(picker.DoModal(), LOGINSET_NO_CAMERA);
}

TEST_F(LoginSet, NothingFoundAtStartUpScansAgain)
{
    theApp.m_CameraList.Clear();
    theApp.m_DeviceCount = 0;
    // The list and count are empty, yet the fake now has a device, so this line can appear only if
    // OnInitDialog scans again.
    m_Devices.m_VideoNames = {u"Late"};
    CLoginSet picker;
    picker.OnInitDialog();
    EXPECT_EQ(LoginLines(picker.m_List1), QStringList{"DirectShow - Late"});
}

TEST_F(LoginSet, EscapeCancels)
{
    CLoginSet picker;
    // Escape once the picker itself runs modally; a picker that never shows
    // is closed after a while so that the test fails instead of hanging.
    int polls = 0;
    // DoModal blocks until the picker ends, so the timer has to be started before it and does its
    // work inside the modal loop.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Sent any earlier, the key would reach a picker whose loop is not yet running.
        if (QApplication::activeModalWidget() == &picker) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&picker, &escape);
            poll.stop();
        } else if (++polls > 500) {
            // After 500 polls of 10 ms, about five seconds. The -1 differs from IDCANCEL, so the
            // expectation below fails.
            picker.done(-1);
        }
    });
    poll.start(10);
    EXPECT_EQ(picker.DoModal(), IDCANCEL);
}

TEST_F(LoginSet, RefreshShowsTheStartUpListAgain)
{
    CLoginSet picker;
    picker.OnInitDialog();
    Select(picker.m_List1, 3);
    picker.findChild<QPushButton*>("1089")->click();
    // Five lines and not ten: refreshing replaces the old lines, and the choice goes back from row
    // 3 to row 0.
    EXPECT_EQ(picker.m_List1->count(), 5);
    EXPECT_EQ(picker.m_List1->selectionModel()->selectedRows().value(0).row(), 0);
}

// Needs no fixture, since LineText is static and works from the entry alone.
TEST(LoginSetLines, EveryInterfaceKind)
{
    struct CASE {
        int32_t interfaceKind;
        int32_t unit;
        const char* line;
    };
    // Unit 0 gives Device1 and unit 6 gives Device7. The kinds written as bare numbers have no
    // wording of their own and show just the name.
    const CASE cases[] = {
        {CAMIF_USB2DRIVER, 0, "N - Device1"}, {CAMIF_USB2DRIVER, 6, "N - Device7"},
        {CAMIF_DIRECTSHOW, 0, "DirectShow - N"}, {CAMIF_USB3DISK, 0, "N"},
        {CAMIF_USB3J5, 0, "USB3.0 - RadUva-N"}, {CAMIF_ROIC, 0, "N"},
        {0x400, 0, "N"}, {0x800, 0, "N"}, {0x900, 0, "N"},
    };
    for (const CASE& c : cases) {
        CAMERALISTENTRY entry = {c.interfaceKind, 3, c.unit, u"N"};
        EXPECT_EQ(CLoginSet::LineText(entry), QString(c.line));
    }
}

}  // namespace
