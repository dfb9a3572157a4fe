// The settings-export reader on any file, into a camera record without a
// camera: what it read, written out and read again, gives the same record.
#include "app/ModelSettings.h"
#include "camera/CameraContext.h"
#include "tests/fuzz/FuzzFile.h"

#include "platform/WideText.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const std::string& ExportPath()
{
    // Built on the first call and kept for the process, so each input reuses one path.
    static const std::string path = FuzzTempPath("export.ini");
    return path;
}

// The settings an export file carries.
bool SameExported(const CCameraContext& a, const CCameraContext& b)
{
    // Pointers to members let one loop compare the fields; an exported setting missing from this
    // list could change in the round trip unnoticed.
    const int32_t CCameraContext::*ints[] = {
        &CCameraContext::m_Brightness, &CCameraContext::m_Contrast,   &CCameraContext::m_Hue,
        &CCameraContext::m_Saturation, &CCameraContext::m_Sharpness,  &CCameraContext::m_Gamma,
        &CCameraContext::m_BayerRGain, &CCameraContext::m_BayerGGain, &CCameraContext::m_BayerBGain,
        &CCameraContext::m_BayerMode,  &CCameraContext::m_BayerAutoWB, &CCameraContext::m_BayerArea,
        &CCameraContext::m_MirrorV,    &CCameraContext::m_MirrorH,    &CCameraContext::m_BinaryFlg,
        &CCameraContext::m_BinaryType, &CCameraContext::m_Binary,     &CCameraContext::m_AutoIris,
        &CCameraContext::m_AILevel,    &CCameraContext::m_GlobalGain, &CCameraContext::m_Exposure};
    for (auto member : ints) {
        if (a.*member != b.*member)
            return false;
    }
    return std::memcmp(a.m_ColorGain, b.m_ColorGain, sizeof a.m_ColorGain) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const CFuzzFile input(data, size);
    CCameraContext camera;
    // The input's length picks the third argument without using up a byte: 7 bytes pass 1, 8 bytes
    // pass 0. An answer of 0 ends the run as a plain refusal.
    if (ReadSettingsIni(ToUtf8(input.Path()), camera, int32_t(size % 2), {}) == 0)
        return 0;
    // Clears the previous input's export, so the read below cannot pass on old contents; on the
    // first run there may be nothing to remove, hence the ignored result.
    std::remove(ExportPath().c_str());
    if (WriteSettingsIni(ExportPath(), camera, 0) != 1)
        __builtin_trap();
    // A second record, so values held in the first cannot hide a setting lost in writing.
    CCameraContext again;
    if (ReadSettingsIni(ExportPath(), again, 0, {}) != 1 || !SameExported(camera, again))
        __builtin_trap();
    return 0;
}
