// A deliberate race for the checker of the suppression file: one thread
// reads a QList's buffer through a pointer it took under the lock, another
// then grows the list under the lock, so Qt Core moves and frees the buffer
// the first one read without any order between the two. ThreadSanitizer
// must report it: the freeing happens inside Qt Core, the read in the
// program's own code.
#include <QList>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>

int main()
{
    QList<int> list(4, 7);
    std::mutex lock;
    std::atomic<bool> read{false};
    int seen = 0;
    std::thread reader([&] {
        const int* buffer = nullptr;
        {
            std::lock_guard guard(lock);
            buffer = list.constData();
        }
        seen = buffer[0];  // the fault: the pointer outlives the lock
        read.store(true, std::memory_order_relaxed);
    });
    std::thread grower([&] {
        while (!read.load(std::memory_order_relaxed))
            std::this_thread::yield();
        std::lock_guard guard(lock);
        list.resize(1 << 20);
    });
    reader.join();
    grower.join();
    std::printf("read %d, list of %lld\n", seen, static_cast<long long>(list.size()));
    return 0;
}
