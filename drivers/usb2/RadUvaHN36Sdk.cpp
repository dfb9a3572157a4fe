/*
 * Supplies the HN36's constants to the shared CCD base class, which brings the behaviour.
 */
#include "drivers/usb2/RadUvaHN36Sdk.h"

namespace {

// The device base name carries HN39, not HN36, so neither string can be derived from the other.
// offsetX plus limitWidth is 320 + 1280 = 1600, exactly line.
constexpr CCDMODEL kHN36Model{
    .name = "HN36", .deviceBase = "RUvoHN39", .kind = CCDKIND::HN36,
    .limitWidth = 1280, .limitHeight = 960, .line = 1600, .offsetX = 320, .lines = 976, .linesAdd = 0,
    .offsetY = 2, .fixedWidth = 0, .fixedActiveLines = 0, .keptWidth = 0, .keptHeight = 0,
    .phase = 1, .alternate = true, .triggerOffAtOpen = false, .trigger = CCDTRIGGER::None,
    .triggerT = 0x0, .modeByteOn = 0x0, .keep32WhenOn = false, .startGain = false,
    .startExposure = 2, .timingMode = false, .capsTable = false, .dualTap = false,
    .ownTransferMode = true, .gainMax = 1023, .gainDefault = 0, .exposureMin = 0,
    .exposureMax = 2079, .exposureDefault = 0,
};

}  // namespace

CRadUvaHN36Sdk::CRadUvaHN36Sdk() : CUsb2CcdModel(kHN36Model) {}
