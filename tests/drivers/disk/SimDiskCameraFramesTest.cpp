// The simulated disk camera keeps its frame between frames and stamps only
// the rows' sequence bytes: what it sends must stay the frame FrameBytes
// describes, whole or in marked halves, through size changes and a frame
// source that comes and goes.
#include "drivers/disk/DiskCameraLink.h"
#include "tests/drivers/disk/DiskCameraSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace zmtest;

namespace {

constexpr uint16_t kWidthRegister = 0x10;
constexpr uint16_t kHeightRegister = 0x11;

size_t WholeSectorsOf(size_t bytes)
{
    return (bytes + USB3DISK_SECTOR - 1) / USB3DISK_SECTOR * USB3DISK_SECTOR;
}

// A status read makes the frame; one image read takes each transfer.
std::vector<std::vector<uint8_t>> ReadFrame(IBlockDevice& port, size_t transferBytes, int32_t transfers)
{
    CAlignedBuffer status(USB3DISK_SECTOR);
    EXPECT_EQ(port.Read(USB3DISK_STATUS_OFFSET, status.Data(), status.Size()), BLOCKIO::Done);
    std::vector<std::vector<uint8_t>> sent;
    for (int32_t t = 0; t < transfers; ++t) {
        CAlignedBuffer image(transferBytes);
        EXPECT_EQ(port.Read(USB3DISK_IMAGE_OFFSET, image.Data(), image.Size()), BLOCKIO::Done);
        sent.emplace_back(image.Data(), image.Data() + image.Size());
    }
    return sent;
}

// The transfers frame `sequence` of the camera's present size goes out in.
std::vector<std::vector<uint8_t>> TransfersOf(const CSimDiskCamera& disk, uint32_t sequence)
{
    const std::vector<uint8_t> bytes = disk.FrameBytes(sequence);
    if (!disk.Model().halfTransfers)
        return {bytes};
    const size_t half = size_t(disk.FrameWidth()) * size_t(disk.FrameHeight()) / 2;
    const uint8_t tag = uint8_t(sequence % 16 << 4);
    std::vector<uint8_t> first = HalfTransfer(bytes.data(), half, tag);
    std::vector<uint8_t> second = HalfTransfer(bytes.data() + half, half, tag | 0x0F);
    first.resize(WholeSectorsOf(half), 0);
    second.resize(WholeSectorsOf(half), 0);
    return {first, second};
}

}  // namespace

TEST(SimDiskCameraFrames, EachFrameGoesOutAsFrameBytesDescribeIt)
{
    struct CASE {
        const char* name;
        int32_t width, height, rowBytes;
        bool twoOutputs, halves;
    };
    const CASE cases[] = {
        {"plain rows", 64, 48, 0, false, false},
        {"rows with fill after the pixels", 61, 9, 72, false, false},
        {"two outputs", 64, 48, 0, true, false},
        {"two outputs of an odd width", 7, 6, 0, true, false},
        {"two outputs in halves", 64, 48, 0, true, true},
        {"halves that end inside a row and a sector", 50, 41, 0, true, true},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        CDiskBench bench;
        SIMDISKMODEL model = SmallModel();
        model.width = c.width;
        model.height = c.height;
        model.rowBytes = c.rowBytes;
        model.twoOutputs = c.twoOutputs;
        model.halfTransfers = c.halves;
        model.freeRunning = true;
        model.registers16 = true;
        model.widthRegister = kWidthRegister;
        model.heightRegister = kHeightRegister;
        CSimDiskCamera& disk = bench.disks.AddCamera(DiskCameraModelOf(35)->pattern, model);
        std::unique_ptr<IBlockDevice> port = disk.Open(BLOCKACCESS::ReadShared);
        ASSERT_TRUE(port);
        const int32_t transfers = c.halves ? 2 : 1;
        auto next = [&](uint32_t sequence, const char* step) {
            const std::vector<std::vector<uint8_t>> expected = TransfersOf(disk, sequence);
            EXPECT_EQ(ReadFrame(*port, expected[0].size(), transfers), expected) << step;
        };
        next(1, "the first frame");
        next(2, "the second");
        // A smaller window from the next frame on, then the full frame again.
        disk.SetWord(kWidthRegister, uint16_t(c.width - 2));
        disk.SetWord(kHeightRegister, uint16_t(c.height - 1));
        next(3, "a smaller window");
        next(4, "the smaller window again");
        disk.SetWord(kWidthRegister, 0);
        next(5, "the full frame again");
        // A frame source's bytes in between, then the stamped rows again.
        disk.SetFrameSource([&](uint32_t sequence) {
            return std::vector<uint8_t>(size_t(c.width) * size_t(c.height), uint8_t(0xC0 + sequence));
        });
        next(6, "a frame source's frame");
        disk.SetFrameSource(nullptr);
        next(7, "the stamped rows after the source");
        // Stamps of more than one byte.
        for (uint32_t sequence = 8; sequence <= 260; ++sequence)
            next(sequence, "a later frame");
    }
}
