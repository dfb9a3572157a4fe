/*
 * Supplies the HN83's constants to the shared CCD base class, which brings the behaviour.
 */
#include "drivers/usb2/RadUvaHN83Sdk.h"

namespace {

// Among the CCD tables, dualTap is set for this sensor, read by two taps. Vertically the window
// nearly fills the total: 11 + 2058 = 2069 of 2070 lines.
constexpr CCDMODEL kHN83Model{
    .name = "HN83", .deviceBase = "RUvoHN83", .kind = CCDKIND::HN83,
    .limitWidth = 2456, .limitHeight = 2058, .line = 3848, .offsetX = 1412, .lines = 2070, .linesAdd = 0,
    .offsetY = 11, .fixedWidth = 0, .fixedActiveLines = 0, .keptWidth = 0, .keptHeight = 0,
    .phase = -1, .alternate = true, .triggerOffAtOpen = false, .trigger = CCDTRIGGER::B,
    .triggerT = 0xe, .modeByteOn = 0x1, .keep32WhenOn = false, .startGain = false,
    .startExposure = -1, .timingMode = false, .capsTable = false, .dualTap = true,
    .ownTransferMode = true, .gainMax = 1023, .gainDefault = 256, .exposureMin = 0,
    .exposureMax = 2079, .exposureDefault = 64,
};

}  // namespace

CRadUvaHN83Sdk::CRadUvaHN83Sdk() : CUsb2CcdModel(kHN83Model) {}
