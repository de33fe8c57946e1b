// What the tool's local page server takes from the system: random bytes for its token, and
// the interrupt that ends it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

#include "platform/interrupt_watch.h"
#include "platform/random_source.h"

#if !defined(_WIN32)
#include <signal.h>
#include <unistd.h>
#endif

namespace velmora {
namespace {

TEST(RandomSourceTest, FillsEveryByteOfSmallAndLargeBuffers) {
    std::vector<unsigned char> a(32, 0), b(32, 0);
    ASSERT_TRUE(platform::FillRandomBytes(a.data(), a.size()));
    ASSERT_TRUE(platform::FillRandomBytes(b.data(), b.size()));
    EXPECT_NE(a, b);
    // Larger than one request of the system's generator: every part filled, to the end.
    std::vector<unsigned char> large(200000, 0);
    ASSERT_TRUE(platform::FillRandomBytes(large.data(), large.size()));
    for (size_t start = 0; start < large.size(); start += 50000) {
        std::set<unsigned char> seen(large.begin() + static_cast<std::ptrdiff_t>(start),
                                     large.begin() + static_cast<std::ptrdiff_t>(start + 50000));
        EXPECT_EQ(256u, seen.size()) << "bytes " << start << " on";
    }
    size_t zeros = 0;
    for (size_t i = large.size() - 64; i < large.size(); ++i)
        zeros += large[i] == 0;
    EXPECT_LT(zeros, 8u);
    EXPECT_TRUE(platform::FillRandomBytes(nullptr, 0));
}

#if !defined(_WIN32)
void CountInterrupt(void* context) { ++*static_cast<std::atomic<int>*>(context); }

TEST(InterruptWatchTest, TellsTheFirstInterruptOnceAndStopsWithoutOne) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        std::atomic<int> told{0};
        {
            platform::InterruptWatch watch;
            ASSERT_TRUE(watch.Start(CountInterrupt, &told));
            EXPECT_FALSE(watch.Start(CountInterrupt, &told));  // one watch at a time
            kill(getpid(), sig);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (told.load() == 0 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            EXPECT_EQ(1, told.load()) << "signal " << sig;
        }
    }
    // A watch that saw nothing ends at once, and gives the signals back as they were.
    std::atomic<int> told{0};
    const auto start = std::chrono::steady_clock::now();
    {
        platform::InterruptWatch watch;
        ASSERT_TRUE(watch.Start(CountInterrupt, &told));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(0, told.load());
    sigset_t blocked;
    pthread_sigmask(SIG_SETMASK, nullptr, &blocked);
    EXPECT_FALSE(sigismember(&blocked, SIGINT));
}
#endif

}  // namespace
}  // namespace velmora
