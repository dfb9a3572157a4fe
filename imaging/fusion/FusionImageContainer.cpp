/*
 * Builds and tears down a set of three engines, one per plane and all of one class, picked by a
 * method number. The set is all or nothing: a slot that cannot be filled empties the others too.
 */
#include "imaging/fusion/FusionImageContainer.h"

#include "imaging/fusion/FusionCDWT.h"
#include "imaging/fusion/FusionDWT.h"
#include "imaging/fusion/FusionLaplace.h"

namespace {

std::unique_ptr<FUSION::CFusion> MakeEngine(int32_t method)
{
    switch (method) {
    case FUSIONMETHOD_LAPLACE:
        return std::make_unique<FUSION::CFusionLaplace>();
    case FUSIONMETHOD_DWT:
        return std::make_unique<FUSION::CFusionDWT>();
    case FUSIONMETHOD_CDWT:
        return std::make_unique<FUSION::CFusionCDWT>();
    default:
        return nullptr;
    }
}

}  // namespace

CFusionImageContainer::CFusionImageContainer() = default;

CFusionImageContainer::~CFusionImageContainer() { DeleteEngines(); }

bool CFusionImageContainer::CreateEngines(int32_t method)
{
    DeleteEngines();
    for (auto& engine : m_Engines) {
        engine = MakeEngine(method);
        if (!engine) {
            DeleteEngines();
            return false;
        }
    }
    // A second loop, so that no engine is initialised before all three exist.
    for (auto& engine : m_Engines)
        engine->Init();
    return true;
}

void CFusionImageContainer::DeleteEngines()
{
    for (auto& engine : m_Engines)
        engine.reset();
}
