// A camera model's output-size presets: what a first load stores, what later
// loads give back by the dialog's and the popup's rules, the store's one
// replacement per save, the subsample lists, the region checks and the
// preset the start-up applies.
#include "app/SizePresets.h"

#include "app/ModelSettings.h"
#include "camera/CameraContext.h"
#include "media/CaptureFormat.h"
#include "platform/KeyStore.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/SimCameras.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace zmtest;

namespace {

// Holds one store file in a temporary folder and one camera whose kind the helpers switch. Tests
// write through m_Store and read back through a second CKeyStore on the same file, so they see
// what was really saved. m_Folder must stay declared before m_Store, whose initializer uses its
// path.
class SizePresetsTest : public ::testing::Test {
protected:
    // Hands out the same camera on each call, so a reference from an earlier call changes kind as
    // well. Finish the checks on one kind before asking for the next.
    CCameraContext& CameraOfKind(int32_t kind)
    {
        m_Camera.m_Type = kind;
        return m_Camera;
    }
    // A sub-key is passed with its leading backslash, as in Key(60, u"\\Size_00"); without one the
    // result is the kind's own key.
    std::u16string Key(int32_t kind, const char16_t* sub = u"") const { return ModelSettingsKey(kind) + sub; }
    // Presets 0..n-1 of width 16 * (i + 1) at row 2 * i.
    void StorePresets(int32_t kind, int32_t n, int32_t select)
    {
        // SaveSizePresets gets no kind of its own, only the camera, so the kind has to be set
        // before the save.
        CameraOfKind(kind);
        auto table = std::make_unique<SIZEPRESETS>();
        // n must not exceed SIZEPRESET_MAX, as nothing here stops the loop at the end of Presets.
        // With n = 3 the widths are 16, 32 and 48 and the rows 0, 2 and 4, so each preset can be
        // told from its neighbours.
        for (int32_t i = 0; i < n; ++i)
            table->Presets[i] = {16 * (i + 1), 8, 0, 2 * i};
        table->Count = n;
        table->Select = select;
        ASSERT_EQ(SaveSizePresets(m_Store, m_Camera, *table), 1);
    }
    std::unique_ptr<SIZEPRESETS> Load(int32_t kind, PRESETRULES rules, int32_t expected = 1)
    {
        auto table = std::make_unique<SIZEPRESETS>();
        // A new store object on the same file makes the load depend on the file's content and not
        // on anything m_Store keeps in memory.
        CKeyStore fresh(m_Folder / "UserKeys.ini");
        EXPECT_EQ(LoadSizePresets(fresh, CameraOfKind(kind), rules, *table), expected);
        return table;
    }

    CTempFolder m_Folder;
    CKeyStore m_Store{m_Folder / "UserKeys.ini"};
    CCameraContext m_Camera;
};

// Validation: sizes against the totals (the mend: no empty or negative
// region passes), then the alignment of the USB3-J5 kinds.
TEST_F(SizePresetsTest, RegionChecksGiveTheFirstFailingMessageWithItsStep)
{
    struct {
        int32_t kind;
        int32_t subsample;
        SIZEPRESET region;
        uint32_t message;
        int32_t step;
    } cases[] = {
        {49, 1, {1000, 8, 4, 4}, 3185, 32},
        {49, 1, {1024, 6, 4, 4}, 3186, 8},
        {49, 1, {1024, 8, 2, 4}, 3187, 4},
        {49, 2, {1024, 16, 8, 4}, 3188, 8},
        {49, 0, {1008, 6, 2, 2}, 0, 0},
        {69, 0, {1008, 7, 16, 3}, 0, 0},
        {69, 0, {1008, 7, 8, 3}, 3187, 16},
        {28, 0, {1001, 7, 3, 3}, 0, 0},
        {60, 0, {1000, 6, 4, 2}, 3187, 8},
        {71, 0, {1000, 6, 4, 2}, 3186, 4},
        {70, 0, {1008, 6, 6, 2}, 3187, 12},
        {100, 0, {1001, 7, 3, 3}, 0, 0},
        {100, 0, {1900, 7, 100, 3}, 0, 0},
        {100, 0, {1900, 7, 101, 3}, 3183, 0},
        {100, 0, {1000, 1000, 0, 1}, 3184, 0},
        {100, 0, {0, 8, 0, 0}, 3183, 0},
        {100, 0, {16, 8, -2, 0}, 3183, 0},
        {100, 0, {16, 0, 0, 0}, 3184, 0},
        {100, 0, {16, 8, 0, -2}, 3184, 0},
        {49, 0, {-16, 8, 0, 0}, 3183, 0},
    };
    // The totals are 2000 by 1000, and a start offset counts towards them: width 1900 at 100 ends
    // exactly at 2000 and passes, at 101 it ends at 2001 and gives 3183. For kind 49 with
    // subsample 1, width 1000 is no multiple of 32 and gives 3185 with step 32, while 1024 passes
    // that check and height 6 then fails against step 8. Failures against the totals carry step 0.
    for (const auto& c : cases) {
        const REGIONVERDICT verdict = CheckRegion(c.region, 2000, 1000, c.kind, c.subsample);
        EXPECT_EQ(verdict.Message, c.message) << "kind " << c.kind << " EH " << c.region.EH;
        EXPECT_EQ(verdict.Step, c.step) << "kind " << c.kind << " EH " << c.region.EH;
    }
}

TEST_F(SizePresetsTest, FirstLoadStoresTheDefaultPresetAndLaterLoadsReadTheStore)
{
    for (const int32_t kind : {50, 52, 60}) {
        const auto first = Load(kind, PRESETRULES::Dialog);
        const KINDSIZE sensor = CamKind::GetSensorSize(kind);
        const int32_t start = kind == 60 ? 0 : 8;
        ASSERT_EQ(first->Count, 1);
        EXPECT_EQ(first->Presets[0].EH, sensor.width);
        EXPECT_EQ(first->Presets[0].EV, sensor.height);
        EXPECT_EQ(first->Presets[0].EHS, start);
        EXPECT_EQ(first->Presets[0].EVS, start);
        uint32_t value = 0;
        CKeyStore fresh(m_Folder / "UserKeys.ini");
        EXPECT_TRUE(fresh.QueryDword(Key(kind, u"\\Size_00"), u"Buf", value));
        EXPECT_EQ(value, 10u);
        // Only the presence of Size is checked here; the number read is not compared.
        EXPECT_TRUE(fresh.QueryDword(Key(kind), u"Size", value));
        EXPECT_FALSE(fresh.KeyExists(Key(kind, u"\\Size_01")));
    }
    // Kind 14: the first load replaces its built-in list by the default;
    // from then on the built-in list is offered.
    EXPECT_EQ(Load(14, PRESETRULES::Dialog)->Count, 1);
    const auto zelt = Load(14, PRESETRULES::Dialog);
    ASSERT_EQ(zelt->Count, 3);
    EXPECT_EQ(zelt->Presets[1].EH, 320);
    EXPECT_EQ(zelt->Presets[1].EHS, 160);
    EXPECT_EQ(zelt->Presets[2].EVS, 196);
}

TEST_F(SizePresetsTest, StoredSelectionOutsideTheTableSelectsTheFirstPreset)
{
    StorePresets(60, 3, 2);
    EXPECT_EQ(Load(60, PRESETRULES::Dialog)->Select, 2);
    // Three presets allow selections 0 to 2, so 57 must fall back to 0 under both sets of rules.
    ASSERT_TRUE(m_Store.Write({{Key(60), {KEYVALUE::Dword(u"Size", 57)}}}));
    EXPECT_EQ(Load(60, PRESETRULES::Dialog)->Select, 0);
    EXPECT_EQ(Load(60, PRESETRULES::Popup)->Select, 0);
    // As a signed 32-bit number this is -1, which a comparison with Count alone would let through
    // as an index.
    ASSERT_TRUE(m_Store.Write({{Key(60), {KEYVALUE::Dword(u"Size", 0xFFFFFFFF)}}}));
    EXPECT_EQ(Load(60, PRESETRULES::Dialog)->Select, 0);
}

TEST_F(SizePresetsTest, KindsWithoutBuiltInListReadTheirStoredPresets)
{
    for (const int32_t kind : {104, 124}) {
        StorePresets(kind, 2, 1);
        const auto table = Load(kind, PRESETRULES::Dialog);
        ASSERT_EQ(table->Count, 2) << kind;
        EXPECT_EQ(table->Presets[1].EH, 32);
        EXPECT_EQ(table->Select, 1);
    }
}

TEST_F(SizePresetsTest, PopupMakesTheDefaultOnlyForAMissingKey)
{
    // Writing Size alone creates the kind's key without any preset below it. The popup then gives
    // an empty table, whereas kind 61, whose key was never written, gets the default preset.
    // Select is 0 in the empty table too, so Count has to be looked at before Presets[Select] is
    // used.
    ASSERT_TRUE(m_Store.Write({{Key(60), {KEYVALUE::Dword(u"Size", 0)}}}));
    const auto empty = Load(60, PRESETRULES::Popup);
    EXPECT_EQ(empty->Count, 0);
    EXPECT_EQ(empty->Select, 0);
    const auto fresh = Load(61, PRESETRULES::Popup);
    EXPECT_EQ(fresh->Count, 1);
    // The popup has no built-in lists: kind 14 shows what is stored.
    StorePresets(14, 2, 0);
    // The dialog's rules would offer the three built-in presets for this kind; a count of 2 can
    // only come from the stored ones.
    EXPECT_EQ(Load(14, PRESETRULES::Popup)->Count, 2);
}

TEST_F(SizePresetsTest, AFullTableReplacesItsLastPresetAndNeverStoresMore)
{
    StorePresets(60, SIZEPRESET_MAX, 0);
    auto table = Load(60, PRESETRULES::Dialog);
    ASSERT_EQ(table->Count, SIZEPRESET_MAX);
    // The return value is the index of the slot written. In a full table that is the last slot,
    // and Count stays as it was.
    EXPECT_EQ(AppendSizePreset(*table, {64, 64, 0, 0}), SIZEPRESET_MAX - 1);
    EXPECT_EQ(table->Count, SIZEPRESET_MAX);
    table->Select = SIZEPRESET_MAX - 1;
    // m_Camera still has kind 60 from the Load above, so this replaces the same presets.
    ASSERT_EQ(SaveSizePresets(m_Store, m_Camera, *table), 1);
    // A 101st sub-key in the store is never read.
    ASSERT_TRUE(m_Store.Write({{Key(60, u"\\Size_100"), {KEYVALUE::Dword(u"EH", 8)}}}));
    const auto again = Load(60, PRESETRULES::Dialog);
    EXPECT_EQ(again->Count, SIZEPRESET_MAX);
    // StorePresets gave this last slot width 16 * 100 = 1600, so 64 proves that the replacement
    // was saved.
    EXPECT_EQ(again->Presets[SIZEPRESET_MAX - 1].EH, 64);
    EXPECT_EQ(again->Select, SIZEPRESET_MAX - 1);
}

TEST_F(SizePresetsTest, ASaveThatCannotBeWrittenLeavesTheOldPresetsWhole)
{
    StorePresets(60, 3, 1);
    const std::string before = ReadFileBytes(m_Folder / "UserKeys.ini");
    auto table = Load(60, PRESETRULES::Dialog);
    // Forty more presets make the new content outgrow the 200 spare bytes allowed below, so the
    // save fails for lack of room.
    for (int32_t i = 0; i < 40; ++i)
        AppendSizePreset(*table, {8 * (i + 1), 8, 0, 0});
    // Valid among the 43 new presets but outside the three old ones. Had only the selection
    // reached the file, the last load would give 0 instead of 1.
    table->Select = 7;
    {
        // The limit ends with this block, so it covers the failing save and nothing after it.
        CFileSizeLimit limit(before.size() + 200);
        EXPECT_EQ(SaveSizePresets(m_Store, m_Camera, *table), 0);
    }
    EXPECT_EQ(ReadFileBytes(m_Folder / "UserKeys.ini"), before);
    const auto kept = Load(60, PRESETRULES::Dialog);
    EXPECT_EQ(kept->Count, 3);
    EXPECT_EQ(kept->Select, 1);
}

TEST_F(SizePresetsTest, SubsampleListsFollowTheKind)
{
    CCameraContext& kn58 = CameraOfKind(24);
    ASSERT_EQ(SubsampleLines(kn58, PRESETRULES::Dialog).size(), 2u);
    EXPECT_STREQ(SubsampleLines(kn58, PRESETRULES::Dialog)[1].Text, "1/2");
    EXPECT_EQ(SubsampleCodeForIndex(kn58, PRESETRULES::Dialog, 1), 1);
    EXPECT_EQ(SubsampleIndexOfCode(kn58, PRESETRULES::Dialog, 1), 1);
    EXPECT_EQ(SubsampleLines(kn58, PRESETRULES::Popup).size(), 1u);
    // An index past the end of the list gives code 0 instead of reading beyond the two lines.
    EXPECT_EQ(SubsampleCodeForIndex(kn58, PRESETRULES::Dialog, 5), 0);

    CCameraContext& kind25 = CameraOfKind(25);
    const auto lines25 = SubsampleLines(kind25, PRESETRULES::Popup);
    ASSERT_EQ(lines25.size(), 3u);
    EXPECT_STREQ(lines25[2].Text, "2x2 Binning");
    // Codes are not list positions: the third line, index 2, stands for code 17. Code that stores
    // or compares a choice has to convert it first.
    EXPECT_EQ(SubsampleCodeForIndex(kind25, PRESETRULES::Popup, 2), 17);
    EXPECT_EQ(SubsampleLines(CameraOfKind(96), PRESETRULES::Dialog).back().Code, 3);

    // Kind 74: the binning lines come from the sensor's mode.
    CCameraContext imx535;
    CSimJ5Camera* sim = InstallSimJ5(imx535, 74);
    imx535.m_Type = 74;
    EXPECT_EQ(SubsampleLines(imx535, PRESETRULES::Dialog).size(), 2u);
    // The list is built anew on each call, so the changed answer shows at once: two lines become
    // four.
    sim->SetAnswer("GetSensorModeCode", 3);
    const auto lines74 = SubsampleLines(imx535, PRESETRULES::Dialog);
    ASSERT_EQ(lines74.size(), 4u);
    EXPECT_EQ(lines74[3].Code, 18);
}

TEST_F(SizePresetsTest, HistogramRangeOfAColourMode)
{
    // The limits are 2^16 - 1, 2^12 - 1 and 2^14 - 1. The colour code counts only when the second
    // argument is 1; with 0 or 2 the same code 9 gives 255.
    EXPECT_EQ(HistogramMaxForColor(9, 1), 65535);
    EXPECT_EQ(HistogramMaxForColor(3, 1), 4095);
    EXPECT_EQ(HistogramMaxForColor(120, 1), 16383);
    EXPECT_EQ(HistogramMaxForColor(9, 0), 255);
    EXPECT_EQ(HistogramMaxForColor(9, 2), 255);
}

TEST_F(SizePresetsTest, StartupAppliesOnlyAPresetThatFitsTheCamera)
{
    CCameraContext& camera = CameraOfKind(60);
    const KINDSIZE sensor = CamKind::GetSensorSize(60);
    auto table = std::make_unique<SIZEPRESETS>();
    table->Presets[0] = DefaultSizePreset(camera);
    // Half the width at offset 8 stays inside the sensor. Preset 2 has the full width at the same
    // offset and so ends 8 columns beyond it, and preset 3 is empty.
    table->Presets[1] = {sensor.width / 2, 64, 8, 2};
    table->Presets[2] = {sensor.width, 64, 8, 2};
    table->Presets[3] = {0, 0, 0, 0};
    table->Count = 4;
    // The fitting preset goes first, so the camera holds its values when the other two are tried.
    // They must bring back preset 0, the default; leaving the camera unchanged would fail the
    // checks.
    for (const int32_t select : {1, 2, 3}) {
        table->Select = select;
        ApplyStartupPreset(camera, *table);
        const SIZEPRESET expected = select == 1 ? table->Presets[1] : table->Presets[0];
        EXPECT_EQ(camera.m_SizeEH, expected.EH) << select;
        EXPECT_EQ(camera.m_SizeEV, expected.EV) << select;
        EXPECT_EQ(camera.m_SizeEHS, expected.EHS) << select;
        EXPECT_EQ(camera.m_SizeEVS, expected.EVS) << select;
    }
}

TEST_F(SizePresetsTest, StartupAppliesEveryBuiltInSizeOfAConverterBox)
{
    CCameraContext& camera = CameraOfKind(129);
    auto table = std::make_unique<SIZEPRESETS>();
    const auto builtIn = BuiltInSizePresets(129);
    // The copy has no bound of its own: the built-in list must fit into Presets, and it needs at
    // least seven entries for Select 6 below.
    std::copy(builtIn.begin(), builtIn.end(), table->Presets);
    table->Count = int32_t(builtIn.size());
    table->Select = 6;
    ApplyStartupPreset(camera, *table);
    EXPECT_EQ(camera.m_SizeEH, 768);
    EXPECT_EQ(camera.m_SizeEV, 576);
}

TEST_F(SizePresetsTest, FormatNamesAndSizeLines)
{
    uint8_t subtype[16] = {};
    // The first letter goes into the lowest byte, which makes the code 0x32595559 for YUY2.
    SubtypeFromFourcc('Y' | 'U' << 8 | 'Y' << 16 | '2' << 24, subtype);
    char16_t name[8] = {};
    EXPECT_EQ(GetFormatName(subtype, name, 8), 1);
    EXPECT_EQ(std::u16string(name), u"YUY2");
    // Four letters need a fifth place for the terminating zero, so a buffer of 4 is refused.
    EXPECT_EQ(GetFormatName(subtype, name, 4), 0);
    const uint8_t zero[16] = {};
    EXPECT_EQ(GetFormatName(zero, name, 8), 0);
    EXPECT_EQ(SizeLineText({640, 480, 0, 0}), u"640 x 480");
    EXPECT_EQ(SizeLineText({640, 480, 0, 0}, u"YUY2"), u"640 x 480 - YUY2");
}

}  // namespace
