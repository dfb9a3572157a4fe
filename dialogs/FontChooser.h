#pragma once
// The font dialog of the drawing settings: the platform's font dialog with
// its effects (underline, strike-out) and a text-colour box, ended as one
// window: Escape cancels it and Enter is its OK wherever the keyboard is in
// it. Tests replace the chooser.
#include "platform/WinTypes.h"

#include <functional>

class QWidget;

// Shows the font dialog starting at *font and *textColour; true with the
// chosen font and colour written back on OK, false (both unchanged) on
// cancel.
using FONTCHOOSER = std::function<bool(QWidget* parent, LOGFONTW* font, COLORREF* textColour)>;

bool ChooseFontDlg(QWidget* parent, LOGFONTW* font, COLORREF* textColour);
// Installs a chooser (an empty one restores the platform dialog); returns
// the one it replaced.
FONTCHOOSER SetFontChooser(FONTCHOOSER chooser);
