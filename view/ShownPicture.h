#pragma once
// The picture an image window shows, kept by the window itself: a copy of
// the frame last drawn into it, in the form it is shown (8-bit grey or
// 24-bit colour). Every path that puts a picture on the screen hands it
// here first and draws it from here: the display thread, the triggered
// loop, a video device's frames, an opened or composed picture and a stop.
// A changed view or changed overlays are composed again from it, and the
// navigator shows it, whatever the camera does meanwhile: a start or a
// switch of mode that makes the rings anew, a trigger not yet given, a
// camera that stopped sending or was unplugged. Only a new picture handed
// in replaces it.
//
// The picture is under the class's own lock, taken after a slot's
// m_SlotImageLock, m_CaptureLock and the still's lock, and before the
// window's compose and paint locks and the navigator's.
#include "imaging/DibImage.h"

#include <functional>
#include <mutex>

class CShownPicture {
public:
    // The picture becomes a copy of frame (its pixels reused while the
    // layout holds); false, the picture unchanged, when frame is empty or
    // no copy could be made.
    bool Take(const CDibImage& frame);
    // The picture becomes what make writes into the picture it is given
    // (the one held so far, to reuse or remake); when make answers false
    // the picture is gone.
    bool Make(const std::function<bool(CDibImage&)>& make);
    // Runs use on the picture under the lock; false, use not run, when
    // there is none.
    bool Use(const std::function<void(const CDibImage&)>& use) const;

private:
    mutable std::mutex m_Lock;
    CDibImage m_Picture;
};
