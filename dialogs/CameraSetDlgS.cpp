/*
 * Works on the settings of one camera directly: each handler turns the picked row into a setting
 * value, stores it and calls Changed, so there is nothing to confirm or undo. The constructor
 * builds the lists, fills them, places the window and starts the close timer; from then on the
 * handlers and OnCloseTimer drive it. Colour, size and subsampling are copied to the linked camera
 * if there is one, while the device number stays with the camera being edited. The preset table
 * carries the chosen size row from OnSizeSelChange to done.
 */
#include "dialogs/CameraSetDlgS.h"

#include "app/AppMessages.h"
#include "app/ModelSettings.h"
#include "app/ZurazuzApp.h"
#include "camera/CameraContext.h"
#include "dialogs/CameraModeLists.h"
#include "dialogs/DialogControls.h"
#include "dialogs/PopupPlacement.h"
#include "platform/KeyStore.h"
#include "platform/WideText.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

CCameraSetDlgS::CCameraSetDlgS(QWidget* parent)
    : CPopupDlg(115, POPUP_GRACE_PICKER, true, parent), m_Table(std::make_unique<SIZEPRESETS>())
{
    SetEnterCloses(true);
    CreateControls();
    OnInitDialog();
}

CCameraSetDlgS::~CCameraSetDlgS() = default;

void CCameraSetDlgS::CreateControls()
{
    auto* grid = new QGridLayout(this);
    const char* labels[4][2] = {{"デバイス番号(&D):", "&Device:"},
                                {"色空間(&C):", "&Color:"},
                                {"出力サイズ(&S):", "Output &size:"},
                                {"サブサンプル(&S):", "Sub&sample:"}};
    QComboBox** boxes[4] = {&m_Device, &m_Color, &m_Size, &m_Subsample};
    const int ids[4] = {4513, 4500, 4501, 4508};
    for (int i = 0; i < 4; ++i) {
        *boxes[i] = MakeComboBox(this, ids[i]);
        QLabel* label = MakeLabel(this, LangText(labels[i][0], labels[i][1]));
        label->setBuddy(*boxes[i]);
        grid->addWidget(label, i, 0);
        grid->addWidget(*boxes[i], i, 1);
    }
    // The activated signal comes only from a user's choice, so filling the lists in OnInitDialog
    // stores nothing and resets no capture.
    connect(m_Device, &QComboBox::activated, this, &CCameraSetDlgS::OnDeviceSelChange);
    connect(m_Color, &QComboBox::activated, this, &CCameraSetDlgS::OnColorSelChange);
    connect(m_Size, &QComboBox::activated, this, &CCameraSetDlgS::OnSizeSelChange);
    connect(m_Subsample, &QComboBox::activated, this, &CCameraSetDlgS::OnSubsampleSelChange);
}

CCameraContext& CCameraSetDlgS::Camera() const
{
    // The mask keeps the index at 0 or 1; an index of 3 would give camera 1.
    return theApp.m_Camera[m_CameraIndex & 1];
}

void CCameraSetDlgS::OnInitDialog()
{
    // Copied once, so the popup keeps editing this camera even if the active one changes while it
    // is open.
    m_CameraIndex = theApp.m_ActiveCamera & 1;
    CCameraContext& camera = Camera();
    // Without an SDK object, or with kind -1, the device list stays empty and the count test below
    // disables it.
    if (camera.HasSdkObject() && camera.m_Kind != -1) {
        const QStringList devices = DeviceLines(camera, PRESETRULES::Popup);
        FillComboBox(m_Device, devices, camera.m_Device);
    }
    m_Device->setEnabled(m_Device->count() >= 2 && !theApp.m_TwoCameraMode);

    QStringList colors;
    for (int32_t type : ColorTypes(camera, PRESETRULES::Popup))
        colors << ColorLineText(type);
    FillComboBox(m_Color, colors, camera.m_Color < colors.size() ? camera.m_Color : 0);

    CKeyStore store(UserKeysPath(TextView(theApp.m_DataFolder)));
    LoadSizePresets(store, camera, PRESETRULES::Popup, *m_Table);
    FillComboBox(m_Size, SizeLines(*m_Table, false), m_Table->Select);
    m_Size->setEnabled(m_Size->count() >= 2);

    FillComboBox(m_Subsample, SubsampleTexts(camera, PRESETRULES::Popup),
                 SubsampleIndexOfCode(camera, PRESETRULES::Popup, camera.m_SubSample));
    m_Subsample->setEnabled(GetSubsampleLevel(camera.m_Type) != 0);
    // The window takes its final size before it is placed, and the timer starts last, so the
    // pointer is first tested against the placed popup.
    adjustSize();
    PlacePopupAtCursor(this);
    StartCloseTimer();
}

int32_t CCameraSetDlgS::GetSelectedColorType() const
{
    return ColorTypeOfText(m_Color->currentText());
}

void CCameraSetDlgS::Changed()
{
    SendMessageW(theApp.m_pMainWnd.data(), WM_RESET_CAPTURE);
}

void CCameraSetDlgS::OnDeviceSelChange(int index)
{
    StoreSharedSetting(Camera().m_Device, index);
    Changed();
}

void CCameraSetDlgS::OnColorSelChange(int)
{
    // The type is read back from the row's text, not from the row number, which is why the index
    // goes unused.
    const int32_t type = GetSelectedColorType();
    StoreSharedSetting(Camera().m_Color, type);
    if (CCameraContext* linked = LinkedCameraOf(m_CameraIndex))
        StoreSharedSetting(linked->m_Color, type);
    Changed();
}

void CCameraSetDlgS::OnSizeSelChange(int index)
{
    // Remembered here because done saves this row when the popup ends.
    m_Table->Select = index;
    const SIZEPRESET preset = UsablePreset(*m_Table, index, Camera());
    CCameraContext* linked = LinkedCameraOf(m_CameraIndex);
    // The linked entry is null when no camera is linked, hence the test inside the loop.
    for (CCameraContext* camera : {&Camera(), linked}) {
        if (!camera)
            continue;
        StoreSharedSetting(camera->m_SizeEH, preset.EH);
        StoreSharedSetting(camera->m_SizeEV, preset.EV);
        StoreSharedSetting(camera->m_SizeEHS, preset.EHS);
        StoreSharedSetting(camera->m_SizeEVS, preset.EVS);
    }
    Changed();
}

void CCameraSetDlgS::OnSubsampleSelChange(int index)
{
    const int32_t code = SubsampleCodeForIndex(Camera(), PRESETRULES::Popup, index);
    StoreSharedSetting(Camera().m_SubSample, code);
    if (CCameraContext* linked = LinkedCameraOf(m_CameraIndex))
        StoreSharedSetting(linked->m_SubSample, code);
    Changed();
}

void CCameraSetDlgS::OnCloseTimer()
{
    if (!isVisible() || !CursorLeftWindow(this, POPUP_GRACE_PICKER))
        return;
    // A dropped-down list is a window of its own and can reach beyond the popup, so a pointer over
    // it must not count as having left.
    if (DroppedListHoldsCursor(m_Size) || DroppedListHoldsCursor(m_Subsample))
        return;
    done(1);
}

void CCameraSetDlgS::done(int result)
{
    StopCloseTimer();
    // The flag lets a repeated call of done save the selection only once.
    if (!m_Stored) {
        m_Stored = true;
        CKeyStore store(UserKeysPath(TextView(theApp.m_DataFolder)));
        SaveSelectedSize(store, Camera().m_Type, m_Table->Select);
    }
    CPopupDlg::done(result);
}
