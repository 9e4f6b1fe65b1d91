#include "platform/PodVector.h"

#include <atomic>
#include <cerrno>
#include <mutex>

namespace platform::mappings {

namespace {

struct Kept
{
    void *p;
    std::size_t length;
    std::size_t ready; // the first bytes, whose pages the kernel has supplied
};

// Oldest first. Plain data and a mutex with a constant constructor: nothing to build
// before main, nothing torn down after it (the kernel takes the pages at exit).
std::mutex g_lock;
Kept g_kept[kKeptMappings];
int g_count = 0;
std::size_t g_bytes = 0; // the ready bytes of the kept mappings: what they hold in memory

void drop(int i)
{
    g_bytes -= g_kept[i].ready;
    std::memmove(static_cast<void *>(g_kept + i), g_kept + i + 1, sizeof(Kept) * std::size_t(g_count - i - 1));
    --g_count;
}

} // namespace

void *take(std::size_t bytes, std::size_t *length, std::size_t *ready)
{
    void *p = MAP_FAILED;
    std::size_t have = 0;
    std::size_t written = 0;
    {
        const std::lock_guard<std::mutex> lock(g_lock);
        // The smallest kept mapping that holds the bytes; else the largest one, grown to
        // them below: its pages were written before, so they cost no fault.
        auto better = [bytes](std::size_t len, std::size_t than) {
            if ((len >= bytes) != (than >= bytes))
                return len >= bytes;
            return len >= bytes ? len < than : len > than;
        };
        int best = -1;
        for (int i = 0; i < g_count; ++i) {
            if (best < 0 || better(g_kept[i].length, g_kept[best].length))
                best = i;
        }
        if (best >= 0) {
            p = g_kept[best].p;
            have = g_kept[best].length;
            written = g_kept[best].ready;
            drop(best);
        }
    }
    if (p != MAP_FAILED && have != bytes) {
        // A much larger mapping gives back its tail rather than hold pages the vector may
        // never use; a smaller one grows, keeping the pages it has.
        if (have < bytes || have > 2 * bytes) {
            void *resized = mremap(p, have, bytes, MREMAP_MAYMOVE);
            if (resized == MAP_FAILED) {
                munmap(p, have);
                p = MAP_FAILED;
            } else {
                p = resized;
                have = bytes;
                written = std::min(written, have);
            }
        }
    }
    if (p == MAP_FAILED) {
        p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        have = bytes;
        written = 0;
    }
    if (p == MAP_FAILED)
        return nullptr;
    *length = have;
    *ready = written;
    return p;
}

void give(void *p, std::size_t length, std::size_t ready)
{
    ready = std::min(ready, length);
    {
        const std::lock_guard<std::mutex> lock(g_lock);
        if (ready <= kKeptBytes) {
            while (g_count > 0 && (g_count == kKeptMappings || g_bytes + ready > kKeptBytes)) {
                void *oldest = g_kept[0].p;
                const std::size_t oldestLength = g_kept[0].length;
                drop(0);
                munmap(oldest, oldestLength);
            }
            g_kept[g_count++] = Kept {p, length, ready};
            g_bytes += ready;
            return;
        }
    }
    munmap(p, length);
}

void prepare(void *p, std::size_t length)
{
    // Kernels before 5.14 know no such advice: their pages then come one fault at a time.
    static std::atomic<bool> unknown {false};
    if (length == 0 || unknown.load(std::memory_order_relaxed))
        return;
    if (madvise(p, length, MADV_POPULATE_WRITE) != 0 && errno == EINVAL)
        unknown.store(true, std::memory_order_relaxed);
}

void trim()
{
    const std::lock_guard<std::mutex> lock(g_lock);
    while (g_count > 0) {
        munmap(g_kept[g_count - 1].p, g_kept[g_count - 1].length);
        drop(g_count - 1);
    }
}

std::size_t keptBytes()
{
    const std::lock_guard<std::mutex> lock(g_lock);
    return g_bytes;
}

} // namespace platform::mappings
