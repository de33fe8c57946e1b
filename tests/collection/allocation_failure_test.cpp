// A pool whose element block cannot be had reports "pBlock!=NULL" and hands out nothing.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "collection/block_pool.h"
#include "support/verify.h"

// Some tests of this program make the heap fail; under a sanitizer that must give null too. The
// options are visible to the sanitizer runtime, which looks them up at start.
#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_TEST_ASAN 1
#endif
#if defined(__SANITIZE_THREAD__)
#define VELMORA_TEST_TSAN 1
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_TEST_ASAN 1
#endif
#if __has_feature(thread_sanitizer)
#define VELMORA_TEST_TSAN 1
#endif
#endif
#if defined(VELMORA_TEST_ASAN)
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}
#endif
#if defined(VELMORA_TEST_TSAN)
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_options() {
    return "allocator_may_return_null=1";
}
#endif

namespace velmora {
namespace {

void Capture(void* context, const char* message) {
    static_cast<std::vector<std::string>*>(context)->push_back(message);
}

bool IsBlockReport(const std::string& message) {
    const std::string prefix = "FILE:collection/coll LINE:";
    const std::string suffix = " EXCEPTION: pBlock!=NULL";
    return message.compare(0, prefix.size(), prefix) == 0 &&
           message.size() > prefix.size() + suffix.size() &&
           message.compare(message.size() - suffix.size(), suffix.size(), suffix) == 0;
}

struct Geometry {
    unsigned elementsPerBlock;
    unsigned elementSize;
};

// Blocks that cannot exist: beyond any address space, and (on 32-bit builds) products that
// would wrap around size_t to a small block.
std::vector<Geometry> ImpossibleGeometries() {
    std::vector<Geometry> g = {{0xFFFFFFFFu, 0xFFFFFFFFu}};
    if (sizeof(void*) == 4) {
        g.push_back({0x10000u, 0x10001u});  // wraps to 64 KiB
        g.push_back({1u, 0xFFFFFFFFu});
    }
    return g;
}

TEST(BlockPoolFailureTest, AllocReportsAndGivesNull) {
    for (const Geometry& g : ImpossibleGeometries()) {
        SCOPED_TRACE(std::to_string(g.elementsPerBlock) + " x " + std::to_string(g.elementSize));
        std::vector<std::string> reports;
        ScopedVerifyReporter capture(&Capture, &reports);
        BlockPool pool(0, g.elementsPerBlock, g.elementSize, 1);
        EXPECT_TRUE(reports.empty());
        EXPECT_EQ(nullptr, pool.Alloc());
        EXPECT_EQ(nullptr, pool.Alloc());
        EXPECT_EQ(0, pool.GetBlockCount());
        ASSERT_EQ(2u, reports.size());
        EXPECT_TRUE(IsBlockReport(reports[0])) << reports[0];
        EXPECT_EQ(reports[0], reports[1]);
    }
}

TEST(BlockPoolFailureTest, ConstructorReportsOnceAndLeavesThePoolWithoutBlocks) {
    for (const Geometry& g : ImpossibleGeometries()) {
        SCOPED_TRACE(std::to_string(g.elementsPerBlock) + " x " + std::to_string(g.elementSize));
        std::vector<std::string> reports;
        ScopedVerifyReporter capture(&Capture, &reports);
        BlockPool pool(3, g.elementsPerBlock, g.elementSize, 1);
        ASSERT_EQ(1u, reports.size());
        EXPECT_TRUE(IsBlockReport(reports[0])) << reports[0];
        EXPECT_EQ(0, pool.GetBlockCount());
    }
}

TEST(BlockPoolFailureTest, UnpooledPoolNeverReports) {
    std::vector<std::string> reports;
    ScopedVerifyReporter capture(&Capture, &reports);
    BlockPool pool(3, 0xFFFFFFFFu, 0xFFFFFFFFu, 0);
    EXPECT_EQ(0, pool.GetBlockCount());
    EXPECT_TRUE(reports.empty());
}

}  // namespace
}  // namespace velmora
