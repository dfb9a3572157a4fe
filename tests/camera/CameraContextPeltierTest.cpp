// The cooler control of the camera context: which driver operation each kind
// reaches, and the 0 of the kinds without a cooler.
#include "camera/CameraContext.h"
#include "tests/camera/KindCameras.h"

#include <gtest/gtest.h>

using namespace zmtest;

namespace {

// Kinds whose cooler is reached through SetPertierVoltage instead of SetPeltier. A kind in neither
// this list nor kJ5 is expected to answer 0.
const char* const kUsb2Cooled = "3, 4, 6, 17";

// Installs the family's stand-in answering 7 to every operation.
CCallRecorder* InstallAnsweringSeven(CCameraContext& context, int32_t kind)
{
    CCallRecorder* recorder = InstallFamily(context, kind);
    if (recorder) {
        // A non-zero answer lets the sweep tell a driver result passed back by the context from
        // the context's own 0.
        recorder->SetAnswer("SetPeltier", 7);
        recorder->SetAnswer("SetPertierVoltage", 7);
    }
    context.m_Kind = kind;
    return recorder;
}

}  // namespace

TEST(CameraContextPeltier, EachKindReachesItsCoolerOrAnswersZero)
{
    for (int32_t kind = kFirstSweptKind; kind <= kLastSweptKind; ++kind) {
        SCOPED_TRACE(kind);
        CCameraContext context;
        CCallRecorder* recorder = InstallAnsweringSeven(context, kind);
        const int32_t result = context.SetPeltier(180);
        if (In(kJ5, kind)) {
            EXPECT_EQ(result, 7);
            EXPECT_EQ(recorder->Calls(), std::vector<std::string>{"SetPeltier(180)"});
        } else if (In(kUsb2Cooled, kind)) {
            EXPECT_EQ(result, 7);
            EXPECT_EQ(recorder->Calls(), std::vector<std::string>{"SetPertierVoltage(180)"});
        } else {
            EXPECT_EQ(result, 0);
            if (recorder) {
                EXPECT_TRUE(recorder->Calls().empty());
            }
        }
    }
}

TEST(CameraContextPeltier, MissingObjectAnswersZero)
{
    for (int32_t kind : {4, 17, 19, 27}) {
        SCOPED_TRACE(kind);
        CCameraContext context;
        context.m_Kind = kind;
        // No object was installed, so this 0 comes from the context itself, although 4 and 17 are
        // cooled kinds.
        EXPECT_EQ(context.SetPeltier(1), 0);
    }
}
