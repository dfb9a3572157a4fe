/*
 * Moves a camera's image settings between its CCameraContext, the key store and an ini export
 * file, and works out each model's defaults. Store keys go by model, while ini sections go by
 * camera number, so an export can be read by a camera of another model. ReadModelSettings falls
 * back on ApplyImageSettingsDefaults when neither of the model's two keys exists, then brings the
 * values into the camera's ranges. An ini import is read completely first, stored next and sent to
 * the camera last. Shared tables of names and member pointers drive both reading and writing,
 * which keeps the two directions in step.
 */
#include "app/ModelSettings.h"

#include "app/ZurazuzApp.h"
#include "camera/CameraContext.h"
#include "camera/CameraKind.h"
#include "camera/CameraModelTable.h"
#include "camera/FirmwareInfo.h"
#include "drivers/j5/RadUvaU3J5Base.h"
#include "drivers/kez/ZCMSdkLibKEZ.h"
#include "platform/KeyStore.h"
#include "platform/PrivateProfile.h"
#include "platform/SharedSetting.h"
#include "platform/WideText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <mutex>
#include <shared_mutex>
#include <vector>

namespace {

constexpr std::u16string_view kFilterKey = u"\\Filter";
constexpr std::u16string_view kGainKey = u"\\Gain";
constexpr char16_t kVersionSection[] = u"DE-Zodavi";
constexpr char16_t kVersionText[] = u"1000";

// Kinds by default Bayer phase. DefaultBayerPhaseOfKind tries the lists in the order 0, 1, 2, and
// a kind in none of them gets 3, so a new model left out here silently takes phase 3. The lists
// share no kind; one entered twice would take the lower phase.
constexpr KindSet kPhase0Kinds = "33, 38, 42, 51, 55, 69, 77, 85, 86, 88-90, 94, 95, 102, 111, 116, 122, 126";
constexpr KindSet kPhase1Kinds = "8, 106, 113, 114, 119, 128";
constexpr KindSet kPhase2Kinds =
    "34-37, 39, 41, 43-50, 52, 59, 62, 75, 76, 78-80, 82, 83, 93, 96, 98-101, 109, 110, 115, 117, 120, 121, 123-125";
constexpr KindSet kMirrorVOffKinds = "22, 33, 102, 120-124";
// Kind 24 keeps no gain mode.
constexpr int32_t kNoGainModeKind = CAMKIND_KN58_J5;

// A stored int setting and the name it has in the store.
struct STOREDINT {
    const char16_t* name;
    int32_t CCameraContext::*member;
};

// ReadFilter and FilterWrite both walk this table, so an entry added here is stored and read back
// at once. The names are the stored format: after a rename, values saved under the old name are no
// longer found and the setting stays as it was.
constexpr STOREDINT kFilterValues[] = {
    {u"Brightness", &CCameraContext::m_Brightness}, {u"Contrast", &CCameraContext::m_Contrast},
    {u"Hue", &CCameraContext::m_Hue},               {u"Saturation", &CCameraContext::m_Saturation},
    {u"Sharpness", &CCameraContext::m_Sharpness},   {u"Gamma", &CCameraContext::m_Gamma},
    {u"R_Gain", &CCameraContext::m_BayerRGain},     {u"G_Gain", &CCameraContext::m_BayerGGain},
    {u"B_Gain", &CCameraContext::m_BayerBGain},     {u"BayerMode", &CCameraContext::m_BayerMode},
};

// The colour gains in the store's order: G1, R, B, G2 (the record's order).
constexpr const char16_t* kColorGainNames[4] = {u"ColorG1", u"ColorR", u"ColorB", u"ColorG2"};

// The keys of the settings-export file, in writing order.
constexpr STOREDINT kExportFilterInts[] = {
    {u"Brightness", &CCameraContext::m_Brightness},  {u"Contrast", &CCameraContext::m_Contrast},
    {u"Hue", &CCameraContext::m_Hue},                {u"Saturation", &CCameraContext::m_Saturation},
    {u"Sharpness", &CCameraContext::m_Sharpness},    {u"Gamma", &CCameraContext::m_Gamma},
    {u"Bayer.R_Gain", &CCameraContext::m_BayerRGain}, {u"Bayer.G_Gain", &CCameraContext::m_BayerGGain},
    {u"Bayer.B_Gain", &CCameraContext::m_BayerBGain}, {u"Bayer.Mode", &CCameraContext::m_BayerMode},
    {u"Bayer.AutoWB", &CCameraContext::m_BayerAutoWB}, {u"Bayer.Area", &CCameraContext::m_BayerArea},
    {u"MirrorV", &CCameraContext::m_MirrorV},        {u"MirrorH", &CCameraContext::m_MirrorH},
    {u"BinaryFlg", &CCameraContext::m_BinaryFlg},    {u"BinaryType", &CCameraContext::m_BinaryType},
    {u"Binary", &CCameraContext::m_Binary},          {u"AutoIris", &CCameraContext::m_AutoIris},
};
constexpr const char16_t* kExportAreaNames[4] = {u"AIArea.l", u"AIArea.t", u"AIArea.r", u"AIArea.b"};
// The index is the channel of m_ColorGain, so the numbers stand for G1, R, B and G2: ColorGain1 is
// red.
constexpr const char16_t* kExportColorGainNames[4] = {u"ColorGain0", u"ColorGain1", u"ColorGain2", u"ColorGain3"};

// ---- the store -----------------------------------------------------------------------------------

bool ReadInt(const CKeyStore& store, const std::u16string& key, const char16_t* name, int32_t& setting)
{
    // A missing value leaves the setting untouched, so a key with gaps keeps what the context
    // already holds. The DWORD's bits are taken as a signed number: 0xFFFFFFFF reads as -1,
    // undoing the uint32_t cast in FilterWrite and GainWrite.
    uint32_t value = 0;
    if (!store.QueryDword(key, name, value))
        return false;
    setting = int32_t(value);
    return true;
}

// Asked by ReadGain and GainWrite alike, so that GainMode is read back in just the cases in which
// it is written.
bool HostKeepsGainMode(const CCameraContext& camera, SETTINGSOWNER owner)
{
    return owner == SETTINGSOWNER::Host && camera.m_Kind != kNoGainModeKind;
}

void ReadFilter(const CKeyStore& store, const std::u16string& key, CCameraContext& camera)
{
    for (const STOREDINT& value : kFilterValues)
        ReadInt(store, key, value.name, camera.*value.member);
}

// A value that is not exactly 8 bytes long, or that decodes to a NaN or an infinity, leaves
// m_ExposureEx as it was.
void ReadExposureSeconds(const CKeyStore& store, const std::u16string& key, CCameraContext& camera)
{
    std::vector<uint8_t> bytes;
    if (!store.QueryBinary(key, u"ExposureEx", bytes) || bytes.size() != 8)
        return;
    uint64_t bits = 0;
    // Byte 7 is the most significant, so the loop runs from the top down: 1.0 is stored as six
    // zero bytes, then F0 and 3F, and comes together as 0x3FF0000000000000 whatever the host's
    // byte order.
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | bytes[size_t(i)];
    double seconds = 0.0;
    std::memcpy(&seconds, &bits, sizeof seconds);
    if (std::isfinite(seconds))
        camera.m_ExposureEx = seconds;
}

// A stored camera setting, kept within the camera's range. The store holds
// the record's signed number in a DWORD.
void ReadCameraSetting(const CKeyStore& store, const std::u16string& key, const char16_t* name, CCameraContext& camera,
                       CAMERASETTING setting, int32_t& field)
{
    int32_t value = 0;
    if (ReadInt(store, key, name, value))
        field = ClampCameraSetting(camera, setting, value);
}

void ReadGain(const CKeyStore& store, const std::u16string& key, CCameraContext& camera, SETTINGSOWNER owner)
{
    ReadCameraSetting(store, key, u"Global", camera, CAMERASETTING::GlobalGain, camera.m_GlobalGain);
    for (int32_t channel = 0; channel < 4; ++channel)
        ReadCameraSetting(store, key, kColorGainNames[channel], camera, ColorGainSetting(channel),
                          camera.m_ColorGain[channel]);
    ReadCameraSetting(store, key, u"Exposure", camera, CAMERASETTING::Exposure, camera.m_Exposure);
    // For an owner other than Host these three settings keep what the context holds, even if the
    // key has values for them.
    if (owner == SETTINGSOWNER::Host) {
        ReadInt(store, key, u"GlobalReset", camera.m_GlobalResetMode);
        if (HostKeepsGainMode(camera, owner))
            ReadInt(store, key, u"GainMode", camera.m_HdrMode);
        ReadExposureSeconds(store, key, camera);
    }
    ReadCameraSetting(store, key, u"V_Mirror", camera, CAMERASETTING::MirrorV, camera.m_MirrorV);
    ReadCameraSetting(store, key, u"H_Mirror", camera, CAMERASETTING::MirrorH, camera.m_MirrorH);
}

KEYWRITE FilterWrite(const std::u16string& key, const CCameraContext& camera)
{
    KEYWRITE write{key, {}};
    for (const STOREDINT& value : kFilterValues)
        write.values.push_back(KEYVALUE::Dword(value.name, uint32_t(camera.*value.member)));
    return write;
}

// Shifting, instead of copying the memory, fixes the order of the stored bytes independently of
// the host, as ReadExposureSeconds expects.
std::vector<uint8_t> LittleEndianBytes(double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    std::vector<uint8_t> bytes(8);
    for (size_t i = 0; i < 8; ++i)
        bytes[i] = uint8_t(bits >> (8 * i));
    return bytes;
}

// The settings go out as they stand; range checks happen on the way in, in ReadGain, against the
// camera that is then in use.
KEYWRITE GainWrite(const std::u16string& key, const CCameraContext& camera, SETTINGSOWNER owner)
{
    KEYWRITE write{key, {}};
    auto add = [&](const char16_t* name, int32_t value) {
        write.values.push_back(KEYVALUE::Dword(name, uint32_t(value)));
    };
    add(u"Global", camera.m_GlobalGain);
    for (int32_t channel = 0; channel < 4; ++channel)
        add(kColorGainNames[channel], camera.m_ColorGain[channel]);
    add(u"Exposure", camera.m_Exposure);
    if (owner == SETTINGSOWNER::Host)
        add(u"GlobalReset", camera.m_GlobalResetMode);
    if (HostKeepsGainMode(camera, owner))
        add(u"GainMode", camera.m_HdrMode);
    add(u"V_Mirror", camera.m_MirrorV);
    add(u"H_Mirror", camera.m_MirrorH);
    // The store's "AutoIris" carries the white-balance request; nothing reads it.
    add(u"AutoIris", camera.m_BayerAutoWB);
    if (owner == SETTINGSOWNER::Host)
        write.values.push_back(KEYVALUE::Binary(u"ExposureEx", LittleEndianBytes(camera.m_ExposureEx)));
    return write;
}

// ---- the export file ------------------------------------------------------------------------

std::u16string Numbered(const char16_t* name, int32_t number)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", number);
    std::u16string text(name);
    for (const char* d = digits; *d; ++d)
        text.push_back(char16_t(*d));
    return text;
}

// The number of the sections to read for camera `index`: its own, or the
// other camera's when the file holds only those.
int32_t SectionNumberToRead(const CProfileFile& file, int32_t index)
{
    // The number is 1 or 2, and 3 - own swaps them. Index 0 reads Filter1 and Analog1, but turns
    // to Filter2 and Analog2 when the file has neither of the first two and at least one of the
    // others. With no such section at all it stays at its own number, and the import then works
    // from the current values.
    const int32_t own = index + 1;
    const int32_t other = 3 - own;
    const auto holds = [&](int32_t number) {
        return file.HasSection(Numbered(u"Filter", number)) || file.HasSection(Numbered(u"Analog", number));
    };
    return !holds(own) && holds(other) ? other : own;
}

// An int setting of the file: the current value when the key is missing or
// holds no number, a number too wide for the record at its nearer end.
int32_t ImportInt(const CProfileFile& file, const std::u16string& section, const char16_t* key, int32_t current)
{
    // GetNumber leaves value alone when there is nothing to read, so it starts as the current
    // setting. Clamping in 64 bits before the cast makes 5000000000 come out as 2147483647 instead
    // of wrapping to 705032704.
    int64_t value = current;
    file.GetNumber(section, key, &value);
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// A camera setting of the file, kept within the camera's range.
int32_t ImportCameraSetting(const CProfileFile& file, const std::u16string& section, const char16_t* key,
                            CCameraContext& camera, CAMERASETTING setting, int32_t current)
{
    // The current value passes through the clamp too when the key is missing, so the result fits
    // the camera either way.
    int64_t value = current;
    file.GetNumber(section, key, &value);
    return ClampCameraSetting(camera, setting, value);
}

double ImportDouble(const CProfileFile& file, const std::u16string& section, const char16_t* key, double current)
{
    // Room for 64 characters and the terminator. The current value is handed over as the default
    // text, so a missing key returns it by way of the text form, no more exact than
    // ProfileDoubleText writes it.
    char16_t text[65] = {};
    file.GetString(section, key, ProfileDoubleText(current).c_str(), text, 65);
    return ProfileTextToDouble(text);
}

// The binarisation settings, which the overlay painter reads under the
// measurement chain's lock.
bool IsBinarySetting(int32_t CCameraContext::*member)
{
    return member == &CCameraContext::m_BinaryFlg || member == &CCameraContext::m_BinaryType ||
           member == &CCameraContext::m_Binary;
}

// What an import takes from the file, before any of it is stored.
struct IMPORTEDSETTINGS {
    // Runs in step with kExportFilterInts: entry i belongs to the table's entry i, both in
    // ReadImport and in StoreImport.
    int32_t filter[std::size(kExportFilterInts)] = {};
    double area[4] = {};
    int32_t aiLevel = 0;
    int32_t globalGain = 0;
    int32_t colorGain[4] = {};
    int32_t exposure = 0;
};

// Fills the whole record before StoreImport takes the measurement chain's lock, so that no file
// lookup runs while it is held.
IMPORTEDSETTINGS ReadImport(const CProfileFile& file, int32_t number, CCameraContext& camera)
{
    const std::u16string filter = Numbered(u"Filter", number);
    const std::u16string analog = Numbered(u"Analog", number);
    IMPORTEDSETTINGS in;
    for (size_t i = 0; i < std::size(kExportFilterInts); ++i) {
        const STOREDINT& value = kExportFilterInts[i];
        const int32_t current = LoadSharedSetting(camera.*value.member);
        // The mirror settings sit in the plain int table but are clamped for the camera, so they
        // are picked out by their member. The table's other entries are only limited to 32 bits.
        if (value.member == &CCameraContext::m_MirrorV || value.member == &CCameraContext::m_MirrorH) {
            const CAMERASETTING mirror =
                value.member == &CCameraContext::m_MirrorV ? CAMERASETTING::MirrorV : CAMERASETTING::MirrorH;
            in.filter[i] = ImportCameraSetting(file, filter, value.name, camera, mirror, current);
        } else {
            in.filter[i] = ImportInt(file, filter, value.name, current);
        }
    }
    for (int32_t i = 0; i < 4; ++i)
        in.area[i] = ImportDouble(file, filter, kExportAreaNames[i], LoadSharedSetting(camera.m_AIArea[i]));
    in.aiLevel = ImportInt(file, filter, u"AILevel", LoadSharedSetting(camera.m_AILevel));
    in.globalGain = ImportCameraSetting(file, analog, u"GlobalGain", camera, CAMERASETTING::GlobalGain,
                                        LoadSharedSetting(camera.m_GlobalGain));
    for (int32_t channel = 0; channel < 4; ++channel)
        in.colorGain[channel] = ImportCameraSetting(file, analog, kExportColorGainNames[channel], camera,
                                                    ColorGainSetting(channel),
                                                    LoadSharedSetting(camera.m_ColorGain[channel]));
    in.exposure = ImportCameraSetting(file, analog, u"Exposure", camera, CAMERASETTING::Exposure,
                                      LoadSharedSetting(camera.m_Exposure));
    return in;
}

// Stores an import as the settings dialogs store each value: every value
// whole, the binarisation settings under the measurement chain's lock; then
// publishes the settings that frame processing reads.
void StoreImport(const IMPORTEDSETTINGS& in, CCameraContext& camera)
{
    {
        // One hold covers the three values, so the painter cannot meet a new m_BinaryFlg with an
        // old m_BinaryType or m_Binary. The block ends before the remaining stores, which keeps
        // the hold short.
        std::unique_lock lock(theApp.m_MeasureChain.m_Lock);
        for (size_t i = 0; i < std::size(kExportFilterInts); ++i)
            if (IsBinarySetting(kExportFilterInts[i].member))
                StoreSharedSetting(camera.*kExportFilterInts[i].member, in.filter[i]);
    }
    for (size_t i = 0; i < std::size(kExportFilterInts); ++i)
        if (!IsBinarySetting(kExportFilterInts[i].member))
            StoreSharedSetting(camera.*kExportFilterInts[i].member, in.filter[i]);
    for (int32_t i = 0; i < 4; ++i)
        StoreSharedSetting(camera.m_AIArea[i], in.area[i]);
    StoreSharedSetting(camera.m_AILevel, in.aiLevel);
    StoreSharedSetting(camera.m_GlobalGain, in.globalGain);
    for (int32_t channel = 0; channel < 4; ++channel)
        StoreSharedSetting(camera.m_ColorGain[channel], in.colorGain[channel]);
    StoreSharedSetting(camera.m_Exposure, in.exposure);
    // Has to follow every store: a value stored after the call would be missing from what it
    // publishes.
    camera.PublishFrameSettings();
}

}  // namespace

// ---- the camera's own defaults ---------------------------------------------------------------

CRadUvaU3J5Base* J5Object(const CCameraContext& camera)
{
    // Null for a kind that is not J5, and for a J5 camera whose object is not set; the callers
    // then fall through to their defaults by kind. The pointer is borrowed: the camera's m_pJ5
    // keeps the ownership, so it must not be deleted or kept beyond that object's life.
    return camera.IsJ5Kind() ? camera.m_pJ5.get() : nullptr;
}

uint32_t DefaultColorGain(CCameraContext& camera, int32_t channel)
{
    // Channels follow the order of m_ColorGain; any number other than 0, 1 and 2 is taken as G2.
    switch (channel) {
    case 0:
        return camera.GetDefaultColorGainG1();
    case 1:
        return camera.GetDefaultColorGainR();
    case 2:
        return camera.GetDefaultColorGainB();
    default:
        return camera.GetDefaultColorGainG2();
    }
}

// Gives 0.0 whenever no default can be had: the driver's query fails, the kind has no such query
// here, or m_pUsb2 is empty or holds another class, for which the cast gives null. A J5 object's
// answer is final, even a failed one.
double DefaultExposureSeconds(CCameraContext& camera)
{
    double seconds = 0.0;
    if (CRadUvaU3J5Base* j5 = J5Object(camera))
        return j5->GetExposureSecDefault(&seconds) ? seconds : 0.0;
    if (camera.m_Kind == CAMKIND_Q75REDE_KEZ)
        if (auto* kez = dynamic_cast<CZCMSdkLibKEZ*>(camera.m_pUsb2.get()))
            return kez->GetExposureSecondsDefault(&seconds) ? seconds : 0.0;
    return 0.0;
}


// ---- keys and defaults ------------------------------------------------------------------------

std::string UserKeysPath(std::u16string_view dataFolder)
{
    // The file name is appended directly, so dataFolder must end with its separator: "/data/"
    // gives "/data/UserKeys.ini".
    return ToUtf8(dataFolder) + "UserKeys.ini";
}

std::u16string ModelSettingsKey(int32_t kind)
{
    if (kind >= 0 && kind < CAMERA_MODEL_ROWS)
        return GetCameraModelInfo(kind).RegistryKey;
    // A kind outside the table gets a sibling of the DirectShow row's key: what follows the last
    // backslash is replaced by the kind's own name. Without this, GetCameraModelInfo would be
    // asked for a row beyond the table.
    std::u16string key = GetCameraModelInfo(CAMKIND_DIRECTSHOW).RegistryKey;
    const size_t slash = key.rfind(u'\\');
    key.erase(slash == std::u16string::npos ? 0 : slash + 1);
    // An int32_t takes at most 11 characters, which with "Kind" and the terminator just fills the
    // 16. The number is zero-filled to three places, so 7 would read Kind007 and -1 reads Kind-01.
    char name[16];
    std::snprintf(name, sizeof name, "Kind%03d", kind);
    for (const char* c = name; *c; ++c)
        key.push_back(char16_t(*c));
    return key;
}

int32_t DefaultBayerPhaseOfKind(int32_t kind)
{
    // The value -1 means that the kind alone does not settle the phase. It is no phase to store;
    // DefaultBayerPhase turns it into 1 or 2 by asking the board.
    if (kind == CAMKIND_RH24_KEZ || kind == CAMKIND_PN24_J5)
        return -1;
    if (kPhase0Kinds.Has(kind))
        return 0;
    if (kPhase1Kinds.Has(kind))
        return 1;
    if (kPhase2Kinds.Has(kind))
        return 2;
    return 3;
}

int32_t DefaultBayerPhase(CCameraContext& camera)
{
    const int32_t phase = DefaultBayerPhaseOfKind(camera.m_Kind);
    if (phase >= 0)
        return phase;
    FIRMWAREINFO info{};
    // Phase 2 needs a record that was read and has the expected InfoType; anything else gives 1.
    // The two kinds compare in opposite directions: for CAMKIND_RH24_KEZ an FpgaVersion of 52
    // gives 2 and 51 gives 1, while for the J5 kind an FpgaFirmwareVersion of 4882 gives 2 and
    // 4883 gives 1.
    const bool read = camera.GetBoardInfo(&info) == 1;
    if (camera.m_Kind == CAMKIND_RH24_KEZ)
        return read && info.InfoType == 1 && info.FpgaVersion >= 52 ? 2 : 1;
    return read && info.InfoType == 2 && info.FpgaFirmwareVersion <= 4882 ? 2 : 1;
}

// A J5 object's own answer comes before the kind list. For the rest the vertical mirror is on
// unless the kind is listed: kind 22 gives 0, and 23, which is not in the list, gives 1.
int32_t DefaultMirrorV(CCameraContext& camera)
{
    if (CRadUvaU3J5Base* j5 = J5Object(camera))
        return j5->GetDefaultMirrorV();
    return kMirrorVOffKinds.Has(camera.m_Kind) ? 0 : 1;
}

int32_t DefaultMirrorH(CCameraContext& camera)
{
    if (CRadUvaU3J5Base* j5 = J5Object(camera))
        return j5->GetDefaultMirrorH();
    // Here the usual default is off, the opposite of the vertical mirror.
    return camera.m_Kind == CAMKIND_YH48 ? 1 : 0;
}

// Needs m_Kind set, since the phase, the mirrors and the exposure seconds depend on it, and a J5
// camera's object in place if its own defaults are to count. For an owner other than Host the last
// three settings are left alone, the same three that ReadGain and GainWrite skip.
void ApplyImageSettingsDefaults(CCameraContext& camera, SETTINGSOWNER owner)
{
    camera.m_Brightness = camera.m_Contrast = camera.m_Hue = camera.m_Saturation = camera.m_Sharpness = 0;
    camera.m_Gamma = camera.m_BayerRGain = camera.m_BayerGGain = camera.m_BayerBGain = 100;
    camera.m_BayerMode = DefaultBayerPhase(camera);
    camera.m_BayerAutoWB = 0;
    camera.m_MirrorV = DefaultMirrorV(camera);
    camera.m_MirrorH = DefaultMirrorH(camera);
    camera.m_GlobalGain = int32_t(camera.GetDefaultGlobalGain());
    for (int32_t channel = 0; channel < 4; ++channel)
        camera.m_ColorGain[channel] = ClampColorGain(camera, channel, DefaultColorGain(camera, channel));
    camera.m_Exposure = int32_t(camera.GetDefaultExposureTime());
    if (owner == SETTINGSOWNER::Host) {
        camera.m_ExposureEx = DefaultExposureSeconds(camera);
        camera.m_GlobalResetMode = 0;
        camera.m_HdrMode = 0;
    }
}

// ---- the store -----------------------------------------------------------------------------------

int32_t ReadModelSettings(const CKeyStore& store, CCameraContext& camera, SETTINGSOWNER owner)
{
    const std::u16string model = ModelSettingsKey(camera.m_Kind);
    const std::u16string filter = model + std::u16string(kFilterKey);
    const std::u16string gain = model + std::u16string(kGainKey);
    // Collects which keys were there: 1 for Filter, 2 for Gain, so 3 means both and 0 means that
    // the defaults were applied. A key counts even if some of its values are missing.
    int32_t read = 0;
    if (store.KeyExists(model)) {
        if (store.KeyExists(filter)) {
            ReadFilter(store, filter, camera);
            read |= 1;
        }
        if (store.KeyExists(gain)) {
            ReadGain(store, gain, camera, owner);
            read |= 2;
        }
    }
    // Defaults come in only when both keys are absent. With just one present, the settings of the
    // other group keep what the context held before the call.
    if (read == 0)
        ApplyImageSettingsDefaults(camera, owner);
    // What no value replaced (from the program's settings file, read before
    // any camera was known) keeps within this camera's ranges too.
    KeepCameraSettingsInRange(camera);
    return read;
}

int32_t WriteModelSettings(CKeyStore& store, const CCameraContext& camera, SETTINGSOWNER owner)
{
    const std::u16string model = ModelSettingsKey(camera.m_Kind);
    // Both keys go into a single Write, so one result covers them: 3, as ReadModelSettings returns
    // when it finds both, or 0 on failure.
    const bool written = store.Write({FilterWrite(model + std::u16string(kFilterKey), camera),
                                      GainWrite(model + std::u16string(kGainKey), camera, owner)});
    return written ? 3 : 0;
}

// ---- the export file ------------------------------------------------------------------------

int32_t WriteSettingsIni(const std::string& path, const CCameraContext& camera, int32_t index)
{
    // Loading first keeps what the file already holds: camera 0 writes its settings to Filter1 and
    // Analog1, so Filter2 and Analog2 of the other camera stay in the same file.
    CProfileFile file;
    if (!file.Load(path))
        return 0;  // a file that is there but cannot be read is not replaced
    const std::u16string filter = Numbered(u"Filter", index + 1);
    const std::u16string analog = Numbered(u"Analog", index + 1);
    // ReadSettingsIni turns away a file whose Version is missing or 0, so an export without this
    // entry could not be imported.
    file.WriteString(kVersionSection, u"Version", kVersionText);
    for (const STOREDINT& value : kExportFilterInts)
        file.WriteString(filter, value.name, ProfileIntText(camera.*value.member));
    for (int32_t i = 0; i < 4; ++i)
        file.WriteString(filter, kExportAreaNames[i], ProfileDoubleText(camera.m_AIArea[i]));
    file.WriteString(filter, u"AILevel", ProfileIntText(camera.m_AILevel));
    file.WriteString(analog, u"GlobalGain", ProfileIntText(camera.m_GlobalGain));
    for (int32_t channel = 0; channel < 4; ++channel)
        file.WriteString(analog, kExportColorGainNames[channel], ProfileIntText(camera.m_ColorGain[channel]));
    file.WriteString(analog, u"Exposure", ProfileIntText(camera.m_Exposure));
    return file.Save() ? 1 : 0;
}

int32_t ReadSettingsIni(const std::string& path, CCameraContext& camera, int32_t index,
                        const std::function<void()>& refresh)
{
    CProfileFile file;
    file.Load(path);
    // Checked before anything is stored, so a refused file leaves the camera's settings as they
    // were.
    if (file.GetInt(kVersionSection, u"Version", 0) == 0)
        return 0;
    StoreImport(ReadImport(file, SectionNumberToRead(file, index), camera), camera);
    // Runs between storing and sending, so it already sees the imported values, and the camera is
    // sent whatever the settings hold once it returns. An empty function is allowed.
    if (refresh)
        refresh();
    SendImageSettings(camera);
    return 1;
}

// Reads each setting afresh from the context, so the values must be stored before the call. The
// gain indexes follow the order G1, R, B, G2; swapping two would send a colour's gain to the wrong
// channel. The filter values, such as m_Brightness and m_Gamma, and m_ExposureEx are not sent
// here.
void SendImageSettings(CCameraContext& camera)
{
    camera.SetMirrorV(LoadSharedSetting(camera.m_MirrorV));
    camera.SetMirrorH(LoadSharedSetting(camera.m_MirrorH));
    camera.SetGlobalGain(uint32_t(LoadSharedSetting(camera.m_GlobalGain)));
    camera.SetColorGainG1(uint32_t(LoadSharedSetting(camera.m_ColorGain[0])));
    camera.SetColorGainR(uint32_t(LoadSharedSetting(camera.m_ColorGain[1])));
    camera.SetColorGainB(uint32_t(LoadSharedSetting(camera.m_ColorGain[2])));
    camera.SetColorGainG2(uint32_t(LoadSharedSetting(camera.m_ColorGain[3])));
    camera.SetExposureTime(uint32_t(LoadSharedSetting(camera.m_Exposure)));
}
