#pragma once
// The sections of the settings file "ZorMeasure.ini", each bound to the
// settings of one application object, in the order they are written.
#include "app/SettingKeys.h"

#include <vector>

class CCameraContext;
class CProfileFile;
class CZurazuzApp;
struct SCALEPARAM;

// Camera1, Filter1, Analog1, Camera2, Filter2, Analog2.
std::vector<SETTINGSECTION> CameraSections(CZurazuzApp& app);
// The per-camera values that no key carries: live display, identity tone
// tables, tone curves with their two end points, dot-filter level 40, and
// the run-time state cleared.
void SetCameraRuntimeDefaults(CCameraContext& camera);

// ThumbNail, Option, Design, 2CamMode.
std::vector<SETTINGSECTION> GeneralSections(CZurazuzApp& app);
// The default of both current folders: "Image/" in the documents folder.
std::u16string CurDirDefault(const CZurazuzApp& app);

// Measure and Counter; the fixed keys of Scale after "m_ScaleCount"; the
// 22 keys of calibration index.
SETTINGSECTION MeasureSection(CZurazuzApp& app);
SETTINGSECTION CounterSection(CZurazuzApp& app);
SETTINGSECTION ScaleSection(CZurazuzApp& app);
std::vector<SETTINGKEY> ScaleParamKeys(SCALEPARAM& scale, int32_t index);

// Largest number of calibrations read from the file.
constexpr int32_t kMaxScaleCount = 10000;

// Section Scale: builds m_ScaleChain from the stored calibrations (or the
// calibration "Default" when none is stored), selects the one in use and
// gives its unit, decimals and lengths per pixel to m_MeasureStyle.
void ReadScaleSection(CZurazuzApp& app, const CProfileFile& profile);
// Writes the calibration count, the fixed keys and every calibration.
void WriteScaleSection(CZurazuzApp& app, CProfileFile& profile);
