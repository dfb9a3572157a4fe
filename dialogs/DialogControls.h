#pragma once
// Helpers shared by the measurement popups: texts of the language in effect,
// integer edits read and written as the platform's dialog functions do,
// trackbar-edit-spin triples, controls named by their ids, and the writes of
// settings that the overlays read while they draw.
#include "platform/SharedSetting.h"

#include <QString>
#include <cstdint>
#include <initializer_list>

class CSpinButtonCtrl;
class CTrackBar;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The Japanese or the English text, by theApp.m_Language.
QString LangText(const char* japanese, const char* english);

// A signed decimal integer, optionally with leading blanks; false (value 0)
// for anything else or a number outside 32 bits.
bool ParseDlgInt(const QString& text, int32_t* value);
// The same without the 32-bit limit: a number too wide for 40 bits stays
// at 2^40, for a caller that keeps it within a range. False (value
// unchanged) for anything that is not a number.
bool ParseDlgNumber(const QString& text, int64_t* value);
// The edit's number; 0 when it holds none.
int32_t EditInt(const QLineEdit* edit);
// The edit's number into *value; false (value unchanged) when it holds none.
bool ReadEditInt(const QLineEdit* edit, int* value);
// Shows a signed integer.
void SetEditInt(QLineEdit* edit, int32_t value);

// Trackbar range min..max with one tick mark at tick and the position; spin
// range min..max with the edit as its buddy and the same position; the edit
// shows the position. No change notification is raised.
void BindSliderEditSpin(CTrackBar* slider, QLineEdit* edit, CSpinButtonCtrl* spin, int min, int max, int position,
                        int tick);
// Moves the spin and the trackbar to value, without notifications.
void SetSpinSliderPos(CSpinButtonCtrl* spin, CTrackBar* slider, int value);

// Asks the main window to draw again the pictures that no display thread
// draws: the active camera's when it is not live and, in two-camera mode,
// the other camera's when that one is not live (a live window draws the
// settings in effect with its next frame).
void RequestOverlayRedraw();
// Writes a setting that the overlay painter reads, holding the measurement
// chain's lock exclusively; a new value asks for the pictures to be drawn
// again (RequestOverlayRedraw).
void StoreOverlaySetting(int32_t& setting, int32_t value);


// Controls with their ids as object names.
QPushButton* MakePushButton(QWidget* parent, int id, const QString& text);
QCheckBox* MakeCheckBox(QWidget* parent, int id, const QString& text);
QLabel* MakeLabel(QWidget* parent, const QString& text, int id = -1);
// The widgets side by side from the left, the rest of the row empty.
QHBoxLayout* MakeRow(std::initializer_list<QWidget*> widgets);
