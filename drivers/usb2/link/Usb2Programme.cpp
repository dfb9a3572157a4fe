#include "drivers/usb2/link/Usb2Programme.h"

#include "platform/Sleep.h"

namespace {

void Pause(uint16_t ms)
{
    if (ms)
        Sleep(ms);
}

void Enter(REGISTER_CAPS* caps, uint16_t reg, uint16_t value, uint8_t writable)
{
    if (caps && reg < REGISTER_CAPS_ENTRIES)
        caps[reg] = {value, 1, writable};
}

void Fill(REGISTER_CAPS* caps, REGISTER_CAPS entry)
{
    if (!caps)
        return;
    for (size_t reg = 0; reg < REGISTER_CAPS_ENTRIES; ++reg)
        caps[reg] = entry;
}

// One step; the steps to skip after it.
size_t RunStep(const USB2STEP& step, const USB2PROGRAMMEACCESS& access, uint32_t vars[USB2_PROGRAMME_VARS])
{
    switch (step.op) {
    case USB2OP::Write:
        access.write(step.reg, step.value);
        Pause(step.ms);
        break;
    case USB2OP::WriteRaw:
        access.writeRaw(step.reg, step.value);
        Pause(step.ms);
        break;
    case USB2OP::Read: {
        uint32_t value = 0;
        if (!access.read(step.reg, &value))
            value = 0;
        if (step.var < USB2_PROGRAMME_VARS)
            vars[step.var] = (value >> step.shift) & step.value;
        break;
    }
    case USB2OP::SkipUnless:
        return step.var < USB2_PROGRAMME_VARS && vars[step.var] == step.value ? 0 : step.count;
    case USB2OP::Pause:
        Pause(step.ms);
        break;
    case USB2OP::CapsClear:
        Fill(access.caps, {0, 0, 0});
        break;
    case USB2OP::CapsFill:
        Fill(access.caps, {step.value, 1, 1});
        break;
    case USB2OP::Caps:
        Enter(access.caps, step.reg, step.value, 1);
        break;
    case USB2OP::CapsReadOnly:
        Enter(access.caps, step.reg, step.value, 0);
        break;
    case USB2OP::CapsWritable:
        if (access.caps && step.reg < REGISTER_CAPS_ENTRIES)
            access.caps[step.reg].writable = 1;
        break;
    }
    return 0;
}

}  // namespace

int32_t RunUsb2Programme(std::span<const USB2STEP> steps, const USB2PROGRAMMEACCESS& access,
                         uint32_t vars[USB2_PROGRAMME_VARS])
{
    for (size_t i = 0; i < USB2_PROGRAMME_VARS; ++i)
        vars[i] = 0;
    for (size_t at = 0; at < steps.size(); ++at)
        at += RunStep(steps[at], access, vars);
    return 1;
}
