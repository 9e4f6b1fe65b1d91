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

// A growable array of plain values whose growth never copies them once it is large:
// from a megabyte on, the block is a mapping of its own and grows by remapping its pages
// (mremap), so a column filled row by row, or given spare room after a load, keeps its
// bytes where they are. Pages of the room not yet used cost nothing until written.
// Below that size it is an ordinary heap block.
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
        , m_mapped(other.m_mapped)
    {
        other.m_data = nullptr;
        other.m_size = other.m_capacity = 0;
        other.m_mapped = false;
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
            std::swap(m_mapped, other.m_mapped);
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
    }
    void push_back(const T &v)
    {
        if (m_size == m_capacity)
            grow(m_size + 1);
        m_data[m_size++] = v;
    }
    void pop_back() { --m_size; }
    // New values are zero bytes unless a value is given.
    void resize(std::size_t n)
    {
        if (n > m_capacity)
            grow(n);
        if (n > m_size)
            std::memset(static_cast<void *>(m_data + m_size), 0, (n - m_size) * sizeof(T));
        m_size = n;
    }
    void resize(std::size_t n, const T &v)
    {
        if (n > m_capacity)
            grow(n);
        if (n > m_size)
            std::fill(m_data + m_size, m_data + n, v);
        m_size = n;
    }
    // Room for n more values at the end, not yet counted in size(): write them, then commit().
    T *extend(std::size_t n)
    {
        if (m_size + n > m_capacity)
            grow(m_size + n);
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

    void setCapacity(std::size_t n)
    {
        std::size_t bytes = n * sizeof(T);
        if (bytes < kMappedBytes && !m_mapped) {
            void *p = std::realloc(static_cast<void *>(m_data), bytes);
            if (!p)
                throw std::bad_alloc();
            m_data = static_cast<T *>(p);
            m_capacity = n;
            return;
        }
        bytes = (std::max(bytes, kMappedBytes) + pageSize() - 1) / pageSize() * pageSize();
        void *p = nullptr;
        if (m_mapped) {
            p = mremap(m_data, m_capacity * sizeof(T), bytes, MREMAP_MAYMOVE);
        } else {
            p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p != MAP_FAILED && m_size)
                std::memcpy(p, static_cast<const void *>(m_data), m_size * sizeof(T));
            if (p != MAP_FAILED)
                std::free(m_data);
        }
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        m_data = static_cast<T *>(p);
        m_capacity = bytes / sizeof(T);
        m_mapped = true;
    }

    void release()
    {
        if (m_mapped)
            munmap(m_data, m_capacity * sizeof(T));
        else
            std::free(m_data);
        m_data = nullptr;
        m_size = m_capacity = 0;
        m_mapped = false;
    }

    T *m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
    bool m_mapped = false;
};

} // namespace platform
