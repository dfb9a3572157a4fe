#pragma once
// The maker of driver objects: the one place where the factory of
// CCameraContext gets a new object of a driver class. The program's maker
// makes the classes that are built; a test installs a maker of its own that
// hands out simulated devices. The maker is process-wide.
#include <cstdint>
#include <memory>

class CCapture;
class CRoic64Sdk;
class CZCMSdkLib;
class CRadUvaUSB3Lib;
class CRadUvaU3J5Base;
class CZorCy3Cam;

class CSdkObjectMaker {
public:
    virtual ~CSdkObjectMaker() = default;
    // Each answers a new object, or null when the class is not available.
    virtual std::unique_ptr<CCapture> MakeCapture();
    virtual std::unique_ptr<CRoic64Sdk> MakeRoic();
    // A USB2 model class by name, with its constructor argument (0 for the
    // classes that take none).
    virtual std::unique_ptr<CZCMSdkLib> MakeUsb2(const char* className, int32_t argument);
    virtual std::unique_ptr<CRadUvaUSB3Lib> MakeUsb3Disk(const char* className);
    virtual std::unique_ptr<CRadUvaU3J5Base> MakeJ5(const char* className);
    // The FX3 device object on the default driver interface, for discovery.
    virtual std::unique_ptr<CZorCy3Cam> MakeFx3Device();
};

// The process-wide maker: the program's own unless one was set.
CSdkObjectMaker& GetSdkObjectMaker();
// Tests: null restores the program's maker. The maker must outlive its use.
void SetSdkObjectMaker(CSdkObjectMaker* maker);
