#pragma once
// Row bands of one image operation run at the same time.
//
// An operation whose rows (or groups of rows) can be computed apart takes an
// optional CBandPool and hands it the loop over them; without a pool the
// loop runs on the calling thread as one band. Each band writes only its
// own rows, so the pixels are the same for any number of bands.
//
// The pool owns a few helper threads. One call runs at a time: a call that
// finds the pool busy (another thread's operation, or a band asking again)
// runs its loop on its own thread as one band, so a call never waits for
// another one. The destructor stops and joins the helpers; it must not run
// while a call is in progress.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Body of one band: the items [from, to).
using BANDBODY = std::function<void(int32_t from, int32_t to)>;

class CBandPool {
public:
    // helpers: threads besides the caller's (0 gives a pool that runs
    // every loop as one band).
    explicit CBandPool(int32_t helpers);
    ~CBandPool();
    CBandPool(const CBandPool&) = delete;
    CBandPool& operator=(const CBandPool&) = delete;

    int32_t Helpers() const { return int32_t(m_Threads.size()); }

    // Calls body over [0, items) in bands of at least minItems items, on the
    // helpers and the calling thread; returns when every band is done.
    void Run(int32_t items, int32_t minItems, const BANDBODY& body);

private:
    void HelperLoop();
    bool TakeBand(int32_t& from, int32_t& to);
    void FinishBand();

    std::atomic<bool> m_Busy{false};  // set by the running call
    std::mutex m_Lock;      // guards the job below
    std::condition_variable m_Wake;
    std::condition_variable m_Done;
    const BANDBODY* m_Body = nullptr;
    int32_t m_Items = 0;
    int32_t m_BandSize = 1;
    int32_t m_Next = 0;         // first item not yet taken
    int32_t m_Running = 0;      // bands taken and not finished
    uint64_t m_Generation = 0;  // counts the calls, so helpers wake once each
    bool m_Stop = false;
    std::vector<std::thread> m_Threads;
};

// Runs body over [0, items) on pool when there is one, else as one band.
void RunBands(CBandPool* pool, int32_t items, int32_t minItems, const BANDBODY& body);
