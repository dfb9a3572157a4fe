#include "measure/MeasureChain.h"

#include "measure/MeasureHitTest.h"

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
    uint32_t id = m_NextId++;
    while (id == 0 || IdInUse(id))
        id = m_NextId++;
    return id;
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
    for (CMeasureBase* object = MoveFirst(); object; object = MoveNext())
        if ((camera == -1 || object->m_CameraIndex == camera) && HitTestObject(*object, x, y, tolerance))
            return object;
    return nullptr;
}
