// CImageDlg: starting and stopping live and triggered capture: the rings for
// the camera's frame, the camera's unit, format and picture settings, the
// defect data, and the window's threads.
#include "app/ZurazuzApp.h"
#include "camera/StartupRegisters.h"
#include "drivers/j5/RadUvaU3J5Base.h"
#include "drivers/usb2/ZCMSdkLib.h"
#include "platform/MessageBox.h"
#include "platform/Sleep.h"
#include "platform/ThreadCall.h"
#include "platform/TickCount.h"
#include "view/CaptureRules.h"
#include "view/ImageDlg.h"

#include <QApplication>
#include <QCursor>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <pthread.h>

namespace {

constexpr uint32_t IDS_BAD_IMAGE_SIZE = 3182;
constexpr uint32_t IDS_CAMERA_NOT_BACK = 3917;

// For these kinds ApplyCaptureFormat asks for the default width from column 0 and passes just the
// vertical start and height of the region.
constexpr KindSet kFullWidthRoiKinds = "13, 18-23, 26, 27, 29-31";
// PrepareModel resets m_Clock to 0 for a kind outside this set, so a kind that gains a pixel clock
// choice has to be added here.
constexpr KindSet kPixelClockKinds = "35, 75, 76, 79-83, 90, 96-102, 110, 120-124, 131-135";
constexpr KindSet kSensorTemperatureKinds = "16, 18-21, 26, 27, 30, 31";
constexpr KindSet kSkipFirstTriggerKinds = "9, 23, 29";
constexpr KindSet kSnapshotKinds = "140, 141";
constexpr int32_t kHdrDoubleWidthMode = 2;
constexpr uint32_t kTriggerTimeout = 3000;
constexpr int32_t kDotThreshold0 = 30;
constexpr int32_t kDotThreshold1 = 480;

// The thread-local mark of the pipeline threads: the window they belong to.
thread_local const CImageDlg* t_PipelineWindow = nullptr;

// Names the calling pipeline thread as system tools show it:
// "zm<camera>-capture", "zm<camera>-display", "zm<camera>-worker<k>".
void NamePipelineThread(int32_t camera, int32_t index)
{
    // Linux allows 16 bytes for a thread name, terminator included. "zm0-capture" takes 12 of
    // them, and "zm0-worker" with its digit as many.
    char name[16];
    const char* role = index == RUNFLAG_CAPTURE ? "capture" : index == RUNFLAG_DISPLAY ? "display" : "worker";
    std::snprintf(name, sizeof name, "zm%c-%s", '0' + (camera & 1), role);
    if (index >= RUNFLAG_WORKER0) {
        const size_t end = std::strlen(name);
        // The digit is the worker number modulo 10, so worker 12 shows as 2 and the name keeps its
        // length.
        name[end] = char('0' + (index - RUNFLAG_WORKER0) % 10);
        name[end + 1] = 0;
    }
    pthread_setname_np(pthread_self(), name);
}

// The mask keeps the index at 0 or 1 whatever the window holds: 3 gives camera 1.
CCameraContext& CameraOf(int32_t index)
{
    return theApp.m_Camera[index & 1];
}

// Null for a camera of another kind and also while a J5 camera has no unit object, so callers test
// the result before using it.
CRadUvaU3J5Base* J5Of(CCameraContext& camera)
{
    return camera.IsJ5Kind() ? camera.m_pJ5.get() : nullptr;
}

// Queued, because a start need not run on the window's thread. Qt keeps override cursors on a
// stack, so a call with true needs a matching call with false.
void PostCursor(QObject* window, bool wait)
{
    PostToObjectThread(window, [wait] {
        if (wait)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });
}

// "Color" as the camera can deliver it.
int32_t SettleColor(CCameraContext& camera)
{
    const int32_t color = camera.m_Color;
    if (camera.IsInGaAsKind()) {
        // On this path the answer is 0 or 1. A color of 0 turns into 1 when CheckColorModeA(0)
        // answers 0, and a color of 1 falls back to 0 when CheckColorModeB(1) answers 0.
        if (CRadUvaU3J5Base* j5 = J5Of(camera)) {
            if (color == 0)
                return j5->CheckColorModeA(0) == 0 ? 1 : 0;
            if (color == 1)
                return j5->CheckColorModeB(1) == 0 ? 0 : 1;
            return j5->CheckColorModeB(color) != 0 ? 1 : 0;
        }
        // Without a J5 unit to ask, 0 and 1 pass and any other value, such as 2 or -1, becomes 1.
        return color == 0 || color == 1 ? color : 1;
    }
    // A negative color means that none is chosen yet: a monochrome sensor gets 0, another one gets
    // 2.
    if (color < 0)
        return camera.IsMonochromeSensor() == 1 ? 0 : 2;
    return color;
}

}  // namespace

std::atomic<CImageDlg::PipelineThreadTrace> CImageDlg::s_PipelineThreadTrace{nullptr};

// ---- start ----------------------------------------------------------------------------

int CImageDlg::StartCapture()
{
    // A start first ends and joins the window's pipeline threads, so one of those threads calling
    // in here would wait for itself.
    if (t_PipelineWindow == this)
        return 0;
    CCameraContext& camera = CameraOf(m_CameraIndex);
    if (camera.m_Kind == CAMKIND_DIRECTSHOW)
        return StartDirectShowCapture();
    if (camera.IsDiskDriveKind())
        return StartDiskKindCapture();
    if (kSnapshotKinds.Has(camera.m_Kind))
        return StartSnapshotKindCapture();
    std::unique_lock lock(m_StartStopLock);
    // OpenCaptureUnit gives up the lock for a while and compares this count afterwards to see
    // whether another start or stop came in between.
    ++m_StartStopTurns;
    if (!m_StartEvent.load())
        m_StartEvent.store(std::make_shared<CEvent>(false, false));
    // StopPipelineThreads leaves the mode at CAPTURE_STOPPED on both of its paths. The requested
    // mode is kept here and put back, since ArmCamera and CaptureThreadProc choose between live
    // and triggered by it.
    const int32_t mode = camera.m_CaptureMode.load();
    StopPipelineThreads(camera);
    camera.m_CaptureMode = mode;
    const int32_t result = StartCaptureLocked(camera, lock);
    FinishStart(result);
    return result;
}

// Wakes whoever waits for the start, whether it worked or not. After a plain failure, with no
// camera lost, the event stays stored and the next StartCapture uses it again.
void CImageDlg::FinishStart(int32_t result)
{
    const std::shared_ptr<CEvent> event = m_StartEvent.load();
    if (event)
        event->Set();
    // A lost camera that did not start stays looked for by the probe.
    if (result || m_CameraLost.load())
        m_StartEvent.store(nullptr);
}

// Runs the steps of a start in order and returns 1 once the threads run. The caller holds
// m_StartStopLock through lock; OpenCaptureUnit may release and retake it. The rings come first
// because PrepareRings settles color, which the later steps depend on, and the threads come last
// because they use all that was set up before.
int32_t CImageDlg::StartCaptureLocked(CCameraContext& camera, std::unique_lock<std::mutex>& lock)
{
    m_Pipeline.SetRunFlags(RUN_PAUSED);
    m_PartialProcess = 0;
    // This kind gets its HDR mode here, ahead of the rings; ApplyPictureSettings leaves it out for
    // that reason.
    if (camera.m_Kind == CAMKIND_KN58_J5)
        if (CRadUvaU3J5Base* j5 = J5Of(camera))
            j5->SetHdrMode(camera.m_HdrMode);
    int32_t color = 0;
    if (!PrepareRings(camera, color)) {
        camera.m_CaptureMode = CAPTURE_STOPPED;
        return 0;
    }
    if (!OpenCaptureUnit(camera, lock)) {
        FailStart(camera);
        return 0;
    }
    PrepareModel(camera, color);
    if (!ApplyCaptureFormat(camera))
        return 0;
    ApplyPictureSettings(camera, color);
    PrepareDefectData(camera);
    // The workers of this run start from the settings as they are now.
    camera.ReadSensorType();
    camera.PublishFrameSettings();
    // The save dialog's file type is remembered apart for color 1 (entry 1) and for the other
    // colors (entry 0).
    theApp.m_Save.FilterIndex = theApp.m_Save.FileType[color == 1 ? 1 : 0];
    if (camera.m_Kind != CAMKIND_Q57ZELT_J5) {
        theApp.m_DotFilter.Threshold[0] = kDotThreshold0;
        theApp.m_DotFilter.Threshold[1] = kDotThreshold1;
    }
    // The navigator reads the window's picture: on its own thread.
    PostToObjectThread(this, [this] { FollowStartInNavigator(); });
    if (!ArmCamera(camera)) {
        if (m_CameraLost.load())
            m_Pipeline.ClearRunFlags();  // waiting for the camera
        return 0;
    }
    m_CameraLost = 0;
    // The camera's frames replace an opened picture file: their samples hold
    // the sensor's bits.
    camera.m_PictureDataBits = 0;
    // Set before the threads exist, so that they do not begin under the RUN_PAUSED from the top of
    // this method.
    m_Pipeline.SetRunFlags(RUN_RUNNING);
    StartPipelineThreads();
    PostToObjectThread(this, [this] { update(); });
    return 1;
}

// A lost camera keeps its capture mode, so a later start can resume live or triggered as before.
// Any other failure sets the mode to stopped.
void CImageDlg::FailStart(CCameraContext& camera)
{
    if (m_CameraLost.load())
        m_Pipeline.ClearRunFlags();
    else
        camera.m_CaptureMode = CAPTURE_STOPPED;
}

// Marks the loss and clears the run flags without joining a thread or touching the capture mode.
// The threads are joined by the next StopPipelineThreads.
void CImageDlg::LoseCamera()
{
    m_CameraLost = 1;
    m_Pipeline.ClearRunFlags();
}

bool CImageDlg::PrepareRings(CCameraContext& camera, int32_t& color)
{
    // The frame counts as double width for this one kind, and there just in HDR mode 2.
    const bool hdrWide = camera.m_Kind == CAMKIND_KN58_J5 && camera.m_HdrMode == kHdrDoubleWidthMode;
    const CAPTURESIZE size = CaptureFrameSize(camera.m_SizeEH, camera.m_SizeEV, camera.m_SubSample, hdrWide);
    color = SettleColor(camera);
    // A save on another thread may read the colour meanwhile.
    if (std::atomic_ref<int32_t>(camera.m_Color).load() != color)
        std::atomic_ref<int32_t>(camera.m_Color).store(color);
    // The raw images take the camera's default size, while the shape's size is that of the chosen
    // region. With color 1 and software subsampling this kind needs the sensor's width instead.
    int64_t rawWidth = camera.GetDefaultWidth();
    const int64_t rawHeight = camera.GetDefaultHeight();
    if (color == 1 && camera.m_Kind == CAMKIND_KN58_J5 && camera.NeedSoftwareSubsample())
        rawWidth = camera.GetSensorWidth();
    const RINGSHAPE shape = {size, color, rawWidth, rawHeight};
    // The callback switches the mask set along with the rings: set 1 holds the 16-bit masks for
    // color 1, set 0 the 8-bit ones, as PrepareDefectData makes them.
    return m_Pipeline.PrepareRings(shape, m_Still, [&] { m_MaskSet = color == 1 ? 1 : 0; });
}

// Returns true when the unit at m_Device is open and the start may go on. lock must be held on
// entry and is held again on return, but other starts and stops can run while a configuration file
// is chosen.
bool CImageDlg::OpenCaptureUnit(CCameraContext& camera, std::unique_lock<std::mutex>& lock)
{
    const int32_t device = camera.m_Device;
    if (!camera.IsDevicePresent(device))
        return false;
    bool opened = false;
    if (camera.m_Kind == CAMKIND_CNV) {
        const CONVERTERMODE mode = ConverterBoxMode(camera.m_SizeEH, camera.m_SizeEV);
        // The video standard and sampling rate are set before the open call, which takes the index
        // of the same mode.
        if (mode.Listed && camera.m_pUsb2) {
            camera.m_pUsb2->SetVideoStandard(mode.VideoStandard);
            camera.m_pUsb2->SetSamplingRate(mode.SamplingRate);
        }
        if (camera.OpenDevice(device, mode.Index) != 0)
            return false;
        opened = true;
    } else if (camera.m_Kind == CAMKIND_RU63ORE) {
        if (camera.OpenDevice(device, 0) != 0)
            return false;
        opened = true;
    }
    // A unit that is already open is kept unless it was lost. The two kinds above were opened anew
    // a moment ago, so an old loss mark does not make them open twice.
    const bool sameUnit = camera.GetDeviceIndex() == device;
    const bool lost = m_CameraLost.load() || camera.IsDeviceLost();
    if (sameUnit && (opened || !lost))
        return true;
    if (camera.OpenDevice(device, 1) != 0)
        return false;
    // The same unit back after a loss keeps the configuration it had.
    if (sameUnit)
        return true;
    // Holding the lock during the file choice would block a stop until the choice ends. If the
    // count was 7 and a stop made it 8 meanwhile, the result is false and this start is given up,
    // even with a file chosen.
    const uint32_t turn = m_StartStopTurns;
    lock.unlock();
    const bool chosen = theApp.SelectConfigFile(m_CameraIndex & 1) != 0;
    lock.lock();
    return chosen && turn == m_StartStopTurns;
}

// Sets what depends on the camera kind: registers, the raw ring's layout, the 16-bit mode and the
// pixel clock. It runs after PrepareRings, whose display images give the width and height used
// here, and it may replace the raw images made there.
void CImageDlg::PrepareModel(CCameraContext& camera, int32_t color)
{
    WriteStartupRegisterRuns(camera);
    const int32_t kind = camera.m_Kind;
    if (kind == CAMKIND_QK49) {
        const uint32_t value = camera.ReadSensorRegister(0);
        // Clears bit 11 and sets bit 10, leaving the other bits as read: 0x0801 becomes 0x0401.
        camera.WriteSensorRegister(0, (value & ~(1u << 11)) | (1u << 10));
    }
    const int32_t rawBits = color == 1 ? 16 : 8;
    // Gives each raw slot in use a new layout. It holds m_CaptureLock because the images are
    // replaced while other code of the window may want them.
    auto remakeRaw = [this](int64_t width, int64_t height, int32_t bits) {
        std::lock_guard capture(m_CaptureLock);
        for (int32_t n = 0; n < m_SlotCount; ++n)
            CLivePipeline::MakeRingImage(m_RawImage[n], width, height, bits, false);
    };
    const int64_t width = m_DisplayImage[0].m_Width;
    const int64_t height = m_DisplayImage[0].m_Height;
    if (kind == CAMKIND_IMX226_J5) {
        if (camera.m_SubSample == 0)
            remakeRaw(4000, 3000, rawBits);
        else
            remakeRaw(2048, 1080, rawBits);
    }
    if (kind == CAMKIND_CNV || kind == CAMKIND_RU63ORE) {
        // Color 2 would get 8-bit raw images by rawBits, but these two kinds run in 16-bit mode
        // for every color except 0, so the ring has to be made wider.
        if (color == 2)
            remakeRaw(width, height, 16);
        camera.Set16BitMode(color == 0 ? 0 : 1);
    } else if (kind == CAMKIND_PK65) {
        remakeRaw(width, height, 16);
        camera.Set16BitMode(1);
    } else if (kind == CAMKIND_HN83) {
        camera.Set16BitMode(1);
    } else if (kind == CAMKIND_YH48) {
        camera.Set16BitMode(color == 1 ? 1 : 0);
        camera.WriteSensorRegister(15, 17);
    } else if (kind == CAMKIND_HN72) {
        // The register takes 2 for a width of 1280, 0 for 1920 and 1 for any other width.
        camera.Fpga_WriteRegister(13, camera.m_SizeEH == 1280 ? 2 : camera.m_SizeEH == 1920 ? 0 : 1);
        const uint32_t value = camera.Fpga_ReadRegister(228);
        // Bit 0 is raised and then lowered again as a pulse; the other bits keep the value just
        // read.
        camera.Fpga_WriteRegister(228, value | 1u);
        camera.Fpga_WriteRegister(228, value & ~1u);
    } else {
        camera.Set16BitMode(color == 1 ? 1 : 0);
    }
    if (kPixelClockKinds.Has(kind)) {
        // The clock is written only when it differs from the camera's present one, with the wait
        // cursor shown around the change.
        if (camera.GetPixelClockMode() != camera.m_Clock) {
            PostCursor(this, true);
            camera.SetPixelClockMode(camera.m_Clock);
            PostCursor(this, false);
        }
    } else {
        // ApplyPictureSettings reads m_Clock for its exposure wait, so a value left from another
        // kind must not remain.
        camera.m_Clock = 0;
    }
}

bool CImageDlg::ApplyCaptureFormat(CCameraContext& camera)
{
    int32_t answer = 0;
    if (camera.SupportsRoi() && kFullWidthRoiKinds.Has(camera.m_Kind)) {
        answer = camera.SetCaptureFormat(0, camera.m_SizeEVS, camera.GetDefaultWidth(), camera.m_SizeEV,
                                         camera.m_SubSample, 0, nullptr);
    } else if (camera.SupportsRoi()) {
        // With software subsampling the camera is asked for unreduced frames, and
        // ExtractFrameRegion halves them afterwards. Passing the factor here as well would reduce
        // the picture twice.
        const int32_t subSample = camera.NeedSoftwareSubsample() ? 0 : camera.m_SubSample;
        answer = camera.SetCaptureFormat(camera.m_SizeEHS, camera.m_SizeEVS, camera.m_SizeEH, camera.m_SizeEV,
                                         subSample, 0, nullptr);
    } else {
        // A camera without region support sends its whole default frame; the region is then a
        // matter of ExtractFrameRegion.
        answer = camera.SetCaptureFormat(0, 0, camera.GetDefaultWidth(), camera.GetDefaultHeight(), 0, 0, nullptr);
    }
    // A refused format ends the start for J5 cameras with region support only. For the others the
    // answer does not count.
    if (answer != 0 && camera.IsJ5Kind() && camera.SupportsRoi()) {
        PostMessageBoxW(this, theApp.LoadText(IDS_BAD_IMAGE_SIZE), QString(), MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}

void CImageDlg::ApplyPictureSettings(CCameraContext& camera, int32_t color)
{
    camera.SetMirrorV(camera.m_MirrorV);
    camera.SetMirrorH(camera.m_MirrorH);
    camera.SetGlobalGain(uint32_t(camera.m_GlobalGain));
    camera.SetColorGainG1(uint32_t(camera.m_ColorGain[0]));
    camera.SetColorGainR(uint32_t(camera.m_ColorGain[1]));
    camera.SetColorGainB(uint32_t(camera.m_ColorGain[2]));
    camera.SetColorGainG2(uint32_t(camera.m_ColorGain[3]));
    const int32_t kind = camera.m_Kind;
    CRadUvaU3J5Base* j5 = J5Of(camera);
    // Exposure goes in seconds when the unit offers it, through m_ExposureEx, and otherwise as the
    // integer m_Exposure. On J5 units the value is read back, so the setting shows what the camera
    // made of the request; one J5 kind is left out of the integer read-back.
    const bool seconds = j5 ? j5->IsExposureSecAvailable() != 0
                            : kind == CAMKIND_Q75REDE_KEZ && camera.IsExposureTimeSecSupported() != 0;
    if (seconds) {
        camera.SetExposureTimeSec(camera.m_ExposureEx);
        if (j5)
            j5->GetExposureSec(&camera.m_ExposureEx);
    } else {
        camera.SetExposureTime(uint32_t(camera.m_Exposure));
        if (j5 && kind != CAMKIND_Q57ZELT_J5)
            camera.m_Exposure = int32_t(camera.GetExposureTime());
    }
    if (kind == CAMKIND_KP73UV_J5 && j5)
        j5->SetGlobalReset(camera.m_GlobalResetMode);
    if (j5 && kind != CAMKIND_KN58_J5 && j5->IsHdrModeAvailable())
        j5->SetHdrMode(camera.m_HdrMode);
    if (kind == CAMKIND_RK64) {
        // The sensor's own exposure has to run out once before the first frame.
        const uint32_t lines = camera.ReadSensorRegister(834);
        Sleep(3);
        const uint32_t offset = camera.ReadSensorRegister(832);
        Sleep(3);
        // The exposure counts double with color 1 or clock 1. With 1000 lines, an exposure of 120
        // doubled to 240 and an offset of 0, the wait is 240000 / 24000 = 10. The product is
        // formed in 32 bits and the fraction of the wait is dropped.
        uint32_t exposure = uint32_t(camera.m_Exposure);
        if (color == 1 || camera.m_Clock == 1)
            exposure *= 2;
        const double wait = (double(uint32_t(lines * exposure)) + double(offset)) / 24000.0;
        Sleep(uint32_t(wait));
    }
    camera.SetLineTagIndex(0);
    if (kSensorTemperatureKinds.Has(kind) && j5)
        j5->SetSensorTemperature(camera.m_TargetTemp);
    if (kSkipFirstTriggerKinds.Has(kind))
        m_SkipTriggerFrame = 1;
    else if (kind == CAMKIND_QH32_KEZ)
        m_SkipTriggerFrame = camera.Fpga_ReadRegister(28) == 9 ? 0 : 1;
    else
        m_SkipTriggerFrame = 0;
    if (kLongExposureKinds.Has(kind))
        RestartLongExposure(camera);
}

// Starts or ends long exposure by one bit of FPGA register 20. m_LongExpStart is the time from
// which ReceiveFrame counts m_LongExpTime. Switching off also clears the pending mark, or the next
// frame would set the bit again in ReceiveFrame.
void CImageDlg::RestartLongExposure(CCameraContext& camera)
{
    uint32_t value = camera.Fpga_ReadRegister(20);
    if (camera.m_LongExpFlg) {
        m_LongExpStart = GetTickCount();
        value |= kLongExposureBit;
    } else {
        m_LongExpStart = 0;
        m_LongExpPending = 0;
        value &= ~kLongExposureBit;
    }
    camera.Fpga_WriteRegister(20, value);
}

// Makes the histogram buffers and brings in the masks and the defect list for the run. It belongs
// before StartPipelineThreads, since ComputeHistogram works in m_HistogramWork without a lock.
void CImageDlg::PrepareDefectData(CCameraContext& camera)
{
    const int32_t size = GetHistogramSize();
    ClampHistogramSettings(size, camera.m_HistogramMax, camera.m_AILevel);
    // A new shared buffer is made for the run rather than resizing the old one, so a reader that
    // still holds the old one keeps it intact.
    auto histogram = std::make_shared<HISTOGRAMBUFFER>();
    histogram->Counts.resize(size_t(size));
    camera.SetHistogramBuffer(std::move(histogram));
    m_HistogramWork = std::make_unique<int32_t[]>(size_t(size));
    m_HistogramSize = size;
    if (!camera.HasDefectMask())
        return;
    const int32_t dw = camera.GetDefaultWidth();
    const int32_t dh = camera.GetDefaultHeight();
    // Masks changed in memory are kept and not loaded over. If the file does not load, both sets
    // become blank masks of the default size and the filter is switched off.
    if (camera.m_MaskChanged.load() == 0 && !LoadMaskFile(camera.m_MaskFile)) {
        std::lock_guard lock(m_MaskLock);
        for (int32_t set = 0; set < 2; ++set) {
            DEFECTMASK& mask = m_Masks[set];
            const int32_t bits = set == 0 ? 8 : 16;
            for (CDibImage* image : {&mask.DarkFrame, &mask.BrightFrame, &mask.HotMap, &mask.DeadMap})
                CLivePipeline::MakeRingImage(*image, dw, dh, bits, false);
            // A bright frame of 0xFF bytes is at full scale in both sets: 255 in the 8-bit one,
            // 65535 in the 16-bit one.
            if (!mask.BrightFrame.IsEmpty())
                std::fill(mask.BrightFrame.m_pBits, mask.BrightFrame.m_pBits + mask.BrightFrame.ImageSize(),
                          uint8_t(0xFF));
            mask.DarkMean = mask.BrightMean = 0.0;
        }
        camera.m_FilterOn = 0;
    }
    if (CRadUvaU3J5Base* j5 = J5Of(camera))
        j5->SetDefectPixelCorrection(camera.m_InnerMaskFilterOn);
    if (IsDefectListEnabled())
        ReadDefectListFile(camera.m_DatFile, int64_t(std::max(dw, 0)) * int64_t(std::max(dh, 0)), m_DefectList);
}

// Sets the camera to deliver frames. In trigger mode the external trigger is enabled and
// StartCapture is not called; live mode turns the trigger off first. A false answer comes either
// with a message box or with m_CameraLost set, and StartCaptureLocked tells the two apart by that
// mark.
bool CImageDlg::ArmCamera(CCameraContext& camera)
{
    if (camera.m_CaptureMode.load() == CAPTURE_TRIGGER) {
        if (camera.m_Kind == CAMKIND_Q75REDE_KEZ)
            camera.TriggerSnapshot();
        camera.SetTimeout(kTriggerTimeout);
        camera.SetExtTrigger(1, 0);
        return true;
    }
    if (camera.SetExtTrigger(0, 1) == 0 && camera.m_Kind == CAMKIND_KN58_J5) {
        PostMessageBoxW(this, theApp.LoadText(IDS_CAMERA_NOT_BACK), QString(), MB_OK | MB_ICONWARNING);
        return false;
    }
    if (camera.IsStartedAnswer(camera.StartCapture()))
        return true;
    m_CameraLost = 1;
    return false;
}

// ---- threads ----------------------------------------------------------------------------

void CImageDlg::StartPipelineThreads()
{
    m_Pipeline.StartThreads(
        g_CaptureEvents[m_CameraIndex & 1], [this](int32_t index) { RunPipelineThread(index); },
        [this](int32_t index, int32_t started) { TracePipelineThread(index, started); });
}

void CImageDlg::TracePipelineThread(int32_t index, int32_t started) const
{
    // The pointer is loaded once, so the function tested is the one called even if the trace is
    // changed meanwhile.
    if (const PipelineThreadTrace trace = s_PipelineThreadTrace.load())
        trace(this, index, started);
}

void CImageDlg::RunPipelineThread(int32_t index)
{
    // Has to come before the loops: by this mark StartCapture and StopCapture return at once when
    // they are called from a pipeline thread.
    t_PipelineWindow = this;
    NamePipelineThread(m_CameraIndex, index);
    if (index == RUNFLAG_CAPTURE)
        CaptureThreadProc(this);
    else if (index == RUNFLAG_DISPLAY) {
        DisplayLoop();
        // Ended by itself (the camera was lost): nothing draws any more. A
        // stop resets the rate itself once every thread has ended. The
        // last picture stays, in the navigator too.
        if (!m_Pipeline.StopEventSet()) {
            ResetDisplayRate(GetTickCount());
            ShowPictureInNavigator();
        }
    } else
        ProcessWorker(index - RUNFLAG_WORKER0);
}

int32_t CImageDlg::CaptureThreadProc(CImageDlg* window)
{
    if (CameraOf(window->m_CameraIndex).m_CaptureMode.load() == CAPTURE_TRIGGER)
        window->TriggerCaptureLoop();
    else
        window->CaptureLoop();
    // Signals the end of the capture loop however it ended, by a stop or by itself.
    if (CEvent* done = g_CaptureEvents[window->m_CameraIndex & 1].Events[CAPTURE_EVENT_CAPTURE].get())
        done->Set();
    return 0;
}

// ---- stop -----------------------------------------------------------------------------

void CImageDlg::StopCapture()
{
    // A pipeline thread cannot join itself, so a stop from one is ignored.
    if (t_PipelineWindow == this)
        return;
    StopCameraCapture();
    // The still is the picture the window stands on now; the navigator
    // shows it, not its copy of up to a second before.
    ShowPictureInNavigator();
}

// Stops the camera by its kind. The kinds handled first have no pipeline threads here and return
// without taking m_StartStopLock.
void CImageDlg::StopCameraCapture()
{
    CCameraContext& camera = CameraOf(m_CameraIndex);
    if (camera.m_Kind == CAMKIND_DIRECTSHOW || camera.IsDiskDriveKind()) {
        StopDirectShowCapture();
        camera.m_CaptureMode = CAPTURE_STOPPED;
        return;
    }
    if (kSnapshotKinds.Has(camera.m_Kind)) {
        StopSnapshotKindCapture();
        camera.m_CaptureMode = CAPTURE_STOPPED;
        return;
    }
    std::lock_guard lock(m_StartStopLock);
    // Also makes a start that is waiting for its configuration file give up, once it has the lock
    // again.
    ++m_StartStopTurns;
    StopPipelineThreads(camera);
}

// The caller holds m_StartStopLock. The trigger is turned off through a callback handed to
// StopThreads, and the camera itself is stopped after the threads have ended. The rates start
// again from zero so that the next run does not count this one's frames.
void CImageDlg::StopPipelineThreads(CCameraContext& camera)
{
    // Threads that ended by themselves (camera error) are joined too. With
    // no thread there is nothing to stop; the mode still says stopped.
    const bool stopped = m_Pipeline.StopThreads(
        g_CaptureEvents[m_CameraIndex & 1], [&camera] { camera.SetExtTrigger(0, 0); },
        [this](int32_t index, int32_t started) { TracePipelineThread(index, started); });
    if (!stopped) {
        camera.m_CaptureMode = CAPTURE_STOPPED;
        return;
    }
    camera.StopCapture();
    camera.m_CaptureMode = CAPTURE_STOPPED;
    const uint32_t now = GetTickCount();
    ResetDisplayRate(now);
    m_ProcessFrames = 0;
    m_ProcessFpsStart = now;
    m_ProcessFps = 0.0;
}

// ---- kinds without window threads ----------------------------------------------------

int32_t CImageDlg::StartDiskKindCapture()
{
    CCameraContext& camera = CameraOf(m_CameraIndex);
    camera.StopCapture();
    // The unit is opened only when another one is selected than the one now open.
    if (camera.GetDeviceIndex() != camera.m_Device && camera.OpenDevice(camera.m_Device, 1) != 0) {
        camera.m_CaptureMode = CAPTURE_STOPPED;
        return 0;
    }
    camera.SetCaptureFormat(camera.m_SizeEHS, camera.m_SizeEVS, camera.m_SizeEH, camera.m_SizeEV,
                            camera.m_SubSample, 0, nullptr);
    camera.Set16BitMode(camera.m_Color == 1 ? 1 : 0);
    camera.StartCapture();
    camera.SetGlobalGain(uint32_t(camera.m_GlobalGain));
    camera.SetExposureTime(uint32_t(camera.m_Exposure));
    return 1;
}

int32_t CImageDlg::StartSnapshotKindCapture()
{
    CCameraContext& camera = CameraOf(m_CameraIndex);
    const bool trigger = camera.m_CaptureMode.load() == CAPTURE_TRIGGER;
    // Once armed, a further triggered start only asks for the next frame and passes on the answer;
    // the setup below is not repeated.
    if (trigger && m_SnapshotArmed)
        return camera.GetSnapshotFrame(nullptr, 0, 0, 0);
    StopSnapshotKindCapture();
    if (camera.GetDeviceIndex() != camera.m_Device && camera.OpenDevice(camera.m_Device, 1) != 0) {
        camera.m_CaptureMode = CAPTURE_STOPPED;
        return 0;
    }
    camera.SetCaptureFormat(camera.m_SizeEHS, camera.m_SizeEVS, camera.m_SizeEH, camera.m_SizeEV,
                            camera.m_SubSample, 0, nullptr);
    camera.Set16BitMode(camera.m_Color == 1 ? 1 : 0);
    if (trigger) {
        // Arming order: trigger on, a first request without a buffer, then gain and exposure, then
        // a second request after they are set.
        camera.SetExtTrigger(1, 0);
        camera.GetSnapshotFrame(nullptr, 0, 0, 0);
        m_SnapshotArmed = 1;
        camera.SetGlobalGain(uint32_t(camera.m_GlobalGain));
        camera.SetExposureTime(uint32_t(camera.m_Exposure));
        camera.GetSnapshotFrame(nullptr, 0, 0, 0);
    } else {
        camera.SetExtTrigger(0, 0);
        camera.StartCapture();
        m_SnapshotArmed = 0;
        camera.SetGlobalGain(uint32_t(camera.m_GlobalGain));
        camera.SetExposureTime(uint32_t(camera.m_Exposure));
    }
    return 1;
}

void CImageDlg::StopSnapshotKindCapture()
{
    CameraOf(m_CameraIndex).StopCapture();
    // Without this the next triggered start would take the short path and ask a stopped camera for
    // a frame.
    m_SnapshotArmed = 0;
}
