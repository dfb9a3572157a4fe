#pragma once
// The register programmes that capture start sends to ten USB2 camera kinds
// (104, 108, 110, 114-119, 127) once the camera's unit is open. Each run
// acts only for its own kinds and writes nothing for any other camera.
#include "camera/StartupRegisterData.h"

#include <cstddef>
#include <cstdint>
#include <functional>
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

// All nine runs in the order capture start calls them.
void WriteStartupRegisterRuns(CCameraContext& context);

// The steps of the kind's programme, in order (empty for a kind without
// one). A withheld spot keeps STARTUP_WITHHELD unless a supplier fills it.
std::vector<STARTUPSTEP> StartupProgramme(int32_t kind);
// True when a step still holds a withheld address or value.
bool HoldsWithheld(const std::vector<STARTUPSTEP>& steps);

// Camera data supplied from outside the built-in tables: called for each
// withheld spot of a programme (`step` its index in StartupProgramme,
// `address` whether the register or the value is asked) and answers the
// value, or STARTUP_WITHHELD to leave it. A null supplier removes it.
using STARTUPSUPPLIER = std::function<uint32_t(int32_t kind, size_t step, bool address)>;
void SetStartupRegisterSupplier(STARTUPSUPPLIER supplier);
