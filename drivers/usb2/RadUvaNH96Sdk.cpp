/*
 * Supplies the NH96's constants to the shared CCD base class, which brings the behaviour.
 */
#include "drivers/usb2/RadUvaNH96Sdk.h"

namespace {

// Unlike the other CCD tables here, lines is 0 and linesAdd is 2, so no fixed line total can be
// read from this one. Horizontally, 221 + 1280 = 1501 of 1600.
constexpr CCDMODEL kNH96Model{
    .name = "NH96", .deviceBase = "RUvoNH96", .kind = CCDKIND::NH96,
    .limitWidth = 1280, .limitHeight = 960, .line = 1600, .offsetX = 221, .lines = 0, .linesAdd = 2,
    .offsetY = 2, .fixedWidth = 0, .fixedActiveLines = 0, .keptWidth = 0, .keptHeight = 0,
    .phase = 3, .alternate = true, .triggerOffAtOpen = false, .trigger = CCDTRIGGER::B,
    .triggerT = 0xe, .modeByteOn = 0x1, .keep32WhenOn = false, .startGain = false,
    .startExposure = -1, .timingMode = false, .capsTable = false, .dualTap = false,
    .ownTransferMode = true, .gainMax = 1023, .gainDefault = 144, .exposureMin = 0,
    .exposureMax = 1083, .exposureDefault = 64,
};

}  // namespace

CRadUvaNH96Sdk::CRadUvaNH96Sdk() : CUsb2CcdModel(kNH96Model) {}
