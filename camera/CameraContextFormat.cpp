// CCameraContext: trigger, capture format, bit depth, pixel clock, mirrors
// and the camera modes that the settings panels switch.
//
// The USB3-J5 object is asked first when the kind is a USB3-J5 kind and the
// object exists; otherwise the kind selects the family. Kind lists and the
// arguments each model takes are data below.
#include "camera/CameraContext.h"

#include "drivers/disk/RadUvaUSB3Lib.h"
#include "drivers/j5/RadUvaU3J5Base.h"
#include "drivers/j5/Roic64Sdk.h"
#include "drivers/kez/ZCMSdkLibKEZ.h"
#include "media/Capture.h"
#include "platform/Sleep.h"

#include <algorithm>
#include <cstring>

namespace {

// ---- trigger: the form of the model's call, by kind --------------------------------
enum class TRIGGERFORM { ModeAndZero, ModeOneOneZero, ModeAndOne, ModeOnly, AnswerOne, AnswerZero };
// Pairs one call form with the kinds that use it. SetExtTrigger takes the first row that contains
// the kind, so a kind should stand in one row only.
struct TRIGGERROW {
    TRIGGERFORM form;
    KindSet kinds;
};
constexpr TRIGGERROW kTriggerForms[] = {
    {TRIGGERFORM::ModeAndZero, "3-8, 11, 12, 17, 75, 76, 78, 80-84, 98"},
    {TRIGGERFORM::ModeOneOneZero, "22, 79, 91, 92"},
    {TRIGGERFORM::ModeAndOne, "101, 124"},
    {TRIGGERFORM::ModeOnly,
     "77, 85-90, 93-97, 99, 102, 104, 105, 107-110, 112, 113, 115-123, 125, 127"},
    {TRIGGERFORM::AnswerOne, "103, 106, 114"},
    {TRIGGERFORM::AnswerZero, "100"},
};

// ---- capture format --------------------------------------------------------------------
// Cameras that keep their full frame.
constexpr KindSet kFullFrameKinds = "0, 2, 32, 38-42, 85-89, 94, 95, 106-119, 125-141";
constexpr KindSet kUsb2RoiKinds = "3-8, 11, 12, 17, 22, 75-84, 90-92, 96-105, 120-124";
constexpr KindSet kDiskRoiKinds = "33-37, 43-48";
constexpr int32_t kRoiOffsetKind = CAMKIND_YH48;  // its window starts 56 columns in
constexpr int32_t kRoiOffsetX = 56;
constexpr KindSet kFullWindowUsb2Kinds = "93";  // ignores the caller's window
constexpr int32_t kFullWindowJ5Kind = CAMKIND_PN24_J5;
constexpr int32_t kFlippedWindowKind = CAMKIND_IMX226_J5;
constexpr int32_t kFlippedSensorHeight = 3000;
constexpr int32_t kBinnedMaxWidth = 2048;
constexpr int32_t kBinnedMaxHeight = 1080;
// SetCaptureFormat's own codes: 0 is success, 1 means the driver was not asked, -1 means the J5
// driver refused the window. USB2 and disk results are passed on unchanged.
constexpr int32_t kFormatApplied = 0;
constexpr int32_t kFormatNotApplied = 1;
constexpr int32_t kFormatRefused = -1;

// ---- bit depth, clock, mirrors and modes -------------------------------------------------
constexpr KindSet kUsb2Kinds = "3-8, 11, 12, 17, 22, 75-130";
constexpr KindSet kClockGetKinds = "7, 8, 11, 12, 75-90, 93-106, 108-110, 112-118, 120-128";
// Differs from the get list only by leaving out kind 83, which SetPixelClockMode handles in two
// steps.
constexpr KindSet kClockSetKinds = "7, 8, 11, 12, 75-82, 84-90, 93-106, 108-110, 112-118, 120-128";
constexpr KindSet kClockByteKinds = "7, 8, 11, 12, 75-95";  // the KEZ models take the mode as 8 bits
constexpr KindSet kClockAnswerOne = "1, 22, 91, 92, 129-141";
constexpr KindSet kClockPendingKinds = "83";  // keeps the mode, then applies it
constexpr uint32_t kClockApplyWaitMs = 100;
// Wider than the vertical list by kinds 96, 97, 120 and 122: these still pass a vertical flip to
// the driver but answer 0 for a horizontal one.
constexpr KindSet kMirrorHNone = "96-98, 103, 108-110, 112-120, 122, 125-128";
constexpr KindSet kMirrorVNone = "98, 103, 108-110, 112-119, 125-128";
constexpr KindSet kMirrorAnswerZero = "129, 130";
constexpr KindSet kMirrorAnswerOne = "107, 111";
constexpr KindSet kCoolerMonitorKinds = "3-6, 17";
constexpr KindSet kLineTagKinds = "3-8, 11, 12, 17, 75-130";

// Kind 60 reads its window from the other end of the sensor in full mode and
// has a 2048 x 1080 binned window.
void RewriteFlippedWindow(int32_t mode, int32_t& y, int32_t& width, int32_t& height)
{
    if (mode == 0) {
        // Counts the start row from the opposite edge: y 200 with height 1000 becomes 3000 - 200 -
        // 1000 = 1800. A full-height window keeps its y, and a result below 0 is clamped to 0.
        if (height != kFlippedSensorHeight)
            y = std::max(kFlippedSensorHeight - y - height, 0);
        return;
    }
    if (width > kBinnedMaxWidth && height > kBinnedMaxHeight) {
        width = kBinnedMaxWidth;
        height = kBinnedMaxHeight;
        return;
    }
    width = std::min(width, kBinnedMaxWidth);
    // A window too high but not too wide, as 1000 x 1500, ends as 1000 x 1080. It then fills the
    // binned height, so 0 is the only row it can start at.
    if (height > kBinnedMaxHeight) {
        height = kBinnedMaxHeight;
        y = 0;
    } else {
        y = std::max(kBinnedMaxHeight - height / 2 - y, 0);
    }
}

bool IsAllZero(const uint8_t* bytes, size_t count)
{
    return std::all_of(bytes, bytes + count, [](uint8_t b) { return b == 0; });
}

}  // namespace

// Null has three causes: the kind is outside the list, there is no USB2 object, or the object
// isn't a CZCMSdkLibKEZ. The cast accepts a null pointer, so no test is needed before it.
CZCMSdkLibKEZ* CCameraContext::ServingKEZ(const KindSet& kinds) const
{
    return dynamic_cast<CZCMSdkLibKEZ*>(ServingUsb2(kinds));
}

// ---- trigger ---------------------------------------------------------------------------------

int32_t CCameraContext::SetExtTrigger(int32_t mode, int32_t option)
{
    // The option reaches only the J5 and disk drivers. The USB2 forms below pass fixed numbers in
    // its place or leave it out.
    if (CRadUvaU3J5Base* j5 = ServingJ5())
        return j5->SetExtTrigger(mode, option);
    if (CRadUvaUSB3Lib* disk = ServingUsb3Disk())
        return disk->SetExtTrigger(mode, option);
    CZCMSdkLib* usb2 = ServingUsb2(kUsb2Kinds);
    const auto row = std::find_if(std::begin(kTriggerForms), std::end(kTriggerForms),
                                  [this](const TRIGGERROW& r) { return r.kinds.Has(m_Kind); });
    if (row == std::end(kTriggerForms))
        return 0;
    // The fixed answers are settled before the null test on usb2, so kind 103 answers 1 even
    // without a driver object.
    switch (row->form) {
    case TRIGGERFORM::AnswerOne:
        return 1;
    case TRIGGERFORM::AnswerZero:
        return 0;
    default:
        break;
    }
    if (!usb2)
        return 0;
    switch (row->form) {
    case TRIGGERFORM::ModeAndZero:
        return usb2->SetExtTrigger(mode, 0);
    case TRIGGERFORM::ModeOneOneZero:
        return usb2->SetExtTrigger(mode, 1, 1, 0);
    case TRIGGERFORM::ModeAndOne:
        return usb2->SetExtTrigger(mode, 1);
    default:
        return usb2->SetExtTrigger(mode);
    }
}

// ---- capture format -------------------------------------------------------------------------

int32_t CCameraContext::SetCaptureFormat(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode,
                                         int32_t ignored, const uint8_t* subtype)
{
    (void)ignored;
    // DirectShow gets no call here: the wishes are stored in the capture object, and zero or
    // negative sizes leave the stored ones alone. The result is kFormatNotApplied even when values
    // were stored, so callers can't read it as failure.
    if (m_Kind == CAMKIND_DIRECTSHOW) {
        if (m_pCapture) {
            if (width > 0)
                m_pCapture->m_Width = width;
            if (height > 0)
                m_pCapture->m_Height = height;
            if (subtype && !IsAllZero(subtype, sizeof m_pCapture->m_Subtype))
                std::memcpy(m_pCapture->m_Subtype, subtype, sizeof m_pCapture->m_Subtype);
        }
        return kFormatNotApplied;
    }
    if (kFullFrameKinds.Has(m_Kind))
        return kFormatNotApplied;
    if (CZCMSdkLib* usb2 = ServingUsb2(kUsb2RoiKinds)) {
        if (m_Kind == kRoiOffsetKind)
            x += kRoiOffsetX;
        return usb2->SetROI(x, y, width, height, mode);
    }
    if (CZCMSdkLib* usb2 = ServingUsb2(kFullWindowUsb2Kinds)) {
        // The window and the mode both come from here, not from the caller: the default size at
        // the origin with mode 0.
        return usb2->SetROI(0, 0, GetDefaultWidth(), GetDefaultHeight(), 0);
    }
    if (CRadUvaUSB3Lib* disk = kDiskRoiKinds.Has(m_Kind) ? m_pUsb3Disk.get() : nullptr)
        return disk->SetROI(x, y, width, height, mode);
    CRadUvaU3J5Base* j5 = ServingJ5();
    if (!j5)
        return kFormatNotApplied;
    // Unlike the USB2 case above, just the window is replaced; the caller's mode still goes to the
    // driver.
    if (m_Kind == kFullWindowJ5Kind) {
        x = 0;
        y = 0;
        width = GetDefaultWidth();
        height = GetDefaultHeight();
    } else if (m_Kind == kFlippedWindowKind) {
        RewriteFlippedWindow(mode, y, width, height);
    }
    // The J5 call reports success as nonzero, the reverse of this method's codes, so it is
    // translated.
    return j5->SetROI(x, y, width, height, mode) ? kFormatApplied : kFormatRefused;
}

// ---- bit depth and clock ----------------------------------------------------------------------

int32_t CCameraContext::Set16BitMode(int32_t on16)
{
    if (CRadUvaU3J5Base* j5 = ServingJ5())
        return j5->SetBitDepth(on16);
    if (m_Kind == CAMKIND_QK75REDE_ROIC && m_pRoic) {
        m_pRoic->m_Is16Bit = on16;
        return 1;
    }
    if (CZCMSdkLib* usb2 = ServingUsb2(kUsb2Kinds))
        return usb2->SetTransfer16Bit(on16);
    if (CRadUvaUSB3Lib* disk = ServingUsb3Disk())
        return disk->SetTransfer16Bit(on16);
    return 0;
}

// The drivers' results are dropped, so 0 can mean mode 0, a kind without a clock, or a read that
// left the variable alone. Kinds 22, 91 and 92 read 0 too, though SetPixelClockMode answers 1 for
// them.
int32_t CCameraContext::GetPixelClockMode()
{
    int32_t mode = 0;
    if (CRadUvaU3J5Base* j5 = ServingJ5())
        j5->GetPixelClockMode(&mode);
    else if (CRadUvaUSB3Lib* disk = ServingUsb3Disk())
        disk->GetPixelClockMode(&mode);
    else if (CZCMSdkLib* usb2 = ServingUsb2(kClockGetKinds))
        usb2->GetPixelClockMode(&mode);
    return mode;
}

int32_t CCameraContext::SetPixelClockMode(int32_t mode)
{
    if (CRadUvaU3J5Base* j5 = ServingJ5())
        return j5->SetPixelClockMode(mode);
    if (CRadUvaUSB3Lib* disk = ServingUsb3Disk())
        return disk->SetPixelClockMode(mode);
    // Keeps the low 8 bits for these kinds: 258 becomes 2 and -1 becomes 255. Other kinds get the
    // full value.
    const int32_t narrowed = kClockByteKinds.Has(m_Kind) ? int32_t(uint8_t(mode)) : mode;
    if (kClockPendingKinds.Has(m_Kind)) {
        CZCMSdkLibKEZ* kez = ServingKEZ(kClockPendingKinds);
        if (!kez)
            return 0;
        // The first call only hands over the mode; ApplyPixelClockMode puts it into effect, and
        // its result is the answer. The calling thread blocks for the 100 ms between them.
        kez->SetPixelClockMode(narrowed);
        Sleep(kClockApplyWaitMs);
        return kez->ApplyPixelClockMode();
    }
    if (CZCMSdkLib* usb2 = ServingUsb2(kClockSetKinds))
        return usb2->SetPixelClockMode(narrowed);
    return kClockAnswerOne.Has(m_Kind) ? 1 : 0;
}

// ---- mirrors and modes -------------------------------------------------------------------------

int32_t CCameraContext::SetMirrorH(int32_t on)
{
    if (CRadUvaU3J5Base* j5 = ServingJ5())
        return j5->SetMirrorH(on);
    if (CRadUvaUSB3Lib* disk = ServingUsb3Disk())
        return disk->SetMirrorH(on);
    if (kMirrorHNone.Has(m_Kind) || kMirrorAnswerZero.Has(m_Kind))
        return 0;
    // Kinds 107 and 111 skip the driver and drop through to the final 1. So does a kind that has
    // no USB2 object, which means 1 doesn't prove that a flip took place.
    if (CZCMSdkLib* usb2 = kMirrorAnswerOne.Has(m_Kind) ? nullptr : ServingUsb2(kUsb2Kinds))
        return usb2->SetMirrorH(on);
    return 1;
}

int32_t CCameraContext::SetMirrorV(int32_t on)
{
    if (CRadUvaU3J5Base* j5 = ServingJ5())
        return j5->SetMirrorV(on);
    if (CRadUvaUSB3Lib* disk = ServingUsb3Disk())
        return disk->SetMirrorV(on);
    if (kMirrorVNone.Has(m_Kind) || kMirrorAnswerZero.Has(m_Kind))
        return 0;
    if (CZCMSdkLib* usb2 = kMirrorAnswerOne.Has(m_Kind) ? nullptr : ServingUsb2(kUsb2Kinds))
        return usb2->SetMirrorV(on);
    return 1;
}

int32_t CCameraContext::SetHdrMode(int32_t mode)
{
    CRadUvaU3J5Base* j5 = ServingJ5();
    return j5 ? j5->SetHdrMode(mode) : 0;
}

// The value is cut to 16 bits, so it should lie in 0 to 65535; 65541 would arrive as 5.
int32_t CCameraContext::SetDefectPixelThreshold(int32_t value)
{
    CRadUvaU3J5Base* j5 = ServingJ5();
    return j5 ? j5->SetDefectPixelThreshold(uint16_t(value)) : 0;
}

// -1 means no reading: the kind isn't in kCoolerMonitorKinds or no KEZ object is held.
int32_t CCameraContext::GetPeltierVoltage()
{
    CZCMSdkLibKEZ* kez = ServingKEZ(kCoolerMonitorKinds);
    return kez ? kez->GetPertierMonitor() : -1;
}

// The column is kept in the driver object, not in the context, so it must be set again after
// CreateSdkObject replaces that object.
int32_t CCameraContext::SetLineTagIndex(int32_t column)
{
    CZCMSdkLib* usb2 = ServingUsb2(kLineTagKinds);
    if (!usb2)
        return 0;
    usb2->m_LineTagColumn = column;
    return 1;
}
