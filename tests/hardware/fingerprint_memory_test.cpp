// The fingerprint export when memory runs out: the Linux layer builds its answers in
// strings, and nothing of that may escape the call. The allocation operators of this program
// fail every request from the n-th on while the call runs, for every n up to the call's own
// count; each call writes a terminated line within the caller's buffer.
#include <gtest/gtest.h>

#include <cstring>

#include "testkit/watched_heap.h"
#include "velmora/velmora.h"

namespace velmora {
namespace {

TEST(FingerprintMemoryTest, NothingEscapesTheCallAndTheLineStaysTerminated) {
    char whole[512];
    ASSERT_GT(GetXUserHardInfo(whole, static_cast<int>(sizeof(whole))), 0);
    bool refused = true;
    for (long failFrom = 0; refused && failFrom < 100000; ++failFrom) {
        char line[512];
        std::memset(line, 'x', sizeof(line));
        {
            const testkit::AllocationFault fault(failFrom, testkit::FailRun::kFromThenOn);
            EXPECT_NO_THROW(GetXUserHardInfo(line, static_cast<int>(sizeof(line))))
                << "allocations refused from " << failFrom;
            refused = fault.Failed();
        }
        ASSERT_NE(std::memchr(line, '\0', sizeof(line)), nullptr) << "failFrom " << failFrom;
        if (!refused) {
            EXPECT_STREQ(line, whole) << "failFrom " << failFrom;
        }
    }
    EXPECT_FALSE(refused);
}

}  // namespace
}  // namespace velmora
