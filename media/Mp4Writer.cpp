#include "media/Mp4Writer.h"

CMp4Writer::~CMp4Writer()
{
    Finalize();
}

bool CMp4Writer::IsOpen() const
{
    std::lock_guard lock(m_Lock);
    return m_Open;
}

void CMp4Writer::Finalize()
{
    std::lock_guard lock(m_Lock);
    m_Open = false;
}
