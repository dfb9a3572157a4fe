/*
 * Describes the YK83 as constants for CUsb2CcdModel, which reads this camera's gain and exposure
 * back from a status block.
 */
#include "drivers/usb2/RadUvaYK83Sdk.h"

namespace {

// capsTable loads the table that register writes are checked against. CInverted makes trigger on
// write 0 and off write 1, and construction leaves gain and exposure unwritten.
constexpr CCDMODEL kYK83Model{
    .name = "YK83", .deviceBase = "RUvoYK83", .kind = CCDKIND::YK83,
    .limitWidth = 1360, .limitHeight = 1024, .line = 1790, .offsetX = 418, .lines = 1060, .linesAdd = 0,
    .offsetY = 13, .fixedWidth = 0, .fixedActiveLines = 0, .keptWidth = 0, .keptHeight = 0,
    .phase = -1, .alternate = true, .triggerOffAtOpen = false, .trigger = CCDTRIGGER::CInverted,
    .triggerT = 0x0, .modeByteOn = 0x0, .keep32WhenOn = false, .startGain = false,
    .startExposure = -1, .timingMode = false, .capsTable = true, .dualTap = false,
    .ownTransferMode = false, .gainMax = 255, .gainDefault = 128, .exposureMin = 0,
    .exposureMax = 1067, .exposureDefault = 0,
};

}  // namespace

CRadUvaYK83Sdk::CRadUvaYK83Sdk() : CUsb2CcdModel(kYK83Model) {}
