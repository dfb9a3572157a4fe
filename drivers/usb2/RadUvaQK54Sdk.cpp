/*
 * Hands the QK54 constants to CUsb2Cmos8Model, which supplies the behaviour through its
 * CheckedFrom5 access setting.
 */
#include "drivers/usb2/RadUvaQK54Sdk.h"

namespace {

constexpr CMOS8MODEL kQK54Model{"RadUvaQK54", CMOS8FAMILY::QK54, 1280, 1024, 1280, 1024, USB2_UNPACK::Identity,
                           CMOS8ACCESS::CheckedFrom5, USB2PROGRAMME::A, true, true, 1049};

}  // namespace

CRadUvaQK54Sdk::CRadUvaQK54Sdk() : CUsb2Cmos8Model(kQK54Model) {}
