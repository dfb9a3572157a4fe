/*
 * Supplies the NH82's constants to the shared register-list base class, which brings the
 * behaviour.
 */
#include "drivers/usb2/RadUvaNH82Sdk.h"

namespace {

// Full and limit sizes are equal, so the window limit is the whole 2592 x 1944 frame.
constexpr SCHEMEMODEL kNH82Model{
    .name = "NH82", .deviceBase = "RUvo82NH", .kind = SCHEMEKIND::NH82, .fullWidth = 2592, .fullHeight = 1944,
    .limitWidth = 2592, .limitHeight = 1944, .maxMode = 3, .unpack = USB2_UNPACK::Identity, .alternate = true,
};

}  // namespace

CRadUvaNH82Sdk::CRadUvaNH82Sdk() : CUsb2SchemeModel(kNH82Model) {}
