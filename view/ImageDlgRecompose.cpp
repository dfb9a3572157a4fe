// CImageDlg: the last frame composed again. A live or triggered window
// draws what its frames bring, composed on the thread that receives them
// (the display thread, or the triggered loop): a scroll, a zoom or an
// overlay change shows with the next frame. While no new frame comes (a
// trigger not yet given, a camera that stopped sending), the display thread
// composes the frame in the back buffer again from its ring slot as soon as
// the user-interface thread asks, holding the slot as it holds a new one.
#include "view/ImageDlg.h"

void CImageDlg::RequestRecompose()
{
    m_RecomposeWanted.store(1, std::memory_order_release);
}

int32_t CImageDlg::DrawComposedFrame(int32_t slot, int64_t count)
{
    // Taken before the view is read: a view published before it was asked
    // for is the one this frame is composed with.
    m_RecomposeWanted.exchange(0, std::memory_order_acq_rel);
    const int32_t drawn = DrawFrame(&m_DisplayImage[slot]);
    m_ComposedCount.store(count);
    m_ComposedSlot.store(drawn ? slot : -1);
    return drawn;
}

void CImageDlg::ForgetComposedFrame()
{
    m_ComposedSlot.store(-1);
}

bool CImageDlg::RecomposeIfWanted()
{
    if (m_RecomposeWanted.load(std::memory_order_acquire) == 0)
        return false;
    const int32_t slot = m_ComposedSlot.load();
    if (slot < 0 || slot >= RING_SLOT_COUNT)
        return false;
    CSlotReader reader(m_SlotReaders, slot);
    // A live frame is in its slot until the capture thread refills it,
    // which it no longer does while the slot is held; a triggered frame (of
    // count 0) until the triggered loop reads the next one into the slot,
    // which it does under the slot's lock.
    const int64_t count = m_ComposedCount.load();
    if (count > 0 && !m_Pipeline.SlotHolds(count))
        return false;
    std::lock_guard images(m_SlotImageLock[slot]);
    if (m_ComposedSlot.load() != slot || m_ComposedCount.load() != count)
        return false;
    return DrawComposedFrame(slot, count) != 0;
}
