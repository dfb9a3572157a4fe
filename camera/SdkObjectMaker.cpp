/*
 * Turns a driver class name into a new driver object, which the caller owns through the returned
 * unique_ptr. MakeUsb2, MakeUsb3Disk and MakeJ5 choose by name and give null for a name they do
 * not know; the other makers take no name because each builds one fixed class. GetSdkObjectMaker
 * hands out the maker in use: the one last given to SetSdkObjectMaker, or the built-in one when
 * that is null.
 */
#include "camera/SdkObjectMaker.h"

#include "drivers/disk/RadUvaHN28USB3Sdk.h"
#include "drivers/disk/RadUvaHN63USB3Sdk.h"
#include "drivers/disk/RadUvaHN79USB3Sdk.h"
#include "drivers/disk/RadUvaNH47USB3Sdk.h"
#include "drivers/disk/RadUvaNH97USB3Sdk.h"
#include "drivers/disk/RadUvaPN35USB3Sdk.h"
#include "drivers/disk/RadUvaQH28USB3Sdk.h"
#include "drivers/disk/RadUvaQH32USB3Sdk.h"
#include "drivers/disk/RadUvaQH34USB3Sdk.h"
#include "drivers/disk/RadUvaQN76USB3Sdk.h"
#include "drivers/disk/RadUvaQP32USB3Sdk.h"
#include "drivers/disk/RadUvaRH67USB3Sdk.h"
#include "drivers/disk/RadUvaRK64USB3Sdk.h"
#include "drivers/disk/RadUvaRN34USB3Sdk.h"
#include "drivers/disk/RadUvaRN83USB3Sdk.h"
#include "drivers/disk/RadUvaUSB3Lib.h"
#include "drivers/disk/RadUvaYP65USB3Sdk.h"
#include "drivers/j5/RadUvaUSB3J5SimpleSdk.h"
#include "drivers/j5/Roic64Sdk.h"
#include "drivers/j5/ZorCy3Cam.h"
#include "drivers/kez/KezCcdModels.h"
#include "drivers/kez/RadUvaHN78KEZSdk.h"
#include "drivers/kez/RadUvaKP59KEZSdk.h"
#include "drivers/kez/RadUvaNP47KEZSdk.h"
#include "drivers/kez/RadUvaPK74ZELTTECSdk.h"
#include "drivers/kez/RadUvaQ75SWIRKEZSdk.h"
#include "drivers/kez/RadUvaQH28KEZSdk.h"
#include "drivers/kez/RadUvaQH32KEZSdk.h"
#include "drivers/kez/RadUvaQK24KEZSdk.h"
#include "drivers/kez/RadUvaQN93KEZSdk.h"
#include "drivers/kez/RadUvaQP32KEZSdk.h"
#include "drivers/kez/RadUvaRK64KEZSdk.h"
#include "drivers/kez/RadUvaRP78KEZSdk.h"
#include "drivers/kez/RadUvaY26ZELTSdk.h"
#include "drivers/kez/RadUvaY42REDESdk.h"
#include "drivers/kez/RadUvaYH26KEZSdk.h"
#include "drivers/kez/RadUvaYH48KEZSdk.h"
#include "drivers/kez/RadUvaYN47KEZSdk.h"
#include "drivers/usb2/PlainUsb2Models.h"
#include "drivers/usb2/ZCMSdkLib.h"
#include "drivers/usb2/ZorCnvBoreSdk.h"
#include "drivers/usb2/ZorCnvSdk.h"
#include "media/Capture.h"

#include <atomic>
#include <cstring>

namespace {
// Does not own its object. It is atomic so that one thread can set the maker while another gets
// it.
std::atomic<CSdkObjectMaker*> g_Maker{nullptr};

// Gives each disk class a function of the same signature, returning the common base, so that one
// table can hold them all.
template <typename T>
std::unique_ptr<CRadUvaUSB3Lib> MakeDisk()
{
    return std::make_unique<T>();
}

// The disk-interface camera classes built so far.
struct DISKMAKER {
    const char* className;
    std::unique_ptr<CRadUvaUSB3Lib> (*make)();
};

// Covers the 16 names that kClasses has for kinds 33 to 48. The order is free, but a new disk
// class needs a row here too, or MakeUsb3Disk returns null for it.
constexpr DISKMAKER kDiskMakers[] = {
    {"CRadUvaQH32USB3Sdk", &MakeDisk<CRadUvaQH32USB3Sdk>}, {"CRadUvaQP32USB3Sdk", &MakeDisk<CRadUvaQP32USB3Sdk>},
    {"CRadUvaRK64USB3Sdk", &MakeDisk<CRadUvaRK64USB3Sdk>}, {"CRadUvaQH28USB3Sdk", &MakeDisk<CRadUvaQH28USB3Sdk>},
    {"CRadUvaQN76USB3Sdk", &MakeDisk<CRadUvaQN76USB3Sdk>},
    {"CRadUvaHN28USB3Sdk", &MakeDisk<CRadUvaHN28USB3Sdk>}, {"CRadUvaRN83USB3Sdk", &MakeDisk<CRadUvaRN83USB3Sdk>},
    {"CRadUvaHN63USB3Sdk", &MakeDisk<CRadUvaHN63USB3Sdk>}, {"CRadUvaHN79USB3Sdk", &MakeDisk<CRadUvaHN79USB3Sdk>},
    {"CRadUvaPN35USB3Sdk", &MakeDisk<CRadUvaPN35USB3Sdk>}, {"CRadUvaRH67USB3Sdk", &MakeDisk<CRadUvaRH67USB3Sdk>},
    {"CRadUvaYP65USB3Sdk", &MakeDisk<CRadUvaYP65USB3Sdk>}, {"CRadUvaRN34USB3Sdk", &MakeDisk<CRadUvaRN34USB3Sdk>},
    {"CRadUvaQH34USB3Sdk", &MakeDisk<CRadUvaQH34USB3Sdk>}, {"CRadUvaNH47USB3Sdk", &MakeDisk<CRadUvaNH47USB3Sdk>},
    {"CRadUvaNH97USB3Sdk", &MakeDisk<CRadUvaNH97USB3Sdk>},
};
// The USB2 model classes built so far, with the argument their constructor
// takes; a kind whose class is not here gets no object.
struct USB2MAKER {
    const char* className;
    // Takes the argument for every class, so that one call fits all rows; the wrapper behind it
    // decides whether the constructor sees it.
    std::unique_ptr<CZCMSdkLib> (*make)(int32_t argument);
};

// The converter boxes (kinds 129, 130), made with their ring count.
template <typename T>
std::unique_ptr<CZCMSdkLib> MakeConverterBox(int32_t ringCount)
{
    return std::make_unique<T>(ringCount);
}

// The KEZ-board CMOS models take no argument.
template <typename T>
std::unique_ptr<CZCMSdkLib> MakeKez(int32_t)
{
    // The unnamed parameter only makes the signature fit USB2MAKER::make; its value is dropped.
    return std::make_unique<T>();
}

// The short-wave-infrared KEZ model takes its open flag.
template <typename T>
std::unique_ptr<CZCMSdkLib> MakeKezWithFlag(int32_t openFlag)
{
    return std::make_unique<T>(openFlag);
}

// The wrapper must fit the constructor: only the two converter boxes and CRadUvaQ75SWIRKEZSdk
// receive the argument. The 10 in the kClasses row of kind 129, passed to MakeUsb2, becomes the
// ring count of CZorCnvSdk.
constexpr USB2MAKER kUsb2Makers[] = {
    {"CZorCnvSdk", &MakeConverterBox<CZorCnvSdk>},
    {"CZorCnvBoreSdk", &MakeConverterBox<CZorCnvBoreSdk>},
    {"CRadUvaYH48KEZSdk", &MakeKez<CRadUvaYH48KEZSdk>}, {"CRadUvaHN78KEZSdk", &MakeKez<CRadUvaHN78KEZSdk>},
    {"CRadUvaKP59KEZSdk", &MakeKez<CRadUvaKP59KEZSdk>}, {"CRadUvaQK24KEZSdk", &MakeKez<CRadUvaQK24KEZSdk>},
    {"CRadUvaNP47KEZSdk", &MakeKez<CRadUvaNP47KEZSdk>}, {"CRadUvaQH32KEZSdk", &MakeKez<CRadUvaQH32KEZSdk>},
    {"CRadUvaQP32KEZSdk", &MakeKez<CRadUvaQP32KEZSdk>}, {"CRadUvaRK64KEZSdk", &MakeKez<CRadUvaRK64KEZSdk>},
    {"CRadUvaQH28KEZSdk", &MakeKez<CRadUvaQH28KEZSdk>}, {"CRadUvaYH26KEZSdk", &MakeKez<CRadUvaYH26KEZSdk>},
    {"CRadUvaQN93KEZSdk", &MakeKez<CRadUvaQN93KEZSdk>}, {"CRadUvaRP78KEZSdk", &MakeKez<CRadUvaRP78KEZSdk>},
    {"CRadUvaYN47KEZSdk", &MakeKez<CRadUvaYN47KEZSdk>},
    {"CRadUvaQ75SWIRKEZSdk", &MakeKezWithFlag<CRadUvaQ75SWIRKEZSdk>},
    {"CRadUvaY26ZELTSdk", &MakeKez<CRadUvaY26ZELTSdk>}, {"CRadUvaY42ZELTSdk", &MakeKez<CRadUvaY42ZELTSdk>},
    {"CRadUvaY42REDESdk", &MakeKez<CRadUvaY42REDESdk>}, {"CRadUvaPK74ZELTSdk", &MakeKez<CRadUvaPK74ZELTSdk>},
    {"CRadUvaPK74ZELTTECSdk", &MakeKez<CRadUvaPK74ZELTTECSdk>},
};
}  // namespace

std::unique_ptr<CCapture> CSdkObjectMaker::MakeCapture() { return std::make_unique<CCapture>(); }

std::unique_ptr<CRoic64Sdk> CSdkObjectMaker::MakeRoic() { return std::make_unique<CRoic64Sdk>(); }

// Asks three sources in a fixed order: the plain models, the CCD models, then kUsb2Makers. The
// first object wins, so a name that an earlier source builds never reaches the table. className
// must not be null, since std::strcmp cannot take that.
std::unique_ptr<CZCMSdkLib> CSdkObjectMaker::MakeUsb2(const char* className, int32_t argument)
{
    // The plain models are given the name only; the argument does not reach them.
    if (std::unique_ptr<CZCMSdkLib> plain = MakePlainUsb2Model(className))
        return plain;
    if (std::unique_ptr<CZCMSdkLib> ccd = MakeKezCcdModel(className, argument))
        return ccd;
    for (const USB2MAKER& maker : kUsb2Makers) {
        if (std::strcmp(className, maker.className) == 0)
            return maker.make(argument);
    }
    return nullptr;
}

std::unique_ptr<CRadUvaUSB3Lib> CSdkObjectMaker::MakeUsb3Disk(const char* className)
{
    for (const DISKMAKER& maker : kDiskMakers) {
        if (std::strcmp(className, maker.className) == 0)
            return maker.make();
    }
    return nullptr;
}

std::unique_ptr<CRadUvaU3J5Base> CSdkObjectMaker::MakeJ5(const char* className)
{
    // Must stay equal to SDK_J5_CLASS, the one class name of all USB3-J5 kinds. Neither the kind
    // nor its product id is passed in this call.
    if (std::strcmp(className, "CRadUvaUSB3J5SimpleSdk") != 0)
        return nullptr;
    return std::make_unique<CRadUvaUSB3J5SimpleSdk>();
}

std::unique_ptr<CZorCy3Cam> CSdkObjectMaker::MakeFx3Device() { return std::make_unique<CZorCy3Cam>(); }

CSdkObjectMaker& GetSdkObjectMaker()
{
    // Built on the first call, even when another maker is set, and kept until the program ends.
    // The language makes this first construction thread-safe.
    static CSdkObjectMaker programMaker;
    // Loaded once, so that the test and the dereference use the same pointer even if
    // SetSdkObjectMaker runs in between.
    CSdkObjectMaker* maker = g_Maker.load();
    return maker ? *maker : programMaker;
}

// Keeps only the address, so the maker must outlive its use; null brings the built-in one back. A
// reference obtained earlier from GetSdkObjectMaker still leads to the earlier maker.
void SetSdkObjectMaker(CSdkObjectMaker* maker)
{
    g_Maker.store(maker);
}
