// A pooled BlockPool shared by eight threads: no element is handed to two holders at once,
// none is lost, and the pool grows no further than the elements held at one time require.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "collection/block_pool.h"

namespace velmora {
namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 2000;
constexpr int kHeld = 24;  // elements a thread holds at once
constexpr unsigned kPerBlock = 32;
constexpr unsigned kElementSize = 20;

TEST(BlockPoolThreadsTest, EightThreadsAllocAndFreeWithoutSharingAnElement) {
    BlockPool pool(1, kPerBlock, kElementSize, 1);
    std::atomic<int> clashes{0};
    std::atomic<int> failures{0};

    auto worker = [&](int id) {
        std::vector<unsigned char*> held;
        held.reserve(kHeld);
        for (int round = 0; round < kRounds; ++round) {
            const unsigned char mark = static_cast<unsigned char>(id * 31 + round);
            for (int i = 0; i < kHeld; ++i) {
                unsigned char* e = static_cast<unsigned char*>(pool.Alloc());
                if (e == nullptr) {
                    ++failures;
                    continue;
                }
                std::memset(e, mark, kElementSize);
                held.push_back(e);
            }
            // An element given to another thread meanwhile would carry its mark.
            for (unsigned char* e : held)
                for (unsigned k = 0; k < kElementSize; ++k)
                    if (e[k] != mark) {
                        ++clashes;
                        break;
                    }
            // Alternate the order of giving back, to mix the free list.
            for (size_t i = 0; i < held.size(); ++i)
                pool.Free(held[(round % 2) ? i : held.size() - 1 - i]);
            held.clear();
        }
    };

    std::vector<std::thread> threads;
    for (int id = 0; id < kThreads; ++id)
        threads.emplace_back(worker, id);
    for (std::thread& t : threads)
        t.join();

    EXPECT_EQ(0, failures.load());
    EXPECT_EQ(0, clashes.load());
    // At most kThreads * kHeld elements are out at once, so the pool never needs more blocks
    // than that many elements fill; a free list that loses elements under a race grows past it.
    const int maxBlocks = static_cast<int>((kThreads * kHeld + kPerBlock - 1) / kPerBlock);
    EXPECT_LE(pool.GetBlockCount(), maxBlocks);

    // Every element of every block is on the free list exactly once: draining the pool
    // yields distinct addresses until a new block is needed.
    const int blocks = pool.GetBlockCount();
    std::vector<void*> all;
    for (int i = 0; i < blocks * static_cast<int>(kPerBlock); ++i)
        all.push_back(pool.Alloc());
    EXPECT_EQ(blocks, pool.GetBlockCount());
    std::vector<void*> sorted(all);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted.end(), std::adjacent_find(sorted.begin(), sorted.end()));
    for (void* e : all)
        pool.Free(e);
}

}  // namespace
}  // namespace velmora
