#pragma once
// Saving and loading one camera's image settings as a settings-export file
// through the standard file dialogs: the save proposes a name made of the
// local time in the documents folder, the load the documents folder and a
// name text. The dialogs' texts are string ids, so each settings dialog
// passes its own.
#include "app/ModelSettings.h"

#include <QDateTime>
#include <cstdint>
#include <functional>

class QWidget;

struct SETTINGSFILETEXTS {
    uint32_t Title;   // the file dialog's caption
    uint32_t Filter;  // description and pattern, '|' after each
    uint32_t Name;    // the name a load proposes
};

using LocalClock = std::function<QDateTime()>;

// The proposed name of a save: "%4d%02d%02d%02d%02d%02d" of the time.
QString SettingsFileName(const QDateTime& now);

// Asks for a file and writes camera cameraIndex's settings to it. 1 written;
// 0 cancelled, or not written (then message 3264 was shown).
int32_t SaveSettingsFileAs(QWidget* owner, int32_t cameraIndex, const SETTINGSFILETEXTS& texts,
                           const LocalClock& now);
// Asks for a file and reads it into camera cameraIndex's settings; refresh
// runs before the values are sent to the camera. 1 read; 0 cancelled or
// not a settings file (nothing changed).
int32_t LoadSettingsFileFrom(QWidget* owner, int32_t cameraIndex, const SETTINGSFILETEXTS& texts,
                             const std::function<void()>& refresh);
// Writes camera cameraIndex's image settings into the key of its model, as
// the given dialog keeps them; message 3264 when that failed. 1 written, 0 not.
int32_t StoreModelSettings(QWidget* owner, int32_t cameraIndex, SETTINGSOWNER who = SETTINGSOWNER::Host);
