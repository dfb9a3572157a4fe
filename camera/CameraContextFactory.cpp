// CCameraContext: the driver-object factory and the open by index.
#include "camera/CameraContext.h"
#include "camera/SdkClassTable.h"
#include "camera/SdkObjectMaker.h"

#include "drivers/disk/RadUvaUSB3Lib.h"
#include "drivers/j5/RadUvaU3J5Base.h"
#include "drivers/j5/Roic64Sdk.h"
#include "drivers/usb2/ZCMSdkLib.h"
#include "media/Capture.h"

namespace {

// Kinds that always open unit 0, whatever index is asked.
constexpr KindSet kUnitZeroKinds = "5, 17";
// The converter boxes take the input format with the index.
constexpr KindSet kFormatOpenKinds = "129, 130";
constexpr int64_t kOpenFailed = 1;

// Fills the one member that belongs to the row's family. A null from the maker leaves that member
// empty, and a family without a case here makes nothing; CreateSdkObject reads both as failure.
void MakeFamilyObject(CCameraContext& context, const SDKCLASS& row, int32_t flag)
{
    CSdkObjectMaker& maker = GetSdkObjectMaker();
    switch (row.family) {
    case CAMFAMILY::DirectShow:
        context.m_pCapture = maker.MakeCapture();
        break;
    case CAMFAMILY::Roic:
        context.m_pRoic = maker.MakeRoic();
        break;
    case CAMFAMILY::Usb2: {
        // The maker's argument comes from one of three sources: the caller's flag, the number in
        // the row, or 0 for a row that names neither.
        const int32_t argument = row.argumentKind == SDKARGUMENT::Flag    ? flag
                                 : row.argumentKind == SDKARGUMENT::Fixed ? row.argument
                                                                          : 0;
        context.m_pUsb2 = maker.MakeUsb2(row.className, argument);
        if (context.m_pUsb2 && row.autoGainOff)
            context.m_pUsb2->SetAutoGain(0);
        break;
    }
    case CAMFAMILY::Usb3Disk:
        context.m_pUsb3Disk = maker.MakeUsb3Disk(row.className);
        break;
    default:
        break;
    }
}

// The results of the three calls aren't looked at; creation counts as done once the object exists.
void MakeJ5Object(CCameraContext& context, uint16_t productId)
{
    context.m_pJ5 = GetSdkObjectMaker().MakeJ5(SDK_J5_CLASS);
    if (!context.m_pJ5)
        return;
    context.m_pJ5->CreateDevice(nullptr);
    context.m_pJ5->GetDeviceCount(productId);
    context.m_pJ5->SetProductId(productId);
}

}  // namespace

// An unknown kind returns 0 before anything is destroyed, so the object held until then stays in
// place. A kind with both a class row and a product id takes the row. If the maker fails, the old
// object is already gone.
int32_t CCameraContext::CreateSdkObject(int32_t kind, int32_t flag)
{
    const uint16_t productId = J5ProductIdOfKind(kind);
    const SDKCLASS* row = FindSdkClass(kind);
    if (!row && productId == 0)
        return 0;
    // An object held before would be overwritten while its device is open.
    if (m_pCapture || m_pUsb2 || m_pUsb3Disk || m_pJ5 || m_pRoic)
        DestroySdkObject();
    if (row)
        MakeFamilyObject(*this, *row, flag);
    else
        MakeJ5Object(*this, productId);
    if (!(m_pCapture || m_pUsb2 || m_pUsb3Disk || m_pJ5 || m_pRoic))
        return 0;
    // m_Kind is set last, since the Serving methods select by it and must not name a kind whose
    // object could not be made.
    m_Kind = kind;
    return 1;
}

// Here 0 means success, unlike the 1 of CreateSdkObject, and kOpenFailed is what remains when no
// branch fits. m_OpenedIndex changes only on success.
int64_t CCameraContext::OpenDevice(int32_t index, int32_t format)
{
    int64_t result = kOpenFailed;
    if (CRadUvaU3J5Base* j5 = ServingJ5()) {
        result = j5->SelectAndOpen(index);
    } else if (m_Kind == CAMKIND_DIRECTSHOW && m_pCapture) {
        if (index >= 0 && index < CAPTURE_MAX_DEVICES) {
            // DirectShow just records the index and reports success; no device is opened at this
            // point.
            m_pCapture->m_DeviceIndex = index;
            result = 0;
        } else {
            m_pCapture->PushError(CAPERR_INDEX);
        }
    } else if (m_Kind == CAMKIND_QK75REDE_ROIC && m_pRoic) {
        result = m_pRoic->Open(index);
    } else if (CZCMSdkLib* usb2 = ServingUsb2Family()) {
        if (kUnitZeroKinds.Has(m_Kind))
            result = usb2->Open(0);
        else if (kFormatOpenKinds.Has(m_Kind))
            result = usb2->Open(index, format);
        else
            result = usb2->Open(index);
    } else if (CRadUvaUSB3Lib* disk = ServingUsb3Disk()) {
        result = disk->Open(index);
    }
    if (result == 0)
        m_OpenedIndex = index;
    return result;
}
