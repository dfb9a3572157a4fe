/*
 * Uses the exposure value itself as the list index in both directions: a chosen entry is stored
 * and sent as that number, and RefreshControls selects the entry whose index equals the stored
 * exposure. A 500 ms timer repeats the refresh if the automatic iris was in mode 1 when the panel
 * was built.
 */
#include "dialogs/PartsExposureSelectDlg.h"

#include "camera/CameraContext.h"
#include "dialogs/DialogControls.h"
#include "dialogs/DropList.h"

#include <QComboBox>
#include <QTimerEvent>

namespace {

constexpr int32_t IDD_PARTS_EXPOSURE_SELECT = 10017;
constexpr int kExposureSelectListId = 11020;
constexpr int kExposureSelectFollowPeriod = 500;  // ms

}  // namespace

CPartsExposureSelectDlg::CPartsExposureSelectDlg(QWidget* parent)
    : CPartsBaseDlg(IDD_PARTS_EXPOSURE_SELECT, QSize(197, 24), parent)
{
}

CPartsExposureSelectDlg::~CPartsExposureSelectDlg()
{
    if (m_Timer)
        killTimer(m_Timer);
}

void CPartsExposureSelectDlg::OnInitDialog()
{
    m_List = MakeDropList(this, kExposureSelectListId, {});
    PlaceControl(m_List, 5, 5, 100, 14);
    // activated is emitted for a user's choice only, so setCurrentIndex in a refresh does not send
    // the exposure back.
    connect(m_List, &QComboBox::activated, this, &CPartsExposureSelectDlg::OnEntryChosen);
    if (Camera().m_AutoIris == 1)
        m_Timer = startTimer(kExposureSelectFollowPeriod);
    m_Initialized = 1;
}

void CPartsExposureSelectDlg::OnEntryChosen(int entry)
{
    CCameraContext& camera = Camera();
    // The sign is tested before the casts, since uint32_t(-1) would become 4294967295. Both limits
    // are allowed: in a range of 2 to 10, entries 2 and 10 pass and entry 1 is dropped.
    if (entry < 0 || uint32_t(entry) < camera.GetExposureTimeMin() || uint32_t(entry) > camera.GetExposureTimeMax())
        return;
    StoreSharedSetting(camera.m_Exposure, entry);
    camera.SetExposureTime(uint32_t(entry));
}

void CPartsExposureSelectDlg::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_Timer)
        RefreshControls();
    else
        CPartsBaseDlg::timerEvent(event);
}

int CPartsExposureSelectDlg::RefreshControls()
{
    m_List->setCurrentIndex(LoadSharedSetting(Camera().m_Exposure));
    return 1;
}

void CPartsExposureSelectDlg::SetDefault()
{
    CCameraContext& camera = Camera();
    StoreSharedSetting(camera.m_Exposure, int32_t(camera.GetDefaultExposureTime()));
    m_List->setCurrentIndex(camera.m_Exposure);
}

void CPartsExposureSelectDlg::EnableControls(int enable)
{
    m_List->setEnabled(enable != 0);
}
