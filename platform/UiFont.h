#pragma once
// Fonts named as the program's dialogs name them ("MS UI Gothic", "MS Shell
// Dlg"...). Those faces are not installed here; each falls back to an
// installed Japanese sans-serif face, so that Japanese texts render with
// Japanese glyph shapes.
#include <QFont>
#include <QString>

// The font of that face and point size, with the fallbacks in place.
QFont UiFont(const QString& face, int pointSize);
// Registers the fallbacks once; UiFont does it on its first call.
void InstallFontFallbacks();
