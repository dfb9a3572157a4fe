/*
 * Describes the QH47 as constants for CUsb2CcdModel, which takes this camera's exposure as a step
 * index.
 */
#include "drivers/usb2/RadUvaQH47Sdk.h"

namespace {

// With lines at 0, the total follows the window height plus linesAdd, so 1700 rows give 1701
// lines. Construction writes neither gain nor exposure.
constexpr CCDMODEL kQH47Model{
    .name = "QH47", .deviceBase = "RUvoQH47", .kind = CCDKIND::QH47,
    .limitWidth = 2288, .limitHeight = 1700, .line = 2288, .offsetX = 0, .lines = 0, .linesAdd = 1,
    .offsetY = 0, .fixedWidth = 0, .fixedActiveLines = 0, .keptWidth = 0, .keptHeight = 0,
    .phase = -1, .alternate = true, .triggerOffAtOpen = false, .trigger = CCDTRIGGER::CDirect,
    .triggerT = 0x0, .modeByteOn = 0x0, .keep32WhenOn = false, .startGain = false,
    .startExposure = -1, .timingMode = false, .capsTable = true, .dualTap = false,
    .ownTransferMode = false, .gainMax = 231, .gainDefault = 128, .exposureMin = 0,
    .exposureMax = 0, .exposureDefault = 0,
};

}  // namespace

CRadUvaQH47Sdk::CRadUvaQH47Sdk() : CUsb2CcdModel(kQH47Model) {}
