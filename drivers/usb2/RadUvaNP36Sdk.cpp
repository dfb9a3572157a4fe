/*
 * Supplies the NP36's constants to the shared CCD base class, which brings the behaviour.
 */
#include "drivers/usb2/RadUvaNP36Sdk.h"

namespace {

// The device base name carries PN23, not NP36, so keep both strings as separate facts. modeByteOn
// is 0x10 here, where the other triggered CCD tables shown have 0x1.
constexpr CCDMODEL kNP36Model{
    .name = "NP36", .deviceBase = "RUvoPN23", .kind = CCDKIND::NP36,
    .limitWidth = 1280, .limitHeight = 950, .line = 1600, .offsetX = 320, .lines = 976, .linesAdd = 0,
    .offsetY = 2, .fixedWidth = 0, .fixedActiveLines = 0, .keptWidth = 0, .keptHeight = 0,
    .phase = 2, .alternate = true, .triggerOffAtOpen = true, .trigger = CCDTRIGGER::A,
    .triggerT = 0xe, .modeByteOn = 0x10, .keep32WhenOn = false, .startGain = false,
    .startExposure = -1, .timingMode = false, .capsTable = false, .dualTap = false,
    .ownTransferMode = true, .gainMax = 1023, .gainDefault = 800, .exposureMin = 0,
    .exposureMax = 1083, .exposureDefault = 64,
};

}  // namespace

CRadUvaNP36Sdk::CRadUvaNP36Sdk() : CUsb2CcdModel(kNP36Model) {}
