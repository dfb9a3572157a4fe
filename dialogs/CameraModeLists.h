#pragma once
// The lists that the camera-mode dialog and its quick popup share: device
// lines, colour lines, size lines and subsample lines of a camera, by the
// dialog's or the popup's rules, and the camera that follows the active one
// when the two cameras share their settings.
#include "app/SizePresets.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class CCameraContext;
class QComboBox;
class QWidget;

// The device list's lines.
QStringList DeviceLines(CCameraContext& camera, PRESETRULES rules);
// The colour types (0 8-bit, 1 16-bit, 2 colour) the colour list offers, in
// list order.
std::vector<int32_t> ColorTypes(CCameraContext& camera, PRESETRULES rules);
// The line of a colour type in the language in effect.
QString ColorLineText(int32_t type);
// The colour type whose line the text is; 0 when none.
int32_t ColorTypeOfText(const QString& text);
// The size list's lines, one per preset; the dialog names a video device's
// formats.
QStringList SizeLines(const SIZEPRESETS& table, bool withFormats);
QStringList SubsampleTexts(CCameraContext& camera, PRESETRULES rules);

// A drop-down list with the id as its object name.
QComboBox* MakeComboBox(QWidget* parent, int id);
// Fills the list with the lines and selects one (-1: none), without
// notifications.
void FillComboBox(QComboBox* box, const QStringList& lines, int select);

// The other camera when two cameras run with the camera settings linked;
// null otherwise.
CCameraContext* LinkedCameraOf(int32_t index);
// Whether a dropped-down list of the box holds the pointer.
bool DroppedListHoldsCursor(const QComboBox* box);
