// A USB2 camera's frame path driven by the input: a 24-byte header gives
// the geometry (line length, x offset, active width, lines, y offset,
// active lines, ring slots), the depth, field layout, mirrors, dual tap,
// colour, white balance and readout mode, the unpack rule and a region; the
// rest of the input, repeated, is the frame. SetGeometry must refuse what
// does not fit or build buffers that hold the transfer and the whole active
// area (whose lines may run on past their raw line); extraction must give
// each sample by the model's rule, 0 for a sample past the transfer, and
// write nothing past the active area; the dual-tap unfold only reorders a
// line; every conversion must stay
// inside its output and its source buffer (AddressSanitizer sees the
// reads), answering only its documented codes. Header byte 15, when not 0,
// also converts the frame as YCbCr 4:2:2 lines (1: the PK65's 4252-byte
// start and 1048-byte line tail; else that byte as both), which must never
// read past the frame.
#include "drivers/usb2/Usb2YuvFrame.h"
#include "tests/fuzz/Fx3FuzzBench.h"
#include "tests/support/FakeClock.h"
#include "tests/support/SimUsbBackend.h"
#include "tests/support/Usb2BareCamera.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kHeader = 24;
constexpr uint8_t kGuard = 0xA5;
constexpr size_t kGuardBytes = 64;
constexpr int32_t kMaxSide = 640;

enum : uint8_t {
    FLAG_WIDE = 1,
    FLAG_FIELDS = 2,
    FLAG_MIRROR_H = 4,
    FLAG_MIRROR_V = 8,
    FLAG_DUAL_TAP = 16,
    FLAG_COLOR = 32,
    FLAG_AUTO_WHITE = 64,
    FLAG_SIMPLE = 128,
};

int32_t U16(const uint8_t* b)
{
    return b[0] | b[1] << 8;
}

int32_t S16(const uint8_t* b)
{
    return int16_t(uint16_t(U16(b)));
}

// An output buffer with guard bytes behind `bytes`.
class CGuarded {
public:
    explicit CGuarded(size_t bytes) : m_Bytes(bytes), m_Data(bytes + kGuardBytes, kGuard) {}
    uint8_t* Data() { return m_Data.data(); }
    bool GuardKept() const
    {
        return std::all_of(m_Data.begin() + ptrdiff_t(m_Bytes), m_Data.end(), [](uint8_t b) { return b == kGuard; });
    }

private:
    size_t m_Bytes;
    std::vector<uint8_t> m_Data;
};

struct HEADER {
    int32_t rawWidth, offsetX, activeWidth, rawLines, offsetY, activeLines, ring;
    uint8_t flags;
    USB2_UNPACK unpack;
    uint8_t yuv;
    int32_t region[4];
};

HEADER ReadHeader(const uint8_t* b)
{
    HEADER h;
    h.rawWidth = U16(b) % (kMaxSide + 64);
    h.offsetX = S16(b + 2) % (kMaxSide + 64);
    h.activeWidth = U16(b + 4) % (kMaxSide + 64);
    h.rawLines = U16(b + 6) % (kMaxSide + 64);
    h.offsetY = S16(b + 8) % (kMaxSide + 64);
    h.activeLines = U16(b + 10) % (kMaxSide + 64);
    h.ring = b[12] % 5;
    h.flags = b[13];
    h.unpack = USB2_UNPACK(b[14] % 3);
    h.yuv = b[15];
    for (int i = 0; i < 4; ++i)
        h.region[i] = S16(b + 16 + 2 * i);
    return h;
}

void Configure(zmtest::CUsb2BareCamera& camera, const HEADER& h)
{
    camera.m_Interlaced = (h.flags & FLAG_FIELDS) ? 1 : 0;
    camera.m_ScanMode = camera.m_Interlaced ? 3 : 1;
    camera.m_Transfer16Bit = (h.flags & FLAG_WIDE) ? 1 : 0;
    camera.m_Unpack = h.unpack;
    camera.m_MirrorH = (h.flags & FLAG_MIRROR_H) ? 1 : 0;
    camera.m_MirrorV = (h.flags & FLAG_MIRROR_V) ? 1 : 0;
    camera.m_DualTap = (h.flags & FLAG_DUAL_TAP) ? 1 : 0;
    camera.m_ReadoutMode = (h.flags & FLAG_SIMPLE) ? 1 : 0;
    camera.m_RoiX = h.region[0];
    camera.m_RoiY = h.region[1];
    camera.m_RoiWidth = h.region[2];
    camera.m_RoiHeight = h.region[3];
    camera.m_BayerPhase = camera.GetBayerPhase();
    FuzzCheck(camera.m_BayerPhase >= 0 && camera.m_BayerPhase <= 3);
}

// The transfer buffer holds every sample SetGeometry promised, and the
// active area begins inside the transfer.
void CheckBuffers(const zmtest::CUsb2BareCamera& camera)
{
    FuzzCheck(camera.m_pTransferBuffer && camera.m_pRgbBuffer && int32_t(camera.m_Ring.size()) == camera.m_RingCount);
    FuzzCheck(camera.m_TransferSize % 1024 == 0 && int64_t(camera.m_TransferSize) >= camera.m_TransferPixels);
    FuzzCheck(camera.m_OffsetY >= 0);
    const int64_t firstLine = camera.m_Interlaced ? camera.m_FieldOffsetY : camera.m_OffsetY;
    const int64_t first = firstLine * camera.m_RawWidth + camera.m_OffsetX;
    FuzzCheck(first >= 0 && first < int64_t(camera.m_TransferSize));
    FuzzCheck(camera.m_WindowEnd == (int64_t(camera.m_OffsetY) + camera.m_ActiveLines - 1) * camera.m_RawWidth +
                                        camera.m_OffsetX + camera.m_ActiveWidth);
    FuzzCheck(camera.m_BufferSamples >= camera.m_WindowEnd &&
              camera.m_BufferSamples >= int64_t(camera.m_TransferSize));
    FuzzCheck(camera.m_RingSlotBytes == 2 * camera.m_BufferSamples);
    FuzzCheck(camera.m_TransferPixels >= int64_t(camera.m_RawWidth) * (camera.m_OffsetY + camera.m_ActiveLines));
    FuzzCheck(camera.m_RgbSize == int64_t(camera.m_ActiveWidth) * camera.m_ActiveLines * 3);
}

// The transfer's bytes from the input, stale bytes behind them (as a frame
// of the other depth leaves them), then what a frame read does to those.
void FillFrame(zmtest::CUsb2BareCamera& camera, const uint8_t* data, size_t size)
{
    const size_t bytes = size_t(camera.FrameBytes());
    uint8_t* frame = camera.m_pTransferBuffer.get();
    for (size_t i = 0; i < size_t(camera.m_RingSlotBytes); ++i)
        frame[i] = i >= bytes ? uint8_t(0xEE) : size > 0 ? data[i % size] : uint8_t(i);
    camera.ClearPastTransfer(frame);
}

// Each extracted sample is its source sample by the model's rule.
void CheckExtraction(zmtest::CUsb2BareCamera& camera)
{
    const bool wide = camera.m_Transfer16Bit != 0;
    const size_t sample = wide ? 2 : 1;
    const int64_t width = camera.m_ActiveWidth;
    CGuarded out(size_t(width * camera.m_ActiveLines) * sample);
    const uint8_t* frame = camera.m_pTransferBuffer.get();
    const bool fields = camera.m_Interlaced != 0;
    FuzzCheck((fields ? camera.ExtractInterlacedImage(out.Data(), frame) : camera.ExtractImage(out.Data(), frame)) ==
              USB2_OK);
    FuzzCheck(out.GuardKept());
    for (int64_t line = 0; line < camera.m_ActiveLines; ++line) {
        const int64_t raw = fields ? (line & 1 ? camera.m_FieldLines : 0) + camera.m_FieldOffsetY + line / 2
                                   : camera.m_OffsetY + line;
        for (int64_t x = 0; x < width; ++x) {
            const int64_t at = raw * camera.m_RawWidth + camera.m_OffsetX + x;
            const bool sent = at < int64_t(camera.m_TransferSize);
            if (!wide) {
                FuzzCheck(out.Data()[line * width + x] == frame[at]);
                FuzzCheck(sent || frame[at] == 0);
                continue;
            }
            uint16_t word, got;
            std::memcpy(&word, frame + 2 * at, 2);
            std::memcpy(&got, out.Data() + 2 * (line * width + x), 2);
            // Fields are copied as they came; progressive frames unpacked.
            FuzzCheck(got == (fields ? word : camera.ConvertPixel16(word)));
            FuzzCheck(sent || word == 0);
        }
    }
}

// Unfolding reorders the samples of each active line, nothing else.
void CheckUnfold(zmtest::CUsb2BareCamera& camera)
{
    if (!camera.m_DualTap || camera.m_Transfer16Bit)
        return;
    uint8_t* frame = camera.m_pTransferBuffer.get();
    std::vector<uint8_t> before(frame, frame + camera.m_RingSlotBytes);
    std::vector<uint8_t> line(size_t(camera.m_ActiveWidth));
    camera.UnfoldDualTapLines(frame, line.data());
    for (int64_t y = 0; y < camera.m_ActiveLines; ++y) {
        const size_t first = size_t((camera.m_OffsetY + y) * camera.m_RawWidth + camera.m_OffsetX);
        std::vector<uint8_t> a(before.begin() + ptrdiff_t(first), before.begin() + ptrdiff_t(first) + camera.m_ActiveWidth);
        std::vector<uint8_t> b(frame + first, frame + first + camera.m_ActiveWidth);
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        FuzzCheck(a == b);
    }
}

void CheckConversions(zmtest::CUsb2BareCamera& camera, const HEADER& h)
{
    const int32_t color = (h.flags & FLAG_COLOR) ? 1 : 0;
    const int32_t autoWhite = (h.flags & FLAG_AUTO_WHITE) ? 1 : 0;
    const uint8_t* frame = camera.m_pTransferBuffer.get();
    CGuarded whole(size_t(camera.m_RgbSize));
    const int32_t all = camera.m_Interlaced ? camera.ConvertToRgb(whole.Data(), frame, color, autoWhite)
                                            : camera.ConvertRoiToRgb24(whole.Data(), frame, color, autoWhite);
    FuzzCheck(all == USB2_OK || all == USB2_ERR_REGION);
    FuzzCheck(whole.GuardKept());

    const int64_t width = int64_t(h.region[2]) - h.region[0] + 1;
    const int64_t height = int64_t(h.region[3]) - h.region[1] + 1;
    const bool sized = width > 0 && height > 0 && width * height <= int64_t(kMaxSide) * kMaxSide * 4;
    CGuarded part(sized ? size_t(width * height * 3) : 0);
    const int32_t region = camera.m_Interlaced
                               ? camera.ConvertRegionToRgb(part.Data(), frame, color, autoWhite, h.region)
                               : camera.ConvertRoiToRgb24Ex(part.Data(), frame, color, autoWhite, h.region);
    FuzzCheck(region == USB2_OK || region == USB2_ERR_REGION);
    FuzzCheck(region == USB2_ERR_REGION || sized);
    FuzzCheck(part.GuardKept());
    FuzzCheck(camera.ConvertRoiToRgb24Ex(nullptr, frame, color, autoWhite, h.region) != USB2_OK);
}

void CheckYuv(zmtest::CUsb2BareCamera& camera, const HEADER& h)
{
    if (!h.yuv)
        return;
    USB2YUVFRAME source;
    source.frame = camera.m_pTransferBuffer.get();
    source.frameBytes = size_t(camera.FrameBytes());
    source.start = h.yuv == 1 ? 4252 : h.yuv;
    source.lineTail = h.yuv == 1 ? 1048 : h.yuv;
    source.width = camera.m_ActiveWidth;
    source.lines = camera.m_ActiveLines;
    CGuarded out(size_t(source.width) * size_t(source.lines) * 3);
    FuzzCheck(ConvertYuvFrameToBgr(source, out.Data(), h.flags & FLAG_COLOR) == 0);
    FuzzCheck(out.GuardKept());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kHeader)
        return 0;
    // No unit is ever selected: every command finds no device on this bus.
    static CFakeClock clock;
    static zmtest::CSimUsbBackend usb(clock);
    const HEADER h = ReadHeader(data);
    zmtest::CUsb2BareCamera camera("FUZZ");
    Configure(camera, h);
    const int32_t result = camera.SetGeometry(h.rawWidth, h.offsetX, h.activeWidth, h.rawLines, h.offsetY,
                                              h.activeLines, h.ring);
    FuzzCheck(result == USB2_OK || result == USB2_ERR_GEOMETRY || result == USB2_ERR_WIDTH ||
              result == USB2_ERR_LINES || result == USB2_ERR_MEMORY);
    if (result != USB2_OK) {
        FuzzCheck(!camera.m_pTransferBuffer || result == USB2_ERR_GEOMETRY || result == USB2_ERR_WIDTH ||
                  result == USB2_ERR_LINES);
        return 0;
    }
    CheckBuffers(camera);
    FillFrame(camera, data + kHeader, size - kHeader);
    CheckExtraction(camera);
    CheckUnfold(camera);
    CheckConversions(camera, h);
    CheckYuv(camera, h);
    return 0;
}
