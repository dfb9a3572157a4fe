#pragma once
// The register programmes that capture start sends to ten USB2 camera kinds
// (104, 108, 110, 114-119, 127) once the camera's unit is open. Each run
// acts only for its own kinds and writes nothing for any other camera.
#include "camera/StartupRegisterData.h"
#include "platform/CameraDataFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CCameraContext;

// Resets the camera through its USB2 object; returns 1.
int32_t PrepareStartupRegisters(CCameraContext& context);

// The runs, one per model; kinds 118 and 127 share one.
void WriteStartupRegistersHN67(CCameraContext& context);  // 110
void WriteStartupRegistersRN83(CCameraContext& context);  // 115
void WriteStartupRegistersHN63(CCameraContext& context);  // 116
void WriteStartupRegistersHN83(CCameraContext& context);  // 117
void WriteStartupRegistersRP35(CCameraContext& context);  // 108
void WriteStartupRegistersNH96(CCameraContext& context);  // 118, 127
void WriteStartupRegistersNP36(CCameraContext& context);  // 119
void WriteStartupRegistersQN84(CCameraContext& context);  // 114
void WriteStartupRegistersNH82(CCameraContext& context);  // 104

// The programme name of the camera data files of the runs: the holes of
// the run of model M are filled from "M-startup.txt" (CameraDataFile.h),
// e.g. "QN84-startup.txt" for kind 114.
inline constexpr const char* kStartupProgrammeName = "startup";

// All nine runs in the order capture start calls them.
void WriteStartupRegisterRuns(CCameraContext& context);

// The steps of the kind's programme, in order (empty for a kind without
// one). Its holes keep STARTUP_WITHHELD.
std::vector<STARTUPSTEP> StartupProgramme(int32_t kind);
// True when a step still holds a withheld address or value.
bool HoldsWithheld(const std::vector<STARTUPSTEP>& steps);

// What the camera data file of the kind's programme must fill, and the
// values the programme gives. A withheld value of a register the programme
// writes once is named by its address ("0x8001"); any other hole by its
// step in StartupProgramme: "step<n>" its value, "step<n>.reg" its address.
CAMERADATAREQUEST StartupCameraDataRequest(int32_t kind);
// The model that names the kind's camera data file ("QN84" for 114), or
// empty for a kind without a programme.
std::string StartupCameraDataModel(int32_t kind);
