/*
 * Fills a table of output sizes for a camera from built-in lists, a video device's stream formats,
 * the key store or the sensor's own size, and writes it back to the store. LoadSizePresets fills
 * the caller's table, and ApplyStartupPreset later copies one checked entry of it into the camera.
 * The other functions mostly answer questions about a kind from constant lists. Nothing here keeps
 * state between calls, so a result depends on the arguments, the store and the camera.
 */
#include "app/SizePresets.h"

#include "app/ModelSettings.h"
#include "camera/CameraContext.h"
#include "drivers/j5/RadUvaU3J5Base.h"
#include "media/Capture.h"
#include "media/CaptureFormat.h"
#include "platform/KeyStore.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The smaller sizes are centred in 640 x 512: 320 x 240 starts at (640 - 320) / 2 = 160 and (512 -
// 240) / 2 = 136.
constexpr SIZEPRESET kZeltPresets[] = {{640, 512, 0, 0}, {320, 240, 160, 136}, {160, 120, 240, 196}};
constexpr SIZEPRESET kCnvPresets[] = {{640, 480, 0, 0}, {640, 470, 0, 0}, {720, 480, 0, 0}, {720, 470, 0, 0},
                                      {720, 576, 0, 0}, {720, 560, 0, 0}, {768, 576, 0, 0}, {768, 560, 0, 0}};
constexpr SIZEPRESET kRu63Presets[] = {{720, 480, 0, 0}, {720, 470, 0, 0}};

constexpr KindSet kFixedSizeListKinds = "14, 104, 124, 129, 130";
constexpr KindSet kDefaultAt8Kinds = "50, 52";

// A kind stands in at most one of these three lists, so the order of the tests in
// GetSubsampleLevel does not matter; a kind put into two would get the lower level.
constexpr KindSet kSubsample2Kinds = "18-22, 25-27, 30, 31, 59, 61-64, 66-68, 74, 77, 84, 91, 92, 103-105";
constexpr KindSet kSubsample3Kinds = "34-37, 49-52, 55, 79-83, 98, 100, 101";
constexpr KindSet kSubsample4Kinds = "76, 96, 97, 99";
constexpr KindSet kBinning2Kinds = "25-27, 30, 31";
constexpr KindSet kClockChoiceKinds = "35, 75, 76, 79-83, 90, 96-102, 110, 120-124, 131-135";

constexpr KindSet kHistogram65536Kinds = "9, 10, 14, 16, 57, 58";
constexpr KindSet kHistogram4096Kinds =
    "2, 3, 7, 8, 11-13, 18-27, 29-31, 34-37, 49-55, 59-70, 72-74, 78, 80-84, 90-92, 99-101";

constexpr int32_t kBufValue = 10;
constexpr const char16_t kSizeValue[] = u"Size";

// Every line the subsample list can hold, in list order.
constexpr SUBSAMPLELINE kSubsampleLines[] = {{"1/1", 0},         {"1/2", 1},         {"1/4", 2},        {"1/8", 3},
                                             {"2x2 Binning", 17}, {"4x4 Binning", 18}, {"8x8 Binning", 19}};

std::u16string SubKeyName(const std::u16string& key, int32_t index)
{
    char name[16];
    std::snprintf(name, sizeof name, "\\Size_%02d", int(index));
    std::u16string path = key;
    for (const char* c = name; *c; ++c)
        path.push_back(char16_t(*c));
    return path;
}

// The stored 32 bits are taken as signed, so a -1 that was saved as 0xFFFFFFFF comes back as -1
// and the range checks can refuse it.
int32_t QueryInt(const CKeyStore& store, const std::u16string& key, const char16_t* name, int32_t fallback)
{
    uint32_t value = 0;
    return store.QueryDword(key, name, value) ? int32_t(value) : fallback;
}

void CopyBuiltIns(int32_t kind, SIZEPRESETS& table)
{
    const std::span<const SIZEPRESET> builtIn = BuiltInSizePresets(kind);
    std::copy(builtIn.begin(), builtIn.end(), table.Presets);
    table.Count = int32_t(builtIn.size());
    table.Select = 0;
}

}  // namespace

int32_t CopyCaptureFormats(CCameraContext& camera, SIZEPRESETS& table)
{
    CCapture* capture = camera.m_pCapture.get();
    if (!capture)
        return 0;
    capture->ReadStreamFormat();
    // The smaller of the two array limits, so the index is valid in both Presets and Formats.
    const int32_t count = std::min(capture->m_FormatCount, SIZEPRESET_MAX);
    if (count < 1)
        return 0;
    for (int32_t i = 0; i < count; ++i) {
        const CAPTUREFORMAT& format = capture->m_Formats[i];
        // A 0 x 0 entry ends the list. At index 0 the table is still untouched and the load fails;
        // at index 3 Count is already 3 and those entries stand.
        if (format.Width == 0 && format.Height == 0)
            return i == 0 ? 0 : 1;
        table.Presets[i] = {format.Width, format.Height, 0, 0};
        CAPTUREFORMATENTRY& entry = table.Formats[i];
        std::memcpy(entry.Subtype, format.Subtype, sizeof entry.Subtype);
        // A failed GetFormatName leaves the name unwritten, so the substitute is copied whole, its
        // terminator included as the eighth character.
        if (!GetFormatName(format.Subtype, entry.Name, int32_t(std::size(entry.Name))))
            std::copy_n(u"UNKNOWN", 8, entry.Name);
        table.Count = i + 1;
    }
    return 1;
}

namespace {

// Stops at the first gap: with Size_00, Size_01 and Size_03 stored, Count becomes 2. A value
// missing from a subkey reads as 0.
void ReadSubKeys(const CKeyStore& store, const std::u16string& key, SIZEPRESETS& table)
{
    int32_t count = 0;
    for (; count < SIZEPRESET_MAX; ++count) {
        const std::u16string sub = SubKeyName(key, count);
        if (!store.KeyExists(sub))
            break;
        table.Presets[count] = {QueryInt(store, sub, u"EH", 0), QueryInt(store, sub, u"EV", 0),
                                QueryInt(store, sub, u"EHS", 0), QueryInt(store, sub, u"EVS", 0)};
    }
    table.Count = count;
}

// Needs the final Count, because the stored index is checked against it: 5 with a Count of 3
// becomes 0. Without a stored value, the Select already in the table is checked instead.
void ReadSelection(const CKeyStore& store, const std::u16string& key, SIZEPRESETS& table)
{
    table.Select = QueryInt(store, key, kSizeValue, table.Select);
    if (table.Select < 0 || table.Select >= table.Count)
        table.Select = 0;
}

// The converter boxes' built-in sizes hold whatever their default size is.
bool IsBuiltInPreset(int32_t kind, const SIZEPRESET& preset)
{
    const std::span<const SIZEPRESET> builtIn = BuiltInSizePresets(kind);
    return std::any_of(builtIn.begin(), builtIn.end(), [&](const SIZEPRESET& p) {
        return p.EH == preset.EH && p.EV == preset.EV && p.EHS == preset.EHS && p.EVS == preset.EVS;
    });
}

}  // namespace

std::span<const SIZEPRESET> BuiltInSizePresets(int32_t kind)
{
    switch (kind) {
    case CAMKIND_Q57ZELT_J5:
        return kZeltPresets;
    case CAMKIND_CNV:
        return kCnvPresets;
    case CAMKIND_RU63ORE:
        return kRu63Presets;
    default:
        return {};
    }
}

bool HasFixedSizeList(int32_t kind)
{
    return kFixedSizeListKinds.Has(kind);
}

SIZEPRESET DefaultSizePreset(const CCameraContext& camera)
{
    const KINDSIZE sensor = CamKind::GetSensorSize(camera.m_Type);
    const int32_t start = kDefaultAt8Kinds.Has(camera.m_Type) ? 8 : 0;
    return {sensor.width, sensor.height, start, start};
}

int32_t LoadSizePresets(CKeyStore& store, CCameraContext& camera, PRESETRULES rules, SIZEPRESETS& table)
{
    const int32_t kind = camera.m_Type;
    const bool dialog = rules == PRESETRULES::Dialog;
    if (dialog && !BuiltInSizePresets(kind).empty())
        CopyBuiltIns(kind, table);
    const std::u16string key = ModelSettingsKey(kind);
    // In the dialog a video device supplies its own sizes and the store only the selection. The
    // popup passes this branch by and reads the stored subkeys.
    if (dialog && kind == CAMKIND_DIRECTSHOW) {
        if (!CopyCaptureFormats(camera, table))
            return 0;
        table.Select = 0;
        ReadSelection(store, key, table);
        const SIZEPRESET& chosen = table.Presets[table.Select];
        if (chosen.EH == 0 && chosen.EV == 0)
            table.Select = 0;
        return 1;
    }
    const bool missing = !store.KeyExists(key) || (dialog && !store.KeyExists(SubKeyName(key, 0)));
    if (missing) {
        table.Count = 1;
        table.Select = 0;
        table.Presets[0] = DefaultSizePreset(camera);
        // The default must reach the store now: ReadSubKeys, where it runs below, rebuilds the
        // table from the store and would otherwise set Count to 0.
        if (!SaveSizePresets(store, camera, table))
            return 0;
    }
    if (!dialog || BuiltInSizePresets(kind).empty())
        ReadSubKeys(store, key, table);
    ReadSelection(store, key, table);
    return 1;
}

int32_t SaveSizePresets(CKeyStore& store, CCameraContext& camera, const SIZEPRESETS& table)
{
    const std::u16string key = ModelSettingsKey(camera.m_Type);
    const uint32_t totalWidth = uint32_t(camera.GetDefaultWidth());
    const uint32_t totalHeight = uint32_t(camera.GetDefaultHeight());
    std::vector<KEYWRITE> writes;
    const int32_t count = std::clamp(table.Count, 0, SIZEPRESET_MAX);
    for (int32_t i = 0; i < count; ++i) {
        const SIZEPRESET& p = table.Presets[i];
        writes.push_back({SubKeyName(key, i),
                          {KEYVALUE::Dword(u"TH", totalWidth), KEYVALUE::Dword(u"TV", totalHeight),
                           KEYVALUE::Dword(u"EH", uint32_t(p.EH)), KEYVALUE::Dword(u"EV", uint32_t(p.EV)),
                           KEYVALUE::Dword(u"EHS", uint32_t(p.EHS)), KEYVALUE::Dword(u"EVS", uint32_t(p.EVS)),
                           KEYVALUE::Dword(u"Buf", kBufValue)}});
    }
    // Select is stored as given; ReadSelection turns an index outside the table into 0 at the next
    // load.
    writes.push_back({key, {KEYVALUE::Dword(kSizeValue, uint32_t(table.Select))}});
    return store.Write(writes) ? 1 : 0;
}

int32_t SaveSelectedSize(CKeyStore& store, int32_t kind, int32_t select)
{
    return store.Write({{ModelSettingsKey(kind), {KEYVALUE::Dword(kSizeValue, uint32_t(select))}}}) ? 1 : 0;
}

// With 3 presets the new one goes to index 3 and Count becomes 4; with 100 it replaces index 99
// and Count stays. Select is left to the caller.
int32_t AppendSizePreset(SIZEPRESETS& table, const SIZEPRESET& preset)
{
    const int32_t index = std::min(table.Count, SIZEPRESET_MAX - 1);
    table.Presets[index] = preset;
    table.Count = index + 1;
    return index;
}

int32_t TotalWidth(CCameraContext& camera)
{
    const int32_t width = camera.GetDefaultWidth();
    return width > 0 ? width : CamKind::GetSensorSize(camera.m_Type).width;
}

int32_t TotalHeight(CCameraContext& camera)
{
    const int32_t height = camera.GetDefaultHeight();
    return height > 0 ? height : CamKind::GetSensorSize(camera.m_Type).height;
}

// The sums are made in 64 bits because stored values near the 32-bit limit would overflow. A
// region ending exactly at the edge fits, such as start 160 plus width 480 in 640.
bool PresetFits(const SIZEPRESET& p, int32_t width, int32_t height)
{
    return p.EH > 0 && p.EV > 0 && p.EHS >= 0 && p.EVS >= 0 && int64_t(p.EH) + p.EHS <= width &&
           int64_t(p.EV) + p.EVS <= height;
}

SIZEPRESET UsablePreset(const SIZEPRESETS& table, int32_t select, CCameraContext& camera)
{
    const int32_t width = TotalWidth(camera);
    const int32_t height = TotalHeight(camera);
    if (select >= 0 && select < table.Count &&
        (PresetFits(table.Presets[select], width, height) || IsBuiltInPreset(camera.m_Type, table.Presets[select])))
        return table.Presets[select];
    // For kinds 50 and 52 the default starts at 8, so it fits only where the totals exceed the
    // sensor's size by at least 8 each way; otherwise the whole frame is used.
    const SIZEPRESET preset = DefaultSizePreset(camera);
    return PresetFits(preset, width, height) ? preset : SIZEPRESET{width, height, 0, 0};
}

void ApplyStartupPreset(CCameraContext& camera, const SIZEPRESETS& table)
{
    const SIZEPRESET preset = UsablePreset(table, table.Select, camera);
    camera.m_SizeEH = preset.EH;
    camera.m_SizeEV = preset.EV;
    camera.m_SizeEHS = preset.EHS;
    camera.m_SizeEVS = preset.EVS;
    // A table that never held a device's formats gives sixteen zero bytes here. The clamp keeps an
    // unchecked Select inside Formats.
    std::memcpy(camera.m_VideoSubtype, table.Formats[std::clamp(table.Select, 0, FORMATENTRY_MAX - 1)].Subtype,
                sizeof camera.m_VideoSubtype);
}

// ---- subsampling, binning and clock ----------------------------------------------------------------

int32_t GetSubsampleLevel(int32_t kind)
{
    // The level is the number of lines from 1/1 on: 2 ends at 1/2, 3 at 1/4 and 4 at 1/8. A level
    // of 0 still leaves 1/1.
    if (kSubsample2Kinds.Has(kind))
        return 2;
    if (kSubsample3Kinds.Has(kind))
        return 3;
    return kSubsample4Kinds.Has(kind) ? 4 : 0;
}

int32_t GetBinningLevel(CCameraContext& camera)
{
    if (camera.m_Type == CAMKIND_IMX535_J5)
        return camera.m_pJ5 ? camera.m_pJ5->GetSensorModeCode() : 0;
    return kBinning2Kinds.Has(camera.m_Type) ? 2 : 0;
}

bool HasClockChoice(int32_t kind)
{
    return kClockChoiceKinds.Has(kind);
}

// Subsample level n is entry n - 1 of the fixed table and binning level n is entry n + 2. Kind 26
// has level 2 for both, which gives 1/1, 1/2 and 2x2 Binning with codes 0, 1 and 17.
std::vector<SUBSAMPLELINE> SubsampleLines(CCameraContext& camera, PRESETRULES rules)
{
    int32_t subsample = GetSubsampleLevel(camera.m_Type);
    if (rules == PRESETRULES::Dialog && camera.m_Type == CAMKIND_KN58_J5)
        subsample = 2;
    const int32_t binning = GetBinningLevel(camera);
    std::vector<SUBSAMPLELINE> lines{kSubsampleLines[0]};
    for (int32_t level = 2; level <= std::min(subsample, 4); ++level)
        lines.push_back(kSubsampleLines[level - 1]);
    // The level may be a sensor mode code, which nothing else limits; without the cap, 5 would
    // read entry 7, one past the table's end.
    for (int32_t level = 2; level <= std::min(binning, 4); ++level)
        lines.push_back(kSubsampleLines[level + 2]);
    return lines;
}

// Pass the rules the list was shown with: position 1 of kind 24 is code 1 in the dialog, but lies
// past the end in the popup and gives 0.
int32_t SubsampleCodeForIndex(CCameraContext& camera, PRESETRULES rules, int32_t index)
{
    const std::vector<SUBSAMPLELINE> lines = SubsampleLines(camera, rules);
    return index >= 0 && index < int32_t(lines.size()) ? lines[size_t(index)].Code : 0;
}

int32_t SubsampleIndexOfCode(CCameraContext& camera, PRESETRULES rules, int32_t code)
{
    const std::vector<SUBSAMPLELINE> lines = SubsampleLines(camera, rules);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].Code == code)
            return int32_t(i);
    }
    return 0;
}

// ---- validation ---------------------------------------------------------------------------------

ALIGNSTEPS AlignmentSteps(int32_t kind, int32_t subsampleIndex)
{
    // The index is a position in the list from SubsampleLines, not a code. For the three kinds
    // that use it, a width of 656 passes at position 0 (41 x 16) but fails at position 1, which
    // needs multiples of 32.
    switch (kind) {
    case CAMKIND_PK92_J5:
        return {{0, 0, 0, 0}};
    case CAMKIND_QH28_J5:
    case CAMKIND_RK64_J5:
    case CAMKIND_QH32_J5:
        if (subsampleIndex == 1)
            return {{32, 8, 4, 4}};
        if (subsampleIndex == 2)
            return {{64, 16, 8, 8}};
        return {{16, 2, 2, 2}};
    case CAMKIND_IMX226_J5:
        return {{8, 2, 8, 2}};
    case CAMKIND_RK94_J5:
        return {{16, 0, 16, 0}};
    case CAMKIND_QH62_J5:
    case CAMKIND_NP62_J5:
        return {{12, 2, 12, 2}};
    case CAMKIND_KP76_J5:
        return {{4, 4, 4, 4}};
    default:
        return {{16, 2, 2, 2}};
    }
}

// Only the first failure is reported: horizontal extent, vertical extent, then the steps in field
// order. On a J5 kind with the default steps, a width of 642 leaves 2 over 16 and gives message
// 3185 with step 16; a vertical start of 3 gives 3188 with step 2.
REGIONVERDICT CheckRegion(const SIZEPRESET& r, int32_t totalWidth, int32_t totalHeight, int32_t kind,
                          int32_t subsampleIndex)
{
    if (r.EH <= 0 || r.EHS < 0 || int64_t(r.EH) + r.EHS > totalWidth)
        return {3183, 0};
    if (r.EV <= 0 || r.EVS < 0 || int64_t(r.EV) + r.EVS > totalHeight)
        return {3184, 0};
    if (!CamKind::IsJ5Kind(kind))
        return {0, 0};
    const ALIGNSTEPS steps = AlignmentSteps(kind, subsampleIndex);
    const int32_t values[4] = {r.EH, r.EV, r.EHS, r.EVS};
    for (int i = 0; i < 4; ++i) {
        // The test for 0 must come first, since a remainder by zero is undefined.
        if (steps.Step[i] > 0 && values[i] % steps.Step[i] != 0)
            return {uint32_t(3185 + i), steps.Step[i]};
    }
    return {0, 0};
}

int32_t HistogramMaxForColor(int32_t kind, int32_t colorType)
{
    if (colorType != 1)
        return 255;
    if (kHistogram65536Kinds.Has(kind))
        return 65535;
    return kHistogram4096Kinds.Has(kind) ? 4095 : 16383;
}

// ---- format names ---------------------------------------------------------------------------------

int32_t GetFormatName(const uint8_t subtype[16], char16_t* name, int32_t capacity)
{
    if (capacity < 5 || std::all_of(subtype, subtype + 16, [](uint8_t b) { return b == 0; }))
        return 0;
    const uint32_t fourcc = FourccFromSubtype(subtype);
    // Collected locally so that name stays untouched when a later character fails. The lowest byte
    // comes first: 0x32595559 reads as YUY2.
    char16_t text[4];
    for (int i = 0; i < 4; ++i) {
        const uint32_t c = (fourcc >> (8 * i)) & 0xFF;
        if (c < 0x20 || c > 0x7E)
            return 0;
        text[i] = char16_t(c);
    }
    std::copy_n(text, 4, name);
    name[4] = 0;
    return 1;
}

std::u16string SizeLineText(const SIZEPRESET& preset, const char16_t* formatName)
{
    char numbers[48];
    std::snprintf(numbers, sizeof numbers, "%d x %d", int(preset.EH), int(preset.EV));
    std::u16string text(numbers, numbers + std::strlen(numbers));
    if (formatName) {
        text += u" - ";
        // The limit equals the length of CAPTUREFORMATENTRY::Name, so a name that fills its array
        // without a terminator is not read past the end.
        for (int i = 0; i < 512 && formatName[i]; ++i)
            text.push_back(formatName[i]);
    }
    return text;
}
