// The camera-model table: its rows, typed here by hand, and the
// empty row of kinds that have none.
#include "camera/CameraModelTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Checks the camera-model table in three ways: the full texts of ten chosen rows, rules that hold
// over all rows, and the empty row returned for kinds outside the table. Every text is read
// through Field, which turns a fixed array of 64 units into a string ending at the first null, so
// unequal lengths show up as unequal strings. Taking the array by reference means a field of
// another size does not compile.
std::u16string Field(const char16_t (&field)[64])
{
    return std::u16string(field, std::char_traits<char16_t>::length(field));
}

// The texts stand in the order display name, registry key, friendly name, service key, device base
// name; the checks index them by that position.
struct ROWCASE {
    int32_t row;
    const char16_t* texts[5];
};

// Rows typed by hand.
const ROWCASE kRows[] = {
    {0, {u"N/A", u"Software\\Zorvik\\N/A", u"N/A", u"", u""}},
    {1, {u"DirectShow Device", u"Software\\Zorvik\\RadUvaSdk", u"N/A", u"", u""}},
    {2, {u"USB2.0 - RADUVA-QK75REDE", u"Software\\Zorvik\\QK75REDE\\Camera_00", u"N/A", u"", u""}},
    {7,
     {u"USB2.0 - RADUVA-RH24-KEZ", u"Software\\Zorvik\\RadUvaRH24KEZSdk\\Camera_00", u"Zorvik RADUVA-RH24-KEZ",
      u"SYSTEM\\CurrentControlSet\\Services\\RadUvaRH24KEZDrv\\Enum", u"RUvoRH24KEZ"}},
    {17,
     {u"USB2.0 - RADUVA-PK74ZELT-TEC", u"Software\\Zorvik\\RadUvaPK74ZELTTECSdk\\Camera_00",
      u"Zorvik RADUVA-PK74ZELT-TEC", u"SYSTEM\\CurrentControlSet\\Services\\RadUvaPK74ZELTTECDrv\\Enum",
      u"RUvoPK74ZELTTEC"}},
    {19,
     {u"USB3.0 - RADUVA-Q26REDE-TEC", u"Software\\Zorvik\\RadUvaQ26SWIRTEC3J5Sdk\\Camera_00", u"Q26REDE-TEC",
      u"", u"Q26REDE3J5TEC"}},
    {22,
     {u"USB2.0 - RADUVA-Q75REDE-KEZ", u"Software\\Zorvik\\RadUvaQ75SWIRKEZSdk\\Camera_00",
      u"Zorvik RADUVA-Q75REDE-KEZ", u"SYSTEM\\CurrentControlSet\\Services\\RadUvaQ75SWIRKEZDrv\\Enum",
      u"RUvoQ75SWIRKEZ"}},
    {25, {u"USB3.0 - RADUVA-Y69UV", u"Software\\Zorvik\\RadUvaY69UV3J5Sdk", u"Y69UV", u"", u"Y69UV3J5"}},
    {29, {u"USB3.0 - RADUVA-YP58-USB3", u"Software\\Zorvik\\RadUvaYP58U3J5Sdk", u"YP58-USB3", u"", u"YP58U3J5"}},
    {31,
     {u"USB3.0 - RADUVA-Y74REDE-TEC", u"Software\\Zorvik\\RadUvaY74SWIRTEC3J5Sdk\\Camera_00", u"Y74REDE-TEC",
      u"", u"Y74REDE3J5TEC"}},
};

}  // namespace

TEST(CameraModelTable, RowsHoldTheDocumentedTexts)
{
    for (const ROWCASE& c : kRows) {
        const CAMERAMODELINFO& row = g_CameraModelTable[c.row];
        EXPECT_EQ(Field(row.ModelDisplayName), c.texts[0]) << "row " << c.row;
        EXPECT_EQ(Field(row.RegistryKey), c.texts[1]) << "row " << c.row;
        EXPECT_EQ(Field(row.FriendlyName), c.texts[2]) << "row " << c.row;
        EXPECT_EQ(Field(row.ServiceEnumKey), c.texts[3]) << "row " << c.row;
        EXPECT_EQ(Field(row.DeviceBaseName), c.texts[4]) << "row " << c.row;
        // Compares addresses: the lookup must hand out the table's own row, not a copy.
        EXPECT_EQ(&GetCameraModelInfo(c.row), &row);
    }
}

TEST(CameraModelTable, EveryRowHasANameAndAKeyAndUsb2RowsADriverKey)
{
    // Works in both directions: a row listed here must have a service key, and a row not listed
    // must have none.
    const std::set<int32_t> usb2Rows = {3, 4, 5, 6, 7, 8, 11, 12, 17, 22};
    for (int32_t r = 0; r < CAMERA_MODEL_ROWS; ++r) {
        const CAMERAMODELINFO& row = g_CameraModelTable[r];
        EXPECT_FALSE(Field(row.ModelDisplayName).empty()) << "row " << r;
        // rfind with position 0 can match only at the start, so this tests for a prefix.
        EXPECT_EQ(Field(row.RegistryKey).rfind(u"Software\\Zorvik\\", 0), 0u) << "row " << r;
        EXPECT_EQ(!Field(row.ServiceEnumKey).empty(), usb2Rows.count(r) == 1) << "row " << r;
        // Every camera row from 3 on has a device base name.
        EXPECT_EQ(!Field(row.DeviceBaseName).empty(), r >= 3) << "row " << r;
    }
}

// Row 31 is filled and kind 32 already gives the empty row, which fixes the upper edge; negative
// and very large kinds must not index the table. The lookup returns a reference, so callers get
// empty texts to test for rather than a null.
TEST(CameraModelTable, KindsWithoutARowGetAnEmptyRow)
{
    for (int32_t kind : {-1, -1000, 32, 33, 75, 141, 142, 1 << 30}) {
        const CAMERAMODELINFO& row = GetCameraModelInfo(kind);
        EXPECT_TRUE(Field(row.ModelDisplayName).empty()) << "kind " << kind;
        EXPECT_TRUE(Field(row.RegistryKey).empty()) << "kind " << kind;
        EXPECT_TRUE(Field(row.FriendlyName).empty()) << "kind " << kind;
        EXPECT_TRUE(Field(row.ServiceEnumKey).empty()) << "kind " << kind;
        EXPECT_TRUE(Field(row.DeviceBaseName).empty()) << "kind " << kind;
    }
}
