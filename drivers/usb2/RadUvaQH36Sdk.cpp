/*
 * Describes the QH36 as constants that CUsb2CcdModel turns into register writes.
 */
#include "drivers/usb2/RadUvaQH36Sdk.h"

namespace {

// The fixed and kept sizes are nonzero, so a requested window is range-checked but does not change
// the geometry. CInverted makes SetExtTrigger write 0 for on and 1 for off.
constexpr CCDMODEL kQH36Model{
    .name = "QH36", .deviceBase = "RUvoQH36", .kind = CCDKIND::QH36,
    .limitWidth = 2894, .limitHeight = 2027, .line = 2894, .offsetX = 0, .lines = 2028, .linesAdd = 0,
    .offsetY = 0, .fixedWidth = 2894, .fixedActiveLines = 2027, .keptWidth = 2560, .keptHeight = 1920,
    .phase = -1, .alternate = true, .triggerOffAtOpen = false, .trigger = CCDTRIGGER::CInverted,
    .triggerT = 0x0, .modeByteOn = 0x0, .keep32WhenOn = false, .startGain = false,
    .startExposure = -1, .timingMode = false, .capsTable = true, .dualTap = false,
    .ownTransferMode = false, .gainMax = 1023, .gainDefault = 256, .exposureMin = 0,
    .exposureMax = 1057, .exposureDefault = 256,
};

}  // namespace

CRadUvaQH36Sdk::CRadUvaQH36Sdk() : CUsb2CcdModel(kQH36Model) {}
