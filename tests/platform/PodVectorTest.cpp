#include "platform/PodVector.h"

#include <QtGlobal>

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
