#pragma once
// The KEZ-board CCD cameras and RH24/RH43-KEZ cameras on their simulated
// board: a rig per kind (its programme's camera data file, every hole a
// test value, from tests/support/CameraDataFiles), and the register
// writes a transcript holds, decoded by the camera's path ("35=62" for the
// camera's registers, "F6=17" for the FPGA's).
#include "drivers/kez/KezCcdProgrammes.h"
#include "drivers/kez/RadUvaKEZCcdSdk.h"
#include "drivers/kez/RadUvaRH24KEZSdk.h"
#include "tests/drivers/kez/KezTestSupport.h"
#include "tests/support/SimKezCcdProfiles.h"

#include <algorithm>
#include <string>
#include <vector>

namespace zmtest {

// The writes of the transcript's command blocks (sensor16: 04 address high,
// low, value high, low, as the RH24/RH43 sensors take them).
template <class Rig>
std::vector<std::string> KezWrites(const Rig& rig, KEZCCDPATH path, bool sensor16 = false)
{
    std::vector<std::string> writes;
    for (const SIMUSB2TRANSFER& t : rig.sim.device->Transcript()) {
        if (t.pipe != 0 || t.data.size() < 8)
            continue;
        const uint8_t* b = t.data.data();
        uint32_t reg = 0, value = 0;
        if (b[0] == 0x25) {
            writes.push_back("F" + std::to_string(b[1]) + "=" + std::to_string(b[2]));
            continue;
        }
        if (b[0] != 4)
            continue;
        const uint32_t word = b[2] | uint32_t(b[3]) << 8 | uint32_t(b[4]) << 16 | uint32_t(b[5]) << 24;
        if (sensor16) {
            reg = uint32_t(b[1]) << 8 | b[2];
            value = uint32_t(b[3]) << 8 | b[4];
        } else if (path == KEZCCDPATH::QK43 && b[1] == 0x20) {
            reg = b[3];
            value = b[5];
        } else if (b[1] == 0x30 && b[2] == 0xFE) {
            reg = b[3] | uint32_t(b[4]) << 8;
            value = b[5] | uint32_t(b[6]) << 8 | uint32_t(b[7]) << 16;
        } else if (path == KEZCCDPATH::Timing) {
            reg = word & 0x3FF;
            value = word >> 10;
        } else if (path == KEZCCDPATH::Register16) {
            reg = uint32_t(b[2]) << 8 | b[3];
            value = uint32_t(b[4]) << 8 | b[5];
        } else {
            reg = b[2];
            value = b[3];
        }
        writes.push_back(std::to_string(reg) + "=" + std::to_string(value));
    }
    return writes;
}

// The rig of a CCD model of the kind.
template <class Model>
struct CKezCcdRig : CKezRig<Model> {
    explicit CKezCcdRig(int32_t kind, const SIMKEZCCDOPTIONS& options = {}, bool withFile = false, bool build = true)
        : CKezRig<Model>(SimKezCcdProfile(kind, options), nullptr, false)
    {
        m_Kind = kind;
        if (withFile)
            this->data.Write(std::string(KezCcdModel(kind).model) + "-timing.txt", KezCcdTimingText(KezCcdModel(kind)));
        if (build)
            this->Build();
    }
    std::vector<std::string> Writes() const { return KezWrites(*this, KezCcdModel(m_Kind).path); }
    uint32_t Timing(uint32_t reg) const
    {
        std::lock_guard<std::mutex> guard(this->sim.device->Lock());
        const auto found = this->sim.device->m_Timing.find(reg);
        return found == this->sim.device->m_Timing.end() ? 0 : found->second;
    }
    int32_t m_Kind = 0;
};

}  // namespace zmtest
