// What a recording takes it gives back when it ends, whichever way it ends:
// finished, failed on a full disk, left open when its writer goes (a window
// closed, the program quitting) or refused at the opening. After a round of
// each that warms the media framework up, recordings of the same ending
// leave the process with the descriptors, threads and live MP4 pipelines
// it had.
#include "media/AviWriter.h"
#include "media/Mp4Writer.h"
#include "platform/WideText.h"
#include "tests/support/Await.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ProcessCounts.h"
#include "tests/support/Sanitized.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int32_t kWidth = 64;
constexpr int32_t kHeight = 48;
constexpr int32_t kFrames = 8;
constexpr int32_t kRecordings = 4;
// Room for the AVI header and a few frames, far too little for the MP4
// muxer's index: both fail on the first write past it.
constexpr size_t kFullDiskBytes = 48 * 1024;

enum class ENDING { Finished, FullDisk, LeftOpen, RefusedOpen };

struct RECORDINGCASE {
    const char* Name;
    bool Mp4;
    ENDING Ending;
};

std::ostream& operator<<(std::ostream& out, const RECORDINGCASE& c)
{
    return out << c.Name;
}

struct RESOURCES {
    size_t Descriptors = 0;
    size_t Threads = 0;
    uint32_t Pipelines = 0;
};

RESOURCES ResourcesNow()
{
    return {zmtest::OpenDescriptors(), zmtest::ProcessThreads(), CMp4Writer::LivePipelines()};
}

std::string Describe(const RESOURCES& before, const RESOURCES& after)
{
    std::ostringstream text;
    if (after.Descriptors != before.Descriptors)
        text << "open descriptors " << before.Descriptors << " -> " << after.Descriptors << "; ";
    if (after.Threads > before.Threads)
        text << "threads " << before.Threads << " -> " << after.Threads << "; ";
    if (after.Pipelines > before.Pipelines)
        text << "MP4 pipelines alive " << before.Pipelines << " -> " << after.Pipelines;
    return text.str();
}

class RecordingResourcesTest : public ::testing::TestWithParam<RECORDINGCASE> {
protected:
    // One recording of the case's kind that ends the case's way.
    void RecordOnce(int32_t number)
    {
        const RECORDINGCASE& c = GetParam();
        const std::string folder = c.Ending == ENDING::RefusedOpen ? m_Folder / "missing" : m_Folder.Path();
        const std::u16string path = FromUtf8(folder + "/r" + std::to_string(number) + (c.Mp4 ? ".mp4" : ".avi"));
        std::optional<zmtest::CFileSizeLimit> limit;
        if (c.Ending == ENDING::FullDisk)
            limit.emplace(kFullDiskBytes);
        if (c.Mp4)
            RecordMp4(path, c.Ending);
        else
            RecordAvi(path, c.Ending);
    }

    void RecordMp4(const std::u16string& path, ENDING ending)
    {
        auto writer = std::make_unique<CMp4Writer>();
        writer->SetFinishTimeoutMs(30000 * zmtest::kSanitizerSlowdown);
        const bool opened = writer->Open(path.c_str(), kWidth, kHeight, 30, 1000000, 0);
        ASSERT_EQ(opened, ending != ENDING::RefusedOpen);
        if (!opened)
            return;
        const std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4, 90);
        for (int32_t i = 0; i < kFrames; ++i)
            writer->WriteFrame(pixels.data(), kWidth * 4);
        if (ending == ENDING::LeftOpen)
            return;  // the writer goes with the recording open
        EXPECT_EQ(writer->Finalize(), ending == ENDING::Finished);
    }

    void RecordAvi(const std::u16string& path, ENDING ending)
    {
        auto writer = std::make_unique<CAviWriter>();
        writer->m_Width = kWidth;
        writer->m_Height = kHeight;
        writer->m_BitCount = 24;
        writer->m_Rate = 30;
        const bool opened = writer->Open(path.c_str()) != 0;
        ASSERT_EQ(opened, ending != ENDING::RefusedOpen);
        if (!opened)
            return;
        const std::vector<uint8_t> pixels(writer->FrameBytes(), 90);
        for (int32_t i = 0; i < kFrames; ++i)
            writer->WriteFrame(pixels.data());
        if (ending == ENDING::LeftOpen)
            return;
        writer->m_Rate = 3000;
        EXPECT_EQ(writer->Close() == 0, ending == ENDING::Finished);
    }

    CTempFolder m_Folder;
};

TEST_P(RecordingResourcesTest, EveryRecordingGivesBackItsDescriptorsThreadsAndPipeline)
{
    // The framework's own lasting threads and the first file's set-up.
    RecordOnce(0);
    if (HasFatalFailure())
        return;
    const RESOURCES before = ResourcesNow();
    for (int32_t i = 1; i <= kRecordings; ++i) {
        RecordOnce(i);
        if (HasFatalFailure())
            return;
    }
    // Streaming threads end just after the pipeline lets them go.
    RESOURCES after;
    const bool same = zmtest::Await(
        [&] {
            after = ResourcesNow();
            return after.Descriptors == before.Descriptors && after.Threads <= before.Threads &&
                   after.Pipelines <= before.Pipelines;
        },
        "the process as before the recordings");
    EXPECT_TRUE(same) << "after " << kRecordings << " recordings: " << Describe(before, after);
}

const RECORDINGCASE kCases[] = {
    {"Mp4Finished", true, ENDING::Finished},     {"Mp4FullDisk", true, ENDING::FullDisk},
    {"Mp4LeftOpen", true, ENDING::LeftOpen},     {"Mp4RefusedOpen", true, ENDING::RefusedOpen},
    {"AviFinished", false, ENDING::Finished},    {"AviFullDisk", false, ENDING::FullDisk},
    {"AviLeftOpen", false, ENDING::LeftOpen},    {"AviRefusedOpen", false, ENDING::RefusedOpen},
};

INSTANTIATE_TEST_SUITE_P(Endings, RecordingResourcesTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RECORDINGCASE>& info) { return info.param.Name; });

}  // namespace
