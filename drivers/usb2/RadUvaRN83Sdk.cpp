/*
 * Describes the RN83 as constants for CUsb2CcdModel, which also puts the camera in a known
 * starting state.
 */
#include "drivers/usb2/RadUvaRN83Sdk.h"

namespace {

// Each successful open switches the trigger off. Construction then sets gain 0, exposure 0, which
// the clamp raises to 8, and timing mode 0.
constexpr CCDMODEL kRN83Model{
    .name = "RN83", .deviceBase = "RUvoRN83", .kind = CCDKIND::RN83,
    .limitWidth = 1360, .limitHeight = 1024, .line = 1791, .offsetX = 424, .lines = 1060, .linesAdd = 0,
    .offsetY = 14, .fixedWidth = 0, .fixedActiveLines = 0, .keptWidth = 0, .keptHeight = 0,
    .phase = -1, .alternate = true, .triggerOffAtOpen = true, .trigger = CCDTRIGGER::A,
    .triggerT = 0xe, .modeByteOn = 0x1, .keep32WhenOn = false, .startGain = true,
    .startExposure = 0, .timingMode = true, .capsTable = false, .dualTap = false,
    .ownTransferMode = false, .gainMax = 1023, .gainDefault = 0, .exposureMin = 8,
    .exposureMax = 1068, .exposureDefault = 0,
};

}  // namespace

CRadUvaRN83Sdk::CRadUvaRN83Sdk() : CUsb2CcdModel(kRN83Model) {}
