// CCameraContext: the global gain and the four colour-channel gains.
//
// Dispatch as for the exposure: the USB3-J5 object first, then by the kind
// the USB2 or USB3 disk model's member, or a value this layer answers.
#include "camera/CameraContext.h"
#include "camera/CameraSettingRange.h"
#include "camera/KindValueTable.h"

#include "drivers/disk/RadUvaUSB3Lib.h"
#include "drivers/j5/RadUvaU3J5Base.h"
#include "drivers/usb2/ZCMSdkLib.h"

namespace {

// ---- global gain ------------------------------------------------------------

constexpr KindSet kUsb2GainKinds = "3-8, 11, 12, 17, 22, 75-128";
// Kinds whose model takes the gain as 8 bits; the others take 16.
constexpr KindSet kGain8BitKinds = "3, 4, 6-8, 11, 12, 75-84, 96-98, 103, 105, 106, 112, 120-124";
// The YH48 model counts its gain from 16.
constexpr int32_t kGainOffsetKind = CAMKIND_YH48;
constexpr uint32_t kGainOffset = 16;
// The USB3-J5 object takes its gains as a signed 32-bit number.
constexpr int32_t kJ5SettingBits = 31;
// The one model whose gain and colour gains start at 1.
constexpr int32_t kGainFromOneKind = CAMKIND_QH28_USB3;

// Each row gives a value and the kinds that answer it, so kind 107 gets 511 without its model
// being asked. No kind stands in two rows, nor both here and in kGainMaxFromModel; a kind moved to
// the other source must leave its old place.
constexpr KINDVALUE kGainMaxLayer[] = {
    {0, "1, 2, 32, 129-141"},
    {63, "33, 34, 75, 76, 79, 80, 96-99, 102, 103, 120-123"},
    {125, "37"},
    {127, "35, 36, 81-83, 100, 101, 124"},
    {511, "46, 107"},
    {1023, "38-45, 47, 48, 114"},
};
constexpr KindSet kGainMaxFromModel =
    "3-8, 11, 12, 17, 22, 77, 78, 84-95, 104-106, 108-113, 115-119, 125-128";

// The default has its own table because its source can differ from that of the maximum: kind 107
// takes its maximum of 511 from this layer but its default from the model. Kind 34 has both here,
// a default of 16 within a maximum of 63.
constexpr KINDVALUE kGainDefaultLayer[] = {
    {0, "1, 2, 32, 129, 130"},
    {14, "131-136"},
    {16, "34, 102"},
    {32, "33, 35"},
    {100, "36-38, 41, 43-48"},
    {128, "139"},
    {256, "40, 127"},
    {360, "42"},
    {400, "125, 126, 128"},
    {512, "39, 85-87, 93, 108, 110, 114, 116, 137, 138, 140, 141"},
    {600, "115"},
};
constexpr KindSet kGainDefaultFromModel =
    "3-8, 11, 12, 17, 22, 75-84, 88-92, 94-101, 103-107, 109, 111-113, 117-124";

// ---- colour-channel gains --------------------------------------------------------

// The sensor registers of the four channels, in the order R, G1, G2, B.
struct REGISTERSET {
    // The CHANNEL value, cast to an integer, indexes this array without a check, so the order must
    // stay that of the enumeration.
    uint16_t reg[4];
    KindSet kinds;
};

// Kind 76 with channel G2 (index 2) gives register 46 from set A. Set C holds 0x3402 twice because
// both greens share one register there, so on kind 104 a write to G1 also changes what G2 reads.
// The kind sets do not overlap.
constexpr REGISTERSET kColorGainRegisters[] = {
    {{45, 43, 46, 44}, "3-6, 17, 34, 76, 79, 80, 96-99, 105, 106, 120-123"},          // set A
    {{0x305A, 0x3056, 0x305C, 0x3058}, "35-37, 81-84, 100, 101, 124"},                // set B
    {{0x3400, 0x3402, 0x3402, 0x3404}, "104"},                                        // set C
};

// Each kind here also has a row in kColorGainRegisters. A kind added without one would reach the
// model with register 0.
constexpr KindSet kUsb2ColorSetKinds = "3-6, 17, 76, 79-84, 96-101, 104-106, 120-124";
// Narrower than the set above: kinds 5, 17 and 106 can be written but not read back, and
// GetColorGain answers 0 for them.
constexpr KindSet kUsb2ColorGetKinds = "3, 4, 6, 76, 79-84, 96-101, 104, 105, 120-124";
constexpr KindSet kDiskColorKinds = "34-37";
// Kinds whose model takes the colour gain as 16 bits; the others take 8.
constexpr KindSet kColorGain16BitKinds = "34-37, 99-101, 104";
// The QK24 model has one colour-gain range without a register.
constexpr int32_t kColorRangeWithoutRegisterKind = CAMKIND_QK24_KEZ;

// The row of 0 holds the kinds without colour gains. The same list stands in
// kColorGainDefaultLayer, so a kind that gains the feature has to leave both rows.
constexpr KINDVALUE kColorGainMaxLayer[] = {
    {0, "1, 2, 7, 8, 11, 12, 22, 32, 33, 38-48, 75, 77, 85-95, 102, 107-119, 125-141"},
    {63, "34, 76, 79, 80, 96-99, 120-123"},
    {125, "37"},
    {127, "35, 36, 81-83, 100, 101, 124"},
    {255, "103"},
};
constexpr KindSet kColorGainMaxFromModel = "3-6, 17, 78, 84, 104-106";

constexpr KINDVALUE kColorGainDefaultLayer[] = {
    {0, "1, 2, 7, 8, 11, 12, 22, 32, 33, 38-48, 75, 77, 85-95, 102, 107-119, 125-141"},
    {14, "76, 96, 97, 120-124"},
    {16, "34"},
    {32, "35"},
    {100, "36, 37"},
    {255, "103"},
};
constexpr KindSet kColorGainDefaultFromModel = "3-6, 17, 78-84, 98-101, 104-106";

// The USB3-J5 object's member of each channel, in the order R, G1, G2, B.
struct J5CHANNEL {
    int32_t (CRadUvaU3J5Base::*set)(int32_t);
    int32_t (CRadUvaU3J5Base::*get)();
};
// Indexed by the same channel number as REGISTERSET::reg. Swapping two rows here would exchange
// colours on the USB3-J5 cameras alone, since the other models go through the register table.
constexpr J5CHANNEL kJ5Channels[4] = {
    {&CRadUvaU3J5Base::SetColorGainR, &CRadUvaU3J5Base::GetColorGainR},
    {&CRadUvaU3J5Base::SetColorGainG1, &CRadUvaU3J5Base::GetColorGainG1},
    {&CRadUvaU3J5Base::SetColorGainG2, &CRadUvaU3J5Base::GetColorGainG2},
    {&CRadUvaU3J5Base::SetColorGainB, &CRadUvaU3J5Base::GetColorGainB},
};

// The register of a channel for the kind; 0 for a kind without a set.
uint16_t ColorGainRegister(int32_t kind, int32_t channel)
{
    for (const REGISTERSET& set : kColorGainRegisters) {
        if (set.kinds.Has(kind))
            return set.reg[channel];
    }
    // No channel has register 0 in the table, so 0 cannot be confused with a real entry.
    return 0;
}

// A colour-gain range query: the USB3-J5 object's member, this layer's
// value, or the model's member for the channel's register (or without one).
struct COLORGAINRANGE {
    std::span<const KINDVALUE> layer;
    KindSet fromModel;
    // Takes no channel: on the USB3-J5 object one range holds for all four colours.
    int32_t (CRadUvaU3J5Base::*j5)();
    uint32_t (CZCMSdkLib::*withRegister)(uint16_t);
    uint32_t (CZCMSdkLib::*withoutRegister)();
};

// The model has two overloads of the same name. The casts state which one fills which slot, the
// one taking a register first and the one without an argument second, matching the order of the
// fields.
constexpr COLORGAINRANGE kColorGainMax = {
    kColorGainMaxLayer, kColorGainMaxFromModel, &CRadUvaU3J5Base::GetColorGainMax,
    static_cast<uint32_t (CZCMSdkLib::*)(uint16_t)>(&CZCMSdkLib::GetColorGainMax),
    static_cast<uint32_t (CZCMSdkLib::*)()>(&CZCMSdkLib::GetColorGainMax)};

constexpr COLORGAINRANGE kColorGainDefault = {
    kColorGainDefaultLayer, kColorGainDefaultFromModel, &CRadUvaU3J5Base::GetColorGainDefault,
    static_cast<uint32_t (CZCMSdkLib::*)(uint16_t)>(&CZCMSdkLib::GetColorGainDefault),
    static_cast<uint32_t (CZCMSdkLib::*)()>(&CZCMSdkLib::GetColorGainDefault)};

uint32_t AnswerColorGainRange(const COLORGAINRANGE& range, int32_t kind, CRadUvaU3J5Base* j5, CZCMSdkLib* usb2,
                              int32_t channel)
{
    // The object goes before the tables, so neither the kind's rows nor the channel matter once it
    // serves the camera.
    if (j5)
        return (j5->*range.j5)();
    const uint16_t reg = ColorGainRegister(kind, channel);
    // The lambda is the model's half of the answer. It picks the overload at the time of the call,
    // so the one kind without a register never passes the looked-up number on.
    return AnswerByKind(range.layer, range.fromModel, kind, usb2, [&](CZCMSdkLib& model) {
        return kind == kColorRangeWithoutRegisterKind ? (model.*range.withoutRegister)()
                                                      : (model.*range.withRegister)(reg);
    });
}

}  // namespace

// ---- global gain ------------------------------------------------------------

int32_t CCameraContext::SetGlobalGain(uint32_t value)
{
    // The three sources are tried in a fixed order and the first that serves the camera gives the
    // result; its return value is passed on unchanged. When none serves, the answer is 0.
    if (CRadUvaU3J5Base* j5 = ServingJ5())
        return j5->SetGlobalGain(value);
    if (CZCMSdkLib* usb2 = ServingUsb2(kUsb2GainKinds)) {
        // The offset is added in 64 bits because a value near the top of 32 bits would wrap:
        // 0xFFFFFFF0 + 16 would become 0, turning the highest request into the lowest gain. The
        // sum has to fit in 8 bits, so 239 is the largest value that arrives unchanged (239 + 16 =
        // 255). GetGlobalGain takes the offset off again.
        if (m_Kind == kGainOffsetKind)
            return usb2->SetGlobalGain(SaturateToBits(uint64_t(value) + kGainOffset, 8));
        // Saturating rather than cutting off bits keeps an excessive request at the top: 256 cut
        // to 8 bits would be 0, the lowest gain.
        const uint32_t narrowed = SaturateToBits(value, GlobalGainBits(*this));
        // These kinds are called through the overload with a second argument, which is 0 here.
        if (kSecondArgumentKinds.Has(m_Kind))
            return usb2->SetGlobalGain(narrowed, 0);
        return usb2->SetGlobalGain(narrowed);
    }
    if (CRadUvaUSB3Lib* disk = ServingUsb3Disk())
        return disk->SetGlobalGain(SaturateToBits(value, GlobalGainBits(*this)));
    return 0;
}

uint32_t CCameraContext::GetGlobalGain()
{
    if (CRadUvaU3J5Base* j5 = ServingJ5())
        return j5->GetGlobalGain();
    if (CZCMSdkLib* usb2 = ServingUsb2(kUsb2GainKinds)) {
        const uint32_t gain = usb2->GetGlobalGain();
        if (m_Kind != kGainOffsetKind)
            return gain;
        // Undoes the offset of SetGlobalGain, so a raw 20 reads as 4. A raw value below 16 answers
        // 0, since the unsigned subtraction would otherwise wrap to a huge gain.
        return gain >= kGainOffset ? gain - kGainOffset : 0;
    }
    if (CRadUvaUSB3Lib* disk = ServingUsb3Disk())
        return disk->GetGlobalGain();
    return 0;
}

uint32_t CCameraContext::GetGlobalGainMin()
{
    if (CRadUvaU3J5Base* j5 = ServingJ5())
        return j5->GetGlobalGainMin();
    // Only one kind differs, so no table is needed; the colour gains follow the same rule in
    // GetColorGainMin.
    return m_Kind == kGainFromOneKind ? 1 : 0;
}

uint32_t CCameraContext::GetGlobalGainMax()
{
    if (CRadUvaU3J5Base* j5 = ServingJ5())
        return j5->GetGlobalGainMax();
    // m_pUsb2 is handed over directly instead of through ServingUsb2, because the two tables
    // already decide by kind whether the model is asked.
    return AnswerByKind(kGainMaxLayer, kGainMaxFromModel, m_Kind, m_pUsb2.get(),
                        [](CZCMSdkLib& model) { return model.GetGlobalGainMax(); });
}

int32_t GlobalGainBits(const CCameraContext& camera)
{
    // Tests the kind and the object itself, since this is a free function outside the class. With
    // 31 bits the largest value is 2147483647, which leaves the sign bit clear. The setters use
    // the 8 or 16 for the other models.
    if (camera.IsJ5Kind() && camera.m_pJ5)
        return kJ5SettingBits;
    return kGain8BitKinds.Has(camera.m_Kind) ? 8 : 16;
}

uint32_t CCameraContext::GetDefaultGlobalGain()
{
    if (CRadUvaU3J5Base* j5 = ServingJ5())
        return j5->GetGlobalGainDefault();
    return AnswerByKind(kGainDefaultLayer, kGainDefaultFromModel, m_Kind, m_pUsb2.get(),
                        [](CZCMSdkLib& model) { return model.GetGlobalGainDefault(); });
}

// ---- colour-channel gains --------------------------------------------------------

int32_t CCameraContext::SetColorGain(CHANNEL channel, uint32_t value)
{
    const int32_t c = int32_t(channel);
    // The member pointer is picked by channel and called on the object. This path needs no
    // register and does no narrowing in this layer.
    if (CRadUvaU3J5Base* j5 = ServingJ5())
        return (j5->*kJ5Channels[c].set)(value);
    // The width differs from that of the global gain: kind 35 takes 16 bits here, while kind 76
    // takes 8, so 300 is held to 255 on kind 76.
    const uint32_t narrowed = SaturateToBits(value, ColorGainBits(*this));
    const uint16_t reg = ColorGainRegister(m_Kind, c);
    if (CZCMSdkLib* usb2 = ServingUsb2(kUsb2ColorSetKinds))
        return usb2->SetColorGain(reg, narrowed);
    // The disk object has its own kind test because only 34-37 of its models have colour gains;
    // other kinds fall through to 0.
    if (kDiskColorKinds.Has(m_Kind) && m_pUsb3Disk)
        return m_pUsb3Disk->SetColorGain(reg, narrowed);
    return 0;
}

uint32_t CCameraContext::GetColorGain(CHANNEL channel)
{
    const int32_t c = int32_t(channel);
    if (CRadUvaU3J5Base* j5 = ServingJ5())
        return (j5->*kJ5Channels[c].get)();
    // The register is looked up again on each call from the kind and channel, so reading and
    // writing a channel cannot drift apart.
    const uint16_t reg = ColorGainRegister(m_Kind, c);
    if (CZCMSdkLib* usb2 = ServingUsb2(kUsb2ColorGetKinds))
        return usb2->GetColorGain(reg);
    if (kDiskColorKinds.Has(m_Kind) && m_pUsb3Disk)
        return m_pUsb3Disk->GetColorGain(reg);
    return 0;
}

uint32_t CCameraContext::GetColorGainMin()
{
    if (CRadUvaU3J5Base* j5 = ServingJ5())
        return j5->GetColorGainMin();
    return m_Kind == kGainFromOneKind ? 1 : 0;
}

uint32_t CCameraContext::GetColorGainMax(CHANNEL channel)
{
    // Shares its whole path with GetDefaultColorGain; the two differ only in the constant that
    // names the tables and members.
    return AnswerColorGainRange(kColorGainMax, m_Kind, ServingJ5(), m_pUsb2.get(), int32_t(channel));
}

int32_t ColorGainBits(const CCameraContext& camera)
{
    if (camera.IsJ5Kind() && camera.m_pJ5)
        return kJ5SettingBits;
    return kColorGain16BitKinds.Has(camera.m_Kind) ? 16 : 8;
}

uint32_t CCameraContext::GetDefaultColorGain(CHANNEL channel)
{
    return AnswerColorGainRange(kColorGainDefault, m_Kind, ServingJ5(), m_pUsb2.get(), int32_t(channel));
}

// The functions named after a channel hold no logic of their own. Each passes its channel on, so a
// change to the rules belongs in the shared function.
int32_t CCameraContext::SetColorGainR(uint32_t value) { return SetColorGain(CHANNEL::R, value); }
int32_t CCameraContext::SetColorGainG1(uint32_t value) { return SetColorGain(CHANNEL::G1, value); }
int32_t CCameraContext::SetColorGainG2(uint32_t value) { return SetColorGain(CHANNEL::G2, value); }
int32_t CCameraContext::SetColorGainB(uint32_t value) { return SetColorGain(CHANNEL::B, value); }
uint32_t CCameraContext::GetColorGainR() { return GetColorGain(CHANNEL::R); }
uint32_t CCameraContext::GetColorGainG1() { return GetColorGain(CHANNEL::G1); }
uint32_t CCameraContext::GetColorGainG2() { return GetColorGain(CHANNEL::G2); }
uint32_t CCameraContext::GetColorGainB() { return GetColorGain(CHANNEL::B); }
// The minimum is the same for all four channels, so the channel is dropped here, unlike in the
// maximum and default functions below.
uint32_t CCameraContext::GetColorGainMinR() { return GetColorGainMin(); }
uint32_t CCameraContext::GetColorGainMinG1() { return GetColorGainMin(); }
uint32_t CCameraContext::GetColorGainMinG2() { return GetColorGainMin(); }
uint32_t CCameraContext::GetColorGainMinB() { return GetColorGainMin(); }
uint32_t CCameraContext::GetColorGainMaxR() { return GetColorGainMax(CHANNEL::R); }
uint32_t CCameraContext::GetColorGainMaxG1() { return GetColorGainMax(CHANNEL::G1); }
uint32_t CCameraContext::GetColorGainMaxG2() { return GetColorGainMax(CHANNEL::G2); }
uint32_t CCameraContext::GetColorGainMaxB() { return GetColorGainMax(CHANNEL::B); }
uint32_t CCameraContext::GetDefaultColorGainR() { return GetDefaultColorGain(CHANNEL::R); }
uint32_t CCameraContext::GetDefaultColorGainG1() { return GetDefaultColorGain(CHANNEL::G1); }
uint32_t CCameraContext::GetDefaultColorGainG2() { return GetDefaultColorGain(CHANNEL::G2); }
uint32_t CCameraContext::GetDefaultColorGainB() { return GetDefaultColorGain(CHANNEL::B); }
