#pragma once
// A camera context holding the recording stand-in of a kind's family, for
// the tests that sweep the dispatching operations over every kind code.
#include "camera/CameraContext.h"
#include "tests/camera/KindLists.h"
#include "tests/support/RecordingDrivers.h"

#include <string>
#include <vector>

namespace zmtest {

// ---- families by kind ------------------------------------------------------------------

inline const char* const kJ5 = "9, 10, 13-16, 18-21, 23-31, 49-74";
inline const char* const kUsb2KEZ = "3-8, 11, 12, 17, 22, 75-95";
inline const char* const kUsb2Plain = "96-130";
inline const char* const kUsb3Disk = "33-48";

constexpr double kModelAnswer = 4242;
constexpr double kJ5Answer = 5151;

// A context holding the stand-in of the kind's family (none for kinds
// without a driver object; the real controller without a board for kind 2).
struct CAMERA {
    CCameraContext context;
    CCallRecorder* recorder = nullptr;

    explicit CAMERA(int32_t kind, bool withObject = true)
    {
        context.m_Kind = kind;
        if (!withObject)
            return;
        if (In(kJ5, kind))
            recorder = InstallJ5(context, kind);
        else if (In(kUsb2KEZ, kind))
            recorder = InstallUsb2KEZ(context, kind);
        else if (In(kUsb2Plain, kind))
            recorder = InstallUsb2(context, kind);
        else if (In(kUsb3Disk, kind))
            recorder = InstallUsb3Disk(context, kind);
        else if (kind == 1)
            recorder = InstallCapture(context);
        else if (kind == 2)
            InstallRoic(context);
    }

    std::vector<std::string> Calls() const
    {
        return recorder ? recorder->Calls() : std::vector<std::string>();
    }
};

}  // namespace zmtest
