#pragma once
// The KEZ-board CCD cameras and RH24/RH43-KEZ cameras on their simulated
// board: a rig per kind, the camera data files their programmes need
// (every hole a test value, the given entries repeated), and the register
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

// A test value for a hole of the programme: fits its register.
inline uint32_t KezCcdTestValue(KEZCCDPATH path, uint32_t address)
{
    if (path == KEZCCDPATH::QK43 && address < 256)
        return (address ^ 0x5A) & 0xFF;
    return address * 3 + 1;
}

// "<model>-timing.txt" for the model's programme (one row changed when asked).
inline std::string KezCcdTimingText(const KEZCCDMODEL& model, uint32_t changed = ~0u, uint32_t changedValue = 0)
{
    const KEZCCDPROGRAMMEDATA& programme = KezCcdProgramme(model.programme);
    CameraDataRows rows;
    for (size_t s = 0; s < programme.count; ++s) {
        const KEZCCDSTEP& step = programme.steps[s];
        if (step.op != KEZCCD_FILE)
            continue;
        for (uint32_t address = step.first; address <= step.last; ++address) {
            uint32_t value = KezCcdTestValue(model.path, address);
            for (size_t g = 0; g < programme.givenCount; ++g) {
                if (programme.given[g][0] == address)
                    value = programme.given[g][1];
            }
            if (address == changed)
                value = changedValue;
            rows.push_back({KezWordByAddress(address, 0), value});
        }
    }
    return CameraDataText(rows);
}

// "<model>-programme.txt" of RH24/RH43-KEZ: sequencer values 0x1000 + the
// address's low bits, the given first entries, and a base table of the
// telling rows plus registers from 100 on (value 7), register << 16 | value,
// written as the register and value holes of steps 3073 on; `edit` may
// change the base table's entries before they are written.
inline std::string KezRhProgrammeText(const KEZRHMODEL& row, void (*edit)(std::vector<uint32_t>&) = nullptr,
                                      uint32_t firstSequencerValue = ~0u)
{
    CameraDataRows rows;
    for (const uint32_t first : {0x8000u, 0x8800u}) {
        for (uint32_t address = first; address < first + 2048; ++address) {
            if ((address & 3) == 3)
                continue;
            uint32_t value = 0x1000 + (address & 0x7FF);
            for (size_t g = 0; g < row.firstSequencerCount; ++g) {
                if (row.firstSequencer[g][0] == address)
                    value = row.firstSequencer[g][1];
            }
            if (address == 0x8000 && firstSequencerValue != ~0u)
                value = firstSequencerValue;
            rows.push_back({KezWordByAddress(address, 0), value});
        }
    }
    std::vector<uint32_t> base;
    for (size_t t = 0; t < row.tellingCount; ++t)
        base.push_back(uint32_t(row.telling[t][0]) << 16 | row.telling[t][1]);
    for (uint32_t reg = 100; base.size() < row.baseEntries - 2; reg += 1) {
        if (reg != 62)
            base.push_back(reg << 16 | 7);
    }
    std::sort(base.begin(), base.end());
    if (edit)
        edit(base);
    for (size_t s = 0; s < base.size(); ++s) {
        const std::string step = KezWordByStep(3073 + s);
        rows.push_back({step + ".reg", base[s] >> 16});
        rows.push_back({step, base[s] & 0xFFFF});
    }
    return CameraDataText(rows);
}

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
