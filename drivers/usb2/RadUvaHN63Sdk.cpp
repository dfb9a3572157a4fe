/*
 * Supplies the HN63's constants to the shared CCD base class, which brings the behaviour.
 */
#include "drivers/usb2/RadUvaHN63Sdk.h"

namespace {

// The three exposure limits are all 0, so this table gives no usable exposure range. The window
// fits the totals: 308 + 1600 = 1908 of 1921, and 5 + 1200 = 1205 of 1225.
constexpr CCDMODEL kHN63Model{
    .name = "HN63", .deviceBase = "RUvoHN63", .kind = CCDKIND::HN63,
    .limitWidth = 1600, .limitHeight = 1200, .line = 1921, .offsetX = 308, .lines = 1225, .linesAdd = 0,
    .offsetY = 5, .fixedWidth = 0, .fixedActiveLines = 0, .keptWidth = 0, .keptHeight = 0,
    .phase = -1, .alternate = true, .triggerOffAtOpen = true, .trigger = CCDTRIGGER::A,
    .triggerT = 0xc, .modeByteOn = 0x1, .keep32WhenOn = true, .startGain = true,
    .startExposure = 0, .timingMode = true, .capsTable = false, .dualTap = false,
    .ownTransferMode = false, .gainMax = 1023, .gainDefault = 0, .exposureMin = 0,
    .exposureMax = 0, .exposureDefault = 0,
};

}  // namespace

CRadUvaHN63Sdk::CRadUvaHN63Sdk() : CUsb2CcdModel(kHN63Model) {}
