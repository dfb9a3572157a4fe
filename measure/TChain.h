#pragma once
// A doubly linked chain of elements that carry their own links, with a
// current position. Holds measurement objects (CMeasureChain) and
// calibrations (SCALEPARAM). The chain owns its elements.
//
// An element type T provides, found by argument-dependent lookup:
//   T*& ChainPrev(T&), T*& ChainNext(T&)  its links
//   uint32_t ChainId(const T&)            its id
//   T* ChainCopy(const T&)                a new element copied from a value
// and is deleted with delete.
#include <cstdint>

template <class T>
class CTChain {
public:
    CTChain() = default;
    CTChain(const CTChain&) = delete;
    CTChain& operator=(const CTChain&) = delete;
    virtual ~CTChain() { RemoveAll(); }

    // Moves the current position to the last element, then links element
    // after it. Returns what InsertAfterCurrent returns.
    virtual T* Add(T* element)
    {
        MoveLast();
        return InsertAfterCurrent(element);
    }
    // Moves to the last element, then inserts a copy of value after it.
    // Returns the copy.
    virtual T* AddCopy(const T& value)
    {
        MoveLast();
        return InsertCopy(value);
    }
    // Links element after the current one and makes it current. Returns the
    // element it was linked after (itself when the chain was empty).
    virtual T* InsertAfterCurrent(T* element)
    {
        if (!element)
            return nullptr;
        if (!m_Current) {
            ChainPrev(*element) = nullptr;
            ChainNext(*element) = nullptr;
            m_Current = m_Head = m_Tail = element;
            m_Count = 1;
            return element;
        }
        T* after = m_Current;
        T* next = ChainNext(*after);
        ChainPrev(*element) = after;
        ChainNext(*element) = next;
        if (next)
            ChainPrev(*next) = element;
        else
            m_Tail = element;
        ChainNext(*after) = element;
        m_Current = element;
        ++m_Count;
        return after;
    }
    // Inserts a new element copied from value after the current one.
    // Returns the copy, or null when none could be made.
    virtual T* InsertCopy(const T& value)
    {
        T* copy = ChainCopy(value);
        if (copy)
            InsertAfterCurrent(copy);
        return copy;
    }

    // Unlinks and deletes the current element; the next one (else the
    // previous one) becomes current. Returns 1, or 0 for an empty chain.
    int32_t RemoveCurrent()
    {
        T* element = m_Current;
        if (!element)
            return 0;
        T* prev = ChainPrev(*element);
        T* next = ChainNext(*element);
        (prev ? ChainNext(*prev) : m_Head) = next;
        (next ? ChainPrev(*next) : m_Tail) = prev;
        m_Current = next ? next : prev;
        if (!m_Current)
            m_Head = m_Tail = nullptr;
        m_Count = m_Current ? m_Count - 1 : 0;
        delete element;
        return 1;
    }
    void RemoveAll()
    {
        while (m_Current)
            RemoveCurrent();
    }

    // Makes the element with that id current: 1, or 0 (current then on the
    // last element).
    int32_t SeekId(uint32_t id)
    {
        if (!MoveFirst())
            return 0;
        while (ChainId(*m_Current) != id)
            if (!MoveNext())
                return 0;
        return 1;
    }
    // Makes the first element current, then moves index elements forward:
    // 1 when every step was possible, else 0 with the current position on
    // the last element reached (an empty chain gives 0).
    int32_t SeekIndex(int32_t index)
    {
        if (!MoveFirst())
            return 0;
        for (int32_t k = 0; k < index; ++k)
            if (!MoveNext())
                return 0;
        return 1;
    }
    T* GetById(uint32_t id) { return SeekId(id) ? m_Current : nullptr; }
    int32_t RemoveById(uint32_t id) { return SeekId(id) ? RemoveCurrent() : 0; }

    // Walking: each returns the new current element, or null (and changes
    // nothing) when there is none.
    T* MoveFirst()
    {
        if (m_Current)
            while (ChainPrev(*m_Current))
                m_Current = ChainPrev(*m_Current);
        return m_Current;
    }
    T* MoveLast()
    {
        if (m_Current)
            while (ChainNext(*m_Current))
                m_Current = ChainNext(*m_Current);
        return m_Current;
    }
    T* MoveNext()
    {
        if (!m_Current || !ChainNext(*m_Current))
            return nullptr;
        return m_Current = ChainNext(*m_Current);
    }

    T* m_Current = nullptr;
    T* m_Head = nullptr;
    T* m_Tail = nullptr;
    int32_t m_Count = 0;
};
