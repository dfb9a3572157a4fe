#pragma once
// Camera data files: the register values that a programme leaves open (its
// holes), supplied by whoever holds the hardware. One plain-text file per
// programme, "<model>-<programme>.txt", looked up in
// $XDG_DATA_HOME/ZorMeasure/camera-data/, then in camera-data/ beside the
// executable:
//
//   # a comment, from '#' to the end of the line
//   <hole> <value>          one row per hole, the value in hex
//   crc32 <hex>             the last line: CRC-32 of every byte before it
//
// A hole's name is the one the code gives it (a register address such as
// 0x2a, or a step such as step12 where one register is written many times);
// names are compared without regard to case, and hex may carry "0x".
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The largest camera data file read.
inline constexpr size_t kMaxCameraDataFileBytes = 256u << 10;

// What a programme asks of its file: the holes to fill, each exactly once,
// and the values the programme gives itself, which a row may repeat but not
// contradict.
struct CAMERADATAREQUEST {
    std::vector<std::string> holes;
    struct GIVEN {
        std::string name;
        uint32_t value;
        bool operator==(const GIVEN&) const = default;
    };
    std::vector<GIVEN> given;
    bool operator==(const CAMERADATAREQUEST&) const = default;
};

// Why a file was refused; None when it was accepted.
enum class CameraDataError {
    None,
    Missing,       // no file in either folder
    TooLarge,      // larger than kMaxCameraDataFileBytes, not a file, unreadable
    Syntax,        // a row that is not a name and a hex value
    Checksum,      // no crc32 last line, or a wrong one
    Unknown,       // a row naming neither a hole nor a given value
    Twice,         // a hole filled more than once
    Unfilled,      // a hole without a row
    Contradicts,   // a row that differs from a given value
    Shape,         // a list's rows are not of its length or lack its given rows
};
// A short English text for the debug log.
const char* CameraDataErrorText(CameraDataError error);

// The CRC-32 (as zlib's crc32) of data.
uint32_t CameraDataCrc32(std::string_view data);

// Checks a file's text against the request; on success values holds the
// value of each hole, in the request's order.
CameraDataError ParseCameraData(std::string_view text, const CAMERADATAREQUEST& request,
                                std::vector<uint32_t>& values);

// A register list kept whole in its file: the rows in file order, each a
// name (as compared: lower case, a number as 0x<hex>) and its value. The
// same address may come many times; what a list must hold is its caller's
// check.
struct CAMERADATAROW {
    std::string name;
    uint32_t value = 0;
};
// Checks size, checksum and row syntax; rows in file order.
CameraDataError ParseCameraDataRows(std::string_view text, std::vector<CAMERADATAROW>& rows);

// The file name of a programme's data: "<model>-<programme>.txt".
std::string CameraDataFileName(std::string_view model, std::string_view programme);

// Which file a programme's data is in and the state it was last seen in:
// two stamps are equal only when the file was not changed, replaced or
// moved in between. A stamp is settled when the file's last change came
// before the clock tick in which it was taken: a change within that tick
// could leave its times as they are, so only a settled stamp may vouch for
// data read before.
struct CAMERADATASTAMP {
    std::string path;
    uint64_t device = 0, inode = 0, size = 0;
    int64_t modifiedNs = 0, changedNs = 0;
    bool settled = false;
    bool operator==(const CAMERADATASTAMP& other) const
    {
        return path == other.path && device == other.device && inode == other.inode && size == other.size
               && modifiedNs == other.modifiedNs && changedNs == other.changedNs;
    }
};
// The stamp of the file that LoadCameraData would read; false when there is
// none (the stamp's path is then where it was first looked for).
bool StampCameraData(std::string_view model, std::string_view programme, CAMERADATASTAMP& stamp);

// A filled row whose value is wider than the register it goes to: one
// debug-log line naming the file and the row. The caller sends nothing of
// the programme, as for a file it refused.
void ReportCameraDataTooWide(std::string_view model, std::string_view programme, std::string_view hole,
                             uint32_t value);

// Finds, reads and checks the programme's file. On failure writes one line
// to the debug log naming the file and the reason, and returns false. What
// an unchanged file gave is kept for the next call (CCameraDataCache).
bool LoadCameraData(std::string_view model, std::string_view programme, const CAMERADATAREQUEST& request,
                    std::vector<uint32_t>& values);
// Finds, reads and parses a register list's file and checks its rows with
// check (None to accept); on failure as LoadCameraData, rows cleared.
bool LoadCameraDataRows(std::string_view model, std::string_view programme,
                        const std::function<CameraDataError(const std::vector<CAMERADATAROW>&)>& check,
                        std::vector<CAMERADATAROW>& rows);
