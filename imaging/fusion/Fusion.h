#pragma once
// Base of the fusion engines. An engine is initialised once, fed the images
// of one series one at a time (all of one size) and read once: reading
// consumes the running result, so a new series needs a new engine.
//
// With a band pool the engine runs its passes, the selection rule and its
// copies in row bands on the pool's threads; the samples are the same as on
// the calling thread alone. Progress and stops are taken on the calling
// thread.
#include "imaging/BandPool.h"
#include "imaging/fusion/FusionRule.h"
#include "imaging/fusion/Plane.h"
#include "imaging/fusion/ProgressCallback.h"

namespace FUSION {

// Life-cycle states.
enum : int32_t {
    FUSION_STATE_CONSTRUCTED = 0,
    FUSION_STATE_VALIDATED = 1,
    FUSION_STATE_READY = 2,
    FUSION_STATE_HOLDS_IMAGE = 3,
    FUSION_STATE_PREPARE_FAILED = 5,
};

// Result codes of the engine operations.
enum : int32_t {
    FUSION_OK = 0,
    FUSION_STOPPED = 1,   // the progress receiver stopped a filter pass
    FUSION_FAILED = 4,    // the image could not be fused
};

class CFusion : public CRefTarget {
public:
    CFusion();
    ~CFusion() override;

    // A new, not initialised engine of the same class holding the coarser part
    // of this engine's data.
    virtual CRef<CFusion> Clone(int32_t level) const = 0;
    virtual bool Validate() = 0;
    virtual bool Prepare() = 0;
    // Fuses the working plane into the running result; 0 or an error code.
    virtual int32_t FuseImage() = 0;
    // Turns the running result into an image plane, makes it the working
    // plane and assigns it to out; 0 or an error code.
    virtual int32_t Reconstruct(CPlane& out) = 0;
    virtual bool IsValid() const { return false; }

    // Installs a new selection rule and gets the engine ready for a series.
    bool Init();
    // Fuses a copy of the plane into the running result: 0, or 4 when the
    // image could not be fused (the running result is then unchanged).
    int32_t AddImage(const CPlane& plane);
    // The fused image of the series so far, into out; leaves out as it was
    // unless the engine holds an image.
    int32_t GetResult(CPlane& out);

    // The pool the engine runs on (none: the calling thread alone).
    virtual void SetPool(CBandPool* pool) { m_Pool = pool; }
    CBandPool* GetPool() const { return m_Pool; }
    // Optional progress receiver; Init clears it.
    void SetProgressReceiver(const CRef<CProgressCallback>& receiver) { m_Progress = receiver; }
    const CRef<CProgressCallback>& GetProgressReceiver() const { return m_Progress; }
    const CRef<CFusionRule>& GetRule() const { return m_Rule; }
    int32_t GetState() const { return m_State; }
    int32_t GetImageCount() const { return m_ImageCount; }
    int32_t GetMinLevelSize() const { return m_MinLevelSize; }
    const CPlane& GetPlane() const { return m_Plane; }

protected:
    // The rule's fuse operation (high or low pass) over planes of one size,
    // in row bands on the pool.
    void FuseRows(const CPlane& destination, const CPlane& source, bool highpass) const;
    void FuseRowsComplex(const CPlane& destinationReal, const CPlane& destinationImaginary,
                         const CPlane& sourceReal, const CPlane& sourceImaginary, bool highpass) const;

    CBandPool* m_Pool = nullptr;
    CRef<CFusionRule> m_Rule;
    CRef<CProgressCallback> m_Progress;
    int32_t m_State = FUSION_STATE_CONSTRUCTED;
    int32_t m_MinLevelSize = 16;
    int32_t m_ImageCount = 0;
    CPlane m_Plane;  // the image being added; after Reconstruct, the result
};

// Number of times a width x height plane halves while both sides are at
// least minSize and even.
int32_t CountLevels(int32_t width, int32_t height, int32_t minSize);
// Sum of width + height over those levels: the progress steps of one pass
// through them.
int32_t CountLevelSteps(int32_t width, int32_t height, int32_t minSize);

}  // namespace FUSION
