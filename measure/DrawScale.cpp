/*
 * Clones a scale bar into a new heap object the caller owns.
 */
#include "measure/DrawScale.h"

CMeasureBase* CDrawScale::Clone() const
{
    return new CDrawScale(*this);
}
