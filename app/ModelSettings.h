#pragma once
// A camera's image settings outside the settings file: per camera model in
// the user's key store (read when the camera opens, written when the user
// confirms an image-settings dialog), and in a settings-export file that
// carries one camera's settings to another machine or camera.
//
// Two owners read and write the store: the two-column and one-column hosts
// of the parameter panels (the host variant, which also keeps the exposure
// in seconds, the global-reset and the gain mode) and the single-page image
// settings dialog (the dialog variant). Readers and writers answer 1 when
// "Filter" was read or written, 2 for "Gain", 3 for both; a reader that
// found nothing applies the defaults and answers 0, a writer that could not
// write answers 0.
#include "camera/CameraSettingRange.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class CCameraContext;
class CKeyStore;
class CRadUvaU3J5Base;

enum class SETTINGSOWNER : uint8_t { Host, Dialog };

// The store file, "UserKeys.ini" in the settings folder (which ends in '/').
std::string UserKeysPath(std::u16string_view dataFolder);

// The store key of a kind's model: the model table's key for kinds 0 to
// 31; any other kind gets a key of its own beside kind 1's, named "Kind%03d".
std::u16string ModelSettingsKey(int32_t kind);

// The Bayer phase a model starts with. Kinds 7 and 53 depend on the board:
// the table answers -1 for them, DefaultBayerPhase reads the board.
int32_t DefaultBayerPhaseOfKind(int32_t kind);
int32_t DefaultBayerPhase(CCameraContext& camera);
// The mirrors a model starts with (a USB3-J5 camera asks its sensor).
int32_t DefaultMirrorV(CCameraContext& camera);
int32_t DefaultMirrorH(CCameraContext& camera);

// The camera's USB3-J5 object when it is a USB3-J5 kind; null otherwise.
CRadUvaU3J5Base* J5Object(const CCameraContext& camera);
// The channel's default gain as the camera gives it.
uint32_t DefaultColorGain(CCameraContext& camera, int32_t channel);
// The default exposure in seconds of a camera that takes seconds; 0 when
// it gives none.
double DefaultExposureSeconds(CCameraContext& camera);

// Every default of the stored settings, read from the camera where the
// camera has one.
void ApplyImageSettingsDefaults(CCameraContext& camera, SETTINGSOWNER owner);

int32_t ReadModelSettings(const CKeyStore& store, CCameraContext& camera, SETTINGSOWNER owner);
int32_t WriteModelSettings(CKeyStore& store, const CCameraContext& camera, SETTINGSOWNER owner);

// Writes camera `index`'s sections of the settings-export file at path (the
// file's other lines kept); 1 when the file was written whole, 0 when not
// (the old file then stays as it was).
int32_t WriteSettingsIni(const std::string& path, const CCameraContext& camera, int32_t index);
// Reads the file's sections of camera `index` into the camera's settings
// (those of the other camera when the file holds only the other's), then
// calls refresh, then sends the mirrors, gains and exposure to the camera.
// 0, with nothing changed or sent, when the file is not an export file.
// A key that is missing or holds no number keeps the setting; the camera's
// settings are kept within its ranges (CameraSettingRange), so the record
// holds what the camera is sent. Safe while the camera runs: each value is
// stored whole, the binarisation settings under the measurement chain's
// lock, and the settings that frame processing reads are published.
int32_t ReadSettingsIni(const std::string& path, CCameraContext& camera, int32_t index,
                        const std::function<void()>& refresh);
// Sends the stored mirrors, gains and exposure to the camera, in the order
// the camera wants them: vertical mirror, horizontal mirror, global gain,
// G1, R, B, G2, exposure.
void SendImageSettings(CCameraContext& camera);
