#pragma once
// The camera data files of every programme (tests/support/CameraDataFiles),
// for the targets whose cameras run them: written once per process into a
// data folder of its own, which the program finds through $XDG_DATA_HOME
// and which goes when the process ends.
#include "tests/support/CameraDataFiles.h"

inline void UseEveryCameraData()
{
    static const zmtest::CCameraDataHome home;
    [[maybe_unused]] static const bool written = (home.WriteEveryProgramme(), true);
}
