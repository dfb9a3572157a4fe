// CFrameProcessor: the colour steps of frame processing (sensor decoding,
// the camera's own white balance of kind 105, one-shot white balance and
// demosaicing of Bayer frames).
//
// The camera settings written here (the gains, the white-balance request)
// are also written by the settings dialogs: the workers write them through
// atomic references, claim a one-shot request by exchanging it, and show
// what they measured in the open dialog by a queued call.
#include "view/FrameProcessor.h"

#include "drivers/usb2/ZCMSdkLib.h"
#include "imaging/ApplyLut.h"
#include "imaging/CpuInfo.h"
#include "imaging/Demosaic.h"
#include "imaging/SensorDecode.h"
#include "platform/SharedSetting.h"

namespace {

// Image-settings controls showing the software white-balance gains R, G, B
// and the camera's colour gains G1, R, B, G2.
constexpr int32_t kWhiteBalanceIds[3] = {4005, 4008, 4011};
constexpr int32_t kColourGainIds[4] = {4035, 4038, 4041, 4044};
// Kind 105 balances over 20 frames; the request counts them from 1.
constexpr int32_t kCameraBalanceFrames = 20;

int32_t SwappedPhase(int32_t phase)
{
    return phase ^ 1;  // 0 <-> 1, 2 <-> 3
}

}  // namespace

int32_t CFrameProcessor::ProcessColour(const FRAMEJOB& job, const SLOTIMAGES& slot, int32_t flip, const RECT* area,
                                       const FRAMESETTINGS& settings)
{
    CCameraContext& camera = job.Camera;
    CDibImage& display = slot.Display;
    const int32_t kind = camera.m_Kind;
    if (kind == CAMKIND_CNV || kind == CAMKIND_PK65) {
        IMGCORRPARAM decode;
        decode.mode = kind == CAMKIND_CNV ? SENSOR_YUV422 : SENSOR_YUV422_ALT;
        decode.flip = kind == CAMKIND_CNV ? 1 : 0;
        display.ApplyOperation(ImgSensorDecode, &slot.Raw, reinterpret_cast<IMGPARAM*>(&decode));
        m_Tools.ToolsTakeFrame(display);
        if (kind == CAMKIND_PK65)
            MirrorSensorGains(camera);
        return 1;
    }
    if (kind != CAMKIND_DIRECTSHOW)
        DemosaicBayer(job, display, slot.Data, flip, area, settings);
    m_Tools.ToolsTakeFrame(display);
    if (kind != CAMKIND_DIRECTSHOW && (settings.Hue || settings.Saturation)) {
        IMGLUTPARAM hsl;
        InitImgLutParam(&hsl);
        hsl.mode = LUT_HSL;
        hsl.hue = settings.Hue;
        hsl.saturation = settings.Saturation;
        display.ApplyOperation(ImgApplyLut, &display, reinterpret_cast<IMGPARAM*>(&hsl));
    }
    return 1;
}

void CFrameProcessor::MirrorSensorGains(CCameraContext& camera)
{
    std::atomic_ref<int32_t> request(camera.m_BayerAutoWB);
    // One worker per frame moves the count on: the one whose exchange
    // succeeds.
    int32_t frame = request.load();
    do {
        if (frame == 0)
            return;
    } while (!request.compare_exchange_weak(frame, frame + 1));
    if (frame == 1 && camera.m_pUsb2)
        camera.m_pUsb2->SetSensorModeBit(1);
    const int32_t gains[4] = {int32_t(camera.GetColorGainG1()), int32_t(camera.GetColorGainR()),
                              int32_t(camera.GetColorGainB()), int32_t(camera.GetColorGainG2())};
    for (int32_t i = 0; i < 4; ++i)
        StoreSetting(camera.m_ColorGain[i], gains[i]);
    m_Tools.ShowImageSettings(kColourGainIds, gains, 4);
    if (frame + 1 > kCameraBalanceFrames) {
        if (camera.m_pUsb2)
            camera.m_pUsb2->SetSensorModeBit(0);
        int32_t expected = frame + 1;
        request.compare_exchange_strong(expected, 0);
    }
}

bool CFrameProcessor::AutoWhiteBalance(CCameraContext& camera, CDibImage& data, IMGBAYERPARAM& block)
{
    // One worker measures: the one that takes the request.
    if (std::atomic_ref<int32_t>(camera.m_BayerAutoWB).exchange(0) == 0)
        return false;
    if (data.ApplyOperation(ImgWhiteBalance, nullptr, reinterpret_cast<IMGPARAM*>(&block)) != IMG_OK)
        return false;
    StoreSetting(camera.m_BayerRGain, block.gainR);
    StoreSetting(camera.m_BayerGGain, block.gainG);
    StoreSetting(camera.m_BayerBGain, block.gainB);
    const int32_t gains[3] = {block.gainR, block.gainG, block.gainB};
    m_Tools.ShowImageSettings(kWhiteBalanceIds, gains, 3);
    // Later frames take the gains from the next snapshot.
    m_Tools.RepublishFrameSettings(camera);
    return true;
}

void CFrameProcessor::DemosaicBayer(const FRAMEJOB& job, CDibImage& display, CDibImage& data, int32_t flip,
                                    const RECT* area, const FRAMESETTINGS& settings)
{
    CCameraContext& camera = job.Camera;
    IMGBAYERPARAM block;
    block.flipVertical = flip;
    block.phase = settings.BayerMode;
    if (camera.m_Kind == CAMKIND_QN84 && settings.MirrorV)
        block.phase = SwappedPhase(block.phase);
    // A measured balance applies from this frame on.
    if (!LoadSetting(camera.m_BayerAutoWB) || !AutoWhiteBalance(camera, data, block)) {
        block.gainR = settings.BayerRGain;
        block.gainG = settings.BayerGGain;
        block.gainB = settings.BayerBGain;
    }
    block.method = DemosaicVariant(job.CpuFeatures, camera.m_Kind, block.method, block.gainR, block.gainG,
                                   block.gainB);
    IMGDESC to = display.Describe(nullptr);
    IMGDESC from = data.Describe(nullptr);
    if (area) {
        const int32_t height = display.m_Height;
        const RECT bottomUp = {area->left, height - area->bottom, area->right, height - area->top};
        RECT source = bottomUp;
        if (flip) {
            source = *area;
            if ((area->bottom - area->top) % 2)
                block.phase = SwappedPhase(block.phase);
        }
        to = display.Describe(&bottomUp);
        from = data.Describe(&source);
    }
    ImgDemosaicFor(NativeCpuFeatures(), &to, &from, reinterpret_cast<IMGPARAM*>(&block),
                   BandPoolFor(display, job.Workers));
    m_PartialProcess.store(1);
}
