/*
 * Describes the RN39 as constants for CUsb2CcdModel, including a trigger that also needs serial
 * words.
 */
#include "drivers/usb2/RadUvaRN39Sdk.h"

namespace {

// The phase of 2 is used as it stands, without asking GetBayerPhase. ownTransferMode makes
// SetTransfer16Bit write the transfer path directly instead of calling the base class.
constexpr CCDMODEL kRN39Model{
    .name = "RN39", .deviceBase = "RUvoRN39", .kind = CCDKIND::RN39,
    .limitWidth = 1280, .limitHeight = 960, .line = 1600, .offsetX = 221, .lines = 976, .linesAdd = 0,
    .offsetY = 1, .fixedWidth = 0, .fixedActiveLines = 0, .keptWidth = 0, .keptHeight = 0,
    .phase = 2, .alternate = true, .triggerOffAtOpen = false, .trigger = CCDTRIGGER::B,
    .triggerT = 0xe, .modeByteOn = 0x1, .keep32WhenOn = false, .startGain = false,
    .startExposure = -1, .timingMode = false, .capsTable = false, .dualTap = false,
    .ownTransferMode = true, .gainMax = 1023, .gainDefault = 0, .exposureMin = 0,
    .exposureMax = 2079, .exposureDefault = 1370,
};

}  // namespace

CRadUvaRN39Sdk::CRadUvaRN39Sdk() : CUsb2CcdModel(kRN39Model) {}
