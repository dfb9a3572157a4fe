#pragma once
// What the option pages share: their controls named by id, the number edits
// with spins (whole numbers, or tenths of a second shown as seconds), and
// the lines chosen in their lists.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class CSpinButtonCtrl;
class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QObject;
class QRadioButton;
class QWidget;

QRadioButton* MakeRadioButton(QWidget* parent, int id, const QString& text);
// A drop-down list of lines.
QComboBox* MakeOptionList(QWidget* parent, int id, const QStringList& lines);
// Selects the line of value (line k shows first + k; a value outside the
// list selects line 0), without a change notification.
void SelectListValue(QComboBox* list, int32_t value, int32_t first);
// The value of the selected line (line 0 when none is selected).
int32_t ListValue(const QComboBox* list, int32_t first);

// "label [edit][spin] unit".
QHBoxLayout* MakeSpinRow(QWidget* parent, const QString& label, QLineEdit* edit, CSpinButtonCtrl* spin,
                         const QString& unit);

// A whole-number spin with the edit as its buddy: range, position (kept in
// the range) shown in the edit. A typed number moves the spin within its
// range.
void BindNumberSpin(CSpinButtonCtrl* spin, QLineEdit* edit, int32_t lower, int32_t upper, int32_t position);
void NumberEditChanged(const QLineEdit* edit, CSpinButtonCtrl* spin);

// A spin of tenths of a second whose edit shows seconds: range, position
// milliseconds / 100 (kept in the range), the edit "%.1f" seconds. The
// spin's arrows reach onMoved (the page's scroll handler).
void BindSecondsSpin(CSpinButtonCtrl* spin, QLineEdit* edit, int32_t lower, int32_t upper, int32_t milliseconds);
void ConnectSpinArrows(CSpinButtonCtrl* spin, QObject* context, const std::function<void()>& onMoved);
// The spin moved: its edit shows the position as seconds.
void SecondsSpinMoved(const CSpinButtonCtrl* spin, QLineEdit* edit);
// Seconds typed: the spin moves to them as tenths, within its range.
void SecondsEditChanged(const QLineEdit* edit, CSpinButtonCtrl* spin);
// The spin's position in milliseconds.
int32_t SpinMilliseconds(const CSpinButtonCtrl* spin);
