#pragma once
// A simulated KEZ-board camera on a simulated bus with a test clock, the
// camera object built against it, and the command blocks it was sent as
// text ("+<ms since the previous block> <hex bytes>", trailing zeros cut),
// compared with golden files under tests/data/kez (ZM_UPDATE_GOLDEN=1
// writes them instead).
#include "drivers/kez/KezProgramme.h"
#include "tests/support/CameraDataFiles.h"
#include "tests/support/FakeClock.h"
#include "tests/support/SimKezProfiles.h"
#include "tests/support/SimUsbBackend.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace zmtest {

template <class Model>
struct CKezRig {
    explicit CKezRig(int32_t kind, uint32_t chipVersion = 0, bool build = true)
        : sim(AddSimKezCamera(usb, SimKezProfile(kind, chipVersion)))
    {
        if (build)
            Build();
    }
    // A camera of the test's own making (AddSimQN93Camera, say) on the bus.
    explicit CKezRig(SIMKEZCAMERA (*add)(CSimUsbBackend&), bool build = true) : sim(add(usb))
    {
        if (build)
            Build();
    }
    // A camera of any profile; the object made by `make`.
    CKezRig(const SIMKEZPROFILE& profile, std::function<std::unique_ptr<Model>()> make, bool build = true)
        : sim(AddSimKezCamera(usb, profile)), m_Make(std::move(make))
    {
        if (build)
            Build();
    }
    void Build()
    {
        if (m_Make)
            camera = m_Make();
        else if constexpr (std::is_default_constructible_v<Model>)
            camera = std::make_unique<Model>();
    }
    // Built while the camera is off the bus (no full-frame buffers are made),
    // then the camera comes back and the object selects it.
    void BuildOffBus()
    {
        sim.device->Unplug();
        Build();
        sim.device->Replug();
        camera->SelectDevice(0);
        Forget();
    }

    // Sensor, FPGA: the simulated camera's register now.
    uint32_t Sensor(uint32_t reg) const
    {
        std::lock_guard<std::mutex> guard(sim.device->Lock());
        const auto found = sim.device->m_Sensor.find(reg);
        return found == sim.device->m_Sensor.end() ? 0 : found->second;
    }
    uint32_t Fpga(uint32_t reg) const
    {
        std::lock_guard<std::mutex> guard(sim.device->Lock());
        const auto found = sim.device->m_Fpga.find(reg);
        return found == sim.device->m_Fpga.end() ? 0 : found->second;
    }
    void Forget() { sim.device->ClearTranscript(); }

    // The command blocks as lines, each with the time since the one before.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        uint32_t last = 0;
        bool first = true;
        for (const SIMUSB2TRANSFER& t : sim.device->Transcript()) {
            if (t.pipe != 0)
                continue;
            std::vector<uint8_t> block = t.data;
            while (!block.empty() && block.back() == 0)
                block.pop_back();
            std::string line = "+" + std::to_string(first ? 0 : t.time - last);
            char hex[4];
            for (const uint8_t byte : block) {
                std::snprintf(hex, sizeof hex, " %02X", byte);
                line += hex;
            }
            if (block.empty())
                line += " 00";
            lines.push_back(line);
            last = t.time;
            first = false;
        }
        return lines;
    }
    // The command blocks without times.
    std::vector<std::string> Blocks() const
    {
        std::vector<std::string> blocks;
        for (const std::string& line : Lines())
            blocks.push_back(line.substr(line.find(' ') + 1));
        return blocks;
    }
    size_t Sent() const { return Lines().size(); }

    CCameraDataHome data;  // before the camera: it looks for its files here
    CFakeClock clock;
    CSimUsbBackend usb{clock};
    SIMKEZCAMERA sim;
    std::unique_ptr<Model> camera;
    std::function<std::unique_ptr<Model>()> m_Make;
};

// Compares lines with the golden file tests/data/kez/<name>.txt.
inline void ExpectGolden(const std::string& name, const std::vector<std::string>& lines)
{
    const std::string path = TestDataDir() + "/kez/" + name + ".txt";
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    if (std::getenv("ZM_UPDATE_GOLDEN")) {
        std::ofstream(path, std::ios::binary) << text;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    std::stringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(golden.str(), text) << name;
}

}  // namespace zmtest
