#pragma once
// The bench of the USB3-J5 camera object tests: simulated bridges on the
// USB seam, a test clock that every sleep moves, and a camera whose sensor
// is a scripted one (or the product's own) so that the object's logic is
// tested apart from the sensor drivers.
#include "drivers/j5/RadUvaU3J5Base.h"
#include "platform/Sleep.h"
#include "tests/drivers/j5/Fx3TestSupport.h"

#include <algorithm>
#include <functional>
#include <atomic>
#include <string>
#include <thread>
#include <memory>
#include <utility>
#include <vector>

namespace zmtest {

// A sensor that is present, initialises, has a given region and readout
// orientation and keeps the register writes made through it.
class CScriptedSensor : public CSensorBase {
public:
    CScriptedSensor(CControllerBase* controller, uint8_t busAddress) : CSensorBase(SENSOR_Y54ZELT, controller, busAddress)
    {
        m_Geometry.m_RoiWidth = 64;
        m_Geometry.m_RoiHeight = 48;
        m_Geometry.m_MaxWidth = 64;
        m_Geometry.m_MaxHeight = 48;
        m_Geometry.m_ReadoutOrientation = 0;
    }
    int32_t IsSensorPresent() override { return m_Present; }
    int32_t InitSensor() override { return ++m_Inits, m_InitResult; }
    void SetCameraModel(uint32_t model) override
    {
        m_ModelsSet.push_back(model);
        CSensorBase::SetCameraModel(model);
    }
    int32_t ConnectSerialConsole() override { return ++m_ConsoleConnects, CSensorBase::ConnectSerialConsole(); }
    int32_t RestartSensor() override { return ++m_Restarts, CSensorBase::RestartSensor(); }
    int32_t CheckColorModeB() override { return m_ColourModeB; }
    int32_t WriteSensorRegister(uint32_t reg, uint32_t value) override
    {
        if (m_WriteLog)
            m_WriteLog->emplace_back(reg, value);
        return 1;
    }
    int32_t SetExposureTimeUs(int32_t units) override
    {
        m_Exposures.push_back(units);
        m_ExposureThread = std::this_thread::get_id();
        return 1;
    }
    int32_t ReadSerialConsole(char* buffer, int32_t length) override
    {
        const int32_t shown = std::min<int32_t>(length, int32_t(m_Console.size()));
        std::copy(m_Console.begin(), m_Console.begin() + shown, buffer);
        return m_ConsoleCount;
    }
    int32_t WriteSerialConsole(const char* text, int32_t length) override
    {
        m_ConsoleSent.assign(text, text + length);
        return 1;
    }
    int32_t SetPixelClockMode(int32_t mode) override
    {
        m_ClockModes.push_back(mode);
        return 1;
    }
    // The getters of the forwarding forms write m_Written and answer m_Answer.
    int32_t GetGlobalGain(int32_t* value) override { return *value = m_Written, m_Answer; }
    int32_t GetMirrorH(int32_t* value) override { return *value = m_Written, m_Answer; }
    int32_t GetPgaGain(int32_t* value) override { return *value = m_Written, m_Answer; }
    int32_t GetChannelGain(int32_t channel, int32_t* value) override { return *value = m_Written + channel, m_Answer; }
    int32_t ReadSensorRegister(uint32_t reg, int32_t* value) override { return *value = int32_t(reg) + 1, m_Answer; }
    int32_t IsBoardInfoAvailable(int32_t useGiven, int32_t version) override
    {
        return useGiven == 0 && version == 0 ? m_BoardInfo : -1;
    }
    int32_t AccessBoardRegister(int32_t function, void*) override { return function + 10; }
    // The acquisition settings: each call is logged, e.g. "SetROI(1, 2, 3, 4, 5)"
    // in the sensor's argument order, and answered as scripted.
    int32_t SetROI(int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode) override
    {
        m_Calls.push_back("SetROI(" + std::to_string(x) + ", " + std::to_string(width) + ", " + std::to_string(y) +
                          ", " + std::to_string(height) + ", " + std::to_string(mode) + ")");
        return m_RoiAnswer;
    }
    int32_t SetBitDepth(int32_t mode) override
    {
        m_Calls.push_back("SetBitDepth(" + std::to_string(mode) + ")");
        return 1;
    }
    int32_t SetExtTrigger(int32_t mode) override
    {
        m_Calls.push_back("SetExtTrigger(" + std::to_string(mode) + ")");
        return m_TriggerAnswer;
    }
    int32_t GetROI(int32_t* x, int32_t* width, int32_t* y, int32_t* height, int32_t* mode) override
    {
        *x = 1, *width = 2, *y = 3, *height = 4, *mode = 5;
        return m_Answer;
    }

    int32_t m_Present = 1;
    int32_t m_InitResult = 1;
    int32_t m_Inits = 0;
    std::vector<uint32_t> m_ModelsSet;  // through SetCameraModel
    int32_t m_ConsoleConnects = 0;
    int32_t m_Restarts = 0;
    int32_t m_ColourModeB = 1;
    std::vector<std::pair<uint32_t, uint32_t>>* m_WriteLog = nullptr;  // the camera's, outlives the sensor
    std::vector<int32_t> m_Exposures;
    std::thread::id m_ExposureThread;
    std::string m_Console;
    int32_t m_ConsoleCount = 0;
    std::string m_ConsoleSent;
    std::vector<int32_t> m_ClockModes;
    int32_t m_Written = 0;
    int32_t m_Answer = 1;
    int32_t m_BoardInfo = 5;  // IsBoardInfoAvailable(0, 0)
    std::vector<std::string> m_Calls;
    int32_t m_RoiAnswer = 1;
    int32_t m_TriggerAnswer = 1;
};

class CTestJ5Camera : public CRadUvaU3J5Base {
public:
    ~CTestJ5Camera() override { Close(); }
    using CRadUvaU3J5Base::Ring;
    CScriptedSensor* Scripted() const { return dynamic_cast<CScriptedSensor*>(Sensor()); }
    bool m_UseScripted = true;
    // Called on each scripted sensor as it is made, before the camera uses it.
    std::function<void(CScriptedSensor&)> m_PrepareSensor;
    std::vector<SENSORCLASS> m_Made;
    std::vector<std::pair<uint32_t, uint32_t>> m_SensorWrites;
    int32_t m_Allocations = 0;
    int32_t AllocateBuffers() override
    {
        ++m_Allocations;
        return CRadUvaU3J5Base::AllocateBuffers();
    }

protected:
    std::unique_ptr<CSensorBase> MakeSensor(SENSORCLASS sensorClass, CControllerBase* controller,
                                            uint8_t busAddress) override
    {
        m_Made.push_back(sensorClass);
        if (m_UseScripted) {
            auto sensor = std::make_unique<CScriptedSensor>(controller, busAddress);
            sensor->m_WriteLog = &m_SensorWrites;
            if (m_PrepareSensor)
                m_PrepareSensor(*sensor);
            return sensor;
        }
        return CRadUvaU3J5Base::MakeSensor(sensorClass, controller, busAddress);
    }
};

// Every sleep moves the test clock instead of waiting.
class CClockedSleeps {
public:
    explicit CClockedSleeps(CFakeClock& clock)
    {
        s_Clock = &clock;
        SetSleepFunction(&Advance);
    }
    ~CClockedSleeps()
    {
        SetSleepFunction(nullptr);
        s_Clock = nullptr;
    }
    CClockedSleeps(const CClockedSleeps&) = delete;
    CClockedSleeps& operator=(const CClockedSleeps&) = delete;

private:
    static void Advance(uint32_t ms)
    {
        if (CFakeClock* clock = s_Clock.load())
            clock->Advance(ms);
        std::this_thread::yield();
    }
    static inline std::atomic<CFakeClock*> s_Clock{nullptr};
};

class CJ5Bench {
public:
    std::shared_ptr<CSimFx3Device> Plug(uint16_t productId, const std::string& serial)
    {
        return m_Fx3.m_Usb.Add(productId, "J5", serial);
    }
    // A camera of the product id made as the camera access layer makes it
    // (on the given object, of a class of the test's own).
    std::unique_ptr<CTestJ5Camera> MakeCamera(uint16_t productId,
                                              std::unique_ptr<CTestJ5Camera> camera = std::make_unique<CTestJ5Camera>())
    {
        camera->CreateDevice(nullptr);
        camera->GetDeviceCount(productId);
        camera->SetProductId(productId);
        return camera;
    }

    CFx3Bench m_Fx3;
    CClockedSleeps m_Sleeps{m_Fx3.m_Clock};
};

// A head of the product with its own sensor object made by the open
// (whatever the sensor's start answers), its FPGA write list and EEPROM
// log emptied.
struct J5HEAD {
    std::shared_ptr<CSimFx3Device> device;
    std::unique_ptr<CTestJ5Camera> camera;
    CSimFpga& Fpga() { return device->Fpga(); }
};

inline J5HEAD OpenJ5Head(CJ5Bench& bench, uint16_t productId,
                         const std::function<void(CSimFx3Device&)>& prepare = {})
{
    J5HEAD head{bench.Plug(productId, "A"), bench.MakeCamera(productId)};
    if (prepare)
        prepare(*head.device);
    head.camera->m_UseScripted = false;
    head.camera->Open(0);
    head.Fpga().m_Writes.clear();
    head.device->m_EepromWrites.clear();
    return head;
}

}  // namespace zmtest
