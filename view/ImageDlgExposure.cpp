// The image window's auto-exposure step: measures the chosen area of each
// live frame, steps the controller that both windows share and applies the
// exposure or gain it asks for through the camera.
#include "app/ZurazuzApp.h"
#include "imaging/ImageStats.h"
#include "platform/SharedSetting.h"
#include "platform/ThreadCall.h"
#include "platform/TickCount.h"
#include "view/AutoExposure.h"
#include "view/ImageDlg.h"

#include <algorithm>
#include <atomic>
#include <cmath>

std::atomic<void (*)(int32_t, int32_t)> CImageDlg::s_ShowImageSetting{&ShowInQuickImageSettings};

namespace {

// Image-settings controls that show the applied values.
constexpr int32_t IDC_GLOBAL_GAIN = 4032;
constexpr int32_t IDC_EXPOSURE = 4047;

// The measuring area in pixels: fractions limited to 0..1, each pair in
// order, truncated. Empty when it holds no pixel.
RECT MeasuringArea(const double* fractions, int32_t width, int32_t height)
{
    double f[4];
    for (int i = 0; i < 4; ++i)
        f[i] = std::isnan(fractions[i]) ? 0.0 : std::clamp(fractions[i], 0.0, 1.0);
    const auto [left, right] = std::minmax(f[0], f[2]);
    const auto [top, bottom] = std::minmax(f[1], f[3]);
    return RECT{int32_t(left * width), int32_t(top * height), int32_t(right * width), int32_t(bottom * height)};
}

}  // namespace

int32_t CImageDlg::GetHistogramSize() const
{
    return CFrameProcessor::HistogramSize(theApp.m_Camera[m_CameraIndex & 1]);
}

int32_t CImageDlg::AutoExposureStep(const CDibImage* image)
{
    CCameraContext& camera = theApp.m_Camera[m_CameraIndex & 1];
    // The automatic-iris dialog changes the mode and the level while capture
    // runs; both are read as shared settings.
    const int32_t mode = std::atomic_ref<int32_t>(camera.m_AutoIris).load();
    if ((mode != AUTOIRIS_EXPOSURE && mode != AUTOIRIS_GAIN) || !image || image->IsEmpty())
        return 0;
    // The measuring area too: the image settings dialog puts it back on Cancel.
    double fractions[4];
    for (int32_t i = 0; i < 4; ++i)
        fractions[i] = std::atomic_ref<double>(camera.m_AIArea[i]).load();
    const RECT area = MeasuringArea(fractions, image->m_Width, image->m_Height);
    if (area.right <= area.left || area.bottom <= area.top)
        return 0;

    IMGSTATPARAM stats;
    InitImgStatParam(&stats);
    stats.dataBits = camera.GetSensorBitDepth();
    stats.rightAligned = camera.IsJ5Kind() ? 0 : 1;
    stats.windowHigh = GetHistogramSize() - 1;
    IMGDESC desc = image->Describe(&area);
    ImgWindowMean(&desc, nullptr, reinterpret_cast<IMGPARAM*>(&stats), nullptr, 0);
    const int32_t mean = stats.meanInt;
    const int32_t level = std::atomic_ref<int32_t>(camera.m_AILevel).load();

    const AEDECISION decision =
        CAutoExposure::Shared().Step({GetTickCount(), mode, mean, level, m_DisplayFps.load()});
    if (!decision.adjust)
        return decision.result;

    AEVALUES values = {mode, camera.m_Kind, mean, level, 0, 0, 0, 0};
    if (mode == AUTOIRIS_GAIN) {
        values.current = camera.GetGlobalGain();
        values.minimum = camera.GetGlobalGainMin();
        values.maximum = camera.GetGlobalGainMax();
    } else {
        values.current = std::atomic_ref<int32_t>(camera.m_Exposure).load();
        values.minimum = camera.GetExposureTimeMin();
        values.maximum = camera.GetExposureTimeMax();
        if (camera.m_Kind == CAMKIND_HN67)
            values.globalGain = camera.GetGlobalGain();
    }
    const std::optional<int64_t> value = CAutoExposure::NewValue(decision, values);
    if (!value)
        return decision.result;
    int32_t control = IDC_EXPOSURE;
    if (mode == AUTOIRIS_GAIN) {
        camera.SetGlobalGain(uint32_t(*value));
        StoreSetting(camera.m_GlobalGain, *value);
        control = IDC_GLOBAL_GAIN;
    } else {
        camera.SetExposureTime(uint32_t(*value));
        StoreSetting(camera.m_Exposure, *value);
    }
    const int32_t shown = int32_t(std::min<int64_t>(*value, INT32_MAX));
    PostToObjectThread(this, [control, shown] {
        if (auto show = s_ShowImageSetting.load())
            show(control, shown);
    });
    return decision.result;
}
