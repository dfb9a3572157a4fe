#include "measure/MeasureChain.h"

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
