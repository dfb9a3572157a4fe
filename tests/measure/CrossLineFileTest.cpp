/*
 * Checks the storage of cross lines: those in a chain of measuring objects are written as slots of
 * 128 bytes, and loading turns the slots back into objects in a chain. Two tests go through real
 * files in a temporary folder, while others hand bytes straight to the loader. They cover which
 * objects are written, which slots are accepted, the order and values that come back, and the
 * limits put on stored values. The last test concerns the ids that a chain gives its objects.
 */
#include "measure/CrossLineFile.h"

#include "measure/MeasureChain.h"
#include "platform/WideText.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>
#include "tests/support/TestPaths.h"

namespace {

std::string Fixture(const char* name)
{
    return ReadFileBytes(TestDataDir() + "/" + name);
}

// The kind is set by hand on a plain base object, and (7, 7) differs from the first point of
// either fixture line.
CMeasureBase* NewObject(MEASUREKIND kind)
{
    auto* object = new CMeasureBase;
    object->m_Kind = kind;
    object->m_Points.Grow(10);
    object->m_Points[0] = {7.0, 7.0};
    return object;
}

// The two cross lines of crossline_two.dat, as the drawing tool makes them.
CMeasureBase* NewCrossLine(int which)
{
    CMeasureBase* line = NewObject(MK_CROSSLINE);
    line->m_Font = DefaultLabelFont();
    if (which == 0) {
        line->m_Points[0] = {120.5, 80.25};
        // A COLORREF keeps red in its low byte, so this is red and the 0xFF0000 below is blue.
        line->m_PenColor = 0x0000FF;
        line->m_PenWidth = 2;
        line->m_TextColor = 0x00FF00;
    } else {
        line->m_Points[0] = {-3.0, 1000.0};
        line->m_PenColor = 0xFF0000;
        line->m_PenWidth = 1;
        line->m_TextColor = 0x0000FF;
        // A negative height asks for the character height rather than the cell height, and weight
        // 700 is bold.
        line->m_Font = LOGFONTW{-20, 0, 0, 0, 700, 1, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, {}};
        CopyText(line->m_Font.lfFaceName, u"Arial");
    }
    return line;
}

// The walk moves the chain's current object. The pointers are borrowed and last only as long as
// the chain keeps the objects.
std::vector<const CMeasureBase*> Objects(CMeasureChain& chain)
{
    std::vector<const CMeasureBase*> objects;
    for (CMeasureBase* object = chain.MoveFirst(); object; object = chain.MoveNext())
        objects.push_back(object);
    return objects;
}

int32_t Load(const std::string& bytes, CMeasureChain& chain)
{
    return LoadCrossLines(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), chain);
}

}  // namespace

TEST(CrossLineFile, WritesCrossLinesAmongOtherObjects)
{
    CTempFolder folder;
    CMeasureChain chain;
    // Other kinds stand before, between and after the cross lines, so the file matches the fixture
    // only if they are all skipped.
    chain.Add(NewObject(MK_LINE));
    chain.Add(NewCrossLine(0));
    chain.Add(NewObject(MK_AREALINE));
    chain.Add(NewCrossLine(1));
    chain.Add(NewObject(MK_TEXT));
    const std::string path = folder / "ZorCrossline.dat";
    ASSERT_TRUE(WriteCrossLineFile(path, chain));
    EXPECT_EQ(ReadFileBytes(path), Fixture("crossline_two.dat"));
    EXPECT_EQ(chain.m_Current, chain.m_Tail);  // the walk ends on the last object

    CMeasureChain loaded;
    ReadCrossLineFile(path, loaded);
    const auto objects = Objects(loaded);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0]->m_Points[0].x, 120.5);
    EXPECT_EQ(objects[1]->m_Points[0].y, 1000.0);
    EXPECT_EQ(objects[1]->m_Font.lfWeight, 700);
    EXPECT_EQ(std::u16string(TextView(objects[1]->m_Font.lfFaceName)), u"Arial");
    // Ids are given out afresh on loading and must tell the two lines apart.
    EXPECT_NE(objects[0]->m_Id, objects[1]->m_Id);
    // The loader builds the drawing class, although the lines written here were plain base
    // objects: writing goes by m_Kind, not by the C++ type.
    EXPECT_NE(dynamic_cast<const CDrawCrossLine*>(objects[0]), nullptr);
}

TEST(CrossLineFile, OtherKindsLeaveAnEmptyFileAndNoObjectsNone)
{
    CTempFolder folder;
    const std::string path = folder / "ZorCrossline.dat";
    CMeasureChain chain;
    chain.Add(NewObject(MK_CIRCLE));
    ASSERT_TRUE(WriteCrossLineFile(path, chain));
    EXPECT_TRUE(std::filesystem::exists(path));
    // A chain that has objects but no cross line leaves a file of 0 bytes, unlike the chain
    // without objects below, which removes the file.
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    CMeasureChain loaded;
    ReadCrossLineFile(path, loaded);
    EXPECT_EQ(loaded.m_Count, 0);

    CMeasureChain empty;
    ASSERT_TRUE(WriteCrossLineFile(path, empty));  // an empty chain deletes the file
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(WriteCrossLineFile(path, empty));  // and a missing file is no error
}

TEST(CrossLineFile, ReaderTable)
{
    const struct {
        const char* file;
        int32_t added;
    } cases[] = {
        {"crossline_two.dat", 2},
        {"crossline_zero_slot.dat", 2},  // the first and the third slot
        {"crossline_130.dat", 0},        // not a multiple of 128
        {"crossline_damaged.dat", 2},    // only the unterminated face and the good slot
    };
    for (const auto& c : cases) {
        CMeasureChain chain;
        EXPECT_EQ(Load(Fixture(c.file), chain), c.added) << c.file;
        // The returned number must match what was really linked into the chain.
        EXPECT_EQ(chain.m_Count, c.added) << c.file;
        for (const CMeasureBase* object : Objects(chain)) {
            EXPECT_EQ(object->m_Kind, MK_CROSSLINE);
            EXPECT_EQ(object->m_CameraIndex, 0);
            // A length under 32 means a terminator lies inside the array, which must hold even for
            // the face stored without one.
            EXPECT_LT(TextLength(object->m_Font.lfFaceName, 32), 32u);
        }
    }
    CMeasureChain chain;
    EXPECT_EQ(Load(Fixture("crossline_zero_slot.dat"), chain), 2);
    // The zero slot is passed over without ending the read, so the third slot's line becomes the
    // second object.
    EXPECT_EQ(Objects(chain)[1]->m_Points[0].x, -3.0);
    // A null pointer adds nothing even with the length of a whole slot.
    EXPECT_EQ(LoadCrossLines(nullptr, 128, chain), 0);
}

// A file of 131,072 cross lines, near the reader's limit, opens in order
// with every value (and in linear time: see the records_load benchmark).
TEST(CrossLineFile, AFullFileOpensWholeAndInOrder)
{
    // At 128 bytes a slot this makes 16,777,216 bytes.
    constexpr int32_t kLines = 131072;
    CMeasureChain source;
    for (int32_t i = 0; i < kLines; ++i) {
        CMeasureBase* line = NewObject(MK_CROSSLINE);
        // Both coordinates are exact in a double, so they can be compared for equality after the
        // round trip.
        line->m_Points[0] = {double(i), -0.5 * i};
        line->m_PenWidth = 1 + i % 20;
        source.Add(line);
    }
    const std::string bytes = StoreCrossLines(source);
    ASSERT_EQ(bytes.size(), size_t(kLines) * sizeof(CROSSLINESLOT));
    CMeasureChain chain;
    ASSERT_EQ(Load(bytes, chain), kLines);
    int32_t i = 0;
    uint32_t lastId = 0;
    // Follows the links directly, which leaves the chain's current object alone.
    for (const CMeasureBase* object = chain.m_Head; object; object = object->m_Next, ++i) {
        ASSERT_EQ(object->m_Points[0].x, double(i));
        ASSERT_EQ(object->m_Points[0].y, -0.5 * i);
        ASSERT_EQ(object->m_PenWidth, 1 + i % 20);
        // Ids that rise strictly from 0 are all nonzero and distinct, which one pass can prove
        // without a set.
        ASSERT_GT(object->m_Id, lastId);
        lastId = object->m_Id;
    }
    EXPECT_EQ(i, kLines);
}

TEST(CrossLineFile, PenWidthsAndFontHeightsComeWithinTheDrawingRanges)
{
    CMeasureChain source;
    source.Add(NewCrossLine(0));
    source.m_Head->m_PenWidth = -7;
    // This is -1073741824; loading bounds the size to 1000 and keeps the sign, while the pen width
    // of -7 becomes 1.
    source.m_Head->m_Font.lfHeight = -1 << 30;
    CMeasureChain chain;
    ASSERT_EQ(Load(StoreCrossLines(source), chain), 1);
    EXPECT_EQ(chain.m_Head->m_PenWidth, 1);
    EXPECT_EQ(chain.m_Head->m_Font.lfHeight, -1000);
}

// Ids stay unique when objects with ids of their own are linked in, and
// the counter never gives 0 nor an id in use when it goes round.
TEST(MeasureChainIds, NewIdsPassOverIdsInUse)
{
    CMeasureChain chain;
    CMeasureBase* copied = NewObject(MK_CROSSLINE);
    copied->m_Id = 3;
    // Linking the object in this way keeps its id 3, whereas Add gives each object a new one.
    chain.InsertAfterCurrent(copied);
    std::vector<uint32_t> ids;
    for (int i = 0; i < 4; ++i)
        ids.push_back(chain.Add(NewObject(MK_CROSSLINE)) ? chain.m_Current->m_Id : 0);
    // The counter gives 1 and 2, finds 3 taken and goes on with 4 and 5.
    EXPECT_EQ(ids, (std::vector<uint32_t>{1, 2, 4, 5}));
}
