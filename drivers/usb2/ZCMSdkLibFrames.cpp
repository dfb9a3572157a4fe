// The frame geometry of a USB2 camera, its buffers, the extraction of the
// active area and the hand-off of ring slots between writer and reader.
#include "drivers/usb2/ZCMSdkLib.h"

#include "drivers/usb2/kernels/Usb2RowKernels.h"
#include "imaging/CpuInfo.h"

#include <algorithm>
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

int32_t Wrap(int32_t index, int32_t count)
{
    return index >= count ? 0 : index;
}

// The sizes a geometry gives (for a two-field frame the arguments describe
// one field): the frame's lines, its first active line and active lines,
// the samples up to the last active line and that count rounded to whole
// blocks, and where the active area begins and ends (an active line may
// run on past the end of its raw line).
struct FRAMESIZES {
    int64_t rawLines, offsetY, activeLines;
    int64_t transferPixels, transferSize;
    int64_t windowFirst, windowEnd;
};

FRAMESIZES SizesOf(int32_t rawWidth, int32_t offsetX, int32_t activeWidth, int32_t rawLines, int32_t offsetY,
                   int32_t activeLines, bool fields)
{
    FRAMESIZES s;
    if (fields) {
        s.rawLines = int64_t(rawLines) + offsetY + activeLines;
        s.offsetY = int64_t(rawLines) + offsetY - activeLines;
        s.activeLines = 2 * int64_t(activeLines);
    } else {
        s.rawLines = rawLines;
        s.offsetY = offsetY;
        s.activeLines = activeLines;
    }
    s.transferPixels = int64_t(rawWidth) * (s.offsetY + s.activeLines);
    s.transferSize = (s.transferPixels + kTransferBlock - 1) / kTransferBlock * kTransferBlock;
    // The first field's first active line comes first, the last active line
    // of the frame (of the second field) last.
    s.windowFirst = int64_t(offsetY) * rawWidth + offsetX;
    s.windowEnd = (s.offsetY + s.activeLines - 1) * rawWidth + offsetX + activeWidth;
    return s;
}

}  // namespace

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

int32_t CZCMSdkLib::SetGeometry(int32_t rawWidth, int32_t offsetX, int32_t activeWidth, int32_t rawLines,
                                int32_t offsetY, int32_t activeLines, int32_t ringCount)
{
    if (activeWidth < 1 || activeWidth > rawWidth)
        return USB2_ERR_WIDTH;
    if (rawLines < 1 || activeLines < 1 || int64_t(offsetY) + activeLines > rawLines)
        return USB2_ERR_LINES;
    // The active lines must begin inside the frame (the two-field first line
    // counts back from the end of the first field).
    if (offsetY < 0 || (m_Interlaced && int64_t(rawLines) + offsetY < activeLines))
        return USB2_ERR_WIDTH;
    if (ringCount < 2)
        return USB2_ERR_GEOMETRY;
    // The active area may run past the end of each raw line (the x offset
    // counts on into the next line), but it begins inside the samples the
    // camera sends: never before the frame, never past the transfer.
    const FRAMESIZES sizes =
        SizesOf(rawWidth, offsetX, activeWidth, rawLines, offsetY, activeLines, m_Interlaced != 0);
    if (sizes.windowFirst < 0 || sizes.windowFirst >= sizes.transferSize)
        return USB2_ERR_WIDTH;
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
    m_FieldActiveLines = activeLines;
    const FRAMESIZES sizes =
        SizesOf(rawWidth, offsetX, activeWidth, rawLines, offsetY, activeLines, m_Interlaced != 0);
    m_RawLines = int32_t(sizes.rawLines);
    m_OffsetY = int32_t(sizes.offsetY);
    m_ActiveLines = int32_t(sizes.activeLines);
    m_TransferPixels = sizes.transferPixels;
    m_RawPixels = int64_t(rawWidth) * m_RawLines;
    m_TransferSize = sizes.transferSize > int64_t(UINT32_MAX) ? 0 : uint32_t(sizes.transferSize);
    m_WindowEnd = sizes.windowEnd;
    m_BufferSamples = std::max<int64_t>(m_TransferSize, m_WindowEnd);
    m_RgbSize = int64_t(m_ActiveLines) * m_ActiveWidth * 3;
    m_RingSlotBytes = 2 * m_BufferSamples;
}

bool CZCMSdkLib::MakeBuffers()
{
    if (m_TransferSize == 0)
        return false;
    m_pTransferBuffer = AllocateBuffer(uint64_t(m_RingSlotBytes));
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

FRAMEBUFFER CZCMSdkLib::AllocateBuffer(uint64_t bytes)
{
    if (bytes > SIZE_MAX)
        return FRAMEBUFFER();
    return FRAMEBUFFER(static_cast<uint8_t*>(std::calloc(std::max<size_t>(size_t(bytes), 1), 1)));
}

void CZCMSdkLib::KeepWindow(int32_t x, int32_t y, int32_t width, int32_t height)
{
    m_RoiX = x;
    m_RoiY = y;
    m_RoiWidth = width;
    m_RoiHeight = height;
}

void CZCMSdkLib::FreeBuffers()
{
    m_pTransferBuffer.reset();
    m_pRgbBuffer.reset();
    m_Ring.clear();
}

int32_t CZCMSdkLib::CheckRoi(const int32_t rect[4]) const
{
    return CheckRegion(rect, false);
}

int32_t CZCMSdkLib::CheckRegion(const int32_t rect[4], bool fields) const
{
    const int64_t width = int64_t(rect[2]) - rect[0] + 1;
    const int64_t height = int64_t(rect[3]) - rect[1] + 1;
    if (width < 1 || width > m_RawWidth || height < 1 || height > m_RawLines || rect[0] < 0 || rect[1] < 0)
        return USB2_ERR_REGION;
    // The lowest line read is the first output line's; the highest is the
    // last output line's, or with fields the last one from the second field.
    const int32_t lines = int32_t(height);
    int64_t last = SourceLine(rect[1], lines - 1, fields);
    if (fields && lines >= 2)
        last = std::max(last, SourceLine(rect[1], lines - 2, fields));
    const int64_t firstSample = SourceLine(rect[1], 0, fields) * m_RawWidth + m_OffsetX + rect[0];
    const int64_t lastSample = last * m_RawWidth + m_OffsetX + rect[2];
    return firstSample >= 0 && lastSample < m_BufferSamples ? USB2_OK : USB2_ERR_REGION;
}

int32_t CZCMSdkLib::GetBayerPhase() const
{
    const int32_t column = m_MirrorH ? (m_RoiX + m_RoiWidth - 1) & 1 : m_RoiX & 1;
    const int32_t line = m_MirrorV ? ((m_RoiY + m_RoiHeight - 1) & 1) == 0 : m_RoiY & 1;
    return (column << 1) | line;
}

uint64_t CZCMSdkLib::FrameBytes() const
{
    return uint64_t(m_TransferSize) * (m_Transfer16Bit ? 2 : 1);
}

void CZCMSdkLib::ClearPastTransfer(uint8_t* frame) const
{
    const int64_t transferred = int64_t(FrameBytes());
    const int64_t windowBytes = m_WindowEnd * (m_Transfer16Bit ? 2 : 1);
    if (frame && windowBytes > transferred)
        std::memset(frame + transferred, 0, size_t(windowBytes - transferred));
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
    const bool avx2 = (m_CpuFeatures & CPU_AVX2) != 0;
    for (int32_t line = 0; line < m_ActiveLines; ++line) {
        uint8_t* row = frame + (int64_t(m_OffsetY) + line) * m_RawWidth + m_OffsetX;
        if (avx2)
            Usb2UnfoldRowAvx2(row, rebuilt, m_ActiveWidth, m_MirrorH);
        else
            Usb2UnfoldRowPlain(row, rebuilt, m_ActiveWidth, m_MirrorH);
    }
}

// ---- ring hand-off -------------------------------------------------------------------------------

int32_t CZCMSdkLib::AdvanceWriter(int32_t slot)
{
    std::lock_guard<std::mutex> lock(m_HandOff);
    int32_t next = Wrap(slot + 1, m_RingCount);
    if (next == m_Reader.load())
        next = Wrap(next + 1, m_RingCount);
    m_Writer.store(next);
    return next;
}

int32_t CZCMSdkLib::WaitForFrame()
{
    // A failed run raises the error flag before the stop flag: with the stop
    // flag read first, a run that ended in error never answers as stopped.
    const bool stopped = m_StopFlag.load() != 0;
    if (m_ErrorFlag.load())
        return 1;
    if (stopped)
        return 0;
    std::lock_guard<std::mutex> lock(m_HandOff);
    int32_t writer = m_Writer.load();
    const int32_t reader = m_Reader.load();
    if (writer < reader)
        writer += m_RingCount;
    if (writer - reader < 1)
        return 2;
    m_Reader.store((writer - 1) % m_RingCount);
    return 3;
}
