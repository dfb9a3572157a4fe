/*
 * Gives objects their ids, links them at the end of the chain and finds the one under an image
 * point. Both ways of adding move to the last object, draw an id and then link, because linking
 * happens after the current object. Linking also records the highest id, on which the quick path
 * of NewId depends.
 */
#include "measure/MeasureChain.h"

#include "measure/MeasureHitTest.h"

#include <algorithm>

CMeasureBase* CMeasureChain::Add(CMeasureBase* object)
{
    if (!object)
        return nullptr;
    MoveLast();
    object->m_Id = NewId();
    return InsertAfterCurrent(object);
}

uint32_t CMeasureChain::NewId()
{
    // Every id above the highest one ever linked is free: no walk over the
    // chain until the counter has gone round.
    if (m_NextId > m_HighestId)
        return m_NextId++;
    uint32_t id = m_NextId++;
    // If the highest id is 7 and the counter has come round to 3, ids may be taken, so each
    // candidate is checked against the chain.
    while (id == 0 || IdInUse(id))
        id = m_NextId++;
    return id;
}

CMeasureBase* CMeasureChain::InsertAfterCurrent(CMeasureBase* object)
{
    // Noted here rather than in NewId, so an object linked with an id of its own counts too.
    if (object)
        m_HighestId = std::max(m_HighestId, object->m_Id);
    return CTChain<CMeasureBase>::InsertAfterCurrent(object);
}

bool CMeasureChain::IdInUse(uint32_t id) const
{
    for (const CMeasureBase* object = m_Head; object; object = object->m_Next)
        if (object->m_Id == id)
            return true;
    return false;
}

CMeasureBase* CMeasureChain::AddToList(CMeasureBase* object, QTreeWidget* list)
{
    if (!object)
        return nullptr;
    MoveLast();
    // The id must be set before AddRows, which stores it in the rows as their link to the object.
    object->m_Id = NewId();
    if (list) {
        object->m_hList = list;
        object->AddRows();
        object->UpdateRows();
    }
    InsertAfterCurrent(object);
    return object;
}

CMeasureBase* CMeasureChain::HitTest(double x, double y, double tolerance, int32_t camera)
{
    // The camera is compared first, so objects of other cameras are not tested at all.
    for (CMeasureBase* object = MoveFirst(); object; object = MoveNext())
        if ((camera == -1 || object->m_CameraIndex == camera) && HitTestObject(*object, x, y, tolerance))
            return object;
    return nullptr;
}
