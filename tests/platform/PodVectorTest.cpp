#include "platform/PodVector.h"

#include <QtGlobal>

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

using platform::PodVector;

// Values pushed one by one keep their order and contents as the block moves from the heap
// into pages of its own and grows by remapping; copies are deep, moves leave the source empty.
TEST(PodVector, GrowsPastItsHeapBlockWithoutLosingAValue)
{
    PodVector<quint64> v;
    const std::size_t n = 600000; // about 4.6 MiB: past the heap block, then remapped twice
    for (std::size_t i = 0; i < n; ++i) {
        v.push_back(i * 2654435761u);
        if (i == 1000)
            v.reserve(v.size() * 3); // room taken mid-way changes nothing
    }
    ASSERT_EQ(v.size(), n);
    for (std::size_t i = 0; i < n; ++i)
        ASSERT_EQ(v[i], i * 2654435761u) << i;

    PodVector<quint64> copy = v;
    copy[0] = 7;
    EXPECT_EQ(v[0], 0u);
    EXPECT_EQ(copy[n - 1], v[n - 1]);
    PodVector<quint64> moved = std::move(copy);
    EXPECT_TRUE(copy.empty());
    EXPECT_EQ(moved.size(), n);

    v.resize(n + 3); // new values are zero
    EXPECT_EQ(v[n + 2], 0u);
    v.resize(2);
    v.append(moved.data() + n - 2, 2);
    EXPECT_EQ(v.size(), 4u);
    EXPECT_EQ(v[3], moved[n - 1]);
}

namespace {

quint64 mark(int vector, std::size_t i)
{
    return (quint64(vector) << 40) ^ (i * 0x9E3779B97F4A7C15ull);
}

void fillMarked(PodVector<quint64> &v, int vector, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        v.push_back(mark(vector, i));
}

} // namespace

// Large vectors let go leave their mappings for the next ones: each is taken by one vector
// at a time (live vectors never share a page), whatever it held before shows through only
// where nothing was written (resize still gives zeros), and what is kept stays under its cap.
TEST(PodVector, MappingsLetGoAreTakenAgainOneAtATimeAndKeptWithinACap)
{
    platform::mappings::trim();
    constexpr std::size_t kMiB = (std::size_t(1) << 20) / sizeof(quint64);
    const std::size_t sizes[] = {2 * kMiB, kMiB + 5, 3 * kMiB, 8 * kMiB, 6 * kMiB, kMiB};
    {
        std::vector<PodVector<quint64>> live(std::size(sizes));
        for (std::size_t k = 0; k < live.size(); ++k)
            fillMarked(live[k], int(k), sizes[k]);
        // Every other one let go, then filled again to another size from the kept mappings.
        for (std::size_t k = 1; k < live.size(); k += 2)
            live[k] = PodVector<quint64>();
        for (std::size_t k = 1; k < live.size(); k += 2)
            fillMarked(live[k], int(k) + 100, sizes[(k + 1) % live.size()]);
        for (std::size_t k = 0; k < live.size(); ++k) {
            const bool again = k % 2 == 1;
            const std::size_t n = again ? sizes[(k + 1) % live.size()] : sizes[k];
            ASSERT_EQ(live[k].size(), n) << k;
            for (std::size_t i = 0; i < n; ++i)
                ASSERT_EQ(live[k][i], mark(int(k) + (again ? 100 : 0), i)) << "vector " << k << ", value " << i;
        }
    }
    EXPECT_GT(platform::mappings::keptBytes(), 0u);

    PodVector<quint64> zeros;
    zeros.resize(3 * kMiB);
    EXPECT_TRUE(std::all_of(zeros.begin(), zeros.end(), [](quint64 v) { return v == 0; }));

    {
        std::vector<PodVector<quint64>> many(12); // 120 MiB let go at once
        for (PodVector<quint64> &v : many)
            v.resize(10 * kMiB);
    }
    EXPECT_LE(platform::mappings::keptBytes(), platform::mappings::kKeptBytes);
    platform::mappings::trim();
    EXPECT_EQ(platform::mappings::keptBytes(), 0u);
}

// A large copy counts the pages it wrote as ready to the end of the last one, so the values
// after it on that page (the first edit after a load) are written without a call to the
// kernel; the mapping let go is kept with those whole pages.
TEST(PodVector, LargeCopyLeavesItsLastPageReady)
{
    platform::mappings::trim();
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    const std::size_t n = (std::size_t(1) << 20) / sizeof(quint64) + 5;
    const std::vector<quint64> source(n, 7);
    {
        PodVector<quint64> v;
        v.append(source.data(), n);
    }
    EXPECT_EQ(platform::mappings::keptBytes(), (n * sizeof(quint64) + page - 1) / page * page);
    platform::mappings::trim();
}
