#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

#include <sys/mman.h>
#include <unistd.h>

namespace platform {

// Pages let go by the columns of data sets, kept for the next ones. A list closed and
// opened again, or a set loaded in place of another, would otherwise ask the kernel for
// every page afresh, and a fresh page costs a fault and a zeroing pass on its first write,
// more than the values written into it. At most kKeptBytes are kept (as much as the C heap
// itself keeps before it gives memory back), the oldest given back first. Pages of a new
// mapping are asked for a stretch at a time as a vector writes them (prepare).
namespace mappings {
constexpr std::size_t kKeptBytes = std::size_t(64) << 20;
constexpr int kKeptMappings = 64;
// A mapping of at least `bytes` (a multiple of the page size), a kept one when there is
// one; its contents are whatever was last written to it. Its length in *length, and in
// *ready how many of its first bytes have their pages already; null when none could be made.
void *take(std::size_t bytes, std::size_t *length, std::size_t *ready);
// Keeps the mapping (its first `ready` bytes written or prepared) for reuse, or gives it
// back when it does not fit under the cap.
void give(void *p, std::size_t length, std::size_t ready);
// Has the kernel supply the pages of [p, p + length) in one call, as a vector is about to
// write them: one call per stretch costs far less than a fault per page.
void prepare(void *p, std::size_t length);
// Gives every kept mapping back to the kernel.
void trim();
// The bytes of the pages kept now.
std::size_t keptBytes();
} // namespace mappings

// A growable array of plain values whose growth never copies them once it is large:
// from a megabyte on, the block is a mapping of its own and grows by remapping its pages
// (mremap), so a column filled row by row, or given spare room after a load, keeps its
// bytes where they are. Pages of the room not yet used cost nothing until written.
// Below that size it is an ordinary heap block. A mapping let go is kept for the next
// large vector (see mappings above), so values left in reserved room are unspecified.
template <typename T> class PodVector
{
    static_assert(std::is_trivially_copyable_v<T>, "PodVector holds plain values only");

public:
    using value_type = T;

    PodVector() = default;
    PodVector(const PodVector &other) { assign(other.m_data, other.m_size); }
    PodVector(PodVector &&other) noexcept
        : m_data(other.m_data)
        , m_size(other.m_size)
        , m_capacity(other.m_capacity)
        , m_ready(other.m_ready)
        , m_mapped(other.m_mapped)
        , m_ahead(other.m_ahead)
    {
        other.m_data = nullptr;
        other.m_size = other.m_capacity = other.m_ready = other.m_mapped = other.m_ahead = 0;
    }
    PodVector &operator=(const PodVector &other)
    {
        if (this != &other)
            assign(other.m_data, other.m_size);
        return *this;
    }
    PodVector &operator=(PodVector &&other) noexcept
    {
        if (this != &other) {
            release();
            std::swap(m_data, other.m_data);
            std::swap(m_size, other.m_size);
            std::swap(m_capacity, other.m_capacity);
            std::swap(m_ready, other.m_ready);
            std::swap(m_mapped, other.m_mapped);
            std::swap(m_ahead, other.m_ahead);
        }
        return *this;
    }
    ~PodVector() { release(); }

    T *data() { return m_data; }
    const T *data() const { return m_data; }
    std::size_t size() const { return m_size; }
    std::size_t capacity() const { return m_capacity; }
    bool empty() const { return m_size == 0; }
    T *begin() { return m_data; }
    T *end() { return m_data + m_size; }
    const T *begin() const { return m_data; }
    const T *end() const { return m_data + m_size; }
    T &operator[](std::size_t i) { return m_data[i]; }
    const T &operator[](std::size_t i) const { return m_data[i]; }
    T &back() { return m_data[m_size - 1]; }

    void clear() { m_size = 0; }
    void reserve(std::size_t n)
    {
        if (n > m_capacity)
            setCapacity(n);
        m_ahead = 0;
    }
    void push_back(const T &v)
    {
        if (m_size == m_ready)
            prepare(m_size + 1);
        m_data[m_size++] = v;
    }
    void pop_back() { --m_size; }
    // New values are zero bytes unless a value is given.
    void resize(std::size_t n)
    {
        if (n > m_ready)
            prepare(n);
        if (n > m_size)
            std::memset(static_cast<void *>(m_data + m_size), 0, (n - m_size) * sizeof(T));
        m_size = n;
    }
    void resize(std::size_t n, const T &v)
    {
        if (n > m_ready)
            prepare(n);
        if (n > m_size)
            std::fill(m_data + m_size, m_data + n, v);
        m_size = n;
    }
    // Room for n more values at the end, not yet counted in size(): write them, then commit().
    T *extend(std::size_t n)
    {
        if (m_size + n > m_ready)
            prepare(m_size + n);
        return m_data + m_size;
    }
    void commit(std::size_t n) { m_size += n; }
    void append(const T *p, std::size_t n)
    {
        if (n == 0)
            return;
        std::memcpy(static_cast<void *>(extend(n)), p, n * sizeof(T));
        m_size += n;
    }

private:
    static constexpr std::size_t kMappedBytes = std::size_t(1) << 20;
    // The most a mapping's pages are made ready ahead of the values being written.
    static constexpr std::size_t kReadyAhead = std::size_t(64) << 10;

    static std::size_t pageSize()
    {
        static const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
        return page;
    }

    void assign(const T *p, std::size_t n)
    {
        m_size = 0;
        reserve(n);
        append(p, n);
    }

    void grow(std::size_t atLeast) { setCapacity(std::max({atLeast, m_capacity * 2, std::size_t(16)})); }

    // Room for n values whose pages are ready to be written. Values written a few at a
    // time get pages ahead of them, the stretch doubling from none to kReadyAhead as they
    // go on: a fill asks the kernel once per stretch, while a lone append after a load (or
    // after reserve) asks for the one page it writes.
    void prepare(std::size_t n)
    {
        if (n > m_capacity)
            grow(n);
        if (n <= m_ready)
            return;
        const std::size_t page = pageSize();
        if ((n - m_size) * sizeof(T) >= kReadyAhead) {
            // A large write (a packet's column) takes its pages as it copies: asked for
            // ahead, they made the first edit after a load of a million rows slower. The
            // last page it writes is whole in memory then, so the next values on that page
            // need no call.
            m_ahead = 0;
            m_ready = std::min(m_mapped, (n * sizeof(T) + page - 1) / page * page) / sizeof(T);
            return;
        }
        const std::size_t ahead = m_ahead;
        m_ahead = std::min(kReadyAhead, std::max(page, 2 * m_ahead));
        const std::size_t from = m_ready * sizeof(T) / page * page;
        const std::size_t to = std::min(m_mapped, (n * sizeof(T) + ahead + page - 1) / page * page);
        mappings::prepare(reinterpret_cast<char *>(m_data) + from, to - from);
        m_ready = to / sizeof(T);
    }

    void setCapacity(std::size_t n)
    {
        std::size_t bytes = n * sizeof(T);
        if (bytes < kMappedBytes && m_mapped == 0) {
            void *p = std::realloc(static_cast<void *>(m_data), bytes);
            if (!p)
                throw std::bad_alloc();
            m_data = static_cast<T *>(p);
            m_capacity = m_ready = n;
            return;
        }
        bytes = (std::max(bytes, kMappedBytes) + pageSize() - 1) / pageSize() * pageSize();
        void *p = nullptr;
        if (m_mapped) {
            p = mremap(m_data, m_mapped, bytes, MREMAP_MAYMOVE);
            if (p == MAP_FAILED)
                throw std::bad_alloc();
        } else {
            std::size_t ready = 0;
            p = mappings::take(bytes, &bytes, &ready);
            if (!p)
                throw std::bad_alloc();
            const std::size_t used = (m_size * sizeof(T) + pageSize() - 1) / pageSize() * pageSize();
            if (used > ready) {
                const std::size_t from = ready / pageSize() * pageSize();
                mappings::prepare(static_cast<char *>(p) + from, used - from);
                ready = used;
            }
            if (m_size)
                std::memcpy(p, static_cast<const void *>(m_data), m_size * sizeof(T));
            std::free(m_data);
            m_ready = ready / sizeof(T);
        }
        m_data = static_cast<T *>(p);
        m_capacity = bytes / sizeof(T);
        m_mapped = bytes;
    }

    void release()
    {
        if (m_mapped)
            mappings::give(m_data, m_mapped, m_ready * sizeof(T));
        else
            std::free(m_data);
        m_data = nullptr;
        m_size = m_capacity = m_ready = m_mapped = m_ahead = 0;
    }

    T *m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
    std::size_t m_ready = 0; // values whose pages are ready; the capacity for a heap block
    std::size_t m_mapped = 0; // the length of the mapping; 0 for a heap block
    std::size_t m_ahead = 0; // bytes made ready ahead at the next small write
};

} // namespace platform
