/*
 * Passes the QK49 constants to CUsb2SchemeModel; the limits equal the full size, and the class
 * overrides nothing.
 */
#include "drivers/usb2/RadUvaQK49Sdk.h"

namespace {

constexpr SCHEMEMODEL kQK49Model{
    .name = "QK49", .deviceBase = "RadUvaQK49", .kind = SCHEMEKIND::QK49, .fullWidth = 248, .fullHeight = 248,
    .limitWidth = 248, .limitHeight = 248, .maxMode = 3, .unpack = USB2_UNPACK::Identity, .alternate = false,
};

}  // namespace

CRadUvaQK49Sdk::CRadUvaQK49Sdk() : CUsb2SchemeModel(kQK49Model) {}
