// The driver-object factory: which class the maker is asked for by kind,
// with which argument and after-steps, and the open by index.
#include "camera/SdkObjectMaker.h"
#include "drivers/j5/Roic64Sdk.h"
#include "tests/camera/KindCameras.h"
#include "tests/support/SimRoicBoard.h"

#include <gtest/gtest.h>

#include <map>

using namespace zmtest;

namespace {

// USB3-J5 kind: product id.
const std::map<int32_t, uint16_t> kProductIds = {
    {9, 0x3150},  {10, 0x3170}, {13, 0x31E0}, {14, 0x3200}, {15, 0x3180}, {16, 0x3220}, {18, 0x3260},
    {19, 0x3270}, {20, 0x3280}, {21, 0x3290}, {23, 0x32C0}, {24, 0x32D0}, {25, 0x32F0}, {26, 0x3370},
    {27, 0x3380}, {28, 0x33A0}, {29, 0x33B0}, {30, 0x33C0}, {31, 0x33D0}, {49, 0x3020}, {50, 0x3040},
    {51, 0x3030}, {52, 0x3042}, {53, 0x30F0}, {54, 0x3100}, {55, 0x3050}, {56, 0x30C0}, {57, 0x30B0},
    {58, 0x3090}, {59, 0x31C4}, {60, 0x31F0}, {61, 0x31B0}, {62, 0x31C0}, {63, 0x31B4}, {64, 0x32A0},
    {65, 0x32B0}, {66, 0x32E0}, {67, 0x3300}, {68, 0x3360}, {69, 0x3310}, {70, 0x3320}, {71, 0x3330},
    {72, 0x3340}, {73, 0x3350}, {74, 0x33E0},
};

// Kinds whose class the maker is asked for, with the request it gets.
const std::map<int32_t, std::string> kRequests = {
    {1, "Capture"},
    {2, "Roic"},
    {3, "Usb2 CRadUvaY26ZELTSdk 0"},
    {5, "Usb2 CRadUvaPK74ZELTSdk 0"},
    {7, "Usb2 CRadUvaRH24KEZSdk 0"},
    {8, "Usb2 CRadUvaRH43KEZSdk 0"},
    {11, "Usb2 CRadUvaRH24KEZSdk 1"},
    {12, "Usb2 CRadUvaRH43KEZSdk 1"},
    {17, "Usb2 CRadUvaPK74ZELTTECSdk 0"},
    {33, "Usb3Disk CRadUvaNH97USB3Sdk"},
    {48, "Usb3Disk CRadUvaNH47USB3Sdk"},
    {75, "Usb2 CRadUvaYH48KEZSdk 0"},
    {83, "Usb2 CRadUvaQN93KEZSdk 0"},
    {95, "Usb2 CRadUvaHN79KEZSdk 0"},
    {102, "Usb2 CRadUvaYH48Sdk 0"},
    {107, "Usb2 CRadUvaY34Sdk 0"},
    {128, "Usb2 CRadUvaHN36Sdk 0"},
    {129, "Usb2 CZorCnvSdk 10"},
    {130, "Usb2 CZorCnvBoreSdk 10"},
};

// Kept outside the objects so that it outlives them. Other tests destroy counted objects too, so a
// test that reads it must reset it first.
int32_t g_Destroyed = 0;

class CCountedUsb2 : public CRecordingUsb2KEZ {
public:
    ~CCountedUsb2() override { ++g_Destroyed; }
};

// Hands out recording stand-ins and notes what it was asked for.
class CRecordingMaker : public CSdkObjectMaker {
public:
    // The maker is registered for its own lifetime, and its destructor clears the registration.
    // Two alive at once would disturb each other: the second replaces the first, and whichever
    // goes first leaves none registered.
    CRecordingMaker() { SetSdkObjectMaker(this); }
    ~CRecordingMaker() override { SetSdkObjectMaker(nullptr); }

    std::unique_ptr<CCapture> MakeCapture() override
    {
        m_Requests.push_back("Capture");
        return std::make_unique<CRecordingCapture>();
    }
    std::unique_ptr<CRoic64Sdk> MakeRoic() override
    {
        m_Requests.push_back("Roic");
        return std::make_unique<CRoic64Sdk>();
    }
    std::unique_ptr<CZCMSdkLib> MakeUsb2(const char* className, int32_t argument) override
    {
        // Class name and argument are joined into one text, so a single comparison covers both:
        // kind 11 gives "Usb2 CRadUvaRH24KEZSdk 1".
        m_Requests.push_back(std::string("Usb2 ") + className + " " + std::to_string(argument));
        auto object = std::make_unique<CCountedUsb2>();
        // Taken before ownership moves to the caller. The pointer does not own the object and is
        // valid only until the holder releases it.
        m_LastRecorder = object.get();
        return object;
    }
    std::unique_ptr<CRadUvaUSB3Lib> MakeUsb3Disk(const char* className) override
    {
        m_Requests.push_back(std::string("Usb3Disk ") + className);
        return std::make_unique<CRecordingUsb3Disk>();
    }
    std::unique_ptr<CRadUvaU3J5Base> MakeJ5(const char* className) override
    {
        m_Requests.push_back(std::string("J5 ") + className);
        auto object = std::make_unique<CRecordingJ5>();
        m_LastRecorder = object.get();
        return object;
    }

    std::vector<std::string> m_Requests;
    // Set by MakeUsb2 and MakeJ5 only. After the other requests it keeps its former value, null in
    // a new maker.
    CCallRecorder* m_LastRecorder = nullptr;
};

// Within 1 to 130 only kind 32 has no class; the range check in the sweep already covers the other
// entries.
const char* const kNoObject = "0, 32, 131-141";

}  // namespace

TEST(CameraFactory, EveryKindGetsItsClassArgumentAndAfterSteps)
{
    CRoicPorts noBoards({});
    for (int32_t kind = kFirstSweptKind; kind <= kLastSweptKind; ++kind) {
        CRecordingMaker maker;
        CCameraContext context;
        context.m_Kind = 77;  // left alone when the kind has no class
        // The flag is 1 on purpose: kinds expected to ask with argument 0 would show it if the
        // flag leaked into their request.
        const int32_t made = context.CreateSdkObject(kind, 1);
        if (kind < 1 || kind > 130 || In(kNoObject, kind)) {
            EXPECT_EQ(made, 0) << kind;
            EXPECT_EQ(context.m_Kind, 77) << kind;
            EXPECT_TRUE(maker.m_Requests.empty()) << kind;
            continue;
        }
        EXPECT_EQ(made, 1) << kind;
        EXPECT_EQ(context.m_Kind, kind);
        ASSERT_EQ(maker.m_Requests.size(), 1u) << kind;
        const std::string& request = maker.m_Requests[0];
        if (In(kJ5, kind)) {
            // The table holds hex but the recorded calls hold decimal text: kind 9 has 0x3150, so
            // the calls read GetDeviceCount(12624) and SetProductId(12624). A J5 kind missing from
            // the table makes at() throw.
            const std::string pid = std::to_string(kProductIds.at(kind));
            EXPECT_EQ(request, "J5 CRadUvaUSB3J5SimpleSdk");
            EXPECT_EQ(maker.m_LastRecorder->Calls(),
                      (std::vector<std::string>{"CreateDevice(null)", "GetDeviceCount(" + pid + ")",
                                                "SetProductId(" + pid + ")"}))
                << kind;
        } else if (kRequests.count(kind)) {
            // Exact entries are tried before the prefix checks below, because some would not pass
            // them: kind 129 asks for "CZorCnvSdk 10", without the CRadUva prefix and the closing
            // 0.
            EXPECT_EQ(request, kRequests.at(kind)) << kind;
        } else if (In(kUsb3Disk, kind)) {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test.
            EXPECT_EQ(request.rfind("Usb3Disk CRadUva", 0), 0u) << kind;
        } else if (kind != 22) {
            EXPECT_EQ(request.rfind("Usb2 CRadUva", 0), 0u) << kind;
            EXPECT_EQ(request.substr(request.size() - 2), " 0") << kind;
        }
        const bool autoGainOff = kind == 75 || kind == 102;
        // The two lists are joined into one for the lookup. Comparing the whole call list also
        // proves that kinds other than 75 and 102 get no driver call at all during creation.
        if (In(kUsb2KEZ + std::string(", ") + kUsb2Plain, kind)) {
            EXPECT_EQ(maker.m_LastRecorder->Calls(),
                      autoGainOff ? std::vector<std::string>{"SetAutoGain(0)"} : std::vector<std::string>{})
                << kind;
        }
    }
    // Guards the table itself: a dropped entry, an extra one or a duplicate key, which the map
    // would merge, changes the count.
    EXPECT_EQ(kProductIds.size(), 45u);
}

TEST(CameraFactory, Kind22TakesTheFlag)
{
    for (int32_t flag : {0, 1}) {
        CRecordingMaker maker;
        CCameraContext context;
        ASSERT_EQ(context.CreateSdkObject(22, flag), 1);
        EXPECT_EQ(maker.m_Requests.at(0), "Usb2 CRadUvaQ75SWIRKEZSdk " + std::to_string(flag));
    }
}

TEST(CameraFactory, ANewObjectReleasesTheOneHeld)
{
    CRecordingMaker maker;
    CCameraContext context;
    // Earlier tests may have raised the counter, so it starts again at 0 here.
    g_Destroyed = 0;
    ASSERT_EQ(context.CreateSdkObject(96, 0), 1);
    ASSERT_EQ(context.CreateSdkObject(20, 0), 1);
    // Making the J5 object of kind 20 must destroy the Usb2 object of kind 96 exactly once, while
    // the context is still alive.
    EXPECT_EQ(g_Destroyed, 1);
    EXPECT_EQ(context.m_pUsb2, nullptr);
    EXPECT_NE(context.m_pJ5, nullptr);
    EXPECT_EQ(context.CreateSdkObject(131, 0), 0);  // no class: nothing released
    EXPECT_NE(context.m_pJ5, nullptr);
    EXPECT_EQ(context.m_Kind, 20);
}

TEST(CameraFactory, TheProgramsMakerMakesTheRoicObjectAndTheVideoDevice)
{
    // No recording maker is registered in this test, so the real classes are made. The empty board
    // list makes the count of 0 below independent of the machine.
    CRoicPorts noBoards({});
    CCameraContext context;
    EXPECT_EQ(context.CreateSdkObject(2, 0), 1);
    EXPECT_NE(context.m_pRoic, nullptr);
    EXPECT_EQ(context.m_pRoic->m_BoardCount, 0);
    EXPECT_EQ(context.CreateSdkObject(1, 0), 1);
    EXPECT_NE(context.m_pCapture, nullptr);
    EXPECT_EQ(context.m_pRoic, nullptr);
    // Released first so that the kind is 0 before the failing request, which must then leave it at
    // 0.
    context.DestroySdkObject();
    EXPECT_EQ(context.CreateSdkObject(CAMKIND_COUNT, 0), 0);  // a kind without a class
    EXPECT_EQ(context.m_Kind, 0);
}

TEST(CameraFactory, OpenDeviceByKind)
{
    CCameraContext video;
    CRecordingCapture* capture = InstallCapture(video);
    // 0 means opened and 1 means refused. Index 9 is accepted while 10 and -1 are refused, and a
    // refusal leaves m_OpenedIndex at the last index that opened.
    EXPECT_EQ(video.OpenDevice(9), 0);
    EXPECT_EQ(capture->m_DeviceIndex, 9);
    EXPECT_EQ(video.m_OpenedIndex, 9);
    EXPECT_EQ(video.OpenDevice(10), 1);
    EXPECT_EQ(capture->m_ErrorHistory[0], CAPERR_INDEX);
    EXPECT_EQ(video.OpenDevice(-1), 1);
    EXPECT_EQ(video.m_OpenedIndex, 9);

    struct OPENCASE {
        int32_t kind;
        const char* call;
    };
    // Each case asks for index 2 with second argument 4. Kinds 5 and 17 pass 0 to the driver
    // whatever the index, 129 and 130 pass both values, and 60 goes through SelectAndOpen.
    for (const OPENCASE& c : {OPENCASE{5, "Open(0)"}, OPENCASE{17, "Open(0)"}, OPENCASE{7, "Open(2)"},
                              OPENCASE{129, "Open(2, 4)"}, OPENCASE{130, "Open(2, 4)"}, OPENCASE{40, "Open(2)"},
                              OPENCASE{60, "SelectAndOpen(2)"}}) {
        CAMERA camera(c.kind);
        camera.recorder->SetAnswer("Open", 0);
        // A failing answer for kind 60 shows that the driver's -1 is passed back unchanged and
        // that a failed open does not record the index.
        camera.recorder->SetAnswer("SelectAndOpen", -1);
        const int64_t result = camera.context.OpenDevice(2, 4);
        EXPECT_EQ(camera.recorder->LastCall(), c.call) << c.kind;
        EXPECT_EQ(result, c.kind == 60 ? -1 : 0) << c.kind;
        // The index asked for is what gets recorded: kinds 5 and 17 store 2 although their driver
        // was given 0.
        EXPECT_EQ(camera.context.m_OpenedIndex, c.kind == 60 ? 0 : 2) << c.kind;
    }
    for (int32_t kind : {0, 32, 60, 131, 142}) {
        CAMERA camera(kind, false);
        // The 1 is the context's own refusal; for kind 60 it differs from the -1 its driver
        // answered above.
        EXPECT_EQ(camera.context.OpenDevice(0), 1) << kind;
    }
}
