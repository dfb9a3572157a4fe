// CCameraContext: the snapshot of the settings that frame processing reads,
// and the histogram range of the tone stretch.
#include "camera/CameraContext.h"

#include "platform/SharedSetting.h"

#include <algorithm>
#include <iterator>
#include <mutex>

namespace {

// Min goes in the upper half, Max in the lower. The step through uint32_t stops a negative Max
// from spreading sign bits over Min: Min 1 with Max -1 packs as 0x00000001FFFFFFFF.
uint64_t PackRange(HISTOGRAMRANGE range)
{
    return (uint64_t(uint32_t(range.Min)) << 32) | uint32_t(range.Max);
}

}  // namespace

// Fields that the pipeline threads may also write (the measured white
// balance, the automatic histogram range) are read whole.
void CCameraContext::PublishFrameSettings()
{
    // The snapshot is filled before the lock is taken, so readers wait only for the pointer swap.
    auto s = std::make_shared<FRAMESETTINGS>();
    s->Brightness = m_Brightness;
    s->Contrast = m_Contrast;
    s->Hue = m_Hue;
    s->Saturation = m_Saturation;
    s->Sharpness = m_Sharpness;
    s->Gamma = m_Gamma;
    s->BayerRGain = LoadSetting(m_BayerRGain);
    s->BayerGGain = LoadSetting(m_BayerGGain);
    s->BayerBGain = LoadSetting(m_BayerBGain);
    s->BayerMode = m_BayerMode;
    s->BayerArea = m_BayerArea;
    s->MirrorV = m_MirrorV;
    s->FlipV = NeedSoftwareFlipV();
    s->RawImage = m_RawImage;
    s->HistogramFlg = m_HistogramFlg;
    s->MonochromeSensor = m_MonochromeSensor.load();
    for (size_t t = 0; t < std::size(m_ToneTable8); ++t)
        std::copy(std::begin(m_ToneTable8[t]), std::end(m_ToneTable8[t]), s->ToneTable8[t]);
    std::copy(std::begin(m_ToneTable10), std::end(m_ToneTable10), s->ToneTable10);
    std::shared_ptr<const FRAMESETTINGS> published = std::move(s);
    {
        // After the swap, published holds the old snapshot and releases it outside the lock;
        // readers that still hold it keep it alive.
        std::lock_guard lock(m_FrameSettingsLock);
        m_FrameSettings.swap(published);
    }
    StoreHistogramRange({LoadSetting(m_HistogramMin), LoadSetting(m_HistogramMax)});
}

std::shared_ptr<const FRAMESETTINGS> CCameraContext::FrameSettings() const
{
    std::lock_guard lock(m_FrameSettingsLock);
    return m_FrameSettings;
}

// The value reaches the snapshot with the next PublishFrameSettings, which copies it.
void CCameraContext::ReadSensorType()
{
    m_MonochromeSensor.store(IsMonochromeSensor());
}

void CCameraContext::StoreHistogramRange(HISTOGRAMRANGE range)
{
    m_HistogramRange.store(PackRange(range));
}

// One load fetches both limits, so a reader can't pair an old Min with a new Max.
HISTOGRAMRANGE CCameraContext::LoadHistogramRange() const
{
    const uint64_t packed = m_HistogramRange.load();
    return {int32_t(uint32_t(packed >> 32)), int32_t(uint32_t(packed))};
}

std::shared_ptr<HISTOGRAMBUFFER> CCameraContext::HistogramBuffer() const
{
    std::lock_guard lock(m_FrameSettingsLock);
    return m_HistBuffer;
}

// The former buffer ends up in the parameter and is let go after the lock is released.
void CCameraContext::SetHistogramBuffer(std::shared_ptr<HISTOGRAMBUFFER> buffer)
{
    std::lock_guard lock(m_FrameSettingsLock);
    m_HistBuffer.swap(buffer);
}
