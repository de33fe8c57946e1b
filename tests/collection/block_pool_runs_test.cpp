// BlockPool taken and given back in runs (AllocMany, FreeMany, TakeRun with PutBack) hands
// out the same elements in the same order, and grows at the same moments, as a pool used
// one Alloc and Free at a time; small elements (shorter than a pointer) keep their order too.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "collection/block_pool.h"

namespace velmora {
namespace {

struct Geometry {
    unsigned initialBlocks;
    unsigned perBlock;
    unsigned elementSize;
};

const Geometry kGeometries[] = {
    {1, 4, 16}, {0, 3, 28}, {2, 5, 24}, {1, 6, 4}, {2, 3, 2}, {0, 7, 1}, {1, 128, 16},
};

// Names each element by the order in which the pool first handed it out, so that two pools
// can be compared although their blocks lie elsewhere.
class Names {
public:
    int Of(void* p) {
        auto it = m_ids.find(p);
        if (it != m_ids.end())
            return it->second;
        const int id = static_cast<int>(m_ids.size());
        m_ids[p] = id;
        return id;
    }

private:
    std::map<void*, int> m_ids;
};

// A deterministic mix of takes and gives, the same for both pools.
class Steps {
public:
    explicit Steps(uint32_t seed) : m_state(seed) {}
    uint32_t Next(uint32_t n) {
        m_state = m_state * 1664525u + 1013904223u;
        return (m_state >> 8) % n;
    }

private:
    uint32_t m_state;
};

// The reference: one Alloc per element handed out, one Free per element given back.
struct SinglePool {
    explicit SinglePool(const Geometry& g) : pool(g.initialBlocks, g.perBlock, g.elementSize, 1) {}
    void* Take() { return pool.Alloc(); }
    void Give(void* p) { pool.Free(p); }
    void Finish() {}
    BlockPool pool;
};

// Takes runs ahead of need and gives back in runs, as the XML tree does.
struct RunPool {
    explicit RunPool(const Geometry& g) : pool(g.initialBlocks, g.perBlock, g.elementSize, 1) {}
    void* Take() {
        if (next == taken.size()) {
            PassGiven();
            taken.assign(5, nullptr);
            taken.resize(static_cast<size_t>(pool.TakeRun(taken.data(), 5)));
            next = 0;
            if (taken.empty())
                return nullptr;
        }
        return taken[next++];
    }
    void Give(void* p) {
        given.push_back(p);
        if (given.size() == 3)
            PassGiven();
    }
    void PassGiven() {
        pool.FreeMany(given.data(), static_cast<int>(given.size()));
        given.clear();
    }
    // Ends a run: what was taken and not used goes back to the front.
    void Finish() {
        PassGiven();
        pool.PutBack(taken.data() + next, static_cast<int>(taken.size() - next));
        taken.clear();
        next = 0;
    }
    BlockPool pool;
    std::vector<void*> taken;
    size_t next = 0;
    std::vector<void*> given;
};

// Runs the same steps on a pool and records what it hands out and how many blocks it has.
template <typename P>
std::vector<std::string> Trace(const Geometry& g, uint32_t seed) {
    P p(g);
    Names names;
    Steps steps(seed);
    std::vector<void*> held;
    std::vector<std::string> trace;
    for (int i = 0; i < 400; ++i) {
        const uint32_t what = steps.Next(10);
        if (what < 5 || held.empty()) {
            void* e = p.Take();
            trace.push_back("take " + std::to_string(names.Of(e)));
            held.push_back(e);
        } else if (what < 9) {
            const size_t k = steps.Next(static_cast<uint32_t>(held.size()));
            trace.push_back("give " + std::to_string(names.Of(held[k])));
            p.Give(held[k]);
            held.erase(held.begin() + static_cast<std::ptrdiff_t>(k));
        } else {
            p.Finish();
            trace.push_back("blocks " + std::to_string(p.pool.GetBlockCount()));
        }
    }
    p.Finish();
    trace.push_back("blocks " + std::to_string(p.pool.GetBlockCount()));
    // Drain: the free list of both holds the same elements in the same order.
    for (unsigned i = 0; i < g.perBlock * 3; ++i)
        trace.push_back("drain " + std::to_string(names.Of(p.pool.Alloc())));
    trace.push_back("blocks " + std::to_string(p.pool.GetBlockCount()));
    return trace;
}

TEST(BlockPoolRunsTest, RunsHandOutWhatSingleCallsWould) {
    for (const Geometry& g : kGeometries) {
        for (uint32_t seed : {1u, 7u, 12345u}) {
            SCOPED_TRACE(std::to_string(g.initialBlocks) + " x " + std::to_string(g.perBlock) +
                         " x " + std::to_string(g.elementSize) + " seed " + std::to_string(seed));
            const std::vector<std::string> single = Trace<SinglePool>(g, seed);
            const std::vector<std::string> runs = Trace<RunPool>(g, seed);
            ASSERT_EQ(single.size(), runs.size());
            for (size_t i = 0; i < single.size(); ++i)
                ASSERT_EQ(single[i], runs[i]) << "step " << i;
        }
    }
}

TEST(BlockPoolRunsTest, SmallElementsComeBackFirstInFirstOut) {
    for (unsigned size : {1u, 2u, 3u, 7u}) {
        SCOPED_TRACE(size);
        BlockPool pool(1, 4, size, 1);
        void* e[4];
        for (void*& p : e)
            p = pool.Alloc();
        pool.Free(e[2]);
        pool.Free(e[0]);
        pool.Free(e[3]);
        EXPECT_EQ(e[2], pool.Alloc());
        EXPECT_EQ(e[0], pool.Alloc());
        EXPECT_EQ(e[3], pool.Alloc());
        EXPECT_EQ(1, pool.GetBlockCount());
        pool.Alloc();
        EXPECT_EQ(2, pool.GetBlockCount());
    }
}

TEST(BlockPoolRunsTest, TakeRunStaysInOneStretchAndAddsABlockOnlyWhenNothingIsFree) {
    BlockPool pool(1, 4, 16, 1);
    void* run[8] = {};
    ASSERT_EQ(4, pool.TakeRun(run, 8)) << "the rest of the first block";
    EXPECT_EQ(1, pool.GetBlockCount());
    pool.Free(run[1]);
    pool.Free(run[3]);
    void* back[8] = {};
    ASSERT_EQ(2, pool.TakeRun(back, 8)) << "the given-back queue, no new block";
    EXPECT_EQ(run[1], back[0]);
    EXPECT_EQ(run[3], back[1]);
    EXPECT_EQ(1, pool.GetBlockCount());
    pool.PutBack(back, 2);
    EXPECT_EQ(run[1], pool.Alloc());
    EXPECT_EQ(run[3], pool.Alloc());
    ASSERT_EQ(4, pool.TakeRun(run, 8));
    EXPECT_EQ(2, pool.GetBlockCount());
}

TEST(BlockPoolRunsTest, UnpooledRunsGoToTheHeap) {
    BlockPool pool(1, 4, 24, 0);
    void* e[3] = {};
    ASSERT_EQ(3, pool.AllocMany(e, 3));
    EXPECT_NE(e[0], e[1]);
    pool.FreeMany(e, 3);
    void* one[2] = {};
    ASSERT_EQ(1, pool.TakeRun(one, 2));
    pool.PutBack(one, 1);  // released: the leak checker of the sanitizer build sees a miss
    EXPECT_EQ(0, pool.GetBlockCount());
}

}  // namespace
}  // namespace velmora
