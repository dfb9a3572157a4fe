// Exposure, gain and colour-gain controls of the camera context: which
// driver operation each reaches, with which arguments and widths, and the
// values this layer answers itself. The lists and tables are typed here by
// hand, apart from the program's own tables; the recording stand-ins of
// tests/support show the calls.
#include "camera/CameraContext.h"
#include "tests/camera/KindCameras.h"
#include "tests/camera/KindLists.h"
#include "tests/support/RecordingDrivers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace zmtest;

namespace {

// ---- every control as one call ---------------------------------------------------------

struct CONTROL {
    // Doubles as the operation name under which AnswerEverything registers an answer, which covers
    // drivers that use the context's own method name.
    const char* name;
    // Results of type int32_t, uint32_t and double all pass through double, which holds every
    // 32-bit integer exactly, so comparing with 0.0 loses nothing.
    std::function<double(CCameraContext&)> call;
};

// Walked by the tests for cameras that nothing serves. A control added to the context is covered
// there only once it has an entry here.
const std::vector<CONTROL>& Controls()
{
    static const std::vector<CONTROL> controls = {
        {"SetExposureTime", [](CCameraContext& c) { return c.SetExposureTime(1000); }},
        {"GetExposureTime", [](CCameraContext& c) { return c.GetExposureTime(); }},
        {"GetExposureTimeMin", [](CCameraContext& c) { return c.GetExposureTimeMin(); }},
        {"GetExposureTimeMax", [](CCameraContext& c) { return c.GetExposureTimeMax(); }},
        {"GetDefaultExposureTime", [](CCameraContext& c) { return c.GetDefaultExposureTime(); }},
        {"IsExposureTimeSecSupported", [](CCameraContext& c) { return c.IsExposureTimeSecSupported(); }},
        {"SetExposureTimeSec", [](CCameraContext& c) { return c.SetExposureTimeSec(0.5); }},
        {"GetExposureTimeSec",
         [](CCameraContext& c) {
             // An unserved read must leave the caller's variable alone, so 12.5 has to survive.
             // The entry therefore suits only cameras without a serving object; a successful read
             // would be free to change the value.
             double seconds = 12.5;
             const int32_t result = c.GetExposureTimeSec(&seconds);
             EXPECT_EQ(seconds, 12.5);
             return result;
         }},
        {"GetExposureTimeSecMin", [](CCameraContext& c) { return c.GetExposureTimeSecMin(); }},
        {"GetExposureTimeSecMax", [](CCameraContext& c) { return c.GetExposureTimeSecMax(); }},
        {"SetGlobalGain", [](CCameraContext& c) { return c.SetGlobalGain(20); }},
        {"GetGlobalGain", [](CCameraContext& c) { return c.GetGlobalGain(); }},
        {"GetGlobalGainMin", [](CCameraContext& c) { return c.GetGlobalGainMin(); }},
        {"GetGlobalGainMax", [](CCameraContext& c) { return c.GetGlobalGainMax(); }},
        {"GetDefaultGlobalGain", [](CCameraContext& c) { return c.GetDefaultGlobalGain(); }},
        {"SetColorGainR", [](CCameraContext& c) { return c.SetColorGainR(20); }},
        {"SetColorGainG1", [](CCameraContext& c) { return c.SetColorGainG1(20); }},
        {"SetColorGainG2", [](CCameraContext& c) { return c.SetColorGainG2(20); }},
        {"SetColorGainB", [](CCameraContext& c) { return c.SetColorGainB(20); }},
        {"GetColorGainR", [](CCameraContext& c) { return c.GetColorGainR(); }},
        {"GetColorGainG1", [](CCameraContext& c) { return c.GetColorGainG1(); }},
        {"GetColorGainG2", [](CCameraContext& c) { return c.GetColorGainG2(); }},
        {"GetColorGainB", [](CCameraContext& c) { return c.GetColorGainB(); }},
        {"GetColorGainMinR", [](CCameraContext& c) { return c.GetColorGainMinR(); }},
        {"GetColorGainMinG1", [](CCameraContext& c) { return c.GetColorGainMinG1(); }},
        {"GetColorGainMinG2", [](CCameraContext& c) { return c.GetColorGainMinG2(); }},
        {"GetColorGainMinB", [](CCameraContext& c) { return c.GetColorGainMinB(); }},
        {"GetColorGainMaxR", [](CCameraContext& c) { return c.GetColorGainMaxR(); }},
        {"GetColorGainMaxG1", [](CCameraContext& c) { return c.GetColorGainMaxG1(); }},
        {"GetColorGainMaxG2", [](CCameraContext& c) { return c.GetColorGainMaxG2(); }},
        {"GetColorGainMaxB", [](CCameraContext& c) { return c.GetColorGainMaxB(); }},
        {"GetDefaultColorGainR", [](CCameraContext& c) { return c.GetDefaultColorGainR(); }},
        {"GetDefaultColorGainG1", [](CCameraContext& c) { return c.GetDefaultColorGainG1(); }},
        {"GetDefaultColorGainG2", [](CCameraContext& c) { return c.GetDefaultColorGainG2(); }},
        {"GetDefaultColorGainB", [](CCameraContext& c) { return c.GetDefaultColorGainB(); }},
    };
    return controls;
}

// Every stand-in answers non-zero, so that a zero result shows that the
// layer answered.
void AnswerEverything(CCallRecorder* recorder)
{
    // Covers operations named like the context's methods, among them the J5 channel setters such
    // as SetColorGainR.
    for (const CONTROL& control : Controls())
        recorder->SetAnswer(control.name, kModelAnswer);
    // Adds driver names that differ from the context's, such as GetExposureTimeDefault behind
    // GetDefaultExposureTime. Names found in both lists get the same answer twice. The J5 exposure
    // operations ending in Us are in neither, so tests that need them set them separately.
    for (const char* op : {"SetExposureTime", "GetExposureTime", "GetExposureTimeMin", "GetExposureTimeMax",
                           "GetExposureTimeDefault", "SetGlobalGain", "GetGlobalGain", "GetGlobalGainMax",
                           "GetGlobalGainDefault", "SetColorGain", "GetColorGain", "GetColorGainMax",
                           "GetColorGainDefault", "IsExposureSecondsSupported", "SetExposureSeconds"}) {
        recorder->SetAnswer(op, kModelAnswer);
    }
}

// ---- the range tables: (value, answered by this layer, from the model object) ------------

struct RANGEROW {
    // Compared only for the layer kinds. For the model kinds SweepRange expects kModelAnswer
    // instead, so there the number is a note on the model and a wrong one would not fail a test.
    uint32_t value;
    // Kinds for which the context answers from the kind alone, with no driver call allowed.
    const char* layer;
    // Kinds for which the context must pass the question on and return the driver's answer
    // unchanged.
    const char* model;
};

// Kind 33, for example, must give 1 with no call recorded, while kind 22 must record
// GetExposureTimeMin() and return the driver's answer. A kind in no row, other than a J5 kind, is
// expected to give 0 without a call.
const RANGEROW kExposureMin[] = {
    {0, "1, 2, 32, 107, 112, 129-141", "4, 6, 7, 11, 88, 105, 106, 109, 111, 113"},
    {1, "33-37, 40, 44-48, 75, 76, 79-83, 96-103, 114, 120-124", "3, 8, 12, 22, 77, 78, 84, 90-92, 104"},
    {2, "38, 41-43", "89, 93, 95, 116, 117, 127, 128"},
    {3, "", "87, 94, 118, 119"},
    {5, "", "5, 17"},
    {8, "39", "85, 86, 110, 115, 125, 126"},
    {11, "", "108"},
};

// Kinds 45, 47 and 48 without binning.
const RANGEROW kExposureMax[] = {
    {0, "1, 2, 32, 129-141", ""},
    {7, "112", ""},
    {249, "", "106"},
    {524, "38, 107", "89"},
    {525, "", "108"},
    {1003, "", "94"},
    {1013, "114", ""},
    {1014, "", "88"},
    {1023, "", "111"},
    {1057, "", "113"},
    {1058, "40", ""},
    {1067, "", "109"},
    {1068, "39", "110, 115, 125, 126"},
    {1070, "", "87"},
    {1074, "", "85, 86"},
    {1083, "", "118, 119"},
    {1251, "41", ""},
    {1252, "", "93, 116"},
    {1267, "44", ""},
    {1803, "45", ""},
    {2047, "103", ""},
    {2078, "42", "95"},
    {2079, "", "117, 127, 128"},
    {2523, "46", ""},
    {3335, "47", ""},
    {4453, "43", ""},
    {4455, "48", ""},
    {8191, "35, 37, 81, 100, 101, 124", "90"},
    {8192, "36", ""},
    {8512, "", "78"},
    {16383, "33, 34, 76, 80, 96, 99, 120-123", "79, 82-84, 97, 98"},
    {32767, "", "4, 6-8, 11, 12, 75, 91, 92, 102"},
    {65500, "", "3"},
    {65534, "", "77"},
    {65535, "", "5, 17, 104, 105"},
    {16777200, "", "22"},
};

// Layer and model kinds can share a value and still differ in their path: for 2, kind 93 is
// answered by the context and kind 89 by its driver.
const RANGEROW kExposureDefault[] = {
    {0, "1, 2, 32, 107, 112, 129, 130", "104, 109"},
    {1, "44, 46", "106"},
    {2, "41, 43, 93, 116", "89, 95, 128"},
    {3, "38, 87", "94"},
    {6, "", "111"},
    {8, "39, 85, 86, 110, 115, 125, 126", ""},
    {64, "108", "117-119"},
    {100, "45, 47, 48", "3, 4, 6"},
    {256, "", "113"},
    {480, "", "75, 102"},
    {512, "40", "77"},
    {600, "37", ""},
    {637, "", "7, 8, 11, 12"},
    {960, "", "84, 90"},
    {1000, "131-141", ""},
    {1013, "114", ""},
    {1014, "", "88"},
    {1024, "42", ""},
    {1049, "", "76, 78, 96, 97, 120-122"},
    {1200, "", "83"},
    {1232, "", "105"},
    {1370, "", "127"},
    {1561, "", "79, 92"},
    {1970, "33, 34, 80, 99", ""},
    {2048, "", "22, 91"},
    {2600, "35, 81, 100, 101, 124", "82"},
    {2748, "36", ""},
    {10000, "", "5, 17"},
    {0, "", "98, 103, 123"},  // computed by the model from its state
};

// A kind may change sides between tables. Kind 112 has its exposure maximum of 7 answered by the
// context, but its gain maximum comes from the model.
const RANGEROW kGainMax[] = {
    {0, "1, 2, 32, 129-141", ""},
    {1, "", "3"},
    {3, "", "106"},
    {11, "", "7, 8, 11, 12"},
    {15, "", "78"},
    {63, "33, 34, 75, 76, 79, 80, 96-99, 102, 103, 120-123", ""},
    {119, "", "90"},
    {125, "37", ""},
    {127, "35, 36, 81-83, 100, 101, 124", "84"},
    {231, "", "112"},
    {255, "", "4-6, 17, 77, 105, 109"},
    {420, "", "22"},
    {480, "", "91, 92"},
    {511, "46, 107", "104, 111"},
    {1023, "38-45, 47, 48, 114", "85-89, 93-95, 108, 110, 113, 115-119, 125-128"},
};

// Kinds 131-141 have non-zero defaults here although their maximum in kGainMax is 0, so a default
// must not be checked against the maximum for them.
const RANGEROW kGainDefault[] = {
    {0, "1, 2, 32, 129, 130", "7, 8, 11, 12, 22, 77, 91, 92, 106, 107, 111"},
    {1, "", "3"},
    {11, "", "78"},
    {14, "131-136", "76, 79, 80, 96-99, 104, 120-123"},
    {16, "34, 102", "75"},
    {32, "33, 35", "4-6, 17, 81, 83, 84, 100, 105"},
    {40, "", "90"},
    {64, "", "82, 101, 124"},
    {100, "36-38, 41, 43-48", ""},
    {128, "139", "109, 112"},
    {144, "", "118"},
    {256, "40, 127", "113, 117"},
    {310, "", "89, 95"},
    {360, "42", ""},
    {400, "125, 126, 128", ""},
    {512, "39, 85-87, 93, 108, 110, 114, 116, 137, 138, 140, 141", "88, 94"},
    {600, "115", ""},
    {800, "", "119"},
    {0, "", "103"},  // computed by the model from its state
};

// One table serves all four channels; only the register in the driver call differs. Kind 106
// stands in the model column although its value is 0, so the driver must still be asked.
const RANGEROW kColorGainMax[] = {
    {0, "1, 2, 7, 8, 11, 12, 22, 32, 33, 38-48, 75, 77, 85-95, 102, 107-119, 125-141", "106"},
    {15, "", "78"},
    {63, "34, 76, 79, 80, 96-99, 120-123", ""},
    {125, "37", ""},
    {127, "35, 36, 81-83, 100, 101, 124", "3-6, 17, 84, 105"},
    {255, "103", ""},
    {4095, "", "104"},
};

// Membership differs from the maximum table: kinds 79 and 80 have their maximum from the context
// and their default from the model.
const RANGEROW kColorGainDefault[] = {
    {0, "1, 2, 7, 8, 11, 12, 22, 32, 33, 38-48, 75, 77, 85-95, 102, 107-119, 125-141", "106"},
    {11, "", "78"},
    {14, "76, 96, 97, 120-124", "3-6, 17, 79, 80"},
    {16, "34", ""},
    {32, "35", "81, 83, 84, 100"},
    {64, "", "82, 101"},
    {100, "36, 37", ""},
    {255, "103", ""},
    {1024, "", "104"},
    {0, "", "98, 99, 105"},  // computed by the model from its state
};

// ---- colour channels and their registers ---------------------------------------------------

struct CHANNELCASE {
    const char* name;                                  // "R", "G1", "G2", "B"
    // RegisterOf chooses the element by the kind's register set, not by the channel.
    uint16_t reg[3];                                   // sets A, B, C
    // Filled with pointers to member functions; std::function passes the context argument as the
    // object they are called on.
    std::function<int32_t(CCameraContext&, uint32_t)> set;
    std::function<uint32_t(CCameraContext&)> get, max, def;
};

// The three lists must stay disjoint, because RegisterOf takes the first one that holds the kind.
const char* const kSetA = "3-6, 17, 34, 76, 79, 80, 96-99, 105, 106, 120-123";
const char* const kSetB = "35-37, 81-84, 100, 101, 124";
const char* const kSetC = "104";

// G1 and G2 have separate registers in sets A and B but share 0x3402 in set C. The vector is
// static, so references to its entries stay valid in the lambdas of the range test.
const std::vector<CHANNELCASE>& Channels()
{
    static const std::vector<CHANNELCASE> channels = {
        {"R", {45, 0x305A, 0x3400}, &CCameraContext::SetColorGainR, &CCameraContext::GetColorGainR,
         &CCameraContext::GetColorGainMaxR, &CCameraContext::GetDefaultColorGainR},
        {"G1", {43, 0x3056, 0x3402}, &CCameraContext::SetColorGainG1, &CCameraContext::GetColorGainG1,
         &CCameraContext::GetColorGainMaxG1, &CCameraContext::GetDefaultColorGainG1},
        {"G2", {46, 0x305C, 0x3402}, &CCameraContext::SetColorGainG2, &CCameraContext::GetColorGainG2,
         &CCameraContext::GetColorGainMaxG2, &CCameraContext::GetDefaultColorGainG2},
        {"B", {44, 0x3058, 0x3404}, &CCameraContext::SetColorGainB, &CCameraContext::GetColorGainB,
         &CCameraContext::GetColorGainMaxB, &CCameraContext::GetDefaultColorGainB},
    };
    return channels;
}

// Gives the register expected in a driver call. To be used only for kinds in one of the three
// sets; kind 78 is in none, so the range test builds its call without a register.
uint16_t RegisterOf(const CHANNELCASE& channel, int32_t kind)
{
    if (In(kSetA, kind))
        return channel.reg[0];
    if (In(kSetB, kind))
        return channel.reg[1];
    if (In(kSetC, kind))
        return channel.reg[2];
    // Reports the gap without ending the test, so the sweep goes on with register 0 and still
    // checks the other kinds.
    ADD_FAILURE() << "kind " << kind << " has no register set";
    return 0;
}

// Sweeps a range query over every code. The model call is built from the
// kind; an empty J5 call means the J5 object's answer is not asked here.
void SweepRange(const char* what, const RANGEROW* rows, size_t count, std::function<uint32_t(CCameraContext&)> query,
                const std::string& j5Call, std::function<std::string(int32_t)> modelCall)
{
    // Each kind starts from a new camera, an expected value of 0 and an empty call list; the
    // tables then say what differs.
    for (int32_t kind = kFirstSweptKind; kind <= kLastSweptKind; ++kind) {
        CAMERA camera(kind);
        if (camera.recorder) {
            AnswerEverything(camera.recorder);
            for (const char* op : {"GetExposureTimeUsMin", "GetExposureTimeUsMax", "GetExposureTimeUsDefault",
                                   "GetGlobalGainMin", "GetGlobalGainMax", "GetGlobalGainDefault", "GetColorGainMin",
                                   "GetColorGainMax", "GetColorGainDefault"}) {
                // Some operations, such as GetGlobalGainMax, exist under the same name in J5 and
                // other drivers. Replacing the answer for J5 kinds alone keeps the two sources
                // apart.
                if (In(kJ5, kind))
                    camera.recorder->SetAnswer(op, kJ5Answer);
            }
        }
        const uint32_t result = query(camera.context);
        std::vector<std::string> expectedCalls;
        uint32_t expected = 0;
        // J5 kinds are expected to ask their own object, unless a table row below says otherwise.
        if (In(kJ5, kind)) {
            expected = uint32_t(kJ5Answer);
            expectedCalls = {j5Call};
        }
        // Every row is looked at, without a stop at the first match, so if a kind were listed
        // twice the later row would decide the value.
        for (size_t i = 0; i < count; ++i) {
            // The call list stays as it was, so for a kind outside J5 an answer from the context
            // must leave no trace in the recorder. With kGainMax, kind 33 must give 63 and no
            // calls.
            if (In(rows[i].layer, kind))
                expected = rows[i].value;
            // With kGainMax, kind 112 must record GetGlobalGainMax() and return kModelAnswer, not
            // the 231 of its row.
            if (In(rows[i].model, kind)) {
                expected = uint32_t(kModelAnswer);
                expectedCalls = {modelCall(kind)};
            }
        }
        EXPECT_EQ(result, expected) << what << " kind " << kind;
        EXPECT_EQ(camera.Calls(), expectedCalls) << what << " kind " << kind;
    }
}

}  // namespace

// ---- kinds that nothing serves ----------------------------------------------------------

TEST(CameraControls, KindsWithoutAServingObjectAnswerZeroAndReachNoDriver)
{
    // All five stand-ins are present; the kind alone must keep them untouched.
    for (int32_t kind : {-1, 0, 1, 2, 32, 142, 1000}) {
        // A new context for each kind, so no calls are carried over from the previous one.
        CCameraContext context;
        InstallRoic(context);
        std::vector<CCallRecorder*> recorders = {InstallCapture(context), InstallUsb2KEZ(context, kind),
                                                 InstallUsb3Disk(context, kind), InstallJ5(context, kind)};
        // Set after the objects are installed, so that the kind under test stands whatever the
        // installers left there.
        context.m_Kind = kind;
        for (CCallRecorder* recorder : recorders)
            AnswerEverything(recorder);
        // The drivers would all answer non-zero, so 0.0 can only come from the context.
        for (const CONTROL& control : Controls())
            EXPECT_EQ(control.call(context), 0.0) << control.name << " kind " << kind;
        for (CCallRecorder* recorder : recorders)
            EXPECT_TRUE(recorder->Calls().empty()) << "kind " << kind;
    }
}

TEST(CameraControls, J5KindWithoutItsObjectAnswersZero)
{
    // The second argument leaves the J5 object out. Every control, setters included, then has to
    // notice the missing object before using it and return 0.
    for (int32_t kind : {9, 20, 66, 74}) {
        CAMERA camera(kind, false);
        for (const CONTROL& control : Controls())
            EXPECT_EQ(control.call(camera.context), 0.0) << control.name << " kind " << kind;
    }
}

// ---- ranges and defaults, every code ----------------------------------------------------

TEST(CameraControls, ExposureRangesAndDefaultsByKind)
{
    // The J5 operations carry Us in their names and the other models' do not, so the recorded call
    // shows which family was asked.
    SweepRange("GetExposureTimeMin", kExposureMin, std::size(kExposureMin), &CCameraContext::GetExposureTimeMin,
               "GetExposureTimeUsMin()", [](int32_t) { return "GetExposureTimeMin()"; });
    SweepRange("GetExposureTimeMax", kExposureMax, std::size(kExposureMax), &CCameraContext::GetExposureTimeMax,
               "GetExposureTimeUsMax()", [](int32_t) { return "GetExposureTimeMax()"; });
    // The word order differs between the levels: the context's GetDefaultExposureTime ends in
    // GetExposureTimeDefault or, for J5, GetExposureTimeUsDefault.
    SweepRange("GetDefaultExposureTime", kExposureDefault, std::size(kExposureDefault),
               &CCameraContext::GetDefaultExposureTime, "GetExposureTimeUsDefault()",
               [](int32_t) { return "GetExposureTimeDefault()"; });
}

TEST(CameraControls, GainRangesAndDefaultsByKind)
{
    // Only kind 37 has a minimum of 1; outside J5 the rest give 0 without a call. The model column
    // is empty, so the lambda's empty text is never used as an expected call.
    const RANGEROW gainMin[] = {{1, "37", ""}};
    SweepRange("GetGlobalGainMin", gainMin, std::size(gainMin), &CCameraContext::GetGlobalGainMin,
               "GetGlobalGainMin()", [](int32_t) { return ""; });
    SweepRange("GetGlobalGainMax", kGainMax, std::size(kGainMax), &CCameraContext::GetGlobalGainMax,
               "GetGlobalGainMax()", [](int32_t) { return "GetGlobalGainMax()"; });
    SweepRange("GetDefaultGlobalGain", kGainDefault, std::size(kGainDefault), &CCameraContext::GetDefaultGlobalGain,
               "GetGlobalGainDefault()", [](int32_t) { return "GetGlobalGainDefault()"; });
}

TEST(CameraControls, ColorGainRangesAndDefaultsByKindAndChannel)
{
    const RANGEROW colorMin[] = {{1, "37", ""}};
    // Four separate methods with the same expectation, swept one after another so that a slip in a
    // single channel shows up.
    const std::function<uint32_t(CCameraContext&)> minimum[] = {
        &CCameraContext::GetColorGainMinR, &CCameraContext::GetColorGainMinG1, &CCameraContext::GetColorGainMinG2,
        &CCameraContext::GetColorGainMinB};
    for (const auto& query : minimum)
        SweepRange("GetColorGainMin", colorMin, std::size(colorMin), query, "GetColorGainMin()",
                   [](int32_t) { return ""; });

    for (const CHANNELCASE& channel : Channels()) {
        // Builds the expected call for one channel. For kind 84, which is in set B, channel G1 has
        // register 0x3056, so the maximum must be asked as GetColorGainMax(12374).
        const auto modelCall = [&channel](const char* op) {
            // The operation name is captured by value, because this inner lambda outlives the
            // parameter of the outer one.
            return [&channel, op](int32_t kind) {
                // The QK24 model has one range without a register.
                return kind == 78 ? CallText(op) : CallText(op, RegisterOf(channel, kind));
            };
        };
        // A J5 object has one maximum for all channels, hence a call text without channel or
        // register.
        SweepRange(channel.name, kColorGainMax, std::size(kColorGainMax), channel.max, "GetColorGainMax()",
                   modelCall("GetColorGainMax"));
        SweepRange(channel.name, kColorGainDefault, std::size(kColorGainDefault), channel.def,
                   "GetColorGainDefault()", modelCall("GetColorGainDefault"));
    }
}

TEST(CameraControls, ExposureMaximumOfBinningDiskModels)
{
    // The binned maximum is half the full one, rounded up: (1803 + 1) / 2 = 902, (3335 + 1) / 2 =
    // 1668 and (4455 + 1) / 2 = 2228.
    const struct {
        int32_t kind;
        uint32_t full;
        uint32_t binned;
    } cases[] = {{45, 1803, 902}, {47, 3335, 1668}, {48, 4455, 2228}};
    for (const auto& c : cases) {
        CCameraContext context;
        CRecordingUsb3Disk* disk = InstallUsb3Disk(context, c.kind);
        // Asked before any mode is set, so a newly installed object counts as not binned.
        EXPECT_EQ(context.GetExposureTimeMax(), c.full) << "kind " << c.kind;
        // 17, 18 and 19 are 1, 2 and 3 with 16 added, and they must count as binned too.
        for (int32_t mode : {1, 2, 3, 17, 18, 19}) {
            disk->m_RoiMode = mode;
            EXPECT_EQ(context.GetExposureTimeMax(), c.binned) << "kind " << c.kind << " mode " << mode;
        }
        // The mode is read from the object's member, so the query must not cost a driver call.
        EXPECT_TRUE(disk->Calls().empty());
    }
}

// ---- setters and getters, every code ------------------------------------------------------

TEST(CameraControls, SetExposureTimeReachesTheFamilyInTheKindsWidth)
{
    const char* const usb2 = "3-8, 11, 12, 17, 22, 75-128";
    // These kinds take the full value; outside J5, the remaining served kinds are limited to 16
    // bits. Kind 112 is also in the next list, so 70000 must reach it as SetExposureTime(70000,
    // 0).
    const char* const wide = "22, 33-37, 43-48, 99-101, 112";
    const char* const secondArgument = "109, 112, 113";
    // 1000 fits in 16 bits and passes unchanged everywhere, while 70000 does not fit and separates
    // the wide kinds from the narrow ones.
    for (uint32_t value : {1000u, 70000u}) {
        for (int32_t kind = kFirstSweptKind; kind <= kLastSweptKind; ++kind) {
            CAMERA camera(kind);
            if (camera.recorder)
                AnswerEverything(camera.recorder);
            // Only the J5 object has the operation with Us in its name, and AnswerEverything does
            // not register it.
            if (In(kJ5, kind))
                camera.recorder->SetAnswer("SetExposureTimeUs", kJ5Answer);
            const int32_t result = camera.context.SetExposureTime(value);

            // Limited, not cut off: 70000 becomes 65535. Dropping the upper bits would give 4464
            // and turn a long exposure into a short one.
            const uint32_t narrowed = In(wide, kind) ? value : std::min(value, 65535u);
            std::vector<std::string> calls;
            double expected = 0;
            if (In(kJ5, kind)) {
                // J5 kinds get the value unlimited, so the full 70000 is expected there.
                calls = {CallText("SetExposureTimeUs", value)};
                expected = kJ5Answer;
            } else if (In(usb2, kind) || In(kUsb3Disk, kind)) {
                calls = {In(secondArgument, kind) ? CallText("SetExposureTime", narrowed, 0)
                                                  : CallText("SetExposureTime", narrowed)};
                expected = kModelAnswer;
            }
            EXPECT_EQ(result, expected) << "kind " << kind;
            EXPECT_EQ(camera.Calls(), calls) << "kind " << kind << " value " << value;
        }
    }
}

TEST(CameraControls, GetExposureTimeAsksTheFamily)
{
    // Kind 112 is left out on purpose. It has a setter, but its exposure is not read from the
    // driver.
    const char* const served = "3-8, 11, 12, 17, 22, 33-48, 75-111, 113-128";
    for (int32_t kind = kFirstSweptKind; kind <= kLastSweptKind; ++kind) {
        CAMERA camera(kind);
        if (camera.recorder) {
            AnswerEverything(camera.recorder);
            // Set for every recorder without harm, since the name is used by J5 objects only; the
            // others are asked through GetExposureTime.
            camera.recorder->SetAnswer("GetExposureTimeUs", kJ5Answer);
        }
        std::vector<std::string> calls;
        uint32_t expected = 0;
        if (In(kJ5, kind)) {
            calls = {"GetExposureTimeUs()"};
            expected = uint32_t(kJ5Answer);
        } else if (In(served, kind)) {
            calls = {"GetExposureTime()"};
            expected = uint32_t(kModelAnswer);
        } else if (kind == 112) {
            expected = 0xFFFFFFFFu;  // whatever the camera holds
        }
        EXPECT_EQ(camera.context.GetExposureTime(), expected) << "kind " << kind;
        EXPECT_EQ(camera.Calls(), calls) << "kind " << kind;
    }
}

TEST(CameraControls, SetGlobalGainReachesTheFamilyInTheKindsWidth)
{
    const char* const usb2 = "3-8, 11, 12, 17, 22, 75-128";
    // Gains of these kinds are limited to 8 bits. Unlike exposure, no list of wide kinds is
    // needed: outside J5 the rest are limited to 16 bits.
    const char* const narrow = "3, 4, 6-8, 11, 12, 75-84, 96-98, 103, 105, 106, 112, 120-124";
    const char* const secondArgument = "109, 112, 113";
    // One value for each step: 20 fits in 8 bits, 300 in 16 bits only, and 70000 in neither. A
    // narrow kind must therefore receive 20, 255 and 255, another non-J5 kind 20, 300 and 65535.
    for (uint32_t value : {20u, 300u, 70000u}) {
        for (int32_t kind = kFirstSweptKind; kind <= kLastSweptKind; ++kind) {
            CAMERA camera(kind);
            if (camera.recorder)
                AnswerEverything(camera.recorder);
            const int32_t result = camera.context.SetGlobalGain(value);

            uint32_t narrowed = std::min(value, In(narrow, kind) ? 255u : 65535u);
            // Kind 102 adds 16 before the limit is applied: 20 goes out as 36, and 300 becomes 316
            // and then 255.
            if (kind == 102)
                narrowed = std::min(value + 16, 255u);
            std::vector<std::string> calls;
            if (In(kJ5, kind))
                calls = {CallText("SetGlobalGain", value)};
            else if (In(usb2, kind) || In(kUsb3Disk, kind))
                calls = {In(secondArgument, kind) ? CallText("SetGlobalGain", narrowed, 0)
                                                  : CallText("SetGlobalGain", narrowed)};
            // J5 kinds share the expected answer here, because their operation is also called
            // SetGlobalGain and its answer is not replaced.
            EXPECT_EQ(result, calls.empty() ? 0 : int32_t(kModelAnswer)) << "kind " << kind;
            EXPECT_EQ(camera.Calls(), calls) << "kind " << kind << " value " << value;
        }
    }
}

TEST(CameraControls, GetGlobalGainAsksTheFamily)
{
    // Includes kind 112, whose gain can be read from the driver although its exposure cannot.
    const char* const served = "3-8, 11, 12, 17, 22, 33-48, 75-128";
    for (int32_t kind = kFirstSweptKind; kind <= kLastSweptKind; ++kind) {
        CAMERA camera(kind);
        if (camera.recorder)
            AnswerEverything(camera.recorder);
        const bool reached = In(kJ5, kind) || In(served, kind);
        uint32_t expected = reached ? uint32_t(kModelAnswer) : 0;
        // Takes off the 16 that the setter adds. This holds only while kModelAnswer is at least
        // 16, because a smaller model gain reads as 0.
        if (kind == 102)
            expected -= 16;
        EXPECT_EQ(camera.context.GetGlobalGain(), expected) << "kind " << kind;
        EXPECT_EQ(camera.Calls(), reached ? std::vector<std::string>{"GetGlobalGain()"} : std::vector<std::string>{})
            << "kind " << kind;
    }
}

TEST(CameraControls, ColorGainSettersReachTheChannelRegisterInTheKindsWidth)
{
    const char* const usb2 = "3, 4, 6, 76, 79-84, 96-101, 104, 105, 120-124";
    // The call must still reach the driver for these kinds, with the value limited to 255.
    const char* const modelAnswersItself = "5, 17, 106";  // set A registers; the model changes nothing
    const char* const disk = "34-37";
    // Kinds whose registers take more than 8 bits. With 300 for channel R, kind 76 must get
    // SetColorGain(45, 255) and kind 104 SetColorGain(13312, 300).
    const char* const wide = "34-37, 99-101, 104";
    for (const CHANNELCASE& channel : Channels()) {
        for (int32_t kind = kFirstSweptKind; kind <= kLastSweptKind; ++kind) {
            CAMERA camera(kind);
            if (camera.recorder)
                AnswerEverything(camera.recorder);
            // Too large for 8 bits and well within 16, so this one value tells the two widths
            // apart.
            const uint32_t value = 300;
            const int32_t result = channel.set(camera.context, value);

            std::vector<std::string> calls;
            // J5 objects have one setter for each channel, so the channel is in the operation's
            // name and no register is passed; the value goes through unlimited.
            if (In(kJ5, kind))
                calls = {CallText((std::string("SetColorGain") + channel.name).c_str(), value)};
            else if (In(usb2, kind) || In(modelAnswersItself, kind) || In(disk, kind))
                calls = {CallText("SetColorGain", RegisterOf(channel, kind), In(wide, kind) ? 300 : 255)};
            EXPECT_EQ(result, calls.empty() ? 0 : int32_t(kModelAnswer)) << channel.name << " kind " << kind;
            EXPECT_EQ(camera.Calls(), calls) << channel.name << " kind " << kind;
        }
    }
}

TEST(CameraControls, ColorGainGettersReadTheChannelRegister)
{
    // Kinds 5, 17 and 106 are absent although their setters reach the driver: reading the gain
    // must give 0 without a call.
    const char* const served = "3, 4, 6, 34-37, 76, 79-84, 96-101, 104, 105, 120-124";
    for (const CHANNELCASE& channel : Channels()) {
        for (int32_t kind = kFirstSweptKind; kind <= kLastSweptKind; ++kind) {
            CAMERA camera(kind);
            if (camera.recorder) {
                AnswerEverything(camera.recorder);
                // Channel-named getters belong to the J5 objects. The other families are asked
                // through GetColorGain with a register, so this answer cannot mix with theirs.
                camera.recorder->SetAnswer(std::string("GetColorGain") + channel.name, kJ5Answer);
            }
            std::vector<std::string> calls;
            uint32_t expected = 0;
            if (In(kJ5, kind)) {
                calls = {std::string("GetColorGain") + channel.name + "()"};
                expected = uint32_t(kJ5Answer);
            } else if (In(served, kind)) {
                // For kind 104 the G1 and G2 rounds expect the same call, GetColorGain(13314),
                // because the two greens share a register there.
                calls = {CallText("GetColorGain", RegisterOf(channel, kind))};
                expected = uint32_t(kModelAnswer);
            }
            EXPECT_EQ(channel.get(camera.context), expected) << channel.name << " kind " << kind;
            EXPECT_EQ(camera.Calls(), calls) << channel.name << " kind " << kind;
        }
    }
}

// ---- the special cases, one by one -------------------------------------------------------

TEST(CameraControls, YH48GainIsCountedFrom16)
{
    CCameraContext context;
    CRecordingUsb2* model = InstallUsb2(context, CAMKIND_YH48);
    // The model receives 10 + 16 = 26, and the getter below has to undo this: 26 reads as 10.
    context.SetGlobalGain(10);
    EXPECT_EQ(model->LastCall(), "SetGlobalGain(26)");
    context.SetGlobalGain(250);  // 266 does not fit the model's 8 bits
    EXPECT_EQ(model->LastCall(), "SetGlobalGain(255)");
    model->SetAnswer("GetGlobalGain", 26);
    EXPECT_EQ(context.GetGlobalGain(), 10u);
    // The offset itself is the model's lowest useful gain and reads as 0.
    model->SetAnswer("GetGlobalGain", 16);
    EXPECT_EQ(context.GetGlobalGain(), 0u);
    // A model gain below the offset reads as 0, not as a value near 2^32.
    model->SetAnswer("GetGlobalGain", 0);
    EXPECT_EQ(context.GetGlobalGain(), 0u);
    model->SetAnswer("GetGlobalGain", 15);
    EXPECT_EQ(context.GetGlobalGain(), 0u);
}

TEST(CameraControls, QH47ExposureIsFixed)
{
    CCameraContext context;
    CRecordingUsb2* model = InstallUsb2(context, CAMKIND_QH47);
    // Answers unlike the expected results, so a value fetched from the model would be noticed.
    model->SetAnswer("GetExposureTime", 123);
    model->SetAnswer("GetExposureTimeMax", 99999);
    EXPECT_EQ(context.GetExposureTime(), 0xFFFFFFFFu);
    EXPECT_EQ(context.GetExposureTimeMax(), 7u);
    // Checked before the setter is used, because SetExposureTime does reach the driver and leaves
    // a call in the record.
    EXPECT_TRUE(model->Calls().empty());
    context.SetExposureTime(5);
    EXPECT_EQ(model->LastCall(), "SetExposureTime(5, 0)");
}

TEST(CameraControls, NH82WritesBothGreensToOneRegister)
{
    CCameraContext context;
    CRecordingUsb2* model = InstallUsb2(context, CAMKIND_NH82);
    context.SetColorGainG1(1000);
    context.SetColorGainG2(2000);
    context.SetColorGainR(70000);
    context.SetColorGainB(4);
    // 13312, 13314 and 13316 are 0x3400, 0x3402 and 0x3404. Both greens go to 13314, so the later
    // write follows the earlier one into the same register. The 70000 for R is limited to 65535,
    // not to 255 as on the 8-bit kinds.
    const std::vector<std::string> calls = {"SetColorGain(13314, 1000)", "SetColorGain(13314, 2000)",
                                            "SetColorGain(13312, 65535)", "SetColorGain(13316, 4)"};
    EXPECT_EQ(model->Calls(), calls);
}

TEST(CameraControls, ExposureSaturatesToSixteenBitsWhereTheModelTakesSixteen)
{
    CCameraContext plain;
    CRecordingUsb2* hn78 = InstallUsb2(plain, CAMKIND_HN78);
    plain.SetExposureTime(70000);
    EXPECT_EQ(hn78->LastCall(), "SetExposureTime(65535)");
    // The largest value that fits must pass unchanged, as the edge of the limit.
    plain.SetExposureTime(65535);
    EXPECT_EQ(hn78->LastCall(), "SetExposureTime(65535)");
    // 4464 is 70000 - 65536, the value a cut to 16 bits would have produced. As a real request it
    // must go through untouched.
    plain.SetExposureTime(4464);
    EXPECT_EQ(hn78->LastCall(), "SetExposureTime(4464)");

    CCameraContext wide;
    CRecordingUsb2* qh32 = InstallUsb2(wide, CAMKIND_QH32);
    // This model takes more than 16 bits, so the same 70000 must arrive whole.
    wide.SetExposureTime(70000);
    EXPECT_EQ(qh32->LastCall(), "SetExposureTime(70000)");
}

TEST(CameraControls, J5ChannelsReachTheirOwnMembers)
{
    CCameraContext context;
    CRecordingJ5* j5 = InstallJ5(context, CAMKIND_Q75REDE_J5);
    // R and B get different answers, so that swapped channels would show.
    j5->SetAnswer("GetColorGainR", 11);
    j5->SetAnswer("GetColorGainB", 33);
    j5->SetAnswer("GetColorGainMax", 4095);
    EXPECT_EQ(context.GetColorGainB(), 33u);
    EXPECT_EQ(context.GetColorGainR(), 11u);
    // All four maximum methods must end in the object's single GetColorGainMax.
    for (const CHANNELCASE& channel : Channels())
        EXPECT_EQ(channel.max(context), 4095u) << channel.name;
}

TEST(CameraControls, DiskDriveKindsHaveDefaultsButNoSetters)
{
    for (int32_t kind = 131; kind <= 141; ++kind) {
        // No driver object is installed at all; the defaults have to come from the kind alone.
        CCameraContext context;
        context.m_Kind = kind;
        EXPECT_EQ(context.GetDefaultExposureTime(), 1000u) << "kind " << kind;
        // 14 for 131-136, 128 for 139, and 512 for 137, 138, 140 and 141, as in kGainDefault.
        const uint32_t gain = kind <= 136 ? 14 : kind == 139 ? 128 : 512;
        EXPECT_EQ(context.GetDefaultGlobalGain(), gain) << "kind " << kind;
        // With no object to receive the value, a setter must report 0.
        EXPECT_EQ(context.SetExposureTime(100), 0);
        EXPECT_EQ(context.SetGlobalGain(10), 0);
        EXPECT_EQ(context.SetColorGainR(10), 0);
    }
}

// ---- exposure in seconds ---------------------------------------------------------------------

TEST(CameraControls, ExposureSecondsOnJ5Cameras)
{
    CCameraContext context;
    CRecordingJ5* j5 = InstallJ5(context, CAMKIND_Y54ZELT_J5);
    j5->SetAnswer("IsExposureSecAvailable", 1);
    j5->SetAnswer("SetExposureSec", 1);
    EXPECT_EQ(context.IsExposureTimeSecSupported(), 1);
    EXPECT_EQ(context.SetExposureTimeSec(2.5), 1);
    EXPECT_EQ(j5->LastCall(), "SetExposureSec(2.5)");

    // A failed read leaves the caller's value and the limits read as 0.0.
    double seconds = 7.0;
    // Offers a value while the operation's answer is not yet set to success. The 3.0 must
    // therefore not reach the caller.
    j5->SetOutput("GetExposureSec", 3.0);
    EXPECT_EQ(context.GetExposureTimeSec(&seconds), 0);
    EXPECT_EQ(seconds, 7.0);
    j5->SetOutput("GetExposureSecMin", 0.001);
    j5->SetOutput("GetExposureSecMax", 60.0);
    EXPECT_EQ(context.GetExposureTimeSecMin(), 0.0);
    EXPECT_EQ(context.GetExposureTimeSecMax(), 0.0);

    // From here on the same reads succeed, and the outputs set earlier come through.
    j5->SetAnswer("GetExposureSec", 1);
    j5->SetAnswer("GetExposureSecMin", 1);
    j5->SetAnswer("GetExposureSecMax", 1);
    EXPECT_EQ(context.GetExposureTimeSec(&seconds), 1);
    EXPECT_EQ(seconds, 3.0);
    EXPECT_EQ(context.GetExposureTimeSecMin(), 0.001);
    EXPECT_EQ(context.GetExposureTimeSecMax(), 60.0);
    // A null pointer must give 0 even though the driver would now report success.
    EXPECT_EQ(context.GetExposureTimeSec(nullptr), 0);
}

TEST(CameraControls, ExposureSecondsOfTheKEZModel22Only)
{
    CCameraContext context;
    CRecordingUsb2KEZ* kez = InstallUsb2KEZ(context, CAMKIND_Q75REDE_KEZ);
    kez->SetAnswer("IsExposureSecondsSupported", 1);
    kez->SetAnswer("SetExposureSeconds", 1);
    // A read needs both parts: the answer reports success and the output carries the seconds. The
    // minimum gets neither in this test, so it has to read as 0.0.
    kez->SetAnswer("GetExposureSeconds", 1);
    kez->SetOutput("GetExposureSeconds", 0.75);
    kez->SetAnswer("GetExposureSecondsMax", 1);
    kez->SetOutput("GetExposureSecondsMax", 1200.0);
    EXPECT_EQ(context.IsExposureTimeSecSupported(), 1);
    EXPECT_EQ(context.SetExposureTimeSec(0.25), 1);
    EXPECT_EQ(kez->LastCall(), "SetExposureSeconds(0.25)");
    double seconds = 0.0;
    EXPECT_EQ(context.GetExposureTimeSec(&seconds), 1);
    EXPECT_EQ(seconds, 0.75);
    EXPECT_EQ(context.GetExposureTimeSecMin(), 0.0);  // the model reported failure
    EXPECT_EQ(context.GetExposureTimeSecMax(), 1200.0);

    // The other KEZ models have no seconds, even when asked.
    CCameraContext other;
    CRecordingUsb2KEZ* rh24 = InstallUsb2KEZ(other, CAMKIND_RH24_KEZ);
    // The model would claim support if asked, so the zeros below come from the context's check of
    // the kind, and no call may be recorded.
    AnswerEverything(rh24);
    EXPECT_EQ(other.IsExposureTimeSecSupported(), 0);
    EXPECT_EQ(other.SetExposureTimeSec(0.25), 0);
    EXPECT_TRUE(rh24->Calls().empty());
}
