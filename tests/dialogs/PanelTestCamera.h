/*
 * Lets a test script the camera behind a parameter panel. The overrides pass their own name as a
 * string to Reply, or to ReplyOut when the result goes through a pointer, so an answer must be set
 * under exactly that spelling. Setters hand on their argument but store nothing in this class, so
 * a getter's answer is set separately. PGA labels are the exception: they come from a map the test
 * fills before the panel asks for them.
 */
#pragma once
// A simulated USB3-J5 camera for the parameter-panel tests: the simulated
// camera with the panels' capability queries, getters and setters logged
// and answered as the test sets them (SetAnswer/SetOutput by name), and
// PGA labels from a table (an index without label fails).
#include "tests/support/SimCameras.h"

#include <map>
#include <string>

namespace zmtest {

class CPanelJ5Camera : public CSimJ5Camera {
public:
    int32_t IsShortExposureModeAvailable() override { return Reply("IsShortExposureModeAvailable"); }
    int32_t GetShortExposureMode(int32_t* on) override { return ReplyOut("GetShortExposureMode", on); }
    int32_t SetShortExposureMode(int32_t on) override { return Reply("SetShortExposureMode", on); }
    int32_t IsPgaGainAvailable() override { return Reply("IsPgaGainAvailable"); }
    int32_t GetPgaGainMin() override { return Reply("GetPgaGainMin"); }
    int32_t GetPgaGainMax() override { return Reply("GetPgaGainMax"); }
    int32_t GetPgaGainDefault() override { return Reply("GetPgaGainDefault"); }
    int32_t GetPgaGainExDefault() override { return Reply("GetPgaGainExDefault"); }
    int32_t GetPgaGain(int32_t* value) override { return ReplyOut("GetPgaGain", value); }
    int32_t GetPgaGainEx(int32_t* value) override { return ReplyOut("GetPgaGainEx", value); }
    int32_t SetPgaGain(int32_t index) override { return Reply("SetPgaGain", index); }
    int32_t SetPgaGainEx(int32_t index) override { return Reply("SetPgaGainEx", index); }
    // Reply's result is dropped here, so the map alone decides the return value: 1 with the label
    // written, or 0 with the buffer left untouched.
    int32_t GetPgaGainLabel(int32_t index, char16_t* label) override
    {
        Reply("GetPgaGainLabel", index);
        const auto found = m_PgaLabels.find(index);
        if (found == m_PgaLabels.end())
            return 0;
        // No length is passed in, so the caller's buffer must hold the label plus its terminator:
        // a two-unit label writes three char16_t.
        std::copy(found->second.begin(), found->second.end(), label);
        label[found->second.size()] = 0;
        return 1;
    }
    int32_t IsBlackLevelAvailable() override { return Reply("IsBlackLevelAvailable"); }
    int32_t SetBlackLevel(int32_t level) override { return Reply("SetBlackLevel", level); }
    int32_t GetBlackLevel() override { return Reply("GetBlackLevel"); }
    int32_t GetBlackLevelMin() override { return Reply("GetBlackLevelMin"); }
    int32_t GetBlackLevelMax() override { return Reply("GetBlackLevelMax"); }
    int32_t GetBlackLevelDefault() override { return Reply("GetBlackLevelDefault"); }
    int32_t IsConversionGainAvailable() override { return Reply("IsConversionGainAvailable"); }
    int32_t SetConversionGain(int32_t mode) override { return Reply("SetConversionGain", mode); }
    int32_t GetConversionGain(int32_t* mode) override { return ReplyOut("GetConversionGain", mode); }
    int32_t IsColorSensor() override { return Reply("IsColorSensor"); }

    // Keyed by the index passed to GetPgaGainLabel; gaps are allowed and make that index fail.
    std::map<int32_t, std::u16string> m_PgaLabels;
};

}  // namespace zmtest
