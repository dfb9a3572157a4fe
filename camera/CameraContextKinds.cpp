// CCameraContext: the kind tests, sizes and depths of its camera, the
// colour-type byte and the image window's mirror and subsampling lookups.
#include "camera/CameraContext.h"

#include "drivers/j5/RadUvaU3J5Base.h"
#include "drivers/usb2/ZCMSdkLib.h"

namespace {

// Addresses of the colour-type byte in the camera's identification memory.
constexpr uint16_t kColorTypeAddressBoard = 0x1EB0;  // KEZ and USB2 InGaAs boards
constexpr uint16_t kColorTypeAddressJ5 = 0x1030;     // USB3-J5 cameras
// The plain USB2 models keep it on I/O port 5.
constexpr int32_t kColorTypePort = 5;
constexpr KindSet kColorTypePortKinds = "96-122, 125-130";

constexpr uint8_t kMonochromeByte = 1;
constexpr uint8_t kColorByte = 2;

// Kinds whose image comes upside down from the camera.
constexpr KindSet kInvertedFlipKinds = "5, 9, 10, 17";
// Kinds that never need the software flip.
constexpr KindSet kNoFlipKinds = "88, 111-114";

constexpr int32_t kBitDepthWithoutDevice = 16;

}  // namespace

// These tests depend on the kind alone and never touch the device, so they can be asked whether or
// not a driver object exists. The rules themselves live in CamKind.
int32_t CCameraContext::IsJ5Kind() const { return CamKind::IsJ5Kind(m_Kind); }
int32_t CCameraContext::IsInGaAsKind() const { return CamKind::IsInGaAsKind(m_Kind); }
int32_t CCameraContext::IsKEZKind() const { return CamKind::IsKEZKind(m_Kind); }
int32_t CCameraContext::IsUsb2InGaAsKind() const { return CamKind::IsUsb2InGaAsKind(m_Kind); }
int32_t CCameraContext::HasExposureControl() const { return CamKind::HasExposureControl(m_Kind); }
int32_t CCameraContext::HasRawImageMode() const { return CamKind::HasRawImageMode(m_Kind); }
int32_t CCameraContext::HasTriggerMode() const { return CamKind::HasTriggerMode(m_Kind); }
int32_t CCameraContext::HasHardwareMirror() const { return CamKind::HasHardwareMirror(m_Kind); }
int32_t CCameraContext::HasDefectMask() const { return CamKind::HasDefectMask(m_Kind); }
int32_t CCameraContext::SupportsRoi() const { return CamKind::SupportsRoi(m_Kind); }
int32_t CCameraContext::IsDiskDriveKind() const { return CamKind::IsDiskDriveKind(m_Kind); }
int32_t CCameraContext::SupportsReconnectProbe() const { return CamKind::SupportsReconnectProbe(m_Kind); }
int32_t CCameraContext::IsBinningScaledKind() const { return CamKind::IsBinningScaledKind(m_Kind); }

// Some kinds have a fixed answer; others must ask the USB3-J5 object and answer 0 while there is
// none, so the result can change once the object exists.
int32_t CCameraContext::HasTemperatureSensor()
{
    if (CamKind::HasFixedTemperatureSensor(m_Kind))
        return 1;
    if (CamKind::AsksJ5ForTemperatureSensor(m_Kind))
        return m_pJ5 ? m_pJ5->IsTemperatureAvailable() : 0;
    return 0;
}

int32_t CCameraContext::GetSensorBitDepth() const { return CamKind::GetSensorBitDepth(m_Kind); }
int32_t CCameraContext::GetSensorWidth() const { return CamKind::GetSensorSize(m_Kind).width; }
int32_t CCameraContext::GetSensorHeight() const { return CamKind::GetSensorSize(m_Kind).height; }

// Kinds that take their size from the USB3-J5 object answer 0 without it, so a caller must not
// divide by or allocate from the result unchecked.
int32_t CCameraContext::GetDefaultWidth()
{
    if (CamKind::DefaultSizeFromJ5(m_Kind))
        return m_pJ5 ? m_pJ5->GetMaxWidth() : 0;
    return CamKind::GetFixedDefaultSize(m_Kind).width;
}

int32_t CCameraContext::GetDefaultHeight()
{
    if (CamKind::DefaultSizeFromJ5(m_Kind))
        return m_pJ5 ? m_pJ5->GetMaxHeight() : 0;
    return CamKind::GetFixedDefaultSize(m_Kind).height;
}

// Returns nonzero only if a source was read. The board test goes first and leaves out InGaAs
// cameras of the USB3-J5 family, which keep the byte at another address.
int32_t CCameraContext::ReadColorTypeByte(uint8_t* byte, bool monochromeQuery)
{
    if (IsKEZKind() || (IsInGaAsKind() && !IsJ5Kind()))
        return ReadIdByte(kColorTypeAddressBoard, byte);
    if (IsJ5Kind())
        return ReadIdByte(kColorTypeAddressJ5, byte);
    // A monochrome query is stricter: it reads the port only for kinds that also support the
    // reconnect probe. GetColorType can therefore return a byte where IsMonochromeSensor answers
    // -1.
    if (kColorTypePortKinds.Has(m_Kind) && (!monochromeQuery || SupportsReconnectProbe()))
        return m_pUsb2 ? m_pUsb2->ReadIoPort(kColorTypePort, byte) : 0;
    return 0;
}

int32_t CCameraContext::GetColorType()
{
    uint8_t byte = 0;
    return ReadColorTypeByte(&byte, false) ? int32_t(byte) : -1;
}

// Three answers: byte 1 gives 1, byte 2 gives 0, and a failed read or another byte gives -1. As -1
// also counts as true, callers must compare with 1.
int32_t CCameraContext::IsMonochromeSensor()
{
    uint8_t byte = 0;
    if (!ReadColorTypeByte(&byte, true))
        return -1;
    if (byte == kMonochromeByte)
        return 1;
    if (byte == kColorByte)
        return 0;
    return -1;
}

int32_t CCameraContext::GetCameraBitDepth()
{
    return IsDevicePresent(m_Device) ? GetSensorBitDepth() : kBitDepthWithoutDevice;
}

int32_t CCameraContext::GetDataBitDepth() const
{
    // Loaded once, so the test and the result use the same value even if another thread changes it
    // in between. 0 means that no picture depth is set, and the sensor's depth stands in.
    const int32_t picture = m_PictureDataBits.load();
    return picture ? picture : GetSensorBitDepth();
}

int32_t CCameraContext::GetHardwareMirrorH() const
{
    return m_MirrorH != 0 && CamKind::HasHardwareMirrorH(m_Kind);
}

int32_t CCameraContext::GetHardwareMirrorV() const
{
    return m_MirrorV != 0 && HasHardwareMirror();
}

int32_t CCameraContext::NeedSoftwareFlipV() const
{
    if (kNoFlipKinds.Has(m_Kind))
        return 0;
    // Starts from the mirror the camera cannot do itself, then inverts it for kinds whose image
    // arrives upside down. For kind 5 without a hardware mirror, mirror off gives 1 and mirror on
    // gives 0, as the two flips cancel out.
    int32_t flip = HasHardwareMirror() ? 0 : m_MirrorV;
    if (kInvertedFlipKinds.Has(m_Kind))
        flip = flip == 0 ? 1 : 0;
    return flip;
}

int32_t CCameraContext::NeedSoftwareSubsample()
{
    // A local copy, so the level filled in below does not alter the lookup. A negative binning
    // level means that the current sensor mode must be asked of the USB3-J5 object; it has to be
    // replaced before the comparison at the end.
    KINDREDUCTION levels = CamKind::GetHardwareReduction(m_Kind);
    if (levels.binning < 0)
        levels.binning = m_pJ5 ? m_pJ5->GetSensorModeCode() : 0;
    return CamKind::SubsampleNeedsSoftware(m_SubSample, levels.subsample, levels.binning);
}
