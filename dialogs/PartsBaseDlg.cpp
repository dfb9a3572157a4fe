/*
 * Keeps the slider, edit and spin button of a panel row in step, with the edit as the one path for
 * changes. A user's slider move writes the edit, the edit's textChanged calls OnEditChange, and
 * the panel moves the slider back quietly, which ends the loop. Create must follow construction,
 * because it calls the virtual OnInitDialog. Until that sets m_Initialized, edit writes fill the
 * controls without reaching the panel's handler.
 */
#include "dialogs/PartsBaseDlg.h"

#include "app/DialogUnits.h"
#include "app/ZurazuzApp.h"
#include "dialogs/DialogControls.h"
#include "dialogs/SpinButtonCtrl.h"
#include "dialogs/TrackBar.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <algorithm>

namespace {

constexpr int kMaxPage = 10000;
constexpr const char* kHookedProperty = "zmRowHooked";
constexpr const char* kSliderProperty = "zmRowSlider";

}  // namespace

// The camera is fixed here from the one active at construction; a later switch of the active
// camera does not move the panel to it. The mask keeps the index at 0 or 1.
CPartsBaseDlg::CPartsBaseDlg(int32_t templateId, QSize templateSize, QWidget* parent)
    : QWidget(parent), m_CameraIndex(theApp.m_ActiveCamera & 1), m_TemplateId(templateId),
      m_TemplateSize(templateSize)
{
    setObjectName(QString::number(templateId));
    hide();
}

void CPartsBaseDlg::Create()
{
    const DIALOGBASEUNITS units = DialogBaseUnits(font());
    setFixedSize(DluToPixelsX(units, m_TemplateSize.width()), DluToPixelsY(units, m_TemplateSize.height()));
    OnInitDialog();
}

CCameraContext& CPartsBaseDlg::Camera() const
{
    return theApp.m_Camera[m_CameraIndex & 1];
}

void CPartsBaseDlg::PlaceControl(QWidget* control, int x, int y, int width, int height) const
{
    control->setGeometry(DluRect(DialogBaseUnits(font()), x, y, width, height));
}

void CPartsBaseDlg::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // Accepting the event keeps the key from travelling on to the parent widget.
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

int CPartsBaseDlg::SetupSliderRow(int sliderId, int editId, int spinId, int min, int max, int position, int tick)
{
    auto* slider = Control<CTrackBar>(sliderId);
    auto* edit = Control<QLineEdit>(editId);
    if (slider) {
        {
            // A new range can shift the slider's value, and that signal would write the edit as if
            // the user had moved it.
            const QSignalBlocker blocker(slider);
            slider->setRange(min, max);
        }
        slider->SetTic(tick);
        slider->SetPosQuiet(position);
        // The subtraction is done in 64 bits because a wide int range could overflow. A range of 0
        // to 400 gives a page of 80; 0 to 3 gives 0, raised to 1.
        const int64_t page = (int64_t(max) - int64_t(min)) / 5;
        slider->setPageStep(int(std::clamp<int64_t>(page, 1, kMaxPage)));
    }
    if (auto* spin = Control<CSpinButtonCtrl>(spinId)) {
        spin->SetRange32(min, max);
        if (!spin->Buddy())
            spin->SetBuddy(edit);
        spin->SetPos32(position);
    }
    if (edit) {
        // Hooked before the write, so on an initialised panel the write below already reaches
        // OnEditChange.
        HookRow(slider, edit, editId);
        WriteEditInt(editId, position);
    }
    return 1;
}

void CPartsBaseDlg::HookRow(CTrackBar* slider, QLineEdit* edit, int editId)
{
    // Panels set up their rows again on every refresh; without this mark each pass would add
    // another set of connections.
    if (edit->property(kHookedProperty).toBool())
        return;
    edit->setProperty(kHookedProperty, true);
    if (slider)
        edit->setProperty(kSliderProperty, slider->objectName().toInt());
    connect(edit, &QLineEdit::textChanged, this, [this, editId] {
        if (m_Initialized)
            OnEditChange(editId);
    });
    connect(edit, &QLineEdit::editingFinished, this, [this, editId] { ShowClamped(editId); });
    // Program moves of the slider are quiet: only the user's reach here.
    if (slider)
        connect(slider, &QSlider::valueChanged, this, [this, editId](int value) {
            if (m_Initialized)
                WriteEditInt(editId, value);
        });
}

int CPartsBaseDlg::SetupSettingRow(int sliderId, int editId, int spinId, CAMERASETTING setting, int position,
                                   int tick)
{
    const SETTINGRANGE range = CameraSettingRange(Camera(), setting);
    return SetupSliderRow(sliderId, editId, spinId, range.Min, range.Max, position, tick);
}

bool CPartsBaseDlg::RowSetting(int editId, CAMERASETTING setting, int32_t* value) const
{
    const auto* edit = Control<QLineEdit>(editId);
    int64_t typed = 0;
    // A 64-bit result leaves room for numbers beyond int32_t, which are then clamped to the
    // setting's range.
    if (!edit || !ParseDlgNumber(edit->text(), &typed))
        return false;
    *value = ClampCameraSetting(Camera(), setting, typed);
    return true;
}

int CPartsBaseDlg::SetSliderPos(int sliderId, int position)
{
    if (auto* slider = Control<CTrackBar>(sliderId))
        slider->SetPosQuiet(position);
    return 1;
}

int32_t CPartsBaseDlg::RowValue(int editId) const
{
    const auto* edit = Control<QLineEdit>(editId);
    if (!edit)
        return 0;
    const int32_t value = EditInt(edit);
    for (const CSpinButtonCtrl* spin : findChildren<CSpinButtonCtrl*>()) {
        // The spin may hold its bounds in reverse order, and std::clamp needs the lower one first.
        // With 0 to 400, a typed 999 gives 400.
        if (spin->Buddy() == edit)
            return std::clamp(value, std::min(spin->Lower(), spin->Upper()), std::max(spin->Lower(), spin->Upper()));
    }
    // An edit hooked without a slider has no such property; the id is then 0, Control returns null
    // and the value stays unclamped.
    if (const auto* slider = Control<CTrackBar>(edit->property(kSliderProperty).toInt()))
        return std::clamp(value, slider->minimum(), slider->maximum());
    return value;
}

// Runs when editing ends, not on each keystroke, so a half-typed number is left alone. With a
// range of 0 to 400, a typed 999 becomes 400 on leaving the edit.
void CPartsBaseDlg::ShowClamped(int editId)
{
    auto* edit = Control<QLineEdit>(editId);
    int32_t typed = 0;
    if (!edit || !ParseDlgInt(edit->text(), &typed))
        return;
    const int32_t value = RowValue(editId);
    if (value == typed)
        return;
    // RowValue already clamps for its callers, so only the shown text changes here and no second
    // change needs reporting.
    const QSignalBlocker blocker(edit);
    SetEditInt(edit, value);
}

void CPartsBaseDlg::WriteEditInt(int editId, int32_t value)
{
    auto* edit = Control<QLineEdit>(editId);
    if (!edit)
        return;
    const QString text = QString::number(value);
    // setText with the same text emits nothing, so the signal is raised by hand to make the change
    // handling run.
    if (edit->text() == text)
        emit edit->textChanged(text);
    else
        edit->setText(text);
}
