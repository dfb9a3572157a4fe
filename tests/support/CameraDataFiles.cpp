/*
 * Builds the text of camera data files and writes them into a data folder of the test's own. The
 * builders walk the holes of a programme in order, fill each with a test value or with the word
 * the model prescribes, and pass the rows through CameraDataText, which adds the checksum.
 * CCameraDataHome stores the texts under the models' file names, and WriteEveryProgramme brings
 * the builders together for the whole set.
 */
#include "tests/support/CameraDataFiles.h"

#include "drivers/j5/sensors/SensorInitProgrammes.h"
#include "drivers/kez/KezCcdProgrammes.h"
#include "drivers/kez/KezCcdModelTable.h"
#include "drivers/kez/RadUvaQ75SWIRKEZSdk.h"
#include "drivers/kez/RadUvaRH24KEZSdk.h"
#include "drivers/kez/RadUvaRH43KEZSdk.h"
#include "drivers/kez/RadUvaYN47KEZSdk.h"
#include "platform/CameraDataFile.h"
#include "tests/support/TestPaths.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace zmtest {

std::string CameraDataText(const CameraDataRows& rows)
{
    std::string text;
    // Room for a name of up to 53 characters with a space, eight hex digits, the newline and the
    // closing zero; a longer row would be cut and lose its end.
    char line[64];
    for (const auto& [name, value] : rows) {
        std::snprintf(line, sizeof line, "%s %x\n", name.c_str(), value);
        text += line;
    }
    // The checked-in files, made with Python's zlib, check the CRC itself.
    std::snprintf(line, sizeof line, "crc32 %08x\n", CameraDataCrc32(text));
    // The checksum line joins the text only here, so the checksum covers the rows with their
    // newlines but not itself.
    return text + line;
}

std::string CameraDataFixture(const std::string& name)
{
    return ReadFileBytes(TestSupportDir() + "/camera-data/" + name);
}

CAMERADATASTAMP SettledCameraDataStamp(std::string_view model, std::string_view programme)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    CAMERADATASTAMP stamp;
    // The loop also ends when stamping fails or the five seconds are over, so callers must look at
    // settled in the stamp they get.
    while (StampCameraData(model, programme, stamp) && !stamp.settled && std::chrono::steady_clock::now() < end)
        std::this_thread::yield();
    return stamp;
}

// ---- the USB3-J5 heads ------------------------------------------------------------------------

CameraDataRows SensorProgrammeRows(std::span<const SENSORSTEP> steps, uint32_t value)
{
    CameraDataRows rows;
    for (const std::string& hole : SensorProgrammeHoles(steps))
        rows.emplace_back(hole, value);
    return rows;
}

// ---- the KEZ-board models ---------------------------------------------------------------------

uint16_t KezTestWord(size_t i)
{
    return uint16_t(0x4000 + i);
}

std::string KezTestSequencerText(size_t count, const std::vector<KEZGIVENWORD>& given, std::string (*name)(size_t),
                                 uint16_t (*hole)(size_t))
{
    CameraDataRows rows;
    for (size_t i = 0; i < count; ++i) {
        uint32_t value = hole(i);
        // The scan does not stop at a match, so the last entry for an index wins. In the QH28 file
        // hole 1 becomes 0x47FF, while hole 4 has no entry and keeps 0x4004.
        for (const KEZGIVENWORD& word : given) {
            if (word.index == i)
                value = word.value;
        }
        rows.push_back({name(i), value});
    }
    return CameraDataText(rows);
}

const std::vector<KEZGIVENWORD> kQH28Given = {
    {0, 0x439}, {1, 0x47FF}, {2, 0x619A}, {3, 0xFFFF}, {164, 0x6A85}, {165, 0x7D4A}, {166, 0x8070},
};
// The entries may stand in any order, since each hole is looked up by its index.
const std::vector<KEZGIVENWORD> kYH26Given = {
    {0, 0x3227}, {1, 0x0101}, {2, 0x0F25}, {3, 0x0808}, {134, 0x2C00},
    {10, 0x6060}, {11, 0x0A14}, {12, 0x6060}, {13, 0x0B14}, {14, 0x6060}, {15, 0x0C14}, {16, 0x6060}, {17, 0x0D14},
    {60, 0x0060}, {61, 0x0A14}, {62, 0x0060}, {63, 0x0B14}, {64, 0x0060}, {65, 0x0C14}, {66, 0x0060}, {67, 0x0D14},
};

std::string QH28SequencerText()
{
    // The count must reach past the highest given index, here 166, or that word would be left out
    // of the file.
    return KezTestSequencerText(167, kQH28Given, [](size_t i) { return KezWordByAddress(0x3D00, i); }, &KezTestWord);
}

std::string YH26SequencerText()
{
    return KezTestSequencerText(135, kYH26Given, &KezWordByStep, &KezTestWord);
}

uint32_t KezCcdTestValue(KEZCCDPATH path, uint32_t address)
{
    // For these addresses the xor stays within one byte and still differs from address to address:
    // 0x10 gives 0x4A here, but 0x31 by the general rule.
    if (path == KEZCCDPATH::QK43 && address < 256)
        return (address ^ 0x5A) & 0xFF;
    return address * 3 + 1;
}

std::string KezCcdTimingText(const KEZCCDMODEL& model, uint32_t changed, uint32_t changedValue)
{
    const KEZCCDPROGRAMMEDATA& programme = KezCcdProgramme(model.programme);
    CameraDataRows rows;
    for (size_t s = 0; s < programme.count; ++s) {
        const KEZCCDSTEP& step = programme.steps[s];
        // Only file steps have rows; each covers its addresses from first to last, both included.
        if (step.op != KEZCCD_FILE)
            continue;
        for (uint32_t address = step.first; address <= step.last; ++address) {
            uint32_t value = KezCcdTestValue(model.path, address);
            for (size_t g = 0; g < programme.givenCount; ++g) {
                if (programme.given[g][0] == address)
                    value = programme.given[g][1];
            }
            // Checked after the given words, so a changed row replaces even a prescribed value.
            if (address == changed)
                value = changedValue;
            rows.push_back({KezWordByAddress(address, 0), value});
        }
    }
    return CameraDataText(rows);
}

std::string KezRhProgrammeText(const KEZRHMODEL& row, void (*edit)(std::vector<uint32_t>&),
                               uint32_t firstSequencerValue)
{
    CameraDataRows rows;
    for (const uint32_t first : {0x8000u, 0x8800u}) {
        for (uint32_t address = first; address < first + 2048; ++address) {
            // Every fourth address has no row, which leaves 1536 rows for each block of 2048
            // addresses.
            if ((address & 3) == 3)
                continue;
            // The value repeats between the blocks: 0x8001 and 0x8801 both get 0x1001 unless a
            // given entry replaces it.
            uint32_t value = 0x1000 + (address & 0x7FF);
            for (size_t g = 0; g < row.firstSequencerCount; ++g) {
                if (row.firstSequencer[g][0] == address)
                    value = row.firstSequencer[g][1];
            }
            if (address == 0x8000 && firstSequencerValue != ~0u)
                value = firstSequencerValue;
            rows.push_back({KezWordByAddress(address, 0), value});
        }
    }
    std::vector<uint32_t> base;
    for (size_t t = 0; t < row.tellingCount; ++t)
        base.push_back(uint32_t(row.telling[t][0]) << 16 | row.telling[t][1]);
    // The telling rows come first and registers from 100 on fill the table up to two entries short
    // of baseEntries.
    for (uint32_t reg = 100; base.size() < row.baseEntries - 2; reg += 1) {
        if (reg != 62)
            base.push_back(reg << 16 | 7);
    }
    // With the register in the upper half, sorting orders the entries by register and then by
    // value. The edit runs afterwards and its result is not sorted again, so it can also put
    // entries out of order.
    std::sort(base.begin(), base.end());
    if (edit)
        edit(base);
    for (size_t s = 0; s < base.size(); ++s) {
        // The numbering starts one past the 3072 sequencer rows written above.
        const std::string step = KezWordByStep(3073 + s);
        rows.push_back({step + ".reg", base[s] >> 16});
        rows.push_back({step, base[s] & 0xFFFF});
    }
    return CameraDataText(rows);
}

// A list's writes, each step as its address and value rows.
std::string SensorListText(const std::vector<KEZNAMEDWRITE>& writes)
{
    CameraDataRows rows;
    for (size_t i = 0; i < writes.size(); ++i) {
        rows.push_back({KezWordByStep(i) + ".reg", writes[i].address});
        rows.push_back({KezWordByStep(i), writes[i].value});
    }
    return CameraDataText(rows);
}

std::string Q75StartupText(const std::array<KEZNAMEDWRITE, 10>& named, size_t count, uint32_t lastAddress)
{
    std::vector<KEZNAMEDWRITE> writes;
    for (size_t i = 0; i < count; ++i) {
        KEZNAMEDWRITE write{uint16_t(0x1000 + i), uint8_t(i)};
        // Writes 0 to 2 are the leading ones and 3 to 12 the named ones; a count below 13 drops
        // the named writes at the end. Beyond them the value is the index cut to a byte: write 300
        // goes to 0x112C with value 44.
        if (i < 3)
            write = CRadUvaQ75SWIRKEZSdk::kStartupLeading[i];
        else if (i - 3 < named.size())
            write = named[i - 3];
        writes.push_back(write);
    }
    // Zero means no change. Otherwise only the address of the last write is replaced and its value
    // stays, whether it is a test write or a prescribed one.
    if (lastAddress && count > 0)
        writes.back().address = uint16_t(lastAddress);
    return SensorListText(writes);
}

std::array<KEZNAMEDWRITE, 10> Q75Named()
{
    std::array<KEZNAMEDWRITE, 10> named;
    // The source list must not hold more than ten writes, as the copy does not check the size of
    // the array.
    std::copy(std::begin(CRadUvaQ75SWIRKEZSdk::kStartupNamed), std::end(CRadUvaQ75SWIRKEZSdk::kStartupNamed),
              named.begin());
    return named;
}

std::string WindowedStartupText(size_t count, const std::vector<KEZNAMEDWRITE>& named, uint32_t lastAddress)
{
    std::vector<KEZNAMEDWRITE> writes;
    // A count smaller than the named list cuts that list short; a larger one continues with test
    // writes, so with two named writes, write 2 goes to 0x302.
    for (size_t i = 0; i < count; ++i)
        writes.push_back(i < named.size() ? named[i] : KEZNAMEDWRITE{uint16_t(0x300 + i), uint8_t(i)});
    if (lastAddress && count > 0)
        writes.back().address = uint16_t(lastAddress);
    return SensorListText(writes);
}

// ---- the data folder ----------------------------------------------------------------------------

CCameraDataHome::CCameraDataHome() : m_Env("XDG_DATA_HOME", m_Home.Path())
{
    // m_Env takes its value from m_Home's path, so m_Home must stay declared before it in the
    // class.
    std::filesystem::create_directories(Folder());
}

void CCameraDataHome::Write(const std::string& name, const std::string& text) const
{
    WriteFileBytes(Folder() + "/" + name, text);
}

void CCameraDataHome::WriteSensorInitData() const
{
    Write("MT9F001-init.txt", CameraDataText(SensorProgrammeRows(Mt9f001InitProgramme(), 0)));
    Write("RH24-init.txt", CameraDataText(SensorProgrammeRows(Rh24InitProgramme(), 0)));
    // The three KAI heads share one programme, so one text serves all their files.
    const std::string kai = CameraDataText(SensorProgrammeRows(KaiInitProgramme(), 0));
    for (const char* model : {"NH32", "QP34", "NP48"})
        Write(CameraDataFileName(model, kSensorInitProgramme), kai);
}

void CCameraDataHome::WriteEveryProgramme() const
{
    WriteSensorInitData();
    Write("Y87REDE-console.txt", CameraDataText({{"code", 1234567}}));
    Write("QH28-KEZ-sequencer.txt", QH28SequencerText());
    Write("YH26-KEZ-sequencer.txt", YH26SequencerText());
    Write("Q75-KEZ-startup.txt", Q75StartupText(Q75Named()));
    for (const KEZRHMODEL* row : {&CRadUvaRH24KEZSdk::ModelRow(), &CRadUvaRH43KEZSdk::ModelRow()})
        Write(CameraDataFileName(row->model, "programme"), KezRhProgrammeText(*row));
    for (const KEZWINDOWEDMODEL* row : {&CRadUvaRP78KEZSdk::ModelRow(), &CRadUvaYN47KEZSdk::ModelRow()}) {
        Write(CameraDataFileName(row->model, CRadUvaRP78KEZSdk::kStartupProgramme),
              WindowedStartupText(row->startupWrites, {row->named, row->named + row->namedCount}));
    }
    // Tries each kind from 0 to 255 and skips those without a model, so a model added to the table
    // within that range gets its file without a change here.
    for (int32_t kind = 0; kind < 256; ++kind) {
        if (const KEZCCDMODEL* model = FindKezCcdModel(kind))
            Write(CameraDataFileName(model->model, "timing"), KezCcdTimingText(*model));
    }
}

}  // namespace zmtest
