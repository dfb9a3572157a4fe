// The start-up register runs: each expands its programme from the data
// tables and sends it to the camera, whole or not at all.
#include "camera/StartupRegisters.h"

#include "camera/CameraContext.h"
#include "drivers/direct/ZCMSdkLib.h"
#include "platform/Sleep.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace {

// The index of each run in StartupRegisterData().
enum RUN : size_t { HN67, RN83, HN63, HN83, RP35, NH96, NP36, QN84, NH82, RUN_COUNT };

std::mutex g_SupplierLock;
STARTUPSUPPLIER g_Supplier;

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

void Supply(int32_t kind, std::vector<STARTUPSTEP>& steps)
{
    const std::lock_guard lock(g_SupplierLock);
    if (!g_Supplier)
        return;
    for (size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].op != STARTUPOP::Write)
            continue;
        if (steps[i].reg == STARTUP_WITHHELD)
            steps[i].reg = g_Supplier(kind, i, true);
        if (steps[i].value == STARTUP_WITHHELD)
            steps[i].value = g_Supplier(kind, i, false);
    }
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

// Sends the run's programme when the camera has one of its kinds.
void Run(CCameraContext& context, RUN run)
{
    const STARTUPDATA& data = StartupRegisterData()[run];
    if (!data.kinds.Has(context.m_Kind))
        return;
    const std::vector<STARTUPSTEP> steps = StartupProgramme(context.m_Kind);
    if (HoldsWithheld(steps)) {
        std::fprintf(stderr, "%s: the register programme of kind %d is incomplete and was not sent\n", data.run,
                     int(context.m_Kind));
        return;
    }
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
    Supply(kind, steps);
    return steps;
}

bool HoldsWithheld(const std::vector<STARTUPSTEP>& steps)
{
    return std::any_of(steps.begin(), steps.end(), [](const STARTUPSTEP& s) {
        return s.op == STARTUPOP::Write && (s.reg == STARTUP_WITHHELD || s.value == STARTUP_WITHHELD);
    });
}

void SetStartupRegisterSupplier(STARTUPSUPPLIER supplier)
{
    const std::lock_guard lock(g_SupplierLock);
    g_Supplier = std::move(supplier);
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
