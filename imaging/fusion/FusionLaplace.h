#pragma once
// Fusion through Laplacian pyramids: every image is decomposed into detail
// planes of falling resolution and one small low-pass plane; one running
// pyramid keeps the strongest detail and the sum of the low-pass planes, and
// is collapsed into the fused plane at the end.
#include <memory>
#include <vector>

#include "imaging/fusion/Filter.h"
#include "imaging/fusion/Fusion.h"
#include "imaging/fusion/UserProgressCallback.h"

namespace FUSION {

class CFusionLaplace : public CFusion {
public:
    // One level of a pyramid. A level owns the next coarser one directly.
    struct CPyramid : public CRefTarget {
        CPlane m_Plane;
        std::unique_ptr<CPyramid> m_Next;
        CPyramid* m_Prev = nullptr;
    };

    // Tap tables by filter kind.
    static constexpr float FiveTaps[5] = {0.0413f, 0.2414f, 0.4346f, 0.2414f, 0.0413f};
    static constexpr float ThreeTaps[3] = {0.2631f, 0.4738f, 0.2631f};

    CFusionLaplace();
    ~CFusionLaplace() override;

    CRef<CFusion> Clone(int32_t level) const override;
    bool Validate() override { return true; }
    bool Prepare() override { return true; }
    int32_t FuseImage() override;
    int32_t Reconstruct(CPlane& out) override;
    bool IsValid() const override { return true; }
    void SetPool(CBandPool* pool) override;

    // Decomposes the plane into a new pyramid in the holder; the plane becomes
    // the finest node's (its samples turn into the finest detail). 0, 1 when
    // stopped, 4 for an unknown filter kind.
    int32_t BuildPyramid(CRef<CPyramid>& holder, CPlane& plane);
    // Collapses the running pyramid into the working plane.
    int32_t CollapsePyramid();

    // 1: five taps (the default); 0: three taps; anything else fails.
    void SetFilterKind(int32_t kind) { m_FilterKind = kind; }
    int32_t GetFilterKind() const { return m_FilterKind; }
    const CRef<CPyramid>& GetPyramid() const { return m_Pyramid; }
    const CFilter& GetFilter() const { return m_Filter; }

private:
    void SetupProgress();
    // The tap table of the filter kind and its length; null for an unknown kind.
    const float* Taps(int32_t& count) const;
    void BeginProgress(int32_t width, int32_t height);
    void BeginPass(const CPlane& plane);

    CRef<CUserProgressCallback> m_Adapter;
    CFilter m_Filter;
    CRef<CPyramid> m_Pyramid;
    int32_t m_FilterKind = 1;
    CPlane m_Scratch;  // half the width of the finest level, its full height
    // The coarser levels of the last pyramid fused in, coarsest last: every
    // sample of a level is written when it is built, so the next image's
    // levels are built in them rather than in new storage.
    std::vector<CPlane> m_SpareLevels;
};

}  // namespace FUSION
