/*
 * Holds the fixed texts of the camera models and hands them out by kind. The row position is the
 * key: no row stores its kind, so GetCameraModelInfo simply indexes the array after a range check.
 * CCameraList walks the same rows to find USB2 cameras, taking the row number as the camera kind,
 * and uses the texts to match devices and to label entries. The data is constant, so callers share
 * it through references and no call order is needed.
 */
#include "camera/CameraModelTable.h"

// Rows must stay in the order of the CAMKIND codes; inserting or removing one in the middle would
// give every later kind the texts of its neighbour. The fourth text, a Windows service key, is
// filled only for rows 3-8, 11, 12, 17 and 22, the USB2 kinds among these rows, and stays empty
// for the others. The texts of a row do not follow one pattern: row 22 is shown as Q75REDE-KEZ but
// its device base name ends in Q75SWIRKEZ, so none can be derived from another.
const CAMERAMODELINFO g_CameraModelTable[CAMERA_MODEL_ROWS] = {
    {u"N/A", u"Software\\Zorvik\\N/A", u"N/A", u"", u""},  // 0
    {u"DirectShow Device", u"Software\\Zorvik\\RadUvaSdk", u"N/A", u"", u""},  // 1
    {u"USB2.0 - RADUVA-QK75REDE", u"Software\\Zorvik\\QK75REDE\\Camera_00", u"N/A", u"", u""},  // 2
    {u"USB2.0 - RADUVA-Y26ZELT", u"Software\\Zorvik\\RadUvaY26ZELTSdk\\Camera_00", u"Zorvik RADUVA-Y26ZELT", u"SYSTEM\\CurrentControlSet\\Services\\RadUvaY26ZELTDrv\\Enum", u"RUvoY26ZELT"},  // 3
    {u"USB2.0 - RADUVA-Y42ZELT", u"Software\\Zorvik\\RadUvaY42ZELTSdk\\Camera_00", u"Zorvik RADUVA-Y42ZELT", u"SYSTEM\\CurrentControlSet\\Services\\RadUvaY42ZELTDrv\\Enum", u"RUvoY42ZELT"},  // 4
    {u"USB2.0 - RADUVA-PK74ZELT", u"Software\\Zorvik\\RadUvaPK74ZELTSdk\\Camera_00", u"Zorvik RADUVA-PK74ZELT", u"SYSTEM\\CurrentControlSet\\Services\\RadUvaPK74ZELTDrv\\Enum", u"RUvoPK74ZELT"},  // 5
    {u"USB2.0 - RADUVA-Y42REDE", u"Software\\Zorvik\\RadUvaY42REDESdk\\Camera_00", u"Zorvik RADUVA-Y42REDE", u"SYSTEM\\CurrentControlSet\\Services\\RadUvaY42REDEDrv\\Enum", u"RUvoY42REDE"},  // 6
    {u"USB2.0 - RADUVA-RH24-KEZ", u"Software\\Zorvik\\RadUvaRH24KEZSdk\\Camera_00", u"Zorvik RADUVA-RH24-KEZ", u"SYSTEM\\CurrentControlSet\\Services\\RadUvaRH24KEZDrv\\Enum", u"RUvoRH24KEZ"},  // 7
    {u"USB2.0 - RADUVA-RH43-KEZ", u"Software\\Zorvik\\RadUvaRH43KEZSdk\\Camera_00", u"Zorvik RADUVA-RH43-KEZ", u"SYSTEM\\CurrentControlSet\\Services\\RadUvaRH43KEZDrv\\Enum", u"RUvoRH43KEZ"},  // 8
    {u"USB3.0 - RADUVA-Y54ZELT", u"Software\\Zorvik\\RadUvaY54ZELT3J5Sdk\\Camera_00", u"Y54ZELT", u"", u"Y54ZELT3J5"},  // 9
    {u"USB3.0 - RADUVA-Q87ZELT", u"Software\\Zorvik\\RadUvaQ87ZELT3J5Sdk\\Camera_00", u"Q87ZELT", u"", u"Q87ZELT3J5"},  // 10
    {u"USB2.0 - RADUVA-Y87UV-KEZ", u"Software\\Zorvik\\RadUvaY87UVKEZSdk\\Camera_00", u"Zorvik RADUVA-Y87UV-KEZ", u"SYSTEM\\CurrentControlSet\\Services\\RadUvaY87UVKEZDrv\\Enum", u"RUvoY87UVKEZ"},  // 11
    {u"USB2.0 - RADUVA-Y73UV-KEZ", u"Software\\Zorvik\\RadUvaY73UVKEZSdk\\Camera_00", u"Zorvik RADUVA-Y73UV-KEZ", u"SYSTEM\\CurrentControlSet\\Services\\RadUvaY73UVKEZDrv\\Enum", u"RUvoY73UVKEZ"},  // 12
    {u"USB3.0 - RADUVA-KP73UV", u"Software\\Zorvik\\RadUvaKP73UV3J5Sdk\\Camera_00", u"KP73UV", u"", u"KP73UV3J5"},  // 13
    {u"USB3.0 - RADUVA-Q57ZELT", u"Software\\Zorvik\\RadUvaQ57ZELT3J5Sdk\\Camera_00", u"Q57ZELT", u"", u"Q57ZELT3J5"},  // 14
    {u"USB3.0 - RADUVA-Y87REDE", u"Software\\Zorvik\\RadUvaY87REDE3J5Sdk\\Camera_00", u"Y87REDE", u"", u"Y87REDE3J5"},  // 15
    {u"USB3.0 - RADUVA-Q42REDE-TEC", u"Software\\Zorvik\\RadUvaQ42REDE3J5TECSdk\\Camera_00", u"Q42REDE-TEC", u"", u"Q42REDE3J5TEC"},  // 16
    {u"USB2.0 - RADUVA-PK74ZELT-TEC", u"Software\\Zorvik\\RadUvaPK74ZELTTECSdk\\Camera_00", u"Zorvik RADUVA-PK74ZELT-TEC", u"SYSTEM\\CurrentControlSet\\Services\\RadUvaPK74ZELTTECDrv\\Enum", u"RUvoPK74ZELTTEC"},  // 17
    {u"USB3.0 - RADUVA-Q26REDE", u"Software\\Zorvik\\RadUvaQ26REDE3J5Sdk\\Camera_00", u"Q26REDE", u"", u"Q26REDE3J5"},  // 18
    {u"USB3.0 - RADUVA-Q26REDE-TEC", u"Software\\Zorvik\\RadUvaQ26SWIRTEC3J5Sdk\\Camera_00", u"Q26REDE-TEC", u"", u"Q26REDE3J5TEC"},  // 19
    {u"USB3.0 - RADUVA-Q75REDE", u"Software\\Zorvik\\RadUvaQ75REDE3J5Sdk\\Camera_00", u"Q75REDE", u"", u"Q75REDE3J5"},  // 20
    {u"USB3.0 - RADUVA-Q75REDE-TEC", u"Software\\Zorvik\\RadUvaQ75SWIRTEC3J5Sdk\\Camera_00", u"Q75REDE-TEC", u"", u"Q75REDE3J5TEC"},  // 21
    {u"USB2.0 - RADUVA-Q75REDE-KEZ", u"Software\\Zorvik\\RadUvaQ75SWIRKEZSdk\\Camera_00", u"Zorvik RADUVA-Q75REDE-KEZ", u"SYSTEM\\CurrentControlSet\\Services\\RadUvaQ75SWIRKEZDrv\\Enum", u"RUvoQ75SWIRKEZ"},  // 22
    {u"USB3.0 - RADUVA-YP58UV", u"Software\\Zorvik\\RadUvaYP58UV3J5Sdk\\Camera_00", u"YP58UV", u"", u"YP58UV3J5"},  // 23
    {u"USB3.0 - RADUVA-KN58", u"Software\\Zorvik\\RadUvaKN583J5Sdk\\Camera_00", u"KN58", u"", u"KN583J5"},  // 24
    {u"USB3.0 - RADUVA-Y69UV", u"Software\\Zorvik\\RadUvaY69UV3J5Sdk", u"Y69UV", u"", u"Y69UV3J5"},  // 25
    {u"USB3.0 - RADUVA-Q73REDE", u"Software\\Zorvik\\RadUvaQ73REDE3J5Sdk\\Camera_00", u"Q73REDE", u"", u"Q73REDE3J5"},  // 26
    {u"USB3.0 - RADUVA-Q73REDE-TEC", u"Software\\Zorvik\\RadUvaQ73SWIRTEC3J5Sdk\\Camera_00", u"Q73REDE-TEC", u"", u"Q73REDE3J5TEC"},  // 27
    {u"USB3.0 - RADUVA-PK92-USB3-J5", u"Software\\Zorvik\\RadUvaPK92U3J5Sdk\\Camera_00", u"PK92", u"", u"PK92U3J5"},  // 28
    {u"USB3.0 - RADUVA-YP58-USB3", u"Software\\Zorvik\\RadUvaYP58U3J5Sdk", u"YP58-USB3", u"", u"YP58U3J5"},  // 29
    {u"USB3.0 - RADUVA-Y74REDE", u"Software\\Zorvik\\RadUvaY74REDE3J5Sdk\\Camera_00", u"Y74REDE", u"", u"Y74REDE3J5"},  // 30
    {u"USB3.0 - RADUVA-Y74REDE-TEC", u"Software\\Zorvik\\RadUvaY74SWIRTEC3J5Sdk\\Camera_00", u"Y74REDE-TEC", u"", u"Y74REDE3J5TEC"},  // 31
};

// Works for any number and never fails, so callers need no range check of their own. The reference
// points to static storage and stays valid after the call.
const CAMERAMODELINFO& GetCameraModelInfo(int32_t kind)
{
    // Empty initialisation zeroes the whole row, so its texts read as empty strings. That differs
    // from kind 0, whose row says N/A: an empty display name means the kind has no row at all.
    static const CAMERAMODELINFO kNoRow = {};
    // Kinds are valid well past this table, 141 being the highest, so a kind without a row is a
    // normal case and not an error. The test for negative values covers codes such as -1, which
    // would otherwise index before the array.
    if (kind < 0 || kind >= CAMERA_MODEL_ROWS)
        return kNoRow;
    return g_CameraModelTable[kind];
}
