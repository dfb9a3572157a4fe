// A race of the kind a suppression file must never hide: one thread reads a
// QList's element while another thread, with nothing ordering the two, then
// grows the list, and Qt Core reallocates (and so frees) the storage the
// read came from. Run under ThreadSanitizer with the project's suppressions,
// it must report the race; anywhere else it ends with 0 and says nothing.
// The library filter of the test programs is in place here too.
#include "tests/support/LibraryRaceFilter.h"

#include <QList>
#include <atomic>
#include <thread>

int main()
{
    zmtest::UseLibraryRaceFilter();
    QList<int> values(16, 7);
    values.squeeze();  // full, so the next append reallocates
    const int* first = values.constData();
    // Relaxed on purpose: it keeps the read before the growth in time without
    // ordering the two for ThreadSanitizer, as a missing lock would.
    std::atomic<bool> read{false};
    int seen = 0;
    std::thread reader([&] {
        seen = first[0];
        read.store(true, std::memory_order_relaxed);
    });
    while (!read.load(std::memory_order_relaxed))
        std::this_thread::yield();
    for (int i = 0; i < 4096; ++i)
        values.append(i);
    reader.join();
    return seen == 7 && values.size() == 16 + 4096 ? 0 : 1;
}
