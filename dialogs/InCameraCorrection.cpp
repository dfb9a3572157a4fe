/*
 * Translates between a camera's defect threshold and three strengths, and drives the controls that
 * show them on a panel. J5ObjectOf gates the access to the device, so other cameras fall through
 * to null checks. CreateControls has to run before SetUp, which finds the controls by id; the
 * switch itself is not made here and must already be on the panel. Afterwards OnSwitch and OnLevel
 * carry the user's changes to the camera.
 */
#include "dialogs/InCameraCorrection.h"

#include "app/DialogUnits.h"
#include "app/ZurazuzApp.h"
#include "camera/CameraContext.h"
#include "dialogs/DialogControls.h"
#include "dialogs/DropList.h"
#include "dialogs/NumberEdit.h"
#include "dialogs/PartsBaseDlg.h"
#include "drivers/j5/RadUvaU3J5Base.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

constexpr double kHighShare = 0.2;
constexpr double kMidShare = 0.6;

// Subtracts in double, since the distance between two int32_t values may not fit in an int32_t.
double Span(int32_t min, int32_t max)
{
    return double(max) - double(min);
}

}  // namespace

// For a range of 0 to 255 High gives 51, Mid 153 and Low 255; fractions are cut off by the cast.
int64_t DefectThresholdOfLevel(int32_t min, int32_t max, int32_t index)
{
    if (index == DEFECT_LEVEL_HIGH)
        return int64_t(double(min) + Span(min, max) * 20 / 100);
    if (index == DEFECT_LEVEL_MID)
        return int64_t(double(min) + Span(min, max) * 60 / 100);
    return max;
}

// The boundaries belong to the stronger level: in a range of 0 to 255, thresholds up to 51 show
// High, 52 to 153 Mid and higher ones Low.
int32_t DefectLevelOfThreshold(int32_t min, int32_t max, int64_t threshold)
{
    const double t = double(threshold);
    if (t <= double(min) + Span(min, max) * kHighShare)
        return DEFECT_LEVEL_HIGH;
    if (t <= double(min) + Span(min, max) * kMidShare)
        return DEFECT_LEVEL_MID;
    return DEFECT_LEVEL_LOW;
}

bool DefectThresholdInRange(int32_t min, int32_t max, int64_t threshold)
{
    // As an unsigned number -1 becomes 4294967295, so it is refused for a range of 0 to 255.
    const uint32_t t = uint32_t(threshold);
    return uint32_t(min) <= t && t <= uint32_t(max);
}

// The pointer is borrowed; the camera context keeps the object.
CRadUvaU3J5Base* J5ObjectOf(CCameraContext& camera)
{
    return camera.IsJ5Kind() ? camera.m_pJ5.get() : nullptr;
}

bool HasInCameraCorrection(CCameraContext& camera)
{
    CRadUvaU3J5Base* j5 = J5ObjectOf(camera);
    return j5 && j5->IsDefectPixelCorrectionAvailable();
}

CInCameraCorrection::CInCameraCorrection(CPartsBaseDlg& panel, int switchId, int listId, int editId, int textId)
    : m_Panel(panel), m_SwitchId(switchId), m_ListId(listId), m_EditId(editId), m_TextId(textId)
{
}

CCameraContext& CInCameraCorrection::Camera() const
{
    // Looked up at each call, so a changed m_CameraIndex of the panel takes effect at once.
    return theApp.m_Camera[m_Panel.m_CameraIndex & 1];
}

void CInCameraCorrection::CreateControls(int listX, int listY, int editY)
{
    const DIALOGBASEUNITS units = DialogBaseUnits(m_Panel.font());
    QComboBox* list = MakeDropList(&m_Panel, m_ListId, {});
    list->setGeometry(DluRect(units, listX, listY, 50, 14));
    // QComboBox emits activated only for a choice by the user, so the setCurrentIndex in SetUp
    // does not write a threshold back to the camera.
    QObject::connect(list, &QComboBox::activated, &m_Panel, [this] { OnLevel(); });
    (new CNumberEdit(m_EditId, &m_Panel))->setGeometry(DluRect(units, 8, editY, 50, 12));
    MakeLabel(&m_Panel, QString(), m_TextId)->setGeometry(DluRect(units, 62, editY + 2, 90, 9));
}

void CInCameraCorrection::SetUp()
{
    CCameraContext& camera = Camera();
    CRadUvaU3J5Base* j5 = J5ObjectOf(camera);
    const int32_t on = j5 ? j5->GetDefectPixelCorrection() : 0;
    StoreSharedSetting(camera.m_InnerMaskFilterOn, on);
    m_Panel.Control<QCheckBox>(m_SwitchId)->setChecked(on != 0);
    auto* list = m_Panel.Control<QComboBox>(m_ListId);
    // Without a threshold the three level controls disappear, but the switch stays usable.
    if (!j5 || !j5->IsDefectPixelThresholdAvailable()) {
        for (int id : {m_ListId, m_EditId, m_TextId})
            m_Panel.Control<QWidget>(id)->hide();
        return;
    }
    EnableLevel(on != 0);
    int32_t threshold = 0;
    j5->GetDefectPixelThreshold(&threshold);
    SetEditInt(m_Panel.Control<QLineEdit>(m_EditId), threshold);
    // Cleared first so that a repeated SetUp does not add the strengths twice. Their order must
    // match the DEFECT_LEVEL values, because OnLevel passes the row as the level.
    list->clear();
    list->insertItems(0, {QStringLiteral("High"), QStringLiteral("Mid"), QStringLiteral("Low")});
    const int32_t min = j5->GetDefectPixelThresholdMin(nullptr);
    const int32_t max = j5->GetDefectPixelThresholdMax(nullptr);
    m_Panel.Control<QLabel>(m_TextId)->setText(QStringLiteral("(%1 - %2)").arg(min).arg(max));
    list->setCurrentIndex(DefectLevelOfThreshold(min, max, threshold));
}

void CInCameraCorrection::EnableLevel(bool enable)
{
    for (int id : {m_ListId, m_EditId, m_TextId})
        m_Panel.Control<QWidget>(id)->setEnabled(enable);
}

void CInCameraCorrection::OnSwitch(bool on)
{
    CCameraContext& camera = Camera();
    // Stored before the null check, so the setting follows the switch even when there is no
    // USB3-J5 object.
    StoreSharedSetting(camera.m_InnerMaskFilterOn, on ? 1 : 0);
    CRadUvaU3J5Base* j5 = J5ObjectOf(camera);
    if (!j5)
        return;
    j5->SetDefectPixelCorrection(on ? 1 : 0);
    if (j5->IsDefectPixelThresholdAvailable())
        EnableLevel(on);
}

void CInCameraCorrection::OnLevel()
{
    CCameraContext& camera = Camera();
    CRadUvaU3J5Base* j5 = J5ObjectOf(camera);
    if (!m_Panel.m_Initialized || !j5 || !j5->IsDefectPixelThresholdAvailable())
        return;
    const int32_t min = j5->GetDefectPixelThresholdMin(nullptr);
    const int32_t max = j5->GetDefectPixelThresholdMax(nullptr);
    const int64_t threshold = DefectThresholdOfLevel(min, max, m_Panel.Control<QComboBox>(m_ListId)->currentIndex());
    if (DefectThresholdInRange(min, max, threshold))
        camera.SetDefectPixelThreshold(int32_t(threshold));
}
