// CCameraContext: capture start and stop, frames, frame time-out and rate.
//
// The USB3-J5 object is asked first when the kind is a USB3-J5 kind and the
// object exists; otherwise the kind selects the family. A kind that nothing
// serves answers 1 for the capture and frame operations (0.0 for the rate).
#include "camera/CameraContext.h"

#include "drivers/disk/RadUvaUSB3Lib.h"
#include "drivers/j5/RadUvaU3J5Base.h"
#include "drivers/j5/Roic64Sdk.h"
#include "drivers/usb2/ZCMSdkLib.h"
#include "media/Capture.h"

namespace {

// One set serves start, stop, snapshot, frames, time-out and rate, so a USB2 kind added here gains
// all of them together; a kind left out falls through to the not-served answer.
constexpr KindSet kUsb2CaptureKinds = "3-8, 11, 12, 17, 22, 75-130";
// USB2 kinds that send the start-one-frame command before the snapshot.
constexpr KindSet kStartTransferKinds = "7, 8, 11, 12";

// Outside USB3-J5 zero means success, so IsStartedAnswer reads this 1 as not started.
constexpr int32_t kNotServed = 1;
constexpr int32_t kJ5Continuous = 0;
constexpr int32_t kJ5OneFrame = 2;

}  // namespace

int32_t CCameraContext::StartCapture()
{
    if (CRadUvaU3J5Base* j5 = ServingJ5())
        return j5->StartCapture(kJ5Continuous);
    // StartPreview reports success as true, so the answer is turned round to the 0 that
    // IsStartedAnswer expects from this family.
    if (m_Kind == CAMKIND_DIRECTSHOW && m_pCapture)
        return m_pCapture->StartPreview() ? 0 : 1;
    if (m_Kind == CAMKIND_QK75REDE_ROIC && m_pRoic)
        return m_pRoic->StartCapture();
    if (CZCMSdkLib* usb2 = ServingUsb2(kUsb2CaptureKinds))
        return usb2->StartCapture();
    if (CRadUvaUSB3Lib* disk = ServingUsb3Disk())
        return disk->StartCapture();
    return kNotServed;
}

// The test depends on the object held now, so an answer must be judged before the camera is
// released or changed: 1 means streaming while a USB3-J5 object serves, but refused for every
// other family.
bool CCameraContext::IsStartedAnswer(int32_t answer) const
{
    return ServingJ5() ? answer != 0 : answer == 0;
}

int32_t CCameraContext::StopCapture()
{
    if (CRadUvaU3J5Base* j5 = ServingJ5())
        return j5->StopCapture(kJ5Continuous);
    // Stopping this family takes the whole graph down rather than pausing it.
    if (m_Kind == CAMKIND_DIRECTSHOW && m_pCapture)
        return m_pCapture->DestroyGraph() ? 0 : 1;
    if (m_Kind == CAMKIND_QK75REDE_ROIC && m_pRoic)
        return m_pRoic->StopCapture();
    if (CZCMSdkLib* usb2 = ServingUsb2(kUsb2CaptureKinds))
        return usb2->StopCapture();
    if (CRadUvaUSB3Lib* disk = ServingUsb3Disk())
        return disk->StopCapture();
    return kNotServed;
}

// Unlike StartCapture, the USB3-J5 answer is inverted here, so 0 means started for that family too
// and callers need no IsStartedAnswer.
int32_t CCameraContext::TriggerSnapshot()
{
    if (CRadUvaU3J5Base* j5 = ServingJ5())
        return j5->StartCapture(kJ5OneFrame) ? 0 : 1;
    if (CZCMSdkLib* usb2 = ServingUsb2(kUsb2CaptureKinds)) {
        // The transfer must be started before Snapshot. Kind 7 gets both calls, kind 22 only
        // Snapshot; the result returned is that of Snapshot alone.
        if (kStartTransferKinds.Has(m_Kind))
            usb2->StartTransfer();
        return usb2->Snapshot();
    }
    if (CRadUvaUSB3Lib* disk = ServingUsb3Disk())
        return disk->Snapshot();
    return kNotServed;
}

int32_t CCameraContext::GetFrame(void* buffer, int32_t color, int32_t autoWhite, int32_t outputKind)
{
    if (CRadUvaU3J5Base* j5 = ServingJ5())
        return j5->GetLatestFrame(buffer, color, autoWhite, outputKind, 0);
    // The ROIC object takes only the buffer: color, autoWhite and outputKind have no effect for
    // it.
    if (m_Kind == CAMKIND_QK75REDE_ROIC && m_pRoic)
        return m_pRoic->GetLatestFrame(buffer);
    if (CZCMSdkLib* usb2 = ServingUsb2(kUsb2CaptureKinds))
        return usb2->GetFrame(buffer, color, autoWhite, outputKind);
    if (CRadUvaUSB3Lib* disk = ServingUsb3Disk())
        return disk->GetLatestFrame(buffer, color, autoWhite, outputKind);
    return kNotServed;
}

// USB3-J5 fetches a snapshot with the same call as a live frame, while the USB2 and disk families
// use GetImage. The ROIC kind has no branch here and gets 1.
int32_t CCameraContext::GetSnapshotFrame(void* buffer, int32_t color, int32_t autoWhite, int32_t outputKind)
{
    if (CRadUvaU3J5Base* j5 = ServingJ5())
        return j5->GetLatestFrame(buffer, color, autoWhite, outputKind, 0);
    if (CZCMSdkLib* usb2 = ServingUsb2(kUsb2CaptureKinds))
        return usb2->GetImage(buffer, color, autoWhite, outputKind);
    if (CRadUvaUSB3Lib* disk = ServingUsb3Disk())
        return disk->GetImage(buffer, color, autoWhite, outputKind);
    return kNotServed;
}

// A family without a branch, such as the ROIC one, ignores the value silently.
void CCameraContext::SetTimeout(uint32_t milliseconds)
{
    if (CRadUvaU3J5Base* j5 = ServingJ5())
        j5->SetFrameTimeout(milliseconds);
    else if (CZCMSdkLib* usb2 = ServingUsb2(kUsb2CaptureKinds))
        usb2->SetTransferTimeout(milliseconds);
    else if (CRadUvaUSB3Lib* disk = ServingUsb3Disk())
        disk->SetTransferTimeout(milliseconds);
}

float CCameraContext::GetFrameRate()
{
    if (CRadUvaU3J5Base* j5 = ServingJ5())
        return j5->GetMeasuredFrameRate();
    if (m_Kind == CAMKIND_QK75REDE_ROIC && m_pRoic)
        return m_pRoic->GetFrameRate();
    if (CZCMSdkLib* usb2 = ServingUsb2(kUsb2CaptureKinds))
        return usb2->m_MeasuredFrameRate.load();
    if (CRadUvaUSB3Lib* disk = ServingUsb3Disk())
        return disk->GetFrameRate();
    // CAMKIND_DIRECTSHOW also ends here, so a zero rate does not prove that capture has stopped.
    return 0.0f;
}
