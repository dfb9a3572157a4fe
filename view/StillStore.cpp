// The still picture of an image window and its spare buffer.
#include "view/StillStore.h"

#include <cassert>

std::unique_lock<std::mutex> CStillStore::Lock() const
{
    return std::unique_lock(m_StillLock);
}

CDibImage& CStillStore::Image([[maybe_unused]] const std::unique_lock<std::mutex>& held)
{
    assert(held.owns_lock() && held.mutex() == &m_StillLock);
    return m_StillImage;
}

const CDibImage& CStillStore::Image([[maybe_unused]] const std::unique_lock<std::mutex>& held) const
{
    assert(held.owns_lock() && held.mutex() == &m_StillLock);
    return m_StillImage;
}

CDibImage CStillStore::Copy() const
{
    std::lock_guard lock(m_StillLock);
    return CDibImage(m_StillImage);
}

bool CStillStore::CopyTo(CDibImage& copy) const
{
    // A reader that copies frame after frame into the same image copies the
    // pixels only: remaking the copy (its pixels and painter) under the lock
    // would hold the lock so long, so often, that a worker waiting to
    // publish a frame would hardly ever get it.
    std::lock_guard lock(m_StillLock);
    return copy.CopyInPlace(m_StillImage) || copy.Copy(&m_StillImage);
}

bool CStillStore::Replace(const CDibImage& image)
{
    std::lock_guard lock(m_StillLock);
    if (image.IsEmpty()) {
        m_StillImage.Destroy();
        return true;
    }
    return m_StillImage.Copy(&image);
}

bool CStillStore::Publish(CDibImage& still, int64_t count, int64_t captureCount)
{
    std::lock_guard lock(m_StillLock);
    const int64_t current = m_StillCount.load();
    if (count < current && current <= captureCount)
        return false;
    if ((m_StillImage.m_Width != still.m_Width || m_StillImage.m_Height != still.m_Height ||
         m_StillImage.m_BitCount != still.m_BitCount) &&
        !m_StillImage.IsEmpty())
        return false;
    m_StillImage.Swap(still);
    m_StillCount.store(count);
    return true;
}

void CStillStore::TakeSpare(CDibImage& still)
{
    std::lock_guard lock(m_SpareStillLock);
    still.Swap(m_SpareStill);
}

void CStillStore::KeepSpare(CDibImage& still)
{
    std::lock_guard lock(m_SpareStillLock);
    m_SpareStill.Swap(still);
}

void CStillStore::ReleaseSpare()
{
    CDibImage spare;
    TakeSpare(spare);
}
