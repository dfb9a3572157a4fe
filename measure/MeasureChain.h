#pragma once
// The chain of measurement and overlay objects. Adding an object gives it a
// new id: ids come from a counter that starts at 1, never gives 0 (0 marks
// an object that is still being created) and passes over ids in use. Ids are
// never stored in files.
#include "measure/MeasureBase.h"
#include "measure/TChain.h"

#include <shared_mutex>

inline CMeasureBase*& ChainPrev(CMeasureBase& object) { return object.m_Prev; }
inline CMeasureBase*& ChainNext(CMeasureBase& object) { return object.m_Next; }
inline uint32_t ChainId(const CMeasureBase& object) { return object.m_Id; }
inline CMeasureBase* ChainCopy(const CMeasureBase& object) { return object.Clone(); }

class CMeasureChain : public CTChain<CMeasureBase> {
public:
    // A null object is ignored (null returned). Otherwise moves to the last
    // object, gives the object a new id and links it after it.
    CMeasureBase* Add(CMeasureBase* object) override;
    // The next id: non-zero and not held by an object of the chain. Takes
    // constant time until the counter has gone round once.
    uint32_t NewId();
    // Links object after the current one (CTChain) and notes its id.
    CMeasureBase* InsertAfterCurrent(CMeasureBase* object) override;
    // Appends a finished object with a new id; when list is a window, the
    // object's rows go into it (AddRows, then UpdateRows). A null object is
    // ignored (null returned); otherwise returns the object.
    CMeasureBase* AddToList(CMeasureBase* object, QTreeWidget* list);
    // The first object, in chain order, of camera (-1: any camera) that has
    // a point, label or rim within tolerance of the image point (x, y)
    // (HitTestObject); it is left current with its grab fields set. Null
    // when none is hit (current then on the last object). Called on the
    // user-interface thread under the exclusive lock.
    CMeasureBase* HitTest(double x, double y, double tolerance, int32_t camera);

    // Guards the chain, its objects, the object being placed, the editing
    // state and the calibrations. The user-interface thread holds it
    // exclusively for every change; drawing and saving threads hold it shared
    // and walk from m_Head without moving m_Current.
    mutable std::shared_mutex m_Lock;

private:
    bool IdInUse(uint32_t id) const;
    uint32_t m_NextId = 1;
    uint32_t m_HighestId = 0;  // the highest id ever linked into the chain
};
