#pragma once
// The planes and engines behind a CFusionImage: one float plane and one
// fusion engine for each of luma, first chroma and second chroma. The
// engines are owned directly, not shared.
#include <cstdint>
#include <memory>

#include "imaging/fusion/Fusion.h"

// Which engine class the container builds.
enum FUSIONMETHOD : int32_t {
    FUSIONMETHOD_LAPLACE = 0,  // Laplacian pyramid (the method the program uses)
    FUSIONMETHOD_DWT = 1,      // discrete wavelet transform
    FUSIONMETHOD_CDWT = 2,     // dual-tree complex wavelet transform
};

class CFusionImageContainer {
public:
    // Luma, first chroma, second chroma: the order of every loop over planes.
    static constexpr int32_t PlaneCount = 3;

    CFusionImageContainer();
    virtual ~CFusionImageContainer();
    CFusionImageContainer(const CFusionImageContainer&) = delete;
    CFusionImageContainer& operator=(const CFusionImageContainer&) = delete;

    // Deletes any engines, makes three of the method's class and initialises
    // them in plane order. False for an unknown method (no engines then).
    bool CreateEngines(int32_t method);
    // Deletes the three engines in plane order.
    void DeleteEngines();

    FUSION::CPlane m_Planes[PlaneCount];
    std::unique_ptr<FUSION::CFusion> m_Engines[PlaneCount];
};
