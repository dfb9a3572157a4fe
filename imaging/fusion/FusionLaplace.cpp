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

void CFusionLaplace::SetPool(CBandPool* pool)
{
    CFusion::SetPool(pool);
    m_Filter.SetPool(pool);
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

namespace {

// A level plane of the size: the spare one when it fits and nothing else
// holds it, else new storage.
CPlane LevelPlane(std::vector<CPlane>& spares, size_t level, int32_t width, int32_t height)
{
    if (level < spares.size() && spares[level].HoldsOwnStorage(width, height))
        return std::move(spares[level]);
    return CPlane(width, height);
}

}  // namespace

// Level by level: the next level is the reduced plane, made apart into a new
// node, and the level's own plane then has the expansion of it subtracted in
// place. The finest node takes the input plane itself, which thus ends up
// holding the finest detail; the passes go through the engine's scratch plane.
int32_t CFusionLaplace::BuildPyramid(CRef<CPyramid>& holder, CPlane& plane)
{
    int32_t tapCount = 0;
    const float* taps = Taps(tapCount);
    if (!taps)
        return FUSION_FAILED;
    holder = new CPyramid;
    const int32_t levels = CountLevels(plane.Width(), plane.Height(), m_MinLevelSize);
    CPyramid* node = holder.Get();
    node->m_Plane = plane;
    if (levels > 0 && (m_Scratch.Width() < plane.Width() / 2 || m_Scratch.Height() < plane.Height()))
        m_Scratch = CPlane(plane.Width() / 2, plane.Height());
    for (int32_t k = 0; k < levels; ++k) {
        const CPlane& level = node->m_Plane;
        const int32_t w = level.Width(), h = level.Height();
        const CPlane scratch = m_Scratch.Window(0, 0, w / 2, h);
        auto next = std::make_unique<CPyramid>();
        next->m_Prev = node;
        next->m_Plane = LevelPlane(m_SpareLevels, size_t(k), w / 2, h / 2);
        BeginPass(level);
        int32_t code = m_Filter.ReduceInto(level, scratch, next->m_Plane, taps, taps, tapCount);
        if (code != FUSION_OK)
            return code;
        BeginPass(level);
        code = m_Filter.ExpandSubtract(next->m_Plane, scratch, level, taps, taps, tapCount);
        if (code != FUSION_OK)
            return code;
        node->m_Next = std::move(next);
        node = node->m_Next.get();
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
        FuseRows(running->m_Plane, added->m_Plane, added->m_Next != nullptr);
        running = running->m_Next.get();
    }
    m_SpareLevels.clear();
    for (CPyramid* added = fresh->m_Next.get(); added; added = added->m_Next.get())
        m_SpareLevels.push_back(std::move(added->m_Plane));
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
    // Every sample of the working plane is written below (the low-pass plane
    // into its corner, then each expansion over the whole window), so its own
    // storage serves when nothing else holds it.
    if (!m_Plane.HoldsOwnStorage(node->m_Plane.Width(), node->m_Plane.Height()))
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
        window.Add(node->m_Plane, m_Pool);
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
