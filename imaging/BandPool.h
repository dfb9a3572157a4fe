#pragma once
// Row bands of one image operation run at the same time.
//
// An operation whose rows (or groups of rows) can be computed apart takes an
// optional CBandPool and hands it the loop over them; without a pool the
// loop runs on the calling thread as one band. Each band writes only its
// own rows, so the pixels are the same for any number of bands.
//
// A pool owns helper threads, or shares those of another pool: the program
// keeps one pool sized to the machine's cores (Shared), and a part that
// should use only a few of them holds a pool that shares its threads with a
// smaller limit. Calls from several threads, and calls from inside a band,
// run at the same time: each call's bands are handed out in order, to the
// calling thread and to as many helpers as its limit allows that are free,
// and the call returns when every one of its bands is done. The calling
// thread always works on its own call, so a call never waits for a thread
// that is not running one of its bands. A band that throws ends nothing
// else; the call rethrows the first exception once all its bands are done.
// The destructor of a pool that owns its threads stops and joins them; it
// must not run while a call on it (or on a pool sharing it) is in progress.
#include <cstdint>
#include <memory>
#include <type_traits>

// Body of one band: the items [from, to). A reference to the caller's
// callable (a lambda as a rule), which must outlive the call: no copy and
// no heap, so a call costs no allocation.
class BANDBODY {
public:
    template <class F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, BANDBODY> && std::is_invocable_v<F&, int32_t, int32_t>)
    BANDBODY(F&& body) noexcept  // implicit, as from a lambda
        : m_Body(const_cast<void*>(static_cast<const void*>(std::addressof(body)))),
          m_Call([](void* callable, int32_t from, int32_t to) {
              (*static_cast<std::remove_reference_t<F>*>(callable))(from, to);
          })
    {
    }
    void operator()(int32_t from, int32_t to) const { m_Call(m_Body, from, to); }

private:
    void* m_Body;
    void (*m_Call)(void* callable, int32_t from, int32_t to);
};

class CBandPool {
public:
    // helpers: threads besides the caller's (0 gives a pool that runs
    // every loop as one band).
    explicit CBandPool(int32_t helpers);
    // A pool on the threads of shared that uses at most helpers of them in
    // one call (and never more than shared has).
    CBandPool(const CBandPool& shared, int32_t helpers);
    ~CBandPool();
    CBandPool(const CBandPool&) = delete;
    CBandPool& operator=(const CBandPool&) = delete;

    // The program's pool: one helper less than the machine has cores.
    static CBandPool& Shared();

    // Helper threads one call may use besides the caller's.
    int32_t Helpers() const { return m_Helpers; }

    // Calls body over [0, items) in bands of at least minItems items, on the
    // helpers and the calling thread; returns when every band is done.
    void Run(int32_t items, int32_t minItems, const BANDBODY& body);

private:
    class CWorkers;
    std::shared_ptr<CWorkers> m_Workers;
    int32_t m_Helpers = 0;
};

// Runs body over [0, items) on pool when there is one, else as one band.
void RunBands(CBandPool* pool, int32_t items, int32_t minItems, const BANDBODY& body);
