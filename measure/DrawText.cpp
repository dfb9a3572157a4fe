/*
 * Clones a text, its character array included, onto the heap.
 */
#include "measure/DrawText.h"

CMeasureBase* CDrawText::Clone() const
{
    return new CDrawText(*this);
}
