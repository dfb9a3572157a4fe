#pragma once
// The simulated camera of a disk-interface kind as a user's camera of that
// kind streams: its full frame, the register form of its firmware, the
// chips whose sensors send one frame per start command, the CCD cameras
// that send frames without one, and the QN76's rows with fill bytes.
#include "tests/support/SimDiskCamera.h"

#include <cstdint>

namespace zmtest {

// Frames at fps where frames come on their own; kinds without a row of
// their own (33, 43-48) get the plain 8-bit form.
SIMDISKMODEL SimDiskModelOfKind(int32_t kind, int32_t fps);

}  // namespace zmtest
