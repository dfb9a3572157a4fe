// CShownPicture: the picture an image window shows.
#include "view/ShownPicture.h"

bool CShownPicture::Take(const CDibImage& frame)
{
    if (frame.IsEmpty())
        return false;
    std::lock_guard lock(m_Lock);
    // Copy is the fallback for when the pixels cannot go into the picture as it is laid out.
    return m_Picture.CopyInPlace(frame) || m_Picture.Copy(&frame);
}

bool CShownPicture::Make(const std::function<bool(CDibImage&)>& make)
{
    std::lock_guard lock(m_Lock);
    if (make(m_Picture))
        return true;
    // make may have left the picture half written.
    m_Picture.Destroy();
    return false;
}

bool CShownPicture::Use(const std::function<void(const CDibImage&)>& use) const
{
    std::lock_guard lock(m_Lock);
    if (m_Picture.IsEmpty())
        return false;
    // use must not call this object's methods: a std::mutex cannot be taken twice by one thread.
    use(m_Picture);
    return true;
}
