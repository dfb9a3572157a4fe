// The thumbnail-cache reader on any bytes: opening (which walks every
// header and cuts damage back), looking each record up by its own name and
// stamp and decoding it, then writing the file anew with the records taken.
// Whatever the bytes, the walk stays inside the file, a file accepted ends
// with its last whole record, a decoded stream is a 24-bit picture of at
// most 1024 x 1024 pixels, and the file written anew reads back whole with
// just the records kept.
#include "app/ThumbnailCache.h"
#include "imaging/DibImage.h"
#include "platform/WideText.h"
#include "tests/fuzz/FuzzFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The bytes as a file of their own (the reader follows no links and may
// delete a stale file).
std::string WriteTempFile(const uint8_t* data, size_t size)
{
    static const std::string path = FuzzTempPath("thumbcache.db");
    WriteFileBytes(path, std::string_view(reinterpret_cast<const char*>(data), size));
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = WriteTempFile(data, size);
    CThumbnailCache cache;
    const bool accepted = cache.Open(FromUtf8(path));
    std::error_code error;
    if (accepted && int64_t(std::filesystem::file_size(path, error)) != cache.End())
        __builtin_trap();
    if (cache.Find(ThumbNameKey(u"\uFFFF.none"), u"\uFFFF.none", THUMBSTAMP{1, 1, 1}) >= 0
        || cache.RecordCount() < 0)
        __builtin_trap();
    std::vector<int32_t> taken;
    for (int32_t i = 0; i < cache.RecordCount(); ++i) {
        const THUMBINDEX& record = cache.Record(i);
        if (int64_t(record.Offset) + record.Size > cache.End())
            __builtin_trap();
        const std::u16string name = record.Name;
        const int32_t found = cache.Find(ThumbNameKey(name), name, record.Stamp);
        if (found < 0)
            continue;
        if (!cache.Record(found).Stamp.IsKnown())
            __builtin_trap();
        if (found < cache.Cursor() || found >= cache.RecordCount())
            __builtin_trap();
        CDibImage image;
        if (cache.Decode(found, &image)
            && (image.m_BitCount != 24 || int64_t(image.m_Width) * image.m_Height > kThumbCacheMaxPixels))
            __builtin_trap();
        cache.Consume(found);
        taken.push_back(found);
        if (cache.Find(ThumbNameKey(name), name, record.Stamp) == found)
            __builtin_trap();
    }
    std::sort(taken.begin(), taken.end());
    if (accepted && cache.Compact(taken)) {
        CThumbnailCache again;
        if (!again.Open(FromUtf8(path)) || again.RecordCount() != int32_t(taken.size())
            || int64_t(std::filesystem::file_size(path, error)) != again.End() || again.End() != cache.End())
            __builtin_trap();
    }
    return 0;
}
