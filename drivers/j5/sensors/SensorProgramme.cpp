/*
 * Turns a step table with withheld entries into a complete register sequence and plays it on a
 * sensor. RequestOf names the holes and remembers where each belongs, FillSensorProgramme loads
 * and checks the values before storing them, and RunSensorProgramme carries out the steps.
 * SendSensorProgramme joins these, so that nothing is sent unless the fill succeeded.
 */
#include "drivers/j5/sensors/SensorProgramme.h"

#include "drivers/j5/sensors/SensorBase.h"
#include "platform/CameraDataFile.h"
#include "platform/Sleep.h"

#include <cstdio>
#include <map>
#include <string>

namespace {

// Gives lower-case digits without leading zeros, as in 0x3d08; the data file has to use the same
// spelling.
std::string HexName(uint32_t reg)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", unsigned(reg));
    return text;
}

std::string StepName(size_t index)
{
    return "step" + std::to_string(index);
}

// Where a hole's value goes.
struct HOLESPOT {
    // Index into the step list; the flag below picks the step's reg when true and its value when
    // false.
    size_t step;
    bool address;
};

// Holes and spots grow in step: entry k of one belongs to entry k of the other, and later to value
// k. The first pass counts writes per known address, because a register's name can stand for a
// value only if it is written once.
CAMERADATAREQUEST RequestOf(const std::vector<SENSORSTEP>& steps, std::vector<HOLESPOT>& spots)
{
    std::map<uint32_t, int32_t> counts;
    for (const SENSORSTEP& step : steps)
        if (step.op == SENSOROP::Write && step.reg != SENSOR_WITHHELD)
            ++counts[step.reg];
    CAMERADATAREQUEST request;
    for (size_t i = 0; i < steps.size(); ++i) {
        const SENSORSTEP& step = steps[i];
        if (step.op != SENSOROP::Write)
            continue;
        // With writes 0x10 = 5, 0x20 withheld, 0x30 = 1 and 0x30 withheld, the holes are "0x20"
        // and "step3", and only 0x10 is listed as given.
        const bool once = step.reg != SENSOR_WITHHELD && counts.at(step.reg) == 1;
        if (step.reg == SENSOR_WITHHELD) {
            request.holes.push_back(StepName(i) + ".reg");
            spots.push_back({i, true});
        }
        if (step.value == SENSOR_WITHHELD) {
            request.holes.push_back(once ? HexName(step.reg) : StepName(i));
            spots.push_back({i, false});
        } else if (once) {
            request.given.push_back({HexName(step.reg), step.value});
        }
    }
    return request;
}

// True when every value fits where it goes; else one debug line for the
// first that does not.
bool FitsWidth(std::string_view model, SENSORREGISTERWIDTH width, const CAMERADATAREQUEST& request,
               const std::vector<HOLESPOT>& spots, const std::vector<uint32_t>& values)
{
    for (size_t k = 0; k < spots.size(); ++k) {
        if (values[k] > (spots[k].address ? width.RegMax : width.ValueMax)) {
            ReportCameraDataTooWide(model, kSensorInitProgramme, request.holes[k], values[k]);
            return false;
        }
    }
    return true;
}

}  // namespace

bool FillSensorProgramme(std::string_view model, SENSORREGISTERWIDTH width, std::vector<SENSORSTEP>& steps)
{
    std::vector<HOLESPOT> spots;
    const CAMERADATAREQUEST request = RequestOf(steps, spots);
    // A table without holes needs no camera data file.
    if (spots.empty())
        return true;
    std::vector<uint32_t> values;
    // The count is compared before FitsWidth runs, since that function indexes the values by spot.
    if (!LoadCameraData(model, kSensorInitProgramme, request, values) || values.size() != spots.size() ||
        !FitsWidth(model, width, request, spots, values)) {
        CSensorBase::WriteDebugLog("%.*s: the initialisation is not sent while its camera data is missing",
                                   int(model.size()), model.data());
        return false;
    }
    // Reached only after every check has passed, so a refused file leaves the steps as they were.
    // The conditional yields the field itself, which makes it assignable.
    for (size_t k = 0; k < spots.size(); ++k)
        (spots[k].address ? steps[spots[k].step].reg : steps[spots[k].step].value) = values[k];
    return true;
}

std::vector<std::string> SensorProgrammeHoles(std::span<const SENSORSTEP> steps)
{
    std::vector<HOLESPOT> spots;
    return RequestOf(std::vector<SENSORSTEP>(steps.begin(), steps.end()), spots).holes;
}

// Does not look for SENSOR_WITHHELD, so a table with holes must go through FillSensorProgramme
// first. Without a controller the FPGA steps are skipped and the others still run.
void RunSensorProgramme(CSensorBase& sensor, std::span<const SENSORSTEP> steps)
{
    for (const SENSORSTEP& step : steps) {
        switch (step.op) {
        case SENSOROP::Write:
            sensor.WriteSensorRegister(step.reg, step.value);
            break;
        case SENSOROP::Read: {
            int32_t value = 0;
            sensor.ReadSensorRegister(step.reg, &value);
            break;
        }
        case SENSOROP::Fpga:
            if (sensor.m_Controller)
                sensor.m_Controller->WriteFpgaRegister(uint8_t(step.reg), uint8_t(step.value));
            break;
        case SENSOROP::Pause:
            Sleep(step.value);
            break;
        }
    }
}

bool SendSensorProgramme(CSensorBase& sensor, std::string_view model, SENSORREGISTERWIDTH width,
                         std::span<const SENSORSTEP> steps)
{
    // The holes are filled in a copy, as the caller's steps are read-only.
    std::vector<SENSORSTEP> filled(steps.begin(), steps.end());
    if (!FillSensorProgramme(model, width, filled))
        return false;
    RunSensorProgramme(sensor, filled);
    return true;
}
