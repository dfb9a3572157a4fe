#include "imaging/fusion/FusionLaplace.h"

namespace FUSION {

CFusionLaplace::CFusionLaplace() = default;

CFusionLaplace::~CFusionLaplace() = default;

const float* CFusionLaplace::Taps(int32_t& count) const
{
    switch (m_FilterKind) {
    case 1:
        count = 5;
        return FiveTaps;
    case 0:
        count = 3;
        return ThreeTaps;
    default:
        count = 0;
        return nullptr;
    }
}

void CFusionLaplace::SetupProgress() { CUserProgressCallback::Attach(m_Adapter, m_Filter, m_Progress); }

void CFusionLaplace::BeginProgress(int32_t width, int32_t height)
{
    if (m_Adapter)
        m_Adapter->Begin(CountLevelSteps(width, height, m_MinLevelSize));
}

void CFusionLaplace::BeginPass(const CPlane& plane)
{
    if (m_Adapter)
        m_Adapter->SetPassTotal(2 * (plane.Width() + plane.Height()));
}

int32_t CFusionLaplace::BuildPyramid(CRef<CPyramid>& holder, CPlane& plane)
{
    int32_t tapCount = 0;
    const float* taps = Taps(tapCount);
    if (!taps)
        return FUSION_FAILED;
    holder = new CPyramid;
    const int32_t levels = CountLevels(plane.Width(), plane.Height(), m_MinLevelSize);
    CPyramid* node = holder.Get();
    node->m_Plane = plane.Copy();
    CPlane input = plane;
    for (int32_t k = 0; k < levels; ++k) {
        BeginPass(input);
        if (m_Filter.Reduce(input, taps, taps, tapCount) != FUSION_OK)
            return FUSION_STOPPED;
        auto next = std::make_unique<CPyramid>();
        next->m_Prev = node;
        next->m_Plane = input.Window(0, 0, input.Width() / 2, input.Height() / 2).Copy();
        BeginPass(input);
        if (m_Filter.Expand(input, taps, taps, tapCount) != FUSION_OK)
            return FUSION_STOPPED;
        node->m_Plane.Subtract(input);
        node->m_Next = std::move(next);
        node = node->m_Next.get();
        input = node->m_Plane.Copy();
    }
    return FUSION_OK;
}

int32_t CFusionLaplace::FuseImage()
{
    SetupProgress();
    BeginProgress(m_Plane.Width(), m_Plane.Height());
    if (m_ImageCount == 0)
        return BuildPyramid(m_Pyramid, m_Plane);
    CRef<CPyramid> fresh;
    const int32_t code = BuildPyramid(fresh, m_Plane);
    if (code != FUSION_OK)
        return code;
    CPyramid* running = m_Pyramid.Get();
    for (CPyramid* added = fresh.Get(); running && added; added = added->m_Next.get()) {
        if (added->m_Next)
            m_Rule->FuseHighpass(running->m_Plane, added->m_Plane);
        else
            m_Rule->FuseLowpass(running->m_Plane, added->m_Plane);
        running = running->m_Next.get();
    }
    return FUSION_OK;
}

int32_t CFusionLaplace::Reconstruct(CPlane& out)
{
    if (!m_Pyramid)
        return FUSION_FAILED;
    SetupProgress();
    BeginProgress(m_Pyramid->m_Plane.Width(), m_Pyramid->m_Plane.Height());
    if (m_ImageCount > 1) {
        CPyramid* low = m_Pyramid.Get();
        while (low->m_Next)
            low = low->m_Next.get();
        m_Rule->FinishLowpass(low->m_Plane, *this);
    }
    const int32_t code = CollapsePyramid();
    if (code == FUSION_OK)
        out = m_Plane;
    return code;
}

int32_t CFusionLaplace::CollapsePyramid()
{
    int32_t tapCount = 0;
    const float* taps = Taps(tapCount);
    if (!taps)
        return FUSION_FAILED;
    CPyramid* node = m_Pyramid.Get();
    m_Plane = CPlane(node->m_Plane.Width(), node->m_Plane.Height());
    while (node->m_Next)
        node = node->m_Next.get();
    m_Plane.Window(0, 0, node->m_Plane.Width(), node->m_Plane.Height()).CopyFrom(node->m_Plane);
    while (node->m_Prev) {
        const CPlane window = m_Plane.Window(0, 0, 2 * node->m_Plane.Width(), 2 * node->m_Plane.Height());
        BeginPass(window);
        if (m_Filter.Expand(window, taps, taps, tapCount) != FUSION_OK)
            return FUSION_STOPPED;
        node = node->m_Prev;
        window.Add(node->m_Plane);
    }
    return FUSION_OK;
}

CRef<CFusion> CFusionLaplace::Clone(int32_t level) const
{
    CRef<CFusionLaplace> clone = new CFusionLaplace;
    clone->m_FilterKind = m_FilterKind;
    const CPyramid* source = m_Pyramid.Get();
    for (int32_t n = 1; source && n < level; ++n)
        source = source->m_Next.get();
    CPyramid* last = nullptr;
    for (; source; source = source->m_Next.get()) {
        auto node = std::make_unique<CPyramid>();
        node->m_Plane = source->m_Plane.Copy();
        node->m_Prev = last;
        CPyramid* added = node.get();
        if (last)
            last->m_Next = std::move(node);
        else
            clone->m_Pyramid = node.release();
        last = added;
    }
    return clone;
}

}  // namespace FUSION
