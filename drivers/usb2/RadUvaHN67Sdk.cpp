/*
 * Supplies the HN67's constants to the shared CCD base class and adds a window setter with a ring
 * count.
 */
#include "drivers/usb2/RadUvaHN67Sdk.h"

namespace {

// Apart from name, deviceBase and kind, these values differ from the NH24's just in alternate,
// which is false here.
constexpr CCDMODEL kHN67Model{
    .name = "HN67", .deviceBase = "RUvoHN67", .kind = CCDKIND::HN67,
    .limitWidth = 1360, .limitHeight = 1024, .line = 1791, .offsetX = 424, .lines = 1060, .linesAdd = 0,
    .offsetY = 14, .fixedWidth = 0, .fixedActiveLines = 0, .keptWidth = 0, .keptHeight = 0,
    .phase = -1, .alternate = false, .triggerOffAtOpen = true, .trigger = CCDTRIGGER::A,
    .triggerT = 0xe, .modeByteOn = 0x1, .keep32WhenOn = false, .startGain = true,
    .startExposure = 0, .timingMode = true, .capsTable = false, .dualTap = false,
    .ownTransferMode = false, .gainMax = 1023, .gainDefault = 0, .exposureMin = 8,
    .exposureMax = 1068, .exposureDefault = 0,
};

}  // namespace

CRadUvaHN67Sdk::CRadUvaHN67Sdk() : CUsb2CcdModel(kHN67Model) {}

// The sixth argument selects this overload; calls with five still reach the base's SetROI through
// the using-declaration in the class.
int32_t CRadUvaHN67Sdk::SetROI(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode,
                               int32_t ringCount)
{
    return SetWindowWithRing(x, y, width, height, mode, ringCount);
}
