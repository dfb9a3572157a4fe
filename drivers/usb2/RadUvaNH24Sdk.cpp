/*
 * Supplies the NH24's constants to the shared CCD base class, which brings the behaviour.
 */
#include "drivers/usb2/RadUvaNH24Sdk.h"

namespace {

// The device base name carries QH67, so it cannot be derived from the model name. The window fits
// the totals: 424 + 1360 = 1784 of 1791, and 14 + 1024 = 1038 of 1060.
constexpr CCDMODEL kNH24Model{
    .name = "NH24", .deviceBase = "RUvoQH67", .kind = CCDKIND::NH24,
    .limitWidth = 1360, .limitHeight = 1024, .line = 1791, .offsetX = 424, .lines = 1060, .linesAdd = 0,
    .offsetY = 14, .fixedWidth = 0, .fixedActiveLines = 0, .keptWidth = 0, .keptHeight = 0,
    .phase = -1, .alternate = true, .triggerOffAtOpen = true, .trigger = CCDTRIGGER::A,
    .triggerT = 0xe, .modeByteOn = 0x1, .keep32WhenOn = false, .startGain = true,
    .startExposure = 0, .timingMode = true, .capsTable = false, .dualTap = false,
    .ownTransferMode = false, .gainMax = 1023, .gainDefault = 0, .exposureMin = 8,
    .exposureMax = 1068, .exposureDefault = 0,
};

}  // namespace

CRadUvaNH24Sdk::CRadUvaNH24Sdk() : CUsb2CcdModel(kNH24Model) {}
