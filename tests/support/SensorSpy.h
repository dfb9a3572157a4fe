#pragma once
// A spy over any sensor class: the slots a sequence calls in other families
// of operations (the closing setters, board reset and recovery, pixel clock,
// temperature) are written to a log as short codes, then forwarded to the
// class, or answered with a scripted value instead:
//   "G"  SetGlobalGain        "E"  SetExposureTime     "Eu" SetExposureTimeUs
//   "Es" SetExposureSec       "B"  SetBlackLevel       "H"  SetMirrorH
//   "V"  SetMirrorV           "T<n>" SetExtTrigger(n)  "D<n>" SetBitDepth(n)
//   "R(x,w,y,h,m)" SetROI     "Reset" ResetSensorBoard "Bank" ReadFpgaRegisterBank
//   "Restart" RestartSensor   "Clock<n>" SetPixelClockMode(n)  "Temp" GetSensorTemperature
// Each log line also goes to `m_OnCall`, so a test can put it beside the
// bridge's transcript.
#include "drivers/j5/sensors/SensorBase.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zmtest {

struct SENSORSPYLOG {
    std::vector<std::string> m_Calls;
    std::map<std::string, int32_t> m_Answers;  // by code: answered instead of forwarded
    std::function<void(const std::string&)> m_OnCall;

    // The scripted answer of the code, or -1 to forward.
    bool Scripted(const std::string& code, int32_t* answer)
    {
        m_Calls.push_back(code);
        if (m_OnCall)
            m_OnCall(code);
        const auto found = m_Answers.find(code.substr(0, code.find_first_of("(0123456789")));
        if (found == m_Answers.end())
            return false;
        *answer = found->second;
        return true;
    }
};

template <class Base>
class TSensorSpy : public Base {
public:
    TSensorSpy(CControllerBase* controller, uint8_t busAddress, std::shared_ptr<SENSORSPYLOG> log)
        : Base(controller, busAddress), m_Log(std::move(log))
    {
    }

#define ZM_SPY(code, call)                                                                                             \
    int32_t answer = 0;                                                                                                \
    return m_Log->Scripted(code, &answer) ? answer : call

    int32_t SetGlobalGain(int32_t v) override { ZM_SPY("G", Base::SetGlobalGain(v)); }
    int32_t SetExposureTime(int32_t v) override { ZM_SPY("E", Base::SetExposureTime(v)); }
    int32_t SetExposureTimeUs(int32_t v) override { ZM_SPY("Eu", Base::SetExposureTimeUs(v)); }
    int32_t SetExposureSec(double v) override { ZM_SPY("Es", Base::SetExposureSec(v)); }
    int32_t SetBlackLevel(int32_t v) override { ZM_SPY("B", Base::SetBlackLevel(v)); }
    int32_t SetMirrorH(int32_t v) override { ZM_SPY("H", Base::SetMirrorH(v)); }
    int32_t SetMirrorV(int32_t v) override { ZM_SPY("V", Base::SetMirrorV(v)); }
    int32_t SetExtTrigger(int32_t v) override { ZM_SPY("T" + std::to_string(v), Base::SetExtTrigger(v)); }
    int32_t SetBitDepth(int32_t v) override { ZM_SPY("D" + std::to_string(v), Base::SetBitDepth(v)); }
    int32_t SetROI(int32_t x, int32_t w, int32_t y, int32_t h, int32_t m) override
    {
        const std::string code = "R(" + std::to_string(x) + "," + std::to_string(w) + "," + std::to_string(y) + "," +
                                 std::to_string(h) + "," + std::to_string(m) + ")";
        ZM_SPY(code, Base::SetROI(x, w, y, h, m));
    }
    int32_t ResetSensorBoard() override { ZM_SPY("Reset", Base::ResetSensorBoard()); }
    int32_t RestartSensor() override { ZM_SPY("Restart", Base::RestartSensor()); }
    int32_t SetPixelClockMode(int32_t v) override { ZM_SPY("Clock" + std::to_string(v), Base::SetPixelClockMode(v)); }
    int32_t GetSensorTemperature(int32_t* v) override { ZM_SPY("Temp", Base::GetSensorTemperature(v)); }
    void ReadFpgaRegisterBank() override
    {
        int32_t answer = 0;
        if (!m_Log->Scripted("Bank", &answer))
            Base::ReadFpgaRegisterBank();
    }
#undef ZM_SPY

private:
    std::shared_ptr<SENSORSPYLOG> m_Log;
};

// The class's spy, its calls going to `log`.
std::unique_ptr<CSensorBase> MakeSensorSpy(SENSORCLASS sensorClass, CControllerBase* controller, uint8_t busAddress,
                                           std::shared_ptr<SENSORSPYLOG> log);

}  // namespace zmtest
