// BlockPool: element geometry, first-in first-out reuse, initial blocks, unpooled forwarding.
#include <cstring>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "collection/block_pool.h"

namespace velmora {
namespace {

unsigned char* At(void* p) { return static_cast<unsigned char*>(p); }

TEST(BlockPoolTest, HandsOutOneBlockInAscendingOrderThenAddsAnother) {
    BlockPool pool(1, 128, 28, 1);
    EXPECT_EQ(1, pool.GetBlockCount());

    std::vector<void*> elements;
    for (int i = 0; i < 128; ++i)
        elements.push_back(pool.Alloc());
    unsigned char* start = At(elements[0]);
    ASSERT_NE(nullptr, start);
    for (int i = 0; i < 128; ++i)
        ASSERT_EQ(start + 28 * i, At(elements[static_cast<size_t>(i)])) << "element " << i;
    EXPECT_EQ(1, pool.GetBlockCount());

    // Every element is usable over its whole size (the sanitizer build checks the block end).
    std::memset(start, 0x5a, 128 * 28);

    void* next = pool.Alloc();
    ASSERT_NE(nullptr, next);
    EXPECT_EQ(2, pool.GetBlockCount());
    EXPECT_TRUE(At(next) < start || At(next) >= start + 128 * 28)
        << "129th element inside the first block";

    for (void* e : elements)
        pool.Free(e);
    pool.Free(next);
}

TEST(BlockPoolTest, GivenBackElementWaitsBehindTheOtherFreeOnes) {
    BlockPool pool(1, 4, 16, 1);
    void* a = pool.Alloc();
    void* b = pool.Alloc();
    ASSERT_EQ(At(a) + 16, At(b));
    pool.Free(a);
    void* c = pool.Alloc();
    void* d = pool.Alloc();
    EXPECT_EQ(At(a) + 32, At(c));
    EXPECT_EQ(At(a) + 48, At(d));
    EXPECT_EQ(a, pool.Alloc()) << "A comes back once the older free elements are used up";
    EXPECT_EQ(1, pool.GetBlockCount());

    // Several given back: they return in the order they were freed.
    pool.Free(d);
    pool.Free(b);
    pool.Free(c);
    EXPECT_EQ(d, pool.Alloc());
    EXPECT_EQ(b, pool.Alloc());
    EXPECT_EQ(c, pool.Alloc());
    EXPECT_EQ(1, pool.GetBlockCount());

    // All four are out again: the next Alloc needs a new block.
    void* e = pool.Alloc();
    EXPECT_EQ(2, pool.GetBlockCount());
    for (void* p : {a, b, c, d, e})
        pool.Free(p);
}

TEST(BlockPoolTest, InitialBlocksAreUsedInTheOrderTheyWereMade) {
    BlockPool pool(2, 4, 8, 1);
    EXPECT_EQ(2, pool.GetBlockCount());
    std::vector<void*> elements;
    for (int i = 0; i < 8; ++i)
        elements.push_back(pool.Alloc());
    EXPECT_EQ(2, pool.GetBlockCount());
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(At(elements[0]) + 8 * i, At(elements[static_cast<size_t>(i)]));
        EXPECT_EQ(At(elements[4]) + 8 * i, At(elements[static_cast<size_t>(4 + i)]));
    }
    elements.push_back(pool.Alloc());
    EXPECT_EQ(3, pool.GetBlockCount());
    for (void* e : elements)
        pool.Free(e);
}

TEST(BlockPoolTest, PoolWithoutInitialBlocksMakesOneOnFirstAlloc) {
    BlockPool pool(0, 16, 24, 1);
    EXPECT_EQ(0, pool.GetBlockCount());
    void* first = pool.Alloc();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(1, pool.GetBlockCount());
    EXPECT_EQ(At(first) + 24, At(pool.Alloc()));
}

TEST(BlockPoolTest, UnpooledPoolForwardsEveryRequestToTheHeap) {
    BlockPool pool(5, 128, 28, 0);
    EXPECT_EQ(0, pool.GetBlockCount());
    std::set<void*> distinct;
    std::vector<void*> elements;
    for (int i = 0; i < 300; ++i) {
        void* e = pool.Alloc();
        ASSERT_NE(nullptr, e);
        std::memset(e, i & 0xff, 28);  // the sanitizer build catches a short allocation
        elements.push_back(e);
        distinct.insert(e);
    }
    EXPECT_EQ(elements.size(), distinct.size());
    EXPECT_EQ(0, pool.GetBlockCount());
    for (void* e : elements)
        pool.Free(e);  // the leak checker of the sanitizer build sees a missed release
    EXPECT_EQ(0, pool.GetBlockCount());
}

// After a reset the pool stands as new over the blocks it has: every element free, handed
// out from the first block on in address order, the given-back queue (whose elements were
// in use or free alike) dropped; no block is added or released. An unpooled pool refuses.
TEST(BlockPoolTest, ResetFreesEveryElementAndStartsAgainAtTheFirstBlock) {
    for (unsigned size : {16u, 4u}) {  // elements that carry the queue's link, and smaller
        SCOPED_TRACE(size);
        BlockPool pool(1, 4, size, 1);
        std::vector<void*> first;
        for (int i = 0; i < 6; ++i)
            first.push_back(pool.Alloc());
        pool.Free(first[1]);
        pool.Free(first[4]);
        ASSERT_EQ(2, pool.GetBlockCount());
        ASSERT_TRUE(pool.Reset());
        std::vector<void*> again;
        for (int i = 0; i < 8; ++i)
            again.push_back(pool.Alloc());
        EXPECT_EQ(2, pool.GetBlockCount());
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(At(first[0]) + size * i, At(again[i])) << i;
        std::set<void*> distinct(again.begin(), again.end());
        EXPECT_EQ(8u, distinct.size());
        EXPECT_EQ(std::set<void*>(first.begin(), first.end()).count(again[4]), 1u);
        void* more = pool.Alloc();
        EXPECT_EQ(3, pool.GetBlockCount());
        EXPECT_EQ(0u, distinct.count(more));
    }
    BlockPool unpooled(1, 4, 16, 0);
    void* e = unpooled.Alloc();
    EXPECT_FALSE(unpooled.Reset());
    unpooled.Free(e);
}

}  // namespace
}  // namespace velmora
