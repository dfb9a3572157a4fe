#include "camera/SdkObjectMaker.h"

#include "drivers/direct/RadUvaUSB3Lib.h"
#include "drivers/direct/ZCMSdkLib.h"
#include "drivers/j5/RadUvaU3J5Base.h"
#include "drivers/j5/Roic64Sdk.h"
#include "drivers/j5/ZorCy3Cam.h"
#include "media/Capture.h"

#include <atomic>

namespace {
std::atomic<CSdkObjectMaker*> g_Maker{nullptr};
}  // namespace

std::unique_ptr<CCapture> CSdkObjectMaker::MakeCapture() { return std::make_unique<CCapture>(); }

std::unique_ptr<CRoic64Sdk> CSdkObjectMaker::MakeRoic() { return std::make_unique<CRoic64Sdk>(); }

// The USB2, USB3 disk and USB3-J5 classes come with their drivers; until
// then their kinds get no object.
std::unique_ptr<CZCMSdkLib> CSdkObjectMaker::MakeUsb2(const char*, int32_t) { return nullptr; }

std::unique_ptr<CRadUvaUSB3Lib> CSdkObjectMaker::MakeUsb3Disk(const char*) { return nullptr; }

std::unique_ptr<CRadUvaU3J5Base> CSdkObjectMaker::MakeJ5(const char*) { return nullptr; }

std::unique_ptr<CZorCy3Cam> CSdkObjectMaker::MakeFx3Device() { return std::make_unique<CZorCy3Cam>(); }

CSdkObjectMaker& GetSdkObjectMaker()
{
    static CSdkObjectMaker programMaker;
    CSdkObjectMaker* maker = g_Maker.load();
    return maker ? *maker : programMaker;
}

void SetSdkObjectMaker(CSdkObjectMaker* maker)
{
    g_Maker.store(maker);
}
