// Sector access through the descriptor reader, on disk-image files.
#include "platform/BlockDevice.h"
#include "platform/BlockDeviceList.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Every byte starts as 0x5A, so a sector that a test wrote, or one that changed by mistake, stands
// out when read back.
std::string MakeImage(const CTempFolder& folder, size_t bytes)
{
    const std::string path = folder / "disk.img";
    WriteFileBytes(path, std::string(bytes, '\x5A'));
    return path;
}

}  // namespace

TEST(BlockDevice, AlignedBuffersAreZeroedWholeSectors)
{
    // Small buffers come from the heap, frame-sized ones are mapped.
    for (const auto& [asked, size] : {std::pair{size_t(700), size_t(1024)}, std::pair{size_t(5000000), size_t(5000192)}}) {
        SCOPED_TRACE(asked);
        CAlignedBuffer buffer(asked);
        ASSERT_NE(buffer.Data(), nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.Data()) % BLOCK_BUFFER_ALIGN, 0u);
        // The size is rounded up to whole sectors of 512 bytes: 700 becomes 2 * 512 = 1024, and
        // 5000000 becomes 9766 * 512 = 5000192.
        EXPECT_EQ(buffer.Size(), size);
        EXPECT_EQ(std::count(buffer.Data(), buffer.Data() + buffer.Size(), 0), ptrdiff_t(size));
        // The last byte lies past what was asked for, so this write shows that the rounded part is
        // real, writable memory.
        buffer.Data()[size - 1] = 1;
    }
    EXPECT_EQ(CAlignedBuffer(0).Size(), 0u);
}

TEST(BlockDevice, SectorsRoundTripAndMisalignedCallsAreRefused)
{
    CTempFolder folder;
    const std::string path = MakeImage(folder, 8192);
    // The test keeps no copy of the descriptor, so closing it is up to the device.
    std::unique_ptr<IBlockDevice> device = AdoptBlockDescriptor(OpenBlockNode(path, O_RDWR), 512);
    ASSERT_TRUE(device);
    CAlignedBuffer sectors(1024);
    std::memset(sectors.Data(), 0x33, 1024);
    // Fills image bytes 1024 to 2047. The read below starts one sector earlier and ends one later,
    // at 512 to 2559, so index 512 of the buffer is the first written byte, 1535 the last, and 0
    // and 1536 lie in the untouched sectors on either side.
    EXPECT_EQ(device->Write(1024, sectors.Data(), 1024), BLOCKIO::Done);
    CAlignedBuffer back(2048);
    EXPECT_EQ(device->Read(512, back.Data(), 2048), BLOCKIO::Done);
    EXPECT_EQ(back.Data()[0], 0x5A);
    EXPECT_EQ(back.Data()[512], 0x33);
    EXPECT_EQ(back.Data()[1535], 0x33);
    EXPECT_EQ(back.Data()[1536], 0x5A);

    // Each row breaks one rule only: an offset off the sector grid, a length that is no whole
    // sector, a buffer address shifted by one byte, and a length of zero. All of them stay inside
    // the image and the buffer, so no range check can be what refuses them.
    const struct {
        uint64_t offset;
        size_t shift;
        size_t bytes;
    } refused[] = {{100, 0, 512}, {512, 0, 100}, {512, 1, 512}, {512, 0, 0}};
    for (const auto& c : refused) {
        EXPECT_EQ(device->Read(c.offset, back.Data() + c.shift, c.bytes), BLOCKIO::Failed) << c.offset << " " << c.bytes;
        EXPECT_EQ(device->Write(c.offset, back.Data() + c.shift, c.bytes), BLOCKIO::Failed) << c.offset;
    }
    // Beyond the end of the image.
    EXPECT_EQ(device->Read(8192, back.Data(), 512), BLOCKIO::Failed);
}

TEST(BlockDevice, ReadOnlyOpensDoNotWriteAndOtherSectorSizesAreRefused)
{
    CTempFolder folder;
    const std::string path = MakeImage(folder, 4096);
    const int fd = OpenBlockNode(path, O_RDONLY);
    EXPECT_EQ(LogicalSectorSize(fd), 512u);
    close(fd);
    std::unique_ptr<IBlockDevice> reader = AdoptBlockDescriptor(OpenBlockNode(path, O_RDONLY), 512);
    ASSERT_TRUE(reader);
    CAlignedBuffer sector(512);
    EXPECT_EQ(reader->Write(0, sector.Data(), 512), BLOCKIO::Failed);
    // The whole image is compared, since the failed result alone would not show that no byte was
    // written.
    EXPECT_EQ(ReadFileBytes(path), std::string(4096, '\x5A'));
    // The second argument is the sector size the caller expects; the image reports 512, so asking
    // for 4096 gives no device.
    EXPECT_FALSE(AdoptBlockDescriptor(OpenBlockNode(path, O_RDONLY), 4096));
    EXPECT_FALSE(AdoptBlockDescriptor(-1, 512));
    EXPECT_EQ(OpenBlockNode(folder / "missing.img", O_RDONLY), -1);
    // A pipe is a valid descriptor without sectors, and 0 is the answer for it.
    int pipeEnds[2] = {-1, -1};
    ASSERT_EQ(pipe(pipeEnds), 0);
    EXPECT_EQ(LogicalSectorSize(pipeEnds[0]), 0u);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
}

TEST(BlockDevice, TheListerOpensANodeReadOnlyButNeverAFileForWriting)
{
    CTempFolder folder;
    const std::string path = MakeImage(folder, 4096);
    const BLOCKDEVICE file = {"sdz", path, "ZORVIK", "USB3.0_QP32", "1.00", "1"};
    std::unique_ptr<IBlockDevice> shared = CBlockDeviceLister().OpenBlockDevice(file, BLOCKACCESS::ReadShared);
    ASSERT_TRUE(shared);
    CAlignedBuffer sector(512);
    EXPECT_EQ(shared->Read(0, sector.Data(), 512), BLOCKIO::Done);
    EXPECT_EQ(sector.Data()[0], 0x5A);
    // The same path that was just opened for reading is refused here, so the access asked for
    // decides, not the file.
    EXPECT_FALSE(CBlockDeviceLister().OpenBlockDevice(file, BLOCKACCESS::ReadWriteExclusive));
}
