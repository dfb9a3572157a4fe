/*
 * Hands CUsb2Cmos8Model the RH54 constants, which match the QK54 ones except for device name and
 * family.
 */
#include "drivers/usb2/RadUvaRH54Sdk.h"

namespace {

constexpr CMOS8MODEL kRH54Model{"RadUvaRH54", CMOS8FAMILY::RH54, 1280, 1024, 1280, 1024, USB2_UNPACK::Identity,
                           CMOS8ACCESS::CheckedFrom5, USB2PROGRAMME::A, true, true, 1049};

}  // namespace

CRadUvaRH54Sdk::CRadUvaRH54Sdk() : CUsb2Cmos8Model(kRH54Model) {}
