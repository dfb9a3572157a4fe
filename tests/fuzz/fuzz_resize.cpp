// Resizing, halving and blob labelling with arbitrary descriptors, regions
// and parameter blocks over small images whose pixel buffers end exactly
// after their last row, so that any access outside the pixels is caught.
// Input: operation, two image shapes, two regions, the block's fields, then
// pixel bytes. Seeds in corpus/resize: one per operation with sensible
// shapes and regions, made by hand.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "imaging/BlobLabel.h"
#include "imaging/Resize.h"

namespace {

class Input {
public:
    Input(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}

    template <class T>
    T Take()
    {
        T v{};
        const size_t n = m_Size - m_Pos < sizeof(T) ? m_Size - m_Pos : sizeof(T);
        std::memcpy(&v, m_Data + m_Pos, n);
        m_Pos += n;
        return v;
    }

    void Fill(std::vector<uint8_t>& bytes)
    {
        for (uint8_t& b : bytes)
            b = Take<uint8_t>();
    }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Pos = 0;
};

struct Image {
    IMGDESC desc{};
    std::vector<uint8_t> pixels;

    explicit Image(Input& in)
    {
        static const int32_t kBits[] = {8, 16, 24, 32, 48};
        desc.size = IMGDESC_SIZE;
        desc.width = 1 + in.Take<uint8_t>() % 40;
        desc.height = 1 + in.Take<uint8_t>() % 40;
        desc.bitCount = kBits[in.Take<uint8_t>() % 5];
        desc.stride = desc.width * (desc.bitCount / 8);
        pixels.resize(size_t(desc.stride) * size_t(desc.height));
        desc.bits = pixels.data();
    }

    void TakeRoi(Input& in)
    {
        desc.roi.left = in.Take<int8_t>();
        desc.roi.top = in.Take<int8_t>();
        desc.roi.right = in.Take<int8_t>();
        desc.roi.bottom = in.Take<int8_t>();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in(data, size);
    const uint8_t op = in.Take<uint8_t>() % 3;
    Image dst(in), src(in);
    dst.TakeRoi(in);
    src.TakeRoi(in);
    IMGRESIZEPARAM p;
    InitResizeParam(&p);
    p.flipVertical = in.Take<uint8_t>() & 1;
    p.mode = in.Take<int8_t>() % 6;
    p.opacity = in.Take<int16_t>();
    p.dataBits = in.Take<uint8_t>() % 18;
    p.rightAligned = in.Take<uint8_t>() & 1;
    in.Fill(src.pixels);
    in.Fill(dst.pixels);
    if (op == 0) {
        ImgResize(&dst.desc, &src.desc, reinterpret_cast<IMGPARAM*>(&p), nullptr, 0);
    } else if (op == 1) {
        ImgReduceHalf(&dst.desc, &src.desc, reinterpret_cast<IMGPARAM*>(&p), nullptr, 0);
    } else {
        // Marks of the source's size, selected where the destination's bytes
        // are odd; the destination's region is the labelling's.
        std::vector<uint32_t> marks(size_t(src.desc.width) * size_t(src.desc.height));
        for (size_t k = 0; k < marks.size(); ++k)
            marks[k] = k < dst.pixels.size() && dst.pixels[k] & 1 ? MARK_HIT : MARK_MISS;
        const RECT region{dst.desc.roi.left, dst.desc.roi.top, dst.desc.roi.right, dst.desc.roi.bottom};
        std::vector<BLOBINFO> blobs;
        LabelBlobs(marks.data(), src.desc, p.flipVertical ? nullptr : &region, 1, 1 << 20, 1 << 20, blobs);
    }
    return 0;
}
