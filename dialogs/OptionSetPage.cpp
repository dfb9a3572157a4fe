/*
 * Links number edits to their spins and list lines to stored values for the option pages. The Bind
 * functions load a stored value while the edit's signals are blocked. After that the Changed
 * functions carry typed text to the spin, SecondsSpinMoved carries the spin's position back to the
 * edit, and SpinMilliseconds turns the position into the value to store.
 */
#include "dialogs/OptionSetPage.h"

#include "dialogs/DialogControls.h"
#include "dialogs/OptionSetRules.h"
#include "dialogs/SpinButtonCtrl.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <algorithm>

namespace {

// Works whichever way round the spin's bounds stand, because std::clamp is undefined when its low
// bound exceeds its high one.
int32_t KeepInRange(const CSpinButtonCtrl* spin, int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, std::min(spin->Lower(), spin->Upper()),
                                       std::max(spin->Lower(), spin->Upper())));
}

}  // namespace

QRadioButton* MakeRadioButton(QWidget* parent, int id, const QString& text)
{
    auto* radio = new QRadioButton(text, parent);
    radio->setObjectName(QString::number(id));
    return radio;
}

void SelectListValue(QComboBox* list, int32_t value, int32_t first)
{
    const QSignalBlocker blocker(list);
    list->setCurrentIndex(ListLineOfValue(value, first, int32_t(list->count())));
}

int32_t ListValue(const QComboBox* list, int32_t first)
{
    return std::max(list->currentIndex(), 0) + first;
}

QHBoxLayout* MakeSpinRow(QWidget* parent, const QString& label, QLineEdit* edit, CSpinButtonCtrl* spin,
                         const QString& unit)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    row->addWidget(MakeLabel(parent, label));
    row->addSpacing(6);
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);
    row->addWidget(edit);
    row->addWidget(spin);
    row->addSpacing(4);
    row->addWidget(MakeLabel(parent, unit));
    row->addStretch(1);
    return row;
}

void BindNumberSpin(CSpinButtonCtrl* spin, QLineEdit* edit, int32_t lower, int32_t upper, int32_t position)
{
    spin->SetRange32(lower, upper);
    spin->SetBuddy(edit);
    spin->SetPos32(KeepInRange(spin, position));
    // The edit may already be connected to a handler that would move the spin again from this
    // text.
    const QSignalBlocker blocker(edit);
    SetEditInt(edit, spin->GetPos());
}

void NumberEditChanged(const QLineEdit* edit, CSpinButtonCtrl* spin)
{
    int32_t number = 0;
    // Text that ParseDlgInt refuses leaves the spin where it was; 5000 typed for a range of 1 to
    // 1000 moves it to 1000.
    if (ParseDlgInt(edit->text(), &number))
        spin->SetPos32(KeepInRange(spin, number));
}

void BindSecondsSpin(CSpinButtonCtrl* spin, QLineEdit* edit, int32_t lower, int32_t upper, int32_t milliseconds)
{
    spin->SetRange32(lower, upper);
    // Integer division drops any part of a step: 1250 ms becomes position 12, shown as 1.2.
    spin->SetPos32(KeepInRange(spin, milliseconds / kMsPerStep));
    const QSignalBlocker blocker(edit);
    edit->setText(SpinSecondsText(spin->GetPos()));
}

void ConnectSpinArrows(CSpinButtonCtrl* spin, QObject* context, const std::function<void()>& onMoved)
{
    // The connections end when context is destroyed, so onMoved may capture the page passed as
    // context.
    QObject::connect(spin->UpButton(), &QToolButton::clicked, context, onMoved);
    QObject::connect(spin->DownButton(), &QToolButton::clicked, context, onMoved);
}

void SecondsSpinMoved(const CSpinButtonCtrl* spin, QLineEdit* edit)
{
    edit->setText(SpinSecondsText(spin->GetPos()));
}

void SecondsEditChanged(const QLineEdit* edit, CSpinButtonCtrl* spin)
{
    spin->SetPos32(SpinPositionOfSeconds(edit->text(), std::min(spin->Lower(), spin->Upper()),
                                         std::max(spin->Lower(), spin->Upper())));
}

int32_t SpinMilliseconds(const CSpinButtonCtrl* spin)
{
    return spin->GetPos() * kMsPerStep;
}
