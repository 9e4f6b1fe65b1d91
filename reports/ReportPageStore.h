#pragma once

#include <memory>
#include <new>
#include <utility>
#include <vector>

class TReportCell;
class TReportLine;

// Objects of one kind made in blocks and destroyed all together. A report page holds
// hundreds of cells: one allocation each made a long report pay for a heap that grows with
// the report, and freeing them one by one again.
template <typename T> class BlockPool
{
public:
    BlockPool() = default;
    ~BlockPool()
    {
        clear();
        for (const Block &b : m_blocks)
            std::allocator<T>().deallocate(b.items, b.capacity);
    }
    BlockPool(const BlockPool &) = delete;
    BlockPool &operator=(const BlockPool &) = delete;

    template <typename... Args> T *make(Args &&...args)
    {
        if (m_current == m_blocks.size())
            addBlock(m_blocks.empty() ? m_firstBlock : m_blocks.back().capacity * 2);
        Block &b = m_blocks[m_current];
        T *item = new (b.items + b.used) T(std::forward<Args>(args)...);
        if (++b.used == b.capacity)
            ++m_current;
        ++m_count;
        return item;
    }
    // Destroys every object, last made first, and keeps the blocks for the next ones.
    void clear()
    {
        for (size_t i = m_blocks.size(); i-- > 0;) {
            Block &b = m_blocks[i];
            while (b.used > 0)
                b.items[--b.used].~T();
        }
        m_current = 0;
        m_count = 0;
    }
    template <typename F> void forEach(F &&f)
    {
        for (Block &b : m_blocks) {
            for (size_t i = 0; i < b.used; ++i)
                f(b.items[i]);
        }
    }
    size_t size() const { return m_count; }
    // The size of the first block, when none was made yet.
    void setFirstBlock(size_t count) { m_firstBlock = count > 0 ? count : 1; }

private:
    struct Block
    {
        T *items;
        size_t used;
        size_t capacity;
    };

    void addBlock(size_t capacity) { m_blocks.push_back({std::allocator<T>().allocate(capacity), 0, capacity}); }

    std::vector<Block> m_blocks;
    size_t m_current = 0;
    size_t m_count = 0;
    size_t m_firstBlock = 64;
};

// The lines and cells of one laid-out page. The lines hold cells of the same store: the
// store, not the line, destroys them.
class ReportPageStore
{
public:
    ReportPageStore() = default;
    // Room for so many lines and cells in one block each (a page about as full as the last).
    ReportPageStore(size_t lines, size_t cells);
    ~ReportPageStore();
    ReportPageStore(const ReportPageStore &) = delete;
    ReportPageStore &operator=(const ReportPageStore &) = delete;

    TReportLine *newLine();
    // A new cell of default values, for its maker to fill in place.
    TReportCell *newCell();
    // Destroys every line and cell; the room stays for the next page.
    void clear();
    size_t lineCount() const { return m_lines.size(); }
    size_t cellCount() const { return m_cells.size(); }

private:
    BlockPool<TReportLine> m_lines;
    BlockPool<TReportCell> m_cells;
};
