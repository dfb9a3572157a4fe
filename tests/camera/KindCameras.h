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

// Puts the stand-in of the kind's family into the context and returns its
// recorder (null for kinds without a driver object; kind 2 gets the real
// controller without a board).
inline CCallRecorder* InstallFamily(CCameraContext& context, int32_t kind)
{
    if (In(kJ5, kind))
        return InstallJ5(context, kind);
    if (In(kUsb2KEZ, kind))
        return InstallUsb2KEZ(context, kind);
    if (In(kUsb2Plain, kind))
        return InstallUsb2(context, kind);
    if (In(kUsb3Disk, kind))
        return InstallUsb3Disk(context, kind);
    if (kind == 1)
        return InstallCapture(context);
    if (kind == 2)
        InstallRoic(context);
    return nullptr;
}

// A context holding the stand-in of the kind's family (none for kinds
// without a driver object; the real controller without a board for kind 2).
struct CAMERA {
    CCameraContext context;
    CCallRecorder* recorder = nullptr;

    explicit CAMERA(int32_t kind, bool withObject = true)
    {
        context.m_Kind = kind;
        if (withObject)
            recorder = InstallFamily(context, kind);
    }

    std::vector<std::string> Calls() const
    {
        return recorder ? recorder->Calls() : std::vector<std::string>();
    }
};

}  // namespace zmtest
