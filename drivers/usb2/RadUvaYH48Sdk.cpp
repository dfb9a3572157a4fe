/*
 * Passes the YH48 constants to CUsb2SchemeModel, which supplies the behaviour; this model selects
 * the Ten unpacking.
 */
#include "drivers/usb2/RadUvaYH48Sdk.h"

namespace {

constexpr SCHEMEMODEL kYH48Model{
    .name = "YH48", .deviceBase = "RadUvaYH48", .kind = SCHEMEKIND::YH48, .fullWidth = 752, .fullHeight = 480,
    .limitWidth = 752, .limitHeight = 480, .maxMode = 3, .unpack = USB2_UNPACK::Ten, .alternate = false,
};

}  // namespace

CRadUvaYH48Sdk::CRadUvaYH48Sdk() : CUsb2SchemeModel(kYH48Model) {}
