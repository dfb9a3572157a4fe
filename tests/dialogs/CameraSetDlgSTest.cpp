// The quick camera-mode popup on simulated cameras: which lists it offers
// and enables, a size choice reaching a linked second camera with one
// restart per change, staying open over its dropped-down list, and the
// chosen preset stored when it closes.
#include "dialogs/CameraSetDlgS.h"

#include "app/ModelSettings.h"
#include "app/ZurazuzApp.h"
#include "camera/CameraContext.h"
#include "dialogs/PopupPlacement.h"
#include "platform/KeyStore.h"
#include "platform/WideText.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/support/SimCameras.h"
#include "tests/support/TempFolder.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCursor>
#include <QTest>
#include <gtest/gtest.h>

using namespace zmtest;

namespace {

// Runs the popup on simulated cameras, with the key store in a temporary folder. SetUp has to come
// before the first Store(), since the store's path is built from the data folder set there.
class CameraSetDlgSTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CopyText(theApp.m_DataFolder, QString::fromStdString(m_Folder.Path() + "/").toStdU16String());
    }
    // The cameras live in theApp and outlast the test, so each simulated SDK object is destroyed
    // and the type and sizes are zeroed. Otherwise the next test would start with this one's
    // camera and region.
    void TearDown() override
    {
        for (CCameraContext& camera : theApp.m_Camera) {
            camera.DestroySdkObject();
            camera.m_Type = camera.m_Kind = 0;
            camera.m_Device = camera.m_SizeEH = camera.m_SizeEV = camera.m_SizeEHS = camera.m_SizeEVS = 0;
        }
        theApp.m_DataFolder[0] = 0;
    }
    // A new store is opened on each call, so a check made after the popup closes reads what the
    // popup has stored and not the state of an object kept by the test.
    CKeyStore Store() const { return CKeyStore(UserKeysPath(TextView(theApp.m_DataFolder))); }
    // n presets of kind, the i-th 64 * (i + 1) wide.
    void StorePresets(int32_t kind, int32_t n, int32_t select)
    {
        std::vector<KEYWRITE> writes;
        for (int32_t i = 0; i < n; ++i) {
            const QString name = QStringLiteral("\\Size_%1").arg(i, 2, 10, QLatin1Char('0'));
            // Each preset is a subkey named with two digits, "Size_00", "Size_01" and so on. The
            // third one (i = 2) is 64 * 3 = 192 wide and 32 high. The chosen preset is a value
            // named "Size" on the parent key.
            writes.push_back({ModelSettingsKey(kind) + name.toStdU16String(),
                              {KEYVALUE::Dword(u"EH", uint32_t(64 * (i + 1))), KEYVALUE::Dword(u"EV", 32),
                               KEYVALUE::Dword(u"EHS", 0), KEYVALUE::Dword(u"EVS", 0)}});
        }
        writes.push_back({ModelSettingsKey(kind), {KEYVALUE::Dword(u"Size", uint32_t(select))}});
        ASSERT_TRUE(Store().Write(writes));
    }
    // units is the number of devices the simulated SDK reports, and so the number of lines in the
    // popup's device list. index picks the first or second camera.
    CCameraContext& AttachUsb2(int32_t kind, int32_t index = 0, int32_t units = 1)
    {
        CCameraContext& camera = theApp.m_Camera[index];
        CSimUsb2Camera* sim = InstallSimUsb2(camera, kind);
        sim->units = units;
        sim->SetAnswer("GetMaxDeviceCount", 8);
        camera.m_Type = kind;
        return camera;
    }

    CDialogTestEnvironment m_Env;
    CTempFolder m_Folder;
};

TEST_F(CameraSetDlgSTest, ListsWithOneLineOrNoneAreDisabled)
{
    AttachUsb2(96, 0, 1);
    {
        CCameraSetDlgS popup;  // first open: the one default preset
        EXPECT_EQ(popup.m_Size->count(), 1);
        EXPECT_FALSE(popup.m_Size->isEnabled());
        EXPECT_EQ(popup.m_Device->count(), 1);
        EXPECT_FALSE(popup.m_Device->isEnabled());
        EXPECT_TRUE(popup.m_Subsample->isEnabled());  // kind 96 subsamples to 1/8
        EXPECT_EQ(popup.m_Subsample->count(), 4);
    }
    // Three presets and two units now give both lists more than one line, which is what enables
    // them. The stored choice 2 is the line selected at opening.
    StorePresets(96, 3, 2);
    AttachUsb2(96, 0, 2);
    CCameraSetDlgS popup;
    EXPECT_TRUE(popup.m_Size->isEnabled());
    EXPECT_EQ(popup.m_Size->currentIndex(), 2);
    EXPECT_EQ(popup.m_Size->itemText(2), "192 x 32");
    EXPECT_TRUE(popup.m_Device->isEnabled());

    // A USB3-J5 camera lists no device; a key without "Size_00" no size.
    CCameraContext& camera = theApp.m_Camera[0];
    camera.DestroySdkObject();
    InstallSimJ5(camera, 60);
    camera.m_Type = 60;
    // The key exists here but holds no preset, which gives an empty list. That differs from the
    // first popup above, where no key had been written and one default preset was offered.
    ASSERT_TRUE(Store().Write({{ModelSettingsKey(60), {KEYVALUE::Dword(u"Size", 0)}}}));
    CCameraSetDlgS j5;
    EXPECT_EQ(j5.m_Device->count(), 0);
    EXPECT_FALSE(j5.m_Device->isEnabled());
    EXPECT_EQ(j5.m_Size->count(), 0);
    EXPECT_FALSE(j5.m_Size->isEnabled());
}

TEST_F(CameraSetDlgSTest, LinkedCamerasBothTakeASizeWithOneRestartPerChange)
{
    StorePresets(96, 3, 0);
    AttachUsb2(96, 0, 2);
    AttachUsb2(96, 1, 2);
    theApp.m_TwoCameraMode = 1;
    theApp.m_LinkFlags[LINK_CAMSET] = 1;
    CCameraSetDlgS popup;
    // Two units are attached, yet the device list stays disabled while the cameras are linked.
    EXPECT_FALSE(popup.m_Device->isEnabled());
    popup.m_Size->setCurrentIndex(1);
    popup.OnSizeSelChange(1);
    for (const CCameraContext& camera : theApp.m_Camera) {
        EXPECT_EQ(camera.m_SizeEH, 128);
        EXPECT_EQ(camera.m_SizeEV, 32);
    }
    popup.OnSubsampleSelChange(2);
    EXPECT_EQ(theApp.m_Camera[1].m_SubSample, 2);
    // Two changes, the size and the subsampling, make two restarts. One restart for each camera
    // and change would make four.
    EXPECT_EQ(m_Env.m_Main.Of(WM_RESET_CAPTURE).size(), 2u);
    // The chosen preset is written when the popup closes, so the store is read only after this
    // call.
    popup.done(1);
    uint32_t select = 0;
    EXPECT_TRUE(Store().QueryDword(ModelSettingsKey(96), u"Size", select));
    EXPECT_EQ(select, 1u);
}

TEST_F(CameraSetDlgSTest, AStoredSizeThatDoesNotFitGivesTheDefaultRegion)
{
    CCameraContext& camera = AttachUsb2(96);
    const KINDSIZE sensor = CamKind::GetSensorSize(96);
    // The first preset is 16 pixels wider than the sensor. Choosing it gives the full sensor size
    // and not a clipped or rejected region.
    ASSERT_TRUE(Store().Write({{ModelSettingsKey(96) + u"\\Size_00",
                                {KEYVALUE::Dword(u"EH", uint32_t(sensor.width + 16)), KEYVALUE::Dword(u"EV", 32)}},
                               {ModelSettingsKey(96) + u"\\Size_01", {KEYVALUE::Dword(u"EH", 64)}}}));
    CCameraSetDlgS popup;
    popup.OnSizeSelChange(0);
    EXPECT_EQ(camera.m_SizeEH, sensor.width);
    EXPECT_EQ(camera.m_SizeEV, sensor.height);
}

TEST_F(CameraSetDlgSTest, StaysOpenOverItsDroppedListAndClosesOnceThePointerLeaves)
{
    // Twelve lines make the dropped list long enough to reach below the popup, which the assertion
    // further down makes sure of.
    StorePresets(96, 12, 0);
    AttachUsb2(96);
    CCameraSetDlgS popup;
    // open() returns at once, while exec() would hold the test in its own event loop.
    popup.open();
    popup.m_Size->showPopup();
    const QWidget* list = popup.m_Size->view()->window();
    ASSERT_TRUE(list->isVisible());
    const RECT r = WindowRect(&popup);
    const QRect dropped = list->frameGeometry();
    const QPoint inList(dropped.center().x(), dropped.bottom() - 2);
    ASSERT_GE(inList.y(), r.bottom) << "the dropped list must reach below the popup";
    QCursor::setPos(inList);
    // Waiting a little over two periods lets the close timer run while the pointer is outside the
    // popup but over its list.
    PumpEvents(2 * POPUP_CLOSE_PERIOD + 20);
    EXPECT_TRUE(popup.isVisible());
    popup.m_Size->hidePopup();
    QCursor::setPos(QPoint(r.right + 200, r.bottom + 200));
    // The list is hidden and the pointer is 200 pixels away on both axes, so a single pass of the
    // handler has to close the popup, with result 1.
    popup.OnCloseTimer();
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(popup.result(), 1);
}

}  // namespace
