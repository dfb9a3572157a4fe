/*
 * Converts between the camera's exposure in seconds and a number in a selectable unit. ShowSeconds
 * picks the unit and writes the number; any change of the text runs OnTextChanged, which converts
 * back, clamps, sends and stores in m_ExposureEx. Text written by the panel takes this same path
 * once m_Initialized is set, so OnUnitChosen raises m_SkipNextChange to keep a mere change of unit
 * from sending. m_UnitCodes ties list positions to unit codes and must match the list entry for
 * entry.
 */
#include "dialogs/PartsExposureUnitDlg.h"

#include "app/ModelSettings.h"
#include "app/ZurazuzApp.h"
#include "camera/CameraContext.h"
#include "camera/CameraSettingRange.h"
#include "dialogs/ControlIds.h"
#include "dialogs/DialogControls.h"
#include "dialogs/DropList.h"
#include "dialogs/ExposureText.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimerEvent>
#include <algorithm>

namespace {

constexpr int32_t IDD_PARTS_EXPOSURE_UNIT = 10019;
constexpr int kExposureUnitLabelId = 14076;
constexpr int kExposureUnitEditId = 14047;
constexpr int kUnitsId = 11025;
constexpr int kExposureUnitRangeId = 11027;
constexpr int kExposureUnitFollowPeriod = 500;  // ms
constexpr int kExposureUnitRangeTextId = 16000;
// String ids of the unit names by unit code.
constexpr uint32_t kUnitNameIds[4] = {16007, 16005, 16006, 16008};

std::string UnitName(int32_t unit)
{
    // The clamp keeps the index inside the four-entry table: a code of -1 uses entry 0 and a code
    // of 7 uses entry 3.
    return theApp.LoadText(kUnitNameIds[std::clamp(unit, 0, 3)]).toStdString();
}

}  // namespace

CPartsExposureUnitDlg::CPartsExposureUnitDlg(QWidget* parent)
    : CPartsBaseDlg(IDD_PARTS_EXPOSURE_UNIT, QSize(197, 42), parent)
{
}

CPartsExposureUnitDlg::~CPartsExposureUnitDlg()
{
    if (m_Timer)
        killTimer(m_Timer);
}

int CPartsExposureUnitDlg::IsAvailable()
{
    CCameraContext& camera = Camera();
    // Support for seconds is not enough by itself; the camera must also be a J5 kind or this one
    // further kind.
    if (!camera.IsJ5Kind() && camera.m_Kind != CAMKIND_Q75REDE_KEZ)
        return 0;
    return camera.IsExposureTimeSecSupported() ? 1 : 0;
}

double CPartsExposureUnitDlg::CurrentSeconds()
{
    double seconds = 0.0;
    return Camera().GetExposureTimeSec(&seconds) ? seconds : 0.0;
}

void CPartsExposureUnitDlg::OnInitDialog()
{
    CCameraContext& camera = Camera();
    PlaceControl(MakeLabel(this, LangText("シャッタースピード", "Shutter speed"), kExposureUnitLabelId), 5, 4, 100, 8);
    m_Edit = new QLineEdit(this);
    m_Edit->setObjectName(QString::number(kExposureUnitEditId));
    m_Edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    PlaceControl(m_Edit, 5, 14, 80, 14);
    m_Units = MakeDropList(this, kUnitsId, {});
    PlaceControl(m_Units, 90, 14, 40, 14);
    m_Range = MakeLabel(this, LangText("設定範囲", "Range"), kExposureUnitRangeId);
    PlaceControl(m_Range, 5, 31, 187, 8);

    const double minimum = camera.GetExposureTimeSecMin(), maximum = camera.GetExposureTimeSecMax();
    for (int32_t unit : ExposureUnitsOfRange(minimum, maximum)) {
        m_Units->addItem(QString::fromStdString(UnitName(unit)));
        // Pushed together with the list entry, so that a list position is also an index into
        // m_UnitCodes.
        m_UnitCodes.push_back(unit);
    }
    m_Units->setCurrentIndex(-1);
    // Runs before textChanged is connected, so showing the first value sends nothing to the
    // camera.
    ShowSeconds(CurrentSeconds());
    const std::string names[4] = {UnitName(0), UnitName(1), UnitName(2), UnitName(3)};
    m_Range->setText(QString::fromStdString(
        ExposureRangeText(theApp.LoadText(kExposureUnitRangeTextId).toStdString(), minimum, maximum, names)));
    connect(m_Edit, &QLineEdit::textChanged, this, [this] {
        if (m_Initialized)
            OnTextChanged();
    });
    // activated reports only a user's choice; the index set by ShowSeconds does not come through
    // here.
    connect(m_Units, &QComboBox::activated, this, &CPartsExposureUnitDlg::OnUnitChosen);
    if (camera.m_AutoIris == 1)
        m_Timer = startTimer(kExposureUnitFollowPeriod);
    m_Initialized = 1;
}

void CPartsExposureUnitDlg::WriteText(const QString& text)
{
    // setText emits nothing when the text is unchanged, so the signal is raised by hand. Otherwise
    // m_SkipNextChange could stay set after OnUnitChosen and swallow the next number the user
    // types.
    if (m_Edit->text() == text)
        emit m_Edit->textChanged(text);
    else
        m_Edit->setText(text);
}

void CPartsExposureUnitDlg::ShowSeconds(double seconds)
{
    const int32_t unit = ExposureUnitOf(seconds);
    const auto found = std::find(m_UnitCodes.begin(), m_UnitCodes.end(), unit);
    // The unit is selected before the text is written, because OnTextChanged reads the number in
    // the selected unit; the other way round it would use the old one. With codes {1, 2}, unit 2
    // selects position 1, and a unit outside the list gives -1.
    m_Units->setCurrentIndex(found == m_UnitCodes.end() ? -1 : int(found - m_UnitCodes.begin()));
    WriteText(QString::fromStdString(ExposureNumberText(ExposureInUnit(seconds, unit))));
}

void CPartsExposureUnitDlg::OnUnitChosen(int position)
{
    if (position < 0 || size_t(position) >= m_UnitCodes.size())
        return;
    // Starts from the camera's exposure and not from the edit, so a half-typed number has no
    // effect on the result.
    const double shown = ExposureInUnit(CurrentSeconds(), m_UnitCodes[size_t(position)]);
    // Must be set before WriteText, which causes the change within the call.
    m_SkipNextChange = 1;
    WriteText(QString::fromStdString(ExposureNumberText(shown)));
}

void CPartsExposureUnitDlg::OnTextChanged()
{
    if (m_SkipNextChange) {
        m_SkipNextChange = 0;
        return;
    }
    const int position = m_Units->currentIndex();
    double typed = 0.0;
    // An empty or unreadable number, or no selected unit, leaves the camera and m_ExposureEx as
    // they were.
    if (position < 0 || size_t(position) >= m_UnitCodes.size()
        || !ParseExposureDecimal(m_Edit->text().toStdString(), &typed))
        return;
    // The limits are applied after conversion to seconds, so they do not depend on the unit.
    const double seconds = ClampExposureSeconds(Camera(), ExposureFromUnit(typed, m_UnitCodes[size_t(position)]));
    Camera().SetExposureTimeSec(seconds);
    Camera().m_ExposureEx = seconds;
}

void CPartsExposureUnitDlg::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_Timer) {
        CPartsBaseDlg::timerEvent(event);
        return;
    }
    // The reading goes straight into m_ExposureEx, which RefreshControls shows. If the camera
    // gives no value, the panel is not rewritten.
    if (Camera().GetExposureTimeSec(&Camera().m_ExposureEx))
        RefreshControls();
}

int CPartsExposureUnitDlg::RefreshControls()
{
    ShowSeconds(Camera().m_ExposureEx);
    return 1;
}

void CPartsExposureUnitDlg::SetDefault()
{
    CCameraContext& camera = Camera();
    const double seconds = DefaultExposureSeconds(camera);
    // If the camera refuses the default, the display and the stored exposure keep their values.
    if (!camera.SetExposureTimeSec(seconds))
        return;
    ShowSeconds(seconds);
    // Comes after ShowSeconds, whose text change can store a value parsed back from the formatted
    // number; this puts the unrounded default in its place.
    camera.m_ExposureEx = seconds;
}

void CPartsExposureUnitDlg::EnableControls(int enable)
{
    EnableControlIds(this, {kExposureUnitEditId, kUnitsId}, enable != 0);
}
