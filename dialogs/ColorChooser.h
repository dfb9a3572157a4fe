#pragma once
// The colour dialog of the settings popups. Tests replace the chooser.
#include "platform/WinTypes.h"

#include <functional>

class QWidget;

// Shows a colour dialog starting at *colour; true with the chosen colour in
// *colour on OK, false (unchanged) on cancel.
using COLORCHOOSER = std::function<bool(QWidget* parent, COLORREF* colour)>;

bool ChooseColorDlg(QWidget* parent, COLORREF* colour);
// Installs a chooser (an empty one restores the platform dialog); returns
// the one it replaced.
COLORCHOOSER SetColorChooser(COLORCHOOSER chooser);
