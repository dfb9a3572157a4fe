/*
 * Switches a camera's long exposure mode through one bit of an FPGA register and edits the
 * exposure time in milliseconds. The time only goes into the camera record, while a click on the
 * box also updates the register and the start tick kept in the camera's image window.
 * RefreshControls reuses the click handler to bring register and window into line with the record.
 */
#include "dialogs/PartsLongexposureDlg.h"

#include "camera/CameraContext.h"
#include "dialogs/ControlIds.h"
#include "dialogs/DialogControls.h"
#include "dialogs/ImageWindowLookup.h"
#include "dialogs/NumberEdit.h"
#include "dialogs/SpinButtonCtrl.h"
#include "platform/MessageBox.h"
#include "platform/TickCount.h"
#include "view/ImageDlg.h"

#include <QCheckBox>
#include <QSignalBlocker>

namespace {

constexpr int32_t IDD_PARTS_LONGEXPOSURE = 10005;
constexpr int kModeId = 11009;
constexpr int kLongexposureEditId = 14053;
constexpr int kLongexposureSpinId = 14054;
constexpr uint32_t kModeRegister = 0x14;
constexpr uint32_t kModeBit = 0x08;
constexpr int32_t kDefaultTime = 1000;  // ms

}  // namespace

CPartsLongexposureDlg::CPartsLongexposureDlg(QWidget* parent)
    : CPartsBaseDlg(IDD_PARTS_LONGEXPOSURE, QSize(197, 22), parent)
{
}

int CPartsLongexposureDlg::IsAvailable()
{
    const int32_t kind = Camera().m_Kind;
    return kind == CAMKIND_Y26ZELT || kind == CAMKIND_Y42ZELT;
}

void CPartsLongexposureDlg::OnInitDialog()
{
    m_Mode = MakeCheckBox(this, kModeId, LangText("長時間露光モード（ミリ秒）", "Long exposure (ms)"));
    PlaceControl(m_Mode, 5, 6, 118, 10);
    PlaceControl(new CNumberEdit(kLongexposureEditId, this), 126, 4, 50, 14);
    PlaceControl(new CSpinButtonCtrl(kLongexposureSpinId, this), 176, 4, 11, 14);
    connect(m_Mode, &QCheckBox::clicked, this, &CPartsLongexposureDlg::OnModeClicked);
    SetupControls();
    m_Initialized = 1;
}

void CPartsLongexposureDlg::SetupControls()
{
    CCameraContext& camera = Camera();
    SetupSliderRow(0, kLongexposureEditId, kLongexposureSpinId, 1, 10000, camera.m_LongExpTime, 100);
    const QSignalBlocker blocker(m_Mode);
    m_Mode->setChecked(camera.m_LongExpFlg != 0);
}

void CPartsLongexposureDlg::OnEditChange(int editId)
{
    if (editId == kLongexposureEditId)
        StoreSharedSetting(Camera().m_LongExpTime, RowValue(kLongexposureEditId));
}

void CPartsLongexposureDlg::OnModeClicked()
{
    CCameraContext& camera = Camera();
    const bool on = m_Mode->isChecked();
    StoreSharedSetting(camera.m_LongExpFlg, on ? 1 : 0);
    int32_t ok = 1;
    uint32_t value = camera.Fpga_ReadRegister(kModeRegister, &ok);
    // A failed read ends here, because the write below has to keep the register's other bits.
    if (!ok) {
        MessageBoxW(this, QStringLiteral("Fpga_ReadRegister"), QString(), MB_OK);
        return;
    }
    // There may be no window for the camera; the register is then changed all the same.
    CImageDlg* window = ImageWindowOfCamera(m_CameraIndex);
    if (on) {
        if (window)
            window->m_LongExpStart = GetTickCount();
        value |= kModeBit;
    } else {
        if (window) {
            window->m_LongExpStart = 0;
            window->m_LongExpPending = 0;
        }
        // ~ binds tighter than &, so the mask is 0xFFF7: it clears the mode bit and also drops
        // everything above bit 15. A value of 0x001C becomes 0x0014.
        value &= ~kModeBit & 0xFFFF;
    }
    if (!camera.Fpga_WriteRegister(kModeRegister, value))
        MessageBoxW(this, QStringLiteral("Fpga_WriteRegister"), QString(), MB_OK);
}

int CPartsLongexposureDlg::RefreshControls()
{
    // SetupControls must come first, since OnModeClicked takes the state from the box. With the
    // mode on, this also starts the window's tick anew.
    SetupControls();
    OnModeClicked();
    return 1;
}

void CPartsLongexposureDlg::SetDefault()
{
    // Only the time returns to its default; the mode and its register bit stay as they are.
    StoreSharedSetting(Camera().m_LongExpTime, kDefaultTime);
    WriteEditInt(kLongexposureEditId, kDefaultTime);
}

void CPartsLongexposureDlg::EnableControls(int enable)
{
    EnableControlIds(this, {kLongexposureEditId, kLongexposureSpinId}, enable != 0);
}
