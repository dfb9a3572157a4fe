#include "platform/CameraDataFile.h"

#include "platform/AtomicFile.h"
#include "platform/CameraDataCache.h"
#include "platform/UserFolders.h"
#include "platform/WideText.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <time.h>
#include <utility>

namespace {

constexpr std::array<uint32_t, 256> MakeCrcTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// A hex number of 1 to 8 digits, with or without "0x".
bool ParseHex(std::string_view text, uint32_t& value)
{
    if (text.size() > 2 && text[0] == '0' && Lower(text[1]) == 'x')
        text.remove_prefix(2);
    if (text.empty() || text.size() > 8)
        return false;
    value = 0;
    for (const char c : text) {
        const char l = Lower(c);
        const int digit = l >= '0' && l <= '9' ? l - '0' : l >= 'a' && l <= 'f' ? l - 'a' + 10 : -1;
        if (digit < 0)
            return false;
        value = value * 16 + uint32_t(digit);
    }
    return true;
}

// A name as it is compared: lower case, and a number written as 0x<hex>.
std::string NormalName(std::string_view name)
{
    uint32_t number = 0;
    if (ParseHex(name, number)) {
        char text[16];
        std::snprintf(text, sizeof text, "0x%x", number);
        return text;
    }
    std::string lower(name);
    for (char& c : lower)
        c = Lower(c);
    return lower;
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// Splits a row into its two words; false unless there are exactly two.
bool SplitRow(std::string_view row, std::string_view& first, std::string_view& second)
{
    size_t gap = 0;
    while (gap < row.size() && !IsSpace(row[gap]))
        ++gap;
    first = row.substr(0, gap);
    second = Trim(row.substr(gap));
    for (const char c : second)
        if (IsSpace(c))
            return false;
    return !first.empty() && !second.empty();
}

// The file's last line and everything before it; false without a last line.
bool SplitLastLine(std::string_view text, std::string_view& rows, std::string_view& last)
{
    if (!text.empty() && text.back() == '\n')
        text.remove_suffix(1);
    if (text.empty())
        return false;
    const size_t newline = text.rfind('\n');
    const size_t start = newline == std::string_view::npos ? 0 : newline + 1;
    rows = text.substr(0, start);
    last = Trim(text.substr(start));
    return true;
}

bool ChecksumMatches(std::string_view rows, std::string_view last)
{
    std::string_view word, hex;
    uint32_t stored = 0;
    return SplitRow(last, word, hex) && NormalName(word) == "crc32" && ParseHex(hex, stored)
           && stored == CameraDataCrc32(rows);
}

// Each normal name and the first index that carries it: the names in one
// block of text, found through an open-addressed table of at least twice
// as many slots as names (a table has thousands of names, so a node per
// name would cost more than the file's parse).
struct NAMEINDEX {
    struct SLOT {
        uint32_t at = 0, size = 0;
        size_t index = SIZE_MAX;  // SIZE_MAX: empty
    };
    std::string names;
    std::vector<SLOT> slots;  // a power of two
};

std::string_view SlotName(const NAMEINDEX& index, const NAMEINDEX::SLOT& slot)
{
    return std::string_view(index.names).substr(slot.at, slot.size);
}

// The slot that holds name, or the empty one where it would go.
size_t SlotOf(const NAMEINDEX& index, std::string_view name)
{
    const size_t mask = index.slots.size() - 1;
    size_t at = std::hash<std::string_view>()(name) & mask;
    while (index.slots[at].index != SIZE_MAX && SlotName(index, index.slots[at]) != name)
        at = (at + 1) & mask;
    return at;
}

template <class T, class Name>
NAMEINDEX IndexNames(const std::vector<T>& entries, Name name)
{
    NAMEINDEX index;
    size_t slots = 2;
    while (slots < 2 * entries.size())
        slots *= 2;
    index.slots.resize(slots);
    index.names.reserve(entries.size() * 8);
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string normal = NormalName(name(entries[i]));
        NAMEINDEX::SLOT& slot = index.slots[SlotOf(index, normal)];
        if (slot.index != SIZE_MAX)
            continue;  // the first entry of a name is the one found
        slot = {uint32_t(index.names.size()), uint32_t(normal.size()), i};
        index.names += normal;
    }
    return index;
}

// The first index of a normal name, or SIZE_MAX.
size_t FindName(const NAMEINDEX& index, std::string_view name)
{
    return index.slots[SlotOf(index, name)].index;
}

// Takes one row: a hole it fills (once), or a given value it repeats.
CameraDataError TakeRow(std::string_view row, const NAMEINDEX& holes, const NAMEINDEX& given,
                        const CAMERADATAREQUEST& request, std::vector<uint32_t>& values, std::vector<bool>& filled)
{
    std::string_view nameText, valueText;
    uint32_t value = 0;
    if (!SplitRow(row, nameText, valueText) || !ParseHex(valueText, value))
        return CameraDataError::Syntax;
    const std::string name = NormalName(nameText);
    if (const size_t hole = FindName(holes, name); hole != SIZE_MAX) {
        if (filled[hole])
            return CameraDataError::Twice;
        filled[hole] = true;
        values[hole] = value;
        return CameraDataError::None;
    }
    if (const size_t g = FindName(given, name); g != SIZE_MAX)
        return request.given[g].value == value ? CameraDataError::None : CameraDataError::Contradicts;
    return CameraDataError::Unknown;
}

}  // namespace

const char* CameraDataErrorText(CameraDataError error)
{
    switch (error) {
    case CameraDataError::None:
        return "accepted";
    case CameraDataError::Missing:
        return "missing";
    case CameraDataError::TooLarge:
        return "too large, not a file or unreadable";
    case CameraDataError::Syntax:
        return "a row is not a name and a hex value";
    case CameraDataError::Checksum:
        return "the crc32 line is missing or wrong";
    case CameraDataError::Unknown:
        return "a row names no hole of the programme";
    case CameraDataError::Twice:
        return "a hole is filled twice";
    case CameraDataError::Unfilled:
        return "a hole is not filled";
    case CameraDataError::Contradicts:
        return "a row contradicts a value the programme gives";
    case CameraDataError::Shape:
        return "the rows are not of the list's length or lack rows it gives";
    }
    return "refused";
}

uint32_t CameraDataCrc32(std::string_view data)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (const char c : data)
        crc = kCrcTable[(crc ^ uint8_t(c)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Calls take(row) for each row that is not empty after its comment is cut;
// stops at the first error.
template <class Take>
CameraDataError ForEachRow(std::string_view text, Take&& take)
{
    if (text.size() > kMaxCameraDataFileBytes)
        return CameraDataError::TooLarge;
    std::string_view rows, last;
    if (!SplitLastLine(text, rows, last) || !ChecksumMatches(rows, last))
        return CameraDataError::Checksum;
    while (!rows.empty()) {
        const size_t newline = rows.find('\n');
        std::string_view row = rows.substr(0, newline);
        rows.remove_prefix(newline == std::string_view::npos ? rows.size() : newline + 1);
        row = Trim(row.substr(0, row.find('#')));
        if (row.empty())
            continue;
        const CameraDataError error = take(row);
        if (error != CameraDataError::None)
            return error;
    }
    return CameraDataError::None;
}

CameraDataError ParseCameraData(std::string_view text, const CAMERADATAREQUEST& request,
                                std::vector<uint32_t>& values)
{
    values.assign(request.holes.size(), 0);
    // Rows are matched by name in constant time: a table has thousands.
    const NAMEINDEX holes = IndexNames(request.holes, [](const std::string& hole) { return std::string_view(hole); });
    const NAMEINDEX given =
        IndexNames(request.given, [](const CAMERADATAREQUEST::GIVEN& g) { return std::string_view(g.name); });
    std::vector<bool> filled(request.holes.size(), false);
    const CameraDataError error = ForEachRow(
        text, [&](std::string_view row) { return TakeRow(row, holes, given, request, values, filled); });
    if (error != CameraDataError::None)
        return error;
    for (const bool f : filled)
        if (!f)
            return CameraDataError::Unfilled;
    return CameraDataError::None;
}

CameraDataError ParseCameraDataRows(std::string_view text, std::vector<CAMERADATAROW>& rows)
{
    rows.clear();
    const CameraDataError error = ForEachRow(text, [&rows](std::string_view row) {
        std::string_view nameText, valueText;
        CAMERADATAROW taken;
        if (!SplitRow(row, nameText, valueText) || !ParseHex(valueText, taken.value))
            return CameraDataError::Syntax;
        taken.name = NormalName(nameText);
        rows.push_back(std::move(taken));
        return CameraDataError::None;
    });
    if (error != CameraDataError::None)
        rows.clear();
    return error;
}

std::string CameraDataFileName(std::string_view model, std::string_view programme)
{
    return std::string(model) + "-" + std::string(programme) + ".txt";
}

namespace {

// The programme's file: the first folder that has one is the one (a bad
// file is not passed over). False with path set to the first folder's
// candidate when neither has it.
bool FindCameraDataFile(std::string_view model, std::string_view programme, std::string& path, struct stat& info)
{
    const std::string name = CameraDataFileName(model, programme);
    const std::string folders[] = {ToUtf8(GetDataFolder()) + "/ZorMeasure/camera-data/",
                                   ToUtf8(GetProgramFolder()) + "/camera-data/"};
    for (const std::string& folder : folders) {
        path = folder + name;
        if (::stat(path.c_str(), &info) == 0)
            return true;
    }
    path = folders[0] + name;
    return false;
}

int64_t Nanoseconds(const struct timespec& time)
{
    return int64_t(time.tv_sec) * 1000000000 + time.tv_nsec;
}

void ReportRefused(const std::string& path, CameraDataError error)
{
    std::fprintf(stderr, "camera data %s: %s; the programme is not sent\n", path.c_str(), CameraDataErrorText(error));
}

// Reads the programme's file (found: it is at path; else path is where it
// was first looked for) and hands its text to parse; one debug-log line
// when it is missing or refused.
template <class Parse>
bool LoadCameraDataText(bool found, const std::string& path, Parse&& parse)
{
    CameraDataError error = CameraDataError::Missing;
    if (found) {
        std::string text;
        error = ReadWholeFile(path, text, kMaxCameraDataFileBytes) ? parse(std::string_view(text))
                                                                   : CameraDataError::TooLarge;
    }
    if (error == CameraDataError::None)
        return true;
    ReportRefused(path, error);
    return false;
}

}  // namespace

bool StampCameraData(std::string_view model, std::string_view programme, CAMERADATASTAMP& stamp)
{
    // The file system stamps changes with the coarse clock: a change in the
    // tick that is running now may still come with the same times.
    struct timespec tick {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &tick);
    struct stat info {};
    stamp = CAMERADATASTAMP{};
    if (!FindCameraDataFile(model, programme, stamp.path, info))
        return false;
    stamp.device = uint64_t(info.st_dev);
    stamp.inode = uint64_t(info.st_ino);
    stamp.size = uint64_t(info.st_size);
    stamp.modifiedNs = Nanoseconds(info.st_mtim);
    stamp.changedNs = Nanoseconds(info.st_ctim);
    stamp.settled = std::max(stamp.modifiedNs, stamp.changedNs) < Nanoseconds(tick);
    return true;
}

void ReportCameraDataTooWide(std::string_view model, std::string_view programme, std::string_view hole,
                             uint32_t value)
{
    std::fprintf(stderr, "camera data %s: row %.*s: 0x%x is wider than its register; the programme is not sent\n",
                 CameraDataFileName(model, programme).c_str(), int(hole.size()), hole.data(), unsigned(value));
}

bool LoadCameraData(std::string_view model, std::string_view programme, const CAMERADATAREQUEST& request,
                    std::vector<uint32_t>& values)
{
    CCameraDataCache& cache = CCameraDataCache::Shared();
    CAMERADATASTAMP stamp;
    const bool found = StampCameraData(model, programme, stamp);
    if (found && cache.FindValues(stamp, request, values))
        return true;
    const bool loaded = LoadCameraDataText(
        found, stamp.path, [&](std::string_view text) { return ParseCameraData(text, request, values); });
    if (!loaded)
        values.clear();
    else if (found)
        cache.KeepValues(stamp, request, values);  // read after the stamp was taken
    return loaded;
}

bool LoadCameraDataRows(std::string_view model, std::string_view programme,
                        const std::function<CameraDataError(const std::vector<CAMERADATAROW>&)>& check,
                        std::vector<CAMERADATAROW>& rows)
{
    CCameraDataCache& cache = CCameraDataCache::Shared();
    CAMERADATASTAMP stamp;
    const bool found = StampCameraData(model, programme, stamp);
    bool loaded = false;
    if (found && cache.FindRows(stamp, rows)) {
        const CameraDataError error = check ? check(rows) : CameraDataError::None;
        loaded = error == CameraDataError::None;
        if (!loaded)
            ReportRefused(stamp.path, error);
    } else {
        loaded = LoadCameraDataText(found, stamp.path, [&](std::string_view text) {
            const CameraDataError error = ParseCameraDataRows(text, rows);
            if (error == CameraDataError::None && found)
                cache.KeepRows(stamp, rows);  // unchecked: each caller checks them; read after the stamp was taken
            return error != CameraDataError::None ? error : check ? check(rows) : CameraDataError::None;
        });
    }
    if (!loaded)
        rows.clear();
    return loaded;
}
