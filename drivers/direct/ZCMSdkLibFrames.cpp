// The frame geometry of a USB2 camera, its buffers, the extraction of the
// active area and the hand-off of ring slots between writer and reader.
#include "drivers/direct/ZCMSdkLib.h"

#include "drivers/direct/kernels/Usb2RowKernels.h"
#include "imaging/CpuInfo.h"

#include <cstring>
#include <new>

namespace {

constexpr int32_t kDefaultRawWidth = 1339;
constexpr int32_t kDefaultOffsetX = 50;
constexpr int32_t kDefaultActiveWidth = 1280;
constexpr int32_t kDefaultRawLines = 1040;
constexpr int32_t kDefaultOffsetY = 10;
constexpr int32_t kDefaultActiveLines = 1028;
constexpr uint32_t kDefaultTimeoutMs = 3000;
constexpr int64_t kTransferBlock = 1024;

// Meant for an index at most one step past the end; a larger overshoot also becomes 0, not its
// remainder.
int32_t Wrap(int32_t index, int32_t count)
{
    return index >= count ? 0 : index;
}

}  // namespace

// The low byte carries the high bits of the sample, the bits from 8 up its low ones: Ten turns
// 0x0281 into 0x81 << 2 | 2 = 0x206, Twelve turns 0x0A5C into 0x5CA. Higher bits are dropped,
// except under Identity.
uint16_t Usb2Unpack(USB2_UNPACK rule, uint16_t word)
{
    switch (rule) {
    case USB2_UNPACK::Ten:
        return uint16_t(((word & 0xFF) << 2) | ((word >> 8) & 0x3));
    case USB2_UNPACK::Twelve:
        return uint16_t(((word & 0xFF) << 4) | ((word >> 8) & 0xF));
    case USB2_UNPACK::Identity:
        break;
    }
    return word;
}

// ---- geometry --------------------------------------------------------------------------------

void CZCMSdkLib::SetDefaultGeometry()
{
    m_GainRed = m_GainGreen = m_GainBlue = 1.0;
    m_BayerPhase = 0;
    m_TriggerMode = 0;
    m_Transfer16Bit = 0;
    m_ReadoutMode = 0;
    m_RawWidth = kDefaultRawWidth;
    m_OffsetX = kDefaultOffsetX;
    m_ActiveWidth = kDefaultActiveWidth;
    m_RawLines = kDefaultRawLines;
    m_OffsetY = kDefaultOffsetY;
    m_ActiveLines = kDefaultActiveLines;
    m_TransferTimeout = kDefaultTimeoutMs;
    m_Interlaced = 0;
}

// The defaults are restored before the index is tried, so a refused n has still reset the
// geometry, gains and modes.
int32_t CZCMSdkLib::SelectDevice(int32_t n)
{
    SetDefaultGeometry();
    if (SetDeviceIndex(n) != USB2_OK)
        return USB2_ERR_UNIT;
    SetTransfer16Bit(0);
    return USB2_OK;
}

int32_t CZCMSdkLib::SelectOpenableDevice(int32_t n)
{
    const int32_t selected = SelectDevice(n);
    if (selected != USB2_OK)
        return selected;
    CUsb2Session session(m_Unit);
    return session ? USB2_OK : USB2_ERR_FRAME;
}

// All argument checks come before FreeBuffers, so a refused geometry leaves the old one and its
// buffers in use. After USB2_ERR_MEMORY the new geometry is kept but there are no buffers.
int32_t CZCMSdkLib::SetGeometry(int32_t rawWidth, int32_t offsetX, int32_t activeWidth, int32_t rawLines,
                                int32_t offsetY, int32_t activeLines, int32_t ringCount)
{
    if (activeWidth < 1 || activeWidth > rawWidth || offsetX < 0 || int64_t(offsetX) + activeWidth > rawWidth)
        return USB2_ERR_WIDTH;
    if (rawLines < 1 || activeLines < 1 || int64_t(offsetY) + activeLines > rawLines)
        return USB2_ERR_LINES;
    // The active lines must begin inside the frame (the two-field first line
    // counts back from the end of the first field).
    if (offsetY < 0 || (m_Interlaced && int64_t(rawLines) + offsetY < activeLines))
        return USB2_ERR_WIDTH;
    // With one slot AdvanceWriter could only return the slot the reader holds; a second lets it
    // step aside.
    if (ringCount < 2)
        return USB2_ERR_GEOMETRY;
    FreeBuffers();
    KeepGeometry(rawWidth, offsetX, activeWidth, rawLines, offsetY, activeLines, ringCount);
    if (!MakeBuffers()) {
        FreeBuffers();
        return USB2_ERR_MEMORY;
    }
    WriteFrameSize();
    return USB2_OK;
}

void CZCMSdkLib::KeepGeometry(int32_t rawWidth, int32_t offsetX, int32_t activeWidth, int32_t rawLines,
                              int32_t offsetY, int32_t activeLines, int32_t ringCount)
{
    m_RawWidth = rawWidth;
    m_OffsetX = offsetX;
    m_ActiveWidth = activeWidth;
    m_RingCount = ringCount;
    m_FieldLines = rawLines;
    m_FieldOffsetY = offsetY;
    // With two fields the arguments count the lines of one field. For 520, 10 and 500 the frame
    // gets 520 + 10 + 500 = 1030 raw lines, offset 520 + 10 - 500 = 30 and 1000 active lines, so
    // it ends at the second field's last active line.
    if (m_Interlaced) {
        m_FieldActiveLines = activeLines;
        m_RawLines = rawLines + offsetY + activeLines;
        m_OffsetY = rawLines + offsetY - activeLines;
        m_ActiveLines = 2 * activeLines;
    } else {
        m_FieldActiveLines = activeLines;
        m_RawLines = rawLines;
        m_OffsetY = offsetY;
        m_ActiveLines = activeLines;
    }
    // The transfer stops after the last active line and is rounded up to whole blocks: with the
    // defaults 1339 * 1038 = 1389882 samples become 1358 * 1024 = 1390592.
    m_TransferPixels = int64_t(rawWidth) * (int64_t(m_OffsetY) + m_ActiveLines);
    m_RawPixels = int64_t(rawWidth) * m_RawLines;
    const int64_t rounded = (m_TransferPixels + kTransferBlock - 1) / kTransferBlock * kTransferBlock;
    // Zero marks a size that 32 bits cannot hold; MakeBuffers refuses it.
    m_TransferSize = rounded > int64_t(UINT32_MAX) ? 0 : uint32_t(rounded);
    m_RgbSize = int64_t(m_ActiveLines) * m_ActiveWidth * 3;
    // Room for two bytes a sample, so a slot fits both the 8-bit and the 16-bit transfer.
    m_RingSlotBytes = 2 * int64_t(m_TransferSize);
}

// Expects an empty ring, since slots are appended. On false some buffers may already exist, and
// the caller clears them with FreeBuffers.
bool CZCMSdkLib::MakeBuffers()
{
    if (m_TransferSize == 0)
        return false;
    m_pTransferBuffer = AllocateBuffer(2 * uint64_t(m_TransferSize));
    m_pRgbBuffer = m_pTransferBuffer ? AllocateBuffer(uint64_t(m_RgbSize)) : nullptr;
    if (!m_pRgbBuffer)
        return false;
    for (int32_t slot = 0; slot < m_RingCount; ++slot) {
        m_Ring.push_back(AllocateBuffer(uint64_t(m_RingSlotBytes)));
        if (!m_Ring.back())
            return false;
    }
    return true;
}

std::unique_ptr<uint8_t[]> CZCMSdkLib::AllocateBuffer(uint64_t bytes)
{
    // Cleared with one memset rather than value-initialised: instrumented
    // builds otherwise clear the ring's hundreds of megabytes byte by byte.
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[size_t(bytes)]);
    if (buffer)
        std::memset(buffer.get(), 0, size_t(bytes));
    return buffer;
}

void CZCMSdkLib::FreeBuffers()
{
    m_pTransferBuffer.reset();
    m_pRgbBuffer.reset();
    m_Ring.clear();
}

// rect holds left, top, right and bottom, ends included, counted from the active area's origin. It
// may reach past that area: with the defaults right may be 1288, as 50 + 1288 = 1338 is the last
// raw column.
int32_t CZCMSdkLib::CheckRoi(const int32_t rect[4]) const
{
    const int64_t width = int64_t(rect[2]) - rect[0] + 1;
    const int64_t height = int64_t(rect[3]) - rect[1] + 1;
    if (width < 1 || width > m_RawWidth || height < 1 || height > m_RawLines)
        return USB2_ERR_REGION;
    if (rect[0] < 0 || rect[1] < 0 || int64_t(m_OffsetX) + rect[2] >= m_RawWidth)
        return USB2_ERR_REGION;
    const int64_t lastSample = (int64_t(m_OffsetY) + rect[3]) * m_RawWidth + m_OffsetX + rect[2];
    return lastSample < m_TransferPixels ? USB2_OK : USB2_ERR_REGION;
}

int32_t CZCMSdkLib::GetBayerPhase() const
{
    // Bit 1 of the result is the parity of the column that comes first. Mirrored, that is the
    // region's last column: start 0 and width 1280 give 1279 & 1 = 1.
    const int32_t column = m_MirrorH ? (m_RoiX + m_RoiWidth - 1) & 1 : m_RoiX & 1;
    const int32_t line = m_MirrorV ? ((m_RoiY + m_RoiHeight - 1) & 1) == 0 : m_RoiY & 1;
    return (column << 1) | line;
}

uint64_t CZCMSdkLib::FrameBytes() const
{
    return uint64_t(m_TransferSize) * (m_Transfer16Bit ? 2 : 1);
}

// ---- extraction --------------------------------------------------------------------------------

void CZCMSdkLib::ExtractRows16(uint16_t* destination, const uint16_t* source, int64_t count) const
{
    const auto kernel = (m_CpuFeatures & CPU_AVX2) ? Usb2UnpackRowAvx2 : Usb2UnpackRowPlain;
    kernel(destination, source, count, int32_t(m_Unpack));
}

int32_t CZCMSdkLib::ExtractImage(void* destination, const void* source)
{
    for (int32_t line = 0; line < m_ActiveLines; ++line) {
        const int64_t from = (int64_t(m_OffsetY) + line) * m_RawWidth + m_OffsetX;
        const int64_t to = int64_t(line) * m_ActiveWidth;
        if (m_Transfer16Bit)
            ExtractRows16(static_cast<uint16_t*>(destination) + to, static_cast<const uint16_t*>(source) + from,
                          m_ActiveWidth);
        else
            std::memcpy(static_cast<uint8_t*>(destination) + to, static_cast<const uint8_t*>(source) + from,
                        size_t(m_ActiveWidth));
    }
    return USB2_OK;
}

int32_t CZCMSdkLib::ExtractInterlacedImage(void* destination, const void* source)
{
    const size_t sample = m_Transfer16Bit ? 2 : 1;
    const size_t lineBytes = size_t(m_ActiveWidth) * sample;
    for (int32_t line = 0; line < m_ActiveLines; ++line) {
        const int64_t field = line & 1 ? m_FieldLines : 0;
        const int64_t from = (field + m_FieldOffsetY + line / 2) * m_RawWidth + m_OffsetX;
        std::memcpy(static_cast<uint8_t*>(destination) + size_t(line) * lineBytes,
                    static_cast<const uint8_t*>(source) + size_t(from) * sample, lineBytes);
    }
    return USB2_OK;
}

void CZCMSdkLib::UnfoldDualTapLines(uint8_t* frame, uint8_t* rebuilt) const
{
    const int32_t pairs = m_ActiveWidth / 2;
    for (int32_t line = 0; line < m_ActiveLines; ++line) {
        uint8_t* row = frame + (int64_t(m_OffsetY) + line) * m_RawWidth + m_OffsetX;
        // Even samples run in from the left edge, odd ones from the right: a b c d e f becomes a c
        // e f d b, or b d f e c a when mirrored. It is built in rebuilt, which needs m_ActiveWidth
        // bytes, because writing into row would destroy samples not yet read.
        for (int32_t k = 0; k < pairs; ++k) {
            const uint8_t first = row[2 * k];
            const uint8_t second = row[2 * k + 1];
            rebuilt[k] = m_MirrorH ? second : first;
            rebuilt[m_ActiveWidth - 1 - k] = m_MirrorH ? first : second;
        }
        if (m_ActiveWidth & 1)
            rebuilt[pairs] = row[m_ActiveWidth - 1];
        std::memcpy(row, rebuilt, size_t(m_ActiveWidth));
    }
}

// ---- ring hand-off -------------------------------------------------------------------------------

int32_t CZCMSdkLib::AdvanceWriter(int32_t slot)
{
    std::lock_guard<std::mutex> lock(m_HandOff);
    int32_t next = Wrap(slot + 1, m_RingCount);
    // Steps over the slot the reader holds: of 4 slots, with the reader at 2, slot 1 is followed
    // by 3.
    if (next == m_Reader.load())
        next = Wrap(next + 1, m_RingCount);
    m_Writer.store(next);
    return next;
}

// Does not block: 1 is an error, which wins over a stop, 0 a stop, 2 nothing ready and 3 a slot to
// read.
int32_t CZCMSdkLib::WaitForFrame()
{
    if (m_ErrorFlag.load())
        return 1;
    if (m_StopFlag.load())
        return 0;
    // The lock is shared with AdvanceWriter, so the reader cannot move between that method's test
    // of m_Reader and its store of m_Writer.
    std::lock_guard<std::mutex> lock(m_HandOff);
    int32_t writer = m_Writer.load();
    const int32_t reader = m_Reader.load();
    if (writer < reader)
        writer += m_RingCount;
    if (writer - reader < 1)
        return 2;
    // The reader jumps to the slot just behind the writer, skipping those between: of 4 slots,
    // reader 3 and writer 1 give 1 + 4 = 5, then (5 - 1) % 4 = 0.
    m_Reader.store((writer - 1) % m_RingCount);
    return 3;
}
