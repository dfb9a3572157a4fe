/*
 * Describes the RP35 as constants for CUsb2CcdModel, which writes this camera's exposure to two
 * register pairs.
 */
#include "drivers/usb2/RadUvaRP35Sdk.h"

namespace {

// The start exposure of 0 becomes 11 through the clamp. Trigger on puts 0xc in the low four bits
// of timing register 33, and trigger off puts 1 there.
constexpr CCDMODEL kRP35Model{
    .name = "RP35", .deviceBase = "RUvoRP35", .kind = CCDKIND::RP35,
    .limitWidth = 640, .limitHeight = 480, .line = 781, .offsetX = 146, .lines = 495, .linesAdd = 0,
    .offsetY = 15, .fixedWidth = 0, .fixedActiveLines = 0, .keptWidth = 0, .keptHeight = 0,
    .phase = -1, .alternate = false, .triggerOffAtOpen = true, .trigger = CCDTRIGGER::A,
    .triggerT = 0xc, .modeByteOn = 0x1, .keep32WhenOn = false, .startGain = true,
    .startExposure = 0, .timingMode = true, .capsTable = false, .dualTap = false,
    .ownTransferMode = false, .gainMax = 1023, .gainDefault = 0, .exposureMin = 11,
    .exposureMax = 525, .exposureDefault = 0,
};

}  // namespace

CRadUvaRP35Sdk::CRadUvaRP35Sdk() : CUsb2CcdModel(kRP35Model) {}
