#include "tests/support/RecordingDrivers.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

namespace zmtest {

std::string FormatCallArgument(int64_t value) { return std::to_string(value); }
std::string FormatCallArgument(uint64_t value) { return std::to_string(value); }

std::string FormatCallArgument(double value)
{
    char text[32];
    // %g keeps six significant digits: 0.5 gives "0.5", 1234567.0 gives "1.23457e+06".
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string FormatCallArgument(const void* pointer)
{
    // An address differs from run to run, so the log tells just whether there was one.
    return pointer ? "ptr" : "null";
}

namespace {

double Lookup(const std::map<std::string, double>& table, const char* op)
{
    const auto it = table.find(op);
    // Uses find, since operator[] would add an entry for each name asked.
    return it == table.end() ? 0.0 : it->second;
}

}  // namespace

std::vector<std::string> CCallRecorder::Calls() const
{
    std::lock_guard lock(m_Lock);
    return m_Calls;
}

int CCallRecorder::CountCalls(const std::string& prefix) const
{
    std::lock_guard lock(m_Lock);
    // rfind from position 0 matches at the start alone. "GetGlobalGain" also counts
    // "GetGlobalGainMin()"; "GetGlobalGain(" does not.
    return int(std::count_if(m_Calls.begin(), m_Calls.end(),
                             [&](const std::string& call) { return call.rfind(prefix, 0) == 0; }));
}

std::string CCallRecorder::LastCall() const
{
    std::lock_guard lock(m_Lock);
    return m_Calls.empty() ? std::string() : m_Calls.back();
}

void CCallRecorder::ClearCalls()
{
    std::lock_guard lock(m_Lock);
    m_Calls.clear();
}

void CCallRecorder::SetAnswer(const std::string& op, double value)
{
    std::lock_guard lock(m_Lock);
    m_Answers[op] = value;
}

void CCallRecorder::SetOutput(const std::string& op, double value)
{
    std::lock_guard lock(m_Lock);
    m_Outputs[op] = value;
}

double CCallRecorder::Record(std::string call, const char* op, double* output)
{
    std::lock_guard lock(m_Lock);
    m_Calls.push_back(std::move(call));
    // Reply passes null here, so an output set for such an operation has no effect.
    if (output)
        *output = Lookup(m_Outputs, op);
    return Lookup(m_Answers, op);
}

int32_t CRecordingCapture::EnumDeviceNames(char16_t (*names)[CAPTURE_NAME_LENGTH])
{
    return Reply("EnumDeviceNames", names);
}

CRecordingCapture* InstallCapture(CCameraContext& context, int32_t kind)
{
    return InstallInto<CRecordingCapture>(context, context.m_pCapture, kind);
}

CRoic64Sdk* InstallRoic(CCameraContext& context, int32_t boards)
{
    CRoic64Sdk* roic = InstallInto<CRoic64Sdk>(context, context.m_pRoic, CAMKIND_QK75REDE_ROIC);
    // The count is set directly, without a search for boards.
    roic->m_BoardCount = boards;
    return roic;
}

CRecordingUsb2* InstallUsb2(CCameraContext& context, int32_t kind)
{
    return InstallInto<CRecordingUsb2>(context, context.m_pUsb2, kind);
}

CRecordingUsb2KEZ* InstallUsb2KEZ(CCameraContext& context, int32_t kind)
{
    return InstallInto<CRecordingUsb2KEZ>(context, context.m_pUsb2, kind);
}

CRecordingUsb3Disk* InstallUsb3Disk(CCameraContext& context, int32_t kind)
{
    return InstallInto<CRecordingUsb3Disk>(context, context.m_pUsb3Disk, kind);
}

CRecordingJ5* InstallJ5(CCameraContext& context, int32_t kind)
{
    return InstallInto<CRecordingJ5>(context, context.m_pJ5, kind);
}

CCallRecorder* InstalledRecorder(const CCameraContext& context)
{
    if (context.m_pCapture)
        return dynamic_cast<CCallRecorder*>(context.m_pCapture.get());
    if (context.m_pUsb2)
        return dynamic_cast<CCallRecorder*>(context.m_pUsb2.get());
    if (context.m_pUsb3Disk)
        return dynamic_cast<CCallRecorder*>(context.m_pUsb3Disk.get());
    if (context.m_pJ5)
        return dynamic_cast<CCallRecorder*>(context.m_pJ5.get());
    return nullptr;
}

}  // namespace zmtest
