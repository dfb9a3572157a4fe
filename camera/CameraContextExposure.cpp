// CCameraContext: exposure in the camera's own unit and in seconds.
//
// Every operation first asks the USB3-J5 object when the kind is a USB3-J5
// kind and the object exists; otherwise it selects by the kind: the USB2 or
// USB3 disk object's member of the same role, or a value this layer answers
// itself. Kinds that nothing serves get 0.
#include "camera/CameraContext.h"
#include "camera/CameraSettingRange.h"
#include "camera/KindValueTable.h"

#include "drivers/disk/RadUvaUSB3Lib.h"
#include "drivers/j5/RadUvaU3J5Base.h"
#include "drivers/kez/ZCMSdkLibKEZ.h"

namespace {

// USB2 kinds whose model takes exposure and gain.
constexpr KindSet kUsb2ExposureKinds = "3-8, 11, 12, 17, 22, 75-128";
// Kinds whose model takes the exposure as 32 bits; the others take 16.
constexpr KindSet kExposure32BitKinds = "22, 33-37, 43-48, 99-101, 112";

constexpr int32_t kExposureSecondsKind = CAMKIND_Q75REDE_KEZ;
constexpr int32_t kFixedExposureKind = CAMKIND_QH47;  // its exposure reads as all ones
constexpr uint32_t kFixedExposure = 0xFFFFFFFFu;

constexpr KINDVALUE kExposureMinLayer[] = {
    {0, "1, 2, 32, 107, 112, 129-141"},
    {1, "33-37, 40, 44-48, 75, 76, 79-83, 96-103, 114, 120-124"},
    {2, "38, 41-43"},
    {8, "39"},
};
constexpr KindSet kExposureMinFromModel =
    "3-8, 11, 12, 17, 22, 77, 78, 84-95, 104-106, 108-111, 113, 115-119, 125-128";

constexpr KINDVALUE kExposureMaxLayer[] = {
    {0, "1, 2, 32, 129-141"},
    {7, "112"},
    {524, "38, 107"},
    {1013, "114"},
    {1058, "40"},
    {1068, "39"},
    {1251, "41"},
    {1267, "44"},
    {2047, "103"},
    {2078, "42"},
    {2523, "46"},
    {4453, "43"},
    {8191, "35, 37, 81, 100, 101, 124"},
    {8192, "36"},
    {16383, "33, 34, 76, 80, 96, 99, 120-123"},
};
constexpr KindSet kExposureMaxFromModel =
    "3-8, 11, 12, 17, 22, 75, 77-79, 82-95, 97, 98, 102, 104-106, 108-111, 113, 115-119, "
    "125-128";

// Disk models whose exposure maximum depends on their binning mode.
struct BINNEDMAXIMUM {
    int32_t kind;
    uint32_t full;
    uint32_t binned;
};
constexpr BINNEDMAXIMUM kBinnedExposureMax[] = {
    {CAMKIND_YP65_USB3, 1803, 902},
    {CAMKIND_QH34_USB3, 3335, 1668},
    {CAMKIND_NH47_USB3, 4455, 2228},
};

constexpr KINDVALUE kExposureDefaultLayer[] = {
    {0, "1, 2, 32, 107, 112, 129, 130"},
    {1, "44, 46"},
    {2, "41, 43, 93, 116"},
    {3, "38, 87"},
    {8, "39, 85, 86, 110, 115, 125, 126"},
    {64, "108"},
    {100, "45, 47, 48"},
    {512, "40"},
    {600, "37"},
    {1000, "131-141"},
    {1013, "114"},
    {1024, "42"},
    {1970, "33, 34, 80, 99"},
    {2600, "35, 81, 100, 101, 124"},
    {2748, "36"},
};
constexpr KindSet kExposureDefaultFromModel =
    "3-8, 11, 12, 17, 22, 75-79, 82-84, 88-92, 94-98, 102-106, 109, 111, 113, 117-123, 127, 128";

}  // namespace

// ---- exposure in the camera's unit -------------------------------------------

int32_t CCameraContext::SetExposureTime(uint32_t value)
{
    if (CRadUvaU3J5Base* j5 = ServingJ5())
        return j5->SetExposureTimeUs(value);
    const uint32_t narrowed = SaturateToBits(value, ExposureTimeBits(*this));
    if (CZCMSdkLib* usb2 = ServingUsb2(kUsb2ExposureKinds)) {
        if (kSecondArgumentKinds.Has(m_Kind))
            return usb2->SetExposureTime(narrowed, 0);
        return usb2->SetExposureTime(narrowed);
    }
    if (CRadUvaUSB3Lib* disk = ServingUsb3Disk())
        return disk->SetExposureTime(narrowed);
    return 0;
}

int32_t ExposureTimeBits(const CCameraContext& camera)
{
    if (camera.IsJ5Kind() && camera.m_pJ5)
        return 32;
    return kExposure32BitKinds.Has(camera.m_Kind) ? 32 : 16;
}

uint32_t CCameraContext::GetExposureTime()
{
    if (CRadUvaU3J5Base* j5 = ServingJ5())
        return j5->GetExposureTimeUs();
    if (m_Kind == kFixedExposureKind)
        return kFixedExposure;
    if (CZCMSdkLib* usb2 = ServingUsb2(kUsb2ExposureKinds))
        return usb2->GetExposureTime();
    if (CRadUvaUSB3Lib* disk = ServingUsb3Disk())
        return disk->GetExposureTime();
    return 0;
}

uint32_t CCameraContext::GetExposureTimeMin()
{
    if (CRadUvaU3J5Base* j5 = ServingJ5())
        return j5->GetExposureTimeUsMin();
    return AnswerByKind(kExposureMinLayer, kExposureMinFromModel, m_Kind, m_pUsb2.get(),
                        [](CZCMSdkLib& model) { return model.GetExposureTimeMin(); });
}

uint32_t CCameraContext::GetExposureTimeMax()
{
    if (CRadUvaU3J5Base* j5 = ServingJ5())
        return j5->GetExposureTimeUsMax();
    for (const BINNEDMAXIMUM& row : kBinnedExposureMax) {
        if (row.kind == m_Kind) {
            const bool binned = m_pUsb3Disk && m_pUsb3Disk->m_RoiMode != 0;
            return binned ? row.binned : row.full;
        }
    }
    return AnswerByKind(kExposureMaxLayer, kExposureMaxFromModel, m_Kind, m_pUsb2.get(),
                        [](CZCMSdkLib& model) { return model.GetExposureTimeMax(); });
}

uint32_t CCameraContext::GetDefaultExposureTime()
{
    if (CRadUvaU3J5Base* j5 = ServingJ5())
        return j5->GetExposureTimeUsDefault();
    return AnswerByKind(kExposureDefaultLayer, kExposureDefaultFromModel, m_Kind, m_pUsb2.get(),
                        [](CZCMSdkLib& model) { return model.GetExposureTimeDefault(); });
}

// ---- exposure in seconds --------------------------------------------------------
//
// Only the USB3-J5 kinds and kind 22 have it. A USB3-J5 kind whose object is
// missing has no one to ask and answers as a kind without it.

namespace {

CZCMSdkLibKEZ* SecondsModel(int32_t kind, CZCMSdkLib* usb2)
{
    return kind == kExposureSecondsKind ? dynamic_cast<CZCMSdkLibKEZ*>(usb2) : nullptr;
}

}  // namespace

int32_t CCameraContext::IsExposureTimeSecSupported()
{
    if (CRadUvaU3J5Base* j5 = ServingJ5())
        return j5->IsExposureSecAvailable();
    if (CZCMSdkLibKEZ* kez = SecondsModel(m_Kind, m_pUsb2.get()))
        return kez->IsExposureSecondsSupported();
    return 0;
}

int32_t CCameraContext::SetExposureTimeSec(double seconds)
{
    if (CRadUvaU3J5Base* j5 = ServingJ5())
        return j5->SetExposureSec(seconds);
    if (CZCMSdkLibKEZ* kez = SecondsModel(m_Kind, m_pUsb2.get()))
        return kez->SetExposureSeconds(seconds);
    return 0;
}

int32_t CCameraContext::GetExposureTimeSec(double* seconds)
{
    if (!seconds)
        return 0;
    double value = 0.0;
    int32_t result = 0;
    if (CRadUvaU3J5Base* j5 = ServingJ5())
        result = j5->GetExposureSec(&value);
    else if (CZCMSdkLibKEZ* kez = SecondsModel(m_Kind, m_pUsb2.get()))
        result = kez->GetExposureSeconds(&value);
    if (result)
        *seconds = value;
    return result;
}

double CCameraContext::GetExposureTimeSecLimit(bool maximum)
{
    double value = 0.0;
    if (CRadUvaU3J5Base* j5 = ServingJ5()) {
        if (maximum ? j5->GetExposureSecMax(&value) : j5->GetExposureSecMin(&value))
            return value;
    }
    if (CZCMSdkLibKEZ* kez = SecondsModel(m_Kind, m_pUsb2.get())) {
        if (maximum ? kez->GetExposureSecondsMax(&value) : kez->GetExposureSecondsMin(&value))
            return value;
    }
    return 0.0;
}

double CCameraContext::GetExposureTimeSecMin() { return GetExposureTimeSecLimit(false); }
double CCameraContext::GetExposureTimeSecMax() { return GetExposureTimeSecLimit(true); }
