// The start-up register runs: each expands its programme from the data
// tables and sends it to the camera, whole or not at all.
#include "camera/StartupRegisters.h"

#include "camera/CameraContext.h"
#include "drivers/usb2/ZCMSdkLib.h"
#include "platform/CameraDataFile.h"
#include "platform/Sleep.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>

namespace {

// The index of each run in StartupRegisterData().
enum RUN : size_t { HN67, RN83, HN63, HN83, RP35, NH96, NP36, QN84, NH82, RUN_COUNT };

const STARTUPDATA* DataForKind(int32_t kind)
{
    const auto data = StartupRegisterData();
    const auto it = std::find_if(data.begin(), data.end(), [kind](const STARTUPDATA& d) { return d.kinds.Has(kind); });
    return it == data.end() ? nullptr : &*it;
}

uint32_t KnownValue(const STARTUPDATA& data, uint32_t reg)
{
    const auto it = std::find_if(data.known.begin(), data.known.end(),
                                 [reg](const STARTUPKNOWN& k) { return k.reg == reg; });
    return it == data.known.end() ? STARTUP_WITHHELD : it->value;
}

void AppendList(const STARTUPDATA& data, std::vector<STARTUPSTEP>& steps)
{
    for (const STARTUPSEGMENT& segment : data.list) {
        if (segment.first == STARTUP_WITHHELD) {
            steps.insert(steps.end(), segment.last, {STARTUPOP::Write, STARTUP_WITHHELD, STARTUP_WITHHELD});
            continue;
        }
        for (uint32_t reg = segment.first; reg <= segment.last; ++reg) {
            const uint32_t value = segment.fill != STARTUP_WITHHELD ? segment.fill : KnownValue(data, reg);
            steps.push_back({STARTUPOP::Write, reg, value});
        }
    }
}

std::string HexName(uint32_t reg)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", reg);
    return text;
}

std::string StepName(size_t step)
{
    return "step" + std::to_string(step);
}

// How many writes of the programme go to each register.
std::map<uint32_t, int32_t> WriteCounts(const std::vector<STARTUPSTEP>& steps)
{
    std::map<uint32_t, int32_t> counts;
    for (const STARTUPSTEP& step : steps)
        if (step.op == STARTUPOP::Write && step.reg != STARTUP_WITHHELD)
            ++counts[step.reg];
    return counts;
}

// Where a hole's value goes.
struct HOLESPOT {
    size_t step;
    bool address;
};

// The holes of a programme and the values it gives. A withheld value of a
// register written once is named by its address; otherwise a hole is named
// by its step ("step<n>", and "step<n>.reg" for a withheld address).
CAMERADATAREQUEST CameraDataRequest(const std::vector<STARTUPSTEP>& steps, std::vector<HOLESPOT>& spots)
{
    const std::map<uint32_t, int32_t> counts = WriteCounts(steps);
    CAMERADATAREQUEST request;
    for (size_t i = 0; i < steps.size(); ++i) {
        const STARTUPSTEP& step = steps[i];
        if (step.op != STARTUPOP::Write)
            continue;
        const bool once = step.reg != STARTUP_WITHHELD && counts.at(step.reg) == 1;
        if (step.reg == STARTUP_WITHHELD) {
            request.holes.push_back(StepName(i) + ".reg");
            spots.push_back({i, true});
        }
        if (step.value == STARTUP_WITHHELD) {
            request.holes.push_back(once ? HexName(step.reg) : StepName(i));
            spots.push_back({i, false});
        } else if (once) {
            request.given.push_back({HexName(step.reg), step.value});
        }
    }
    return request;
}

// The run's model, as its camera data file is named: the run's name
// without "WriteStartupRegisters".
std::string_view ModelOf(const STARTUPDATA& data)
{
    std::string_view run = data.run;
    constexpr std::string_view prefix = "WriteStartupRegisters";
    return run.substr(run.starts_with(prefix) ? prefix.size() : 0);
}

// The first filled address or value wider than the kind's sensor writes
// carry, as the index of its hole; the hole count when all fit.
size_t FirstTooWide(int32_t kind, const std::vector<STARTUPSTEP>& steps, const std::vector<HOLESPOT>& spots)
{
    for (size_t k = 0; k < spots.size(); ++k) {
        const STARTUPSTEP& step = steps[spots[k].step];
        const bool fits = spots[k].address ? step.reg <= CCameraContext::SensorWriteAddressMax(kind)
                                           : step.value <= CCameraContext::SensorWriteValueMax(kind, step.reg);
        if (!fits)
            return k;
    }
    return spots.size();
}

// Fills the holes from the model's file; false (one debug line) when the
// file is missing or refused, or a row is wider than its register.
bool FillFromCameraData(const STARTUPDATA& data, int32_t kind, std::vector<STARTUPSTEP>& steps)
{
    std::vector<HOLESPOT> spots;
    const CAMERADATAREQUEST request = CameraDataRequest(steps, spots);
    std::vector<uint32_t> values;
    if (!LoadCameraData(ModelOf(data), kStartupProgrammeName, request, values) || values.size() != spots.size())
        return false;
    for (size_t k = 0; k < spots.size(); ++k)
        (spots[k].address ? steps[spots[k].step].reg : steps[spots[k].step].value) = values[k];
    const size_t wide = FirstTooWide(kind, steps, spots);
    if (wide == spots.size())
        return true;
    ReportCameraDataTooWide(ModelOf(data), kStartupProgrammeName, request.holes[wide], values[wide]);
    return false;
}

void Execute(CCameraContext& context, const STARTUPSTEP& step)
{
    switch (step.op) {
    case STARTUPOP::Reset:
        PrepareStartupRegisters(context);
        break;
    case STARTUPOP::Write:
        context.WriteSensorRegister(uint16_t(step.reg), step.value);
        break;
    case STARTUPOP::Pause:
        Sleep(step.value);
        break;
    case STARTUPOP::Transfer16:
        context.Set16BitMode(int32_t(step.value));
        break;
    }
}

// Sends the run's programme when the camera has one of its kinds, its holes
// filled from the model's camera data file; a programme that stays
// incomplete is not sent.
void Run(CCameraContext& context, RUN run)
{
    const STARTUPDATA& data = StartupRegisterData()[run];
    if (!data.kinds.Has(context.m_Kind))
        return;
    std::vector<STARTUPSTEP> steps = StartupProgramme(context.m_Kind);
    if (HoldsWithheld(steps) && !FillFromCameraData(data, context.m_Kind, steps))
        return;
    for (const STARTUPSTEP& step : steps)
        Execute(context, step);
}

}  // namespace

int32_t PrepareStartupRegisters(CCameraContext& context)
{
    if (context.m_pUsb2)
        context.m_pUsb2->ResetDevice();
    return 1;
}

std::vector<STARTUPSTEP> StartupProgramme(int32_t kind)
{
    std::vector<STARTUPSTEP> steps;
    const STARTUPDATA* data = DataForKind(kind);
    if (!data)
        return steps;
    steps.assign(data->before.begin(), data->before.end());
    AppendList(*data, steps);
    steps.insert(steps.end(), data->after.begin(), data->after.end());
    return steps;
}

CAMERADATAREQUEST StartupCameraDataRequest(int32_t kind)
{
    std::vector<HOLESPOT> spots;
    return CameraDataRequest(StartupProgramme(kind), spots);
}

std::string StartupCameraDataModel(int32_t kind)
{
    const STARTUPDATA* data = DataForKind(kind);
    return data ? std::string(ModelOf(*data)) : std::string();
}

bool HoldsWithheld(const std::vector<STARTUPSTEP>& steps)
{
    return std::any_of(steps.begin(), steps.end(), [](const STARTUPSTEP& s) {
        return s.op == STARTUPOP::Write && (s.reg == STARTUP_WITHHELD || s.value == STARTUP_WITHHELD);
    });
}

void WriteStartupRegistersHN67(CCameraContext& context) { Run(context, HN67); }
void WriteStartupRegistersRN83(CCameraContext& context) { Run(context, RN83); }
void WriteStartupRegistersHN63(CCameraContext& context) { Run(context, HN63); }
void WriteStartupRegistersHN83(CCameraContext& context) { Run(context, HN83); }
void WriteStartupRegistersRP35(CCameraContext& context) { Run(context, RP35); }
void WriteStartupRegistersNH96(CCameraContext& context) { Run(context, NH96); }
void WriteStartupRegistersNP36(CCameraContext& context) { Run(context, NP36); }
void WriteStartupRegistersQN84(CCameraContext& context) { Run(context, QN84); }
void WriteStartupRegistersNH82(CCameraContext& context) { Run(context, NH82); }

void WriteStartupRegisterRuns(CCameraContext& context)
{
    static_assert(RUN_COUNT == 9);
    WriteStartupRegistersHN67(context);
    WriteStartupRegistersRN83(context);
    WriteStartupRegistersHN63(context);
    WriteStartupRegistersHN83(context);
    WriteStartupRegistersRP35(context);
    WriteStartupRegistersNH96(context);
    WriteStartupRegistersNP36(context);
    WriteStartupRegistersQN84(context);
    WriteStartupRegistersNH82(context);
}
