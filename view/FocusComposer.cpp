/*
 * Merges the selected files of a list into one 24-bit image with a CFusionImage. Each file is
 * loaded and brought to 24 bits, and a failure on the way shows as an empty image, not as a return
 * code. The composition then hands the images to the engine one at a time, holding one source
 * image at once. The first selected file fixes the size, and later ones of another size are passed
 * over. Optional callbacks report progress, the first image and each image added.
 */
#include "view/FocusComposer.h"

#include "app/ThumbnailImage.h"
#include "imaging/BandPool.h"
#include "imaging/ImageFile.h"
#include "imaging/ReduceTo8.h"
#include "imaging/fusion/FusionImage.h"

namespace {

// Data bits of 16-bit samples in the files the composition reads.
constexpr int32_t kFocusDataBits = 10;

void Report(const FOCUSSTEPS& steps, int32_t position)
{
    if (steps.Progress)
        steps.Progress(position);
}

}  // namespace

int32_t CountCheckedFiles(const std::vector<FOCUSFILE>& files)
{
    int32_t count = 0;
    for (const FOCUSFILE& file : files)
        count += file.Selected ? 1 : 0;
    return count;
}

void MakeFocusImage(const CDibImage& source, int32_t dataBits, int32_t rightAligned, CDibImage* image)
{
    bool made = false;
    if (source.m_BitCount == 24) {
        made = image->Copy(&source);
    } else if (source.m_BitCount == 16) {
        // Only 16-bit sources use dataBits and rightAligned; the other branches ignore them.
        IMGFLIPPARAM reduce;
        reduce.dataBits = dataBits;
        reduce.rightAligned = rightAligned;
        made = image->CreateMemory(source.m_Width, source.m_Height, 24)
               && image->ApplyOperation(ImgReduceTo8, &source, reinterpret_cast<IMGPARAM*>(&reduce)) == IMG_OK;
    } else {
        // A thumbnail box of the image's own size gives a same-size 24-bit copy.
        made = MakeThumbnail(source, source.m_Width, source.m_Height, image) && image->m_Width == source.m_Width
               && image->m_Height == source.m_Height;
    }
    // Drops a half-made result, so callers need only test for an empty image.
    if (!made || source.IsEmpty())
        image->Destroy();
}

void LoadFocusImage(const std::u16string& path, CDibImage* image)
{
    CDibImage loaded;
    if (!LoadImageFile(path.c_str(), &loaded, kFocusDataBits, 0) || loaded.IsEmpty()) {
        image->Destroy();
        return;
    }
    if (loaded.m_BitCount == 24) {
        // Already 24-bit, so the pixels change hands without a copy.
        image->Swap(loaded);
        return;
    }
    MakeFocusImage(loaded, kFocusDataBits, 1, image);
}

bool ComposeFocusFiles(const std::vector<FOCUSFILE>& files, const FOCUSSTEPS& steps, CDibImage* result)
{
    const int32_t checked = CountCheckedFiles(files);
    if (checked < 2)
        return false;
    CFusionImage fusion;
    fusion.SetPool(&CBandPool::Shared());
    // Whole-number division: 3 files give steps of 33 and end at 99, and more than 100 files give
    // 0. The closing report of 100 makes up the rest.
    const int32_t step = 100 / checked;
    int32_t progress = 0;
    bool sized = false;  // the first checked file has fixed the size
    bool usable = false; // ... and the engine took it
    int32_t width = 0, height = 0;
    for (const FOCUSFILE& file : files) {
        Report(steps, progress);
        if (!file.Selected)
            continue;
        CDibImage image;
        LoadFocusImage(file.Path, &image);
        if (!sized) {
            // Set even when the load failed: a first file that cannot be used is not replaced by
            // the next, and the composition ends in false after the remaining files have been
            // stepped through.
            sized = true;
            width = image.m_Width;
            height = image.m_Height;
            usable = !image.IsEmpty() && fusion.SetSize(width, height);
            // Called for the first selected file even when its image is empty.
            if (steps.FirstImage)
                steps.FirstImage(image);
        }
        progress += step;
        const bool added = usable && image.m_Width == width && image.m_Height == height;
        if (added)
            fusion.AddImage(24, image.m_pBits);
        Report(steps, progress);
        if (added && steps.ImageAdded)
            steps.ImageAdded();
    }
    Report(steps, 100);
    // When the engine took no size, the test stops before CreateMemory and the result image is
    // left as it was.
    if (!usable || !result->CreateMemory(width, height, 24))
        return false;
    fusion.GetResult(24, result->m_pBits);
    return true;
}
