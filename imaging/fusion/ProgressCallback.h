#pragma once
// Receiver of the fusion engine's progress.
#include "imaging/fusion/RefTarget.h"

namespace FUSION {

class CProgressCallback : public CRefTarget {
public:
    // Answers true to go on, false to stop the running pass.
    virtual bool Progress(int32_t value) = 0;
    // The receiver's range: the value that stands for the whole operation.
    virtual int32_t GetTotal() = 0;
    virtual CRef<CProgressCallback> Clone() const = 0;
};

}  // namespace FUSION
