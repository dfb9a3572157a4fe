/*
 * Describes the QN84 as constants for CUsb2CcdModel, whose QN84 branches supply its register
 * encoding.
 */
#include "drivers/usb2/RadUvaQN84Sdk.h"

namespace {

// Nonzero fixed sizes keep the geometry at 2894 x 2060 for any accepted window, while 2584 x 1960
// is recorded as the kept size. Construction writes no gain or exposure.
constexpr CCDMODEL kQN84Model{
    .name = "QN84", .deviceBase = "RUvoQN84", .kind = CCDKIND::QN84,
    .limitWidth = 2894, .limitHeight = 2060, .line = 2894, .offsetX = 0, .lines = 2060, .linesAdd = 0,
    .offsetY = 0, .fixedWidth = 2894, .fixedActiveLines = 2060, .keptWidth = 2584, .keptHeight = 1960,
    .phase = -1, .alternate = true, .triggerOffAtOpen = false, .trigger = CCDTRIGGER::None,
    .triggerT = 0x0, .modeByteOn = 0x0, .keep32WhenOn = false, .startGain = false,
    .startExposure = -1, .timingMode = false, .capsTable = false, .dualTap = false,
    .ownTransferMode = false, .gainMax = 0, .gainDefault = 0, .exposureMin = 0,
    .exposureMax = 0, .exposureDefault = 0,
};

}  // namespace

CRadUvaQN84Sdk::CRadUvaQN84Sdk() : CUsb2CcdModel(kQN84Model) {}
