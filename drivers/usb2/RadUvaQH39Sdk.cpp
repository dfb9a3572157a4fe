/*
 * Describes the QH39 as constants for CUsb2CcdModel, which opens the camera during construction.
 */
#include "drivers/usb2/RadUvaQH39Sdk.h"

namespace {

// The zero start exposure is raised to 8 by the setter's clamp. Total lines stay at 1060 however
// low the window is, and a phase of -1 leaves the choice to GetBayerPhase.
constexpr CCDMODEL kQH39Model{
    .name = "QH39", .deviceBase = "RUvoQN87", .kind = CCDKIND::QH39,
    .limitWidth = 1360, .limitHeight = 1024, .line = 1791, .offsetX = 424, .lines = 1060, .linesAdd = 0,
    .offsetY = 14, .fixedWidth = 0, .fixedActiveLines = 0, .keptWidth = 0, .keptHeight = 0,
    .phase = -1, .alternate = true, .triggerOffAtOpen = false, .trigger = CCDTRIGGER::None,
    .triggerT = 0x0, .modeByteOn = 0x0, .keep32WhenOn = false, .startGain = true,
    .startExposure = 0, .timingMode = false, .capsTable = false, .dualTap = false,
    .ownTransferMode = false, .gainMax = 1023, .gainDefault = 0, .exposureMin = 8,
    .exposureMax = 1068, .exposureDefault = 0,
};

}  // namespace

CRadUvaQH39Sdk::CRadUvaQH39Sdk() : CUsb2CcdModel(kQH39Model) {}
