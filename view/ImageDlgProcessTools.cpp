// CImageDlg: what each processed frame gives the tool windows: the focus
// value, the display histogram and the samples of the line profiles; and
// what the frame processor shows in the image-settings dialog. Any thread;
// the tool windows and the dialog are updated by queued calls.
#include "view/ImageDlg.h"

#include "app/ZurazuzApp.h"
#include "imaging/Binarize.h"
#include "imaging/ImageStats.h"
#include "platform/ThreadCall.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numeric>
#include <shared_mutex>
#include <utility>
#include <vector>

namespace {

constexpr double kFocusAreaStart = 0.3;
constexpr double kFocusAreaEnd = 0.7;
constexpr int32_t kHistogramScale = 100;  // counts shown per unit
constexpr int32_t kGreyBins = 256;

// One sample of a profile line at picture row y, column x.
PROFILESAMPLE SampleAt(const CDibImage& image, int32_t x, int32_t y, int32_t shift16)
{
    PROFILESAMPLE sample;
    const uint8_t* row = image.PictureRow(y);
    if (image.m_BitCount == 8) {
        sample.Value = row[x];
    } else if (image.m_BitCount == 16) {
        sample.Value = uint16_t(reinterpret_cast<const uint16_t*>(row)[x] >> shift16);
    } else {
        const uint8_t* pixel = row + ptrdiff_t(x) * image.BytesPerPixel();
        sample.B = pixel[0];
        sample.G = pixel[1];
        sample.R = pixel[2];
        sample.Value = uint16_t((59 * sample.G + 30 * sample.R + 11 * sample.B) / 100);
    }
    return sample;
}

// Samples one placed line of image into entry's samples; false when the line
// has no end yet. The ends are read under the entry's lock: the user moves
// them on the user-interface thread while frames are sampled.
bool SampleLine(PROFILEENTRY& entry, const CDibImage& image, int32_t flip, int32_t dataBits, int32_t shift16)
{
    std::lock_guard lock(entry.Lock);
    if (entry.x1 == -1 || entry.y1 == -1)
        return false;
    const double dx = entry.x1 - entry.x0;
    const double dy = entry.y1 - entry.y0;
    const double angle = std::atan2(dy, dx);
    const int32_t steps = int32_t(std::sqrt(dx * dx + dy * dy));
    const double cosine = std::cos(angle);
    const double sine = flip ? -std::sin(angle) : std::sin(angle);
    const double startY = flip ? image.m_Height - entry.y0 - 1 : entry.y0;
    entry.DataBits = dataBits;
    entry.Samples.assign(size_t(std::max(steps, 0)), PROFILESAMPLE{});
    for (int32_t i = 0; i < steps; ++i) {
        const double x = entry.x0 + i * cosine;
        const double y = startY + i * sine;
        if (x >= 0 && x < image.m_Width && y >= 0 && y < image.m_Height)
            entry.Samples[size_t(i)] = SampleAt(image, int32_t(x), int32_t(y), shift16);
    }
    return true;
}

}  // namespace

void CImageDlg::ToolsTakeFrame(const CDibImage& image)
{
    UpdateFocusValue(&image);
    ComputeDisplayHistogram(&image);
}

void CImageDlg::ToolsTakeFinishedFrame(const CDibImage& tones, const CDibImage& still)
{
    FeedMultiFocus(&tones);
    UpdateProfiles(&still, 0);
}

void CImageDlg::ShowImageSettings(const int32_t* ids, const int32_t* values, int32_t count)
{
    std::array<std::pair<int32_t, int32_t>, 4> shown = {};
    for (int32_t i = 0; i < count && i < 4; ++i)
        shown[i] = {ids[i], values[i]};
    PostToObjectThread(this, [shown, count] {
        for (int32_t i = 0; i < count && i < 4; ++i)
            SetDlgItemInt(g_pImageSetDlg.data(), shown[i].first, shown[i].second);
    });
}

void CImageDlg::RepublishFrameSettings(CCameraContext& camera)
{
    PostToObjectThread(this, [&camera] { camera.PublishFrameSettings(); });
}

void CImageDlg::InvalidateTool(QPointer<QWidget>* tool)
{
    PostToObjectThread(this, [tool] {
        if (QWidget* window = tool->data())
            window->update();
    });
}

int32_t CImageDlg::UpdateProfiles(const CDibImage* image, int32_t flip)
{
    if (!image || image->IsEmpty())
        return 1;
    CCameraContext& camera = theApp.m_Camera[m_CameraIndex & 1];
    int32_t dataBits = 8;
    int32_t shift16 = 0;
    bool any = false;
    bool depthRead = false;
    {
        std::shared_lock list(theApp.m_ProfileList.m_Lock);
        const int32_t count = theApp.m_ProfileList.Count();
        for (int32_t i = 0; i < count; ++i) {
            PROFILEENTRY* entry = theApp.m_ProfileList.At(i);
            if (!entry || entry->Frozen.load())
                continue;
            if (image->m_BitCount == 16 && !depthRead) {
                depthRead = true;
                dataBits = camera.GetDataBitDepth();
                if (camera.IsJ5Kind() && camera.m_CaptureMode.load() != CAPTURE_STILL)
                    shift16 = std::clamp(16 - dataBits, 0, 15);
            }
            any = SampleLine(*entry, *image, flip, dataBits, shift16) || any;
        }
    }
    // The profile windows repaint on the user-interface thread; one request
    // stands for every frame until it has run.
    if (any && m_ProfilesPending.exchange(1) == 0) {
        PostToObjectThread(this, [this] {
            m_ProfilesPending.store(0);
            std::shared_lock list(theApp.m_ProfileList.m_Lock);
            for (int32_t i = 0; i < theApp.m_ProfileList.Count(); ++i)
                if (PROFILEENTRY* entry = theApp.m_ProfileList.At(i); entry && entry->Window)
                    entry->Window->update();
        });
    }
    return 1;
}

int32_t CImageDlg::UpdateFocusValue(const CDibImage* image)
{
    if (!g_FocusMeterOn.load() || theApp.m_ActiveCamera != m_CameraIndex || !image || image->IsEmpty())
        return 0;
    // The grey picture: 16-bit samples as the window shows them (the data
    // bits and alignment of the window's picture), colour by its brightness.
    const CDibImage* grey = image;
    CDibImage work;
    if (image->m_BitCount != 8) {
        if (!work.CreateMemory(image->m_Width, image->m_Height, 8))
            return 0;
        if (image->m_BitCount == 16)
            ReduceToShown(work, *image);
        else
            work.ApplyOperation(ImgConvertFromRgb, image);
        grey = &work;
    }
    const RECT area = {int32_t(kFocusAreaStart * grey->m_Width), int32_t(kFocusAreaStart * grey->m_Height),
                       int32_t(kFocusAreaEnd * grey->m_Width), int32_t(kFocusAreaEnd * grey->m_Height)};
    IMGSTATPARAM stats = {};
    InitImgStatParam(&stats);
    IMGDESC desc = grey->Describe(&area);
    if (ImgEdgeStrength(&desc, nullptr, reinterpret_cast<IMGPARAM*>(&stats), nullptr, 0) != IMG_OK)
        return 0;
    g_FocusValue.store(stats.edgeMeanInt);
    InvalidateTool(&g_pFocusDlg);
    return 1;
}

int32_t CImageDlg::ComputeDisplayHistogram(const CDibImage* image)
{
    if (!g_HistogramTool.Shown.load() || theApp.m_ActiveCamera != m_CameraIndex || !image || image->IsEmpty())
        return 0;
    // 16-bit samples are counted at the bits they hold (all 16 where they
    // fill the word from the top) and folded into the 256 shown counts.
    const bool wide = image->m_BitCount == 16;
    const CCameraContext& camera = theApp.m_Camera[m_CameraIndex & 1];
    const int32_t bits = !wide ? 8
                         : CFrameProcessor::RightAlignedSamples(camera) ? std::clamp(camera.GetDataBitDepth(), 8, 16)
                                                                        : 16;
    const int32_t fold = 1 << (bits - 8);
    // Counted outside the tool's lock; the lock covers the copy only.
    thread_local std::vector<int32_t> counts;
    counts.assign(wide ? size_t(kGreyBins) * size_t(fold) : size_t(3 * kGreyBins), 0);
    IMGSTATPARAM stats = {};
    InitImgStatParam(&stats);
    stats.dataBits = bits;
    stats.histogram = counts.data();
    IMGDESC desc = image->Describe(nullptr);
    if (ImgHistogram(&desc, nullptr, reinterpret_cast<IMGPARAM*>(&stats), nullptr, 0) != IMG_OK)
        return 0;
    {
        std::lock_guard lock(g_HistogramTool.Lock);
        std::memset(g_HistogramTool.Grey, 0, sizeof g_HistogramTool.Grey);
        if (image->m_BitCount == 8) {
            for (int32_t i = 0; i < kGreyBins; ++i)
                g_HistogramTool.Grey[i] = counts[i] / kHistogramScale;
        } else if (wide) {
            for (int32_t i = 0; i < kGreyBins; ++i) {
                const auto first = counts.begin() + ptrdiff_t(i) * fold;
                g_HistogramTool.Grey[i] = std::accumulate(first, first + fold, 0) / kHistogramScale;
            }
            std::memset(g_HistogramTool.Colour, 0, sizeof g_HistogramTool.Colour);
        } else {
            for (int32_t c = 0; c < 3; ++c)
                for (int32_t i = 0; i < kGreyBins; ++i)
                    g_HistogramTool.Colour[c][i] = counts[c * kGreyBins + i] / kHistogramScale;
        }
    }
    InvalidateTool(&g_HistogramTool.Window);
    return 1;
}
