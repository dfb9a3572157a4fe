#pragma once
// The simulated camera of a disk-interface kind as a user's camera of that
// kind streams: its full frame, or the window its sensor's output-size
// registers hold (QP32, RK64, QH28), the register form of its firmware,
// the chips whose sensors send one frame per start command, the CCD
// cameras that send frames without one, the QN76's rows with fill bytes,
// the KAI sensors' rows as two outputs and the NH47's half transfers.
#include "tests/support/SimDiskCamera.h"

#include <cstdint>

namespace zmtest {

// Frames at fps where frames come on their own; kind 33 gets the plain
// 8-bit form.
SIMDISKMODEL SimDiskModelOfKind(int32_t kind, int32_t fps);

}  // namespace zmtest
