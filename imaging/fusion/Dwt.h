#pragma once
// Multi-level separable wavelet transforms, in place in their planes: the
// single-tree transform and the four-tree (dual-tree complex) form. A level
// analyses the current window and halves it to its top-left quarter, so the
// plane ends up in the usual nested layout.
#include "imaging/fusion/Filter.h"
#include "imaging/fusion/Plane.h"
#include "imaging/fusion/UserProgressCallback.h"
#include "imaging/fusion/Wavelet.h"

namespace FUSION {

// The coefficients of one row tree of the dual-tree transform.
struct DUALPAIR {
    CPlane real;         // column tree a
    CPlane imaginary;    // column tree b
    int32_t levels = 0;
};

class CDwt : public CRefTarget {
public:
    // Transforms the plane in place while the window's sides are at least the
    // minimum sizes and even; result shares the plane's buffer. Returns 0, or
    // 1 when the progress receiver stopped a pass.
    int32_t Forward(CPlane& result, int32_t& levels, const CPlane& plane, const CWavelet& firstLevel,
                    const CWavelet& furtherLevels, int32_t minWidth, int32_t minHeight);
    // Inverts levels levels in place; out is assigned the plane. With no level
    // the plane is left as it is.
    int32_t Inverse(CPlane& out, const CPlane& coefficients, int32_t levels, const CWavelet& firstLevel,
                    const CWavelet& furtherLevels);
    // Four trees: pair i has rows filtered with tree i, its real plane columns
    // with tree a and its imaginary plane with tree b. The input plane becomes
    // the first pair's real plane; the others start as copies of it.
    int32_t ForwardDual(DUALPAIR pairs[2], const CPlane& plane, const CWaveletDualComplex& firstLevel,
                        const CWaveletDualComplex& furtherLevels, int32_t minWidth, int32_t minHeight);
    // Inverts the four planes and writes their mean into the first pair's
    // real plane, which out is assigned.
    int32_t InverseDual(CPlane& out, DUALPAIR pairs[2], const CWaveletDualComplex& firstLevel,
                        const CWaveletDualComplex& furtherLevels);

    // The pool the passes and the mean run on (none: the calling thread).
    void SetPool(CBandPool* pool)
    {
        m_Pool = pool;
        m_Filter.SetPool(pool);
    }
    void SetupProgress(const CRef<CProgressCallback>& receiver);
    // Starts an operation over the levels of a width x height plane, for the
    // given number of trees.
    void BeginProgress(int32_t width, int32_t height, int32_t minSize, int32_t trees);

    // Side of the low region: the side halved at least once, then until it is
    // at most the minimum level size.
    static int32_t LowSide(int32_t side, int32_t minSize);
    // Splits a coefficient plane into its low region (top-left lowWidth x
    // lowHeight), the detail region below it and the detail region to its
    // right (all rows). With no level the whole plane is the low region.
    static void SplitRegions(const CPlane& plane, int32_t levels, int32_t minSize, CPlane& low, CPlane& below,
                             CPlane& right);

    const CFilter& GetFilter() const { return m_Filter; }

private:
    template <class Bank>
    int32_t ForwardTree(const CPlane& plane, int32_t& levels, const Bank& firstLevel, const Bank& furtherLevels,
                        int32_t rowTree, int32_t columnTree, int32_t minWidth, int32_t minHeight);
    template <class Bank>
    int32_t InverseTree(const CPlane& plane, int32_t levels, const Bank& firstLevel, const Bank& furtherLevels,
                        int32_t rowTree, int32_t columnTree);

    CRef<CUserProgressCallback> m_Adapter;
    CFilter m_Filter;
    CBandPool* m_Pool = nullptr;
};

}  // namespace FUSION
