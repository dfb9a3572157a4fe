/*
 * Supplies the HN78's constants to the shared 8-bit CMOS base class.
 */
#include "drivers/usb2/RadUvaHN78Sdk.h"

namespace {

// Values are matched by position, so their order must follow CMOS8MODEL.
constexpr CMOS8MODEL kHN78Model{"RUvoHN78", CMOS8FAMILY::HN78, 1280, 1024, 1280, 1024, USB2_UNPACK::Ten,
                           CMOS8ACCESS::CheckedWrite, USB2PROGRAMME::A, true, false, 1049};

}  // namespace

CRadUvaHN78Sdk::CRadUvaHN78Sdk() : CUsb2Cmos8Model(kHN78Model) {}
