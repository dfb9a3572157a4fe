/*
 * Hands the YK86 constants to CUsb2Cmos8Model, which supplies the behaviour, with Plain access and
 * Identity unpacking.
 */
#include "drivers/usb2/RadUvaYK86Sdk.h"

namespace {

constexpr CMOS8MODEL kYK86Model{"RadUvaYK86", CMOS8FAMILY::YK86, 2560, 1920, 2560, 1920, USB2_UNPACK::Identity,
                           CMOS8ACCESS::Plain, USB2PROGRAMME::D, true, false, 0};

}  // namespace

CRadUvaYK86Sdk::CRadUvaYK86Sdk() : CUsb2Cmos8Model(kYK86Model) {}
