// The exports called on several threads at once, each on its own files: nothing is shared.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "conformance_support.h"

namespace velmora {
namespace conformance {
namespace {

// Six threads each write a host table to a configuration file of their own and read it straight
// back, comparing the two records byte for byte. Tables, tags and file names belong to one thread;
// the folder is only asked for paths, and workers report mismatches through the atomic counter,
// which is checked once after the joins.
TEST(Concurrency, ThreadsOnTheirOwnFilesGetTheirOwnResults) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    const int threads = 6;
    const int rounds = 20;
    std::atomic<int> wrong(0);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&folder, &wrong, t] {
            const std::string tag = "T" + std::to_string(t);
            // Half of the threads use the encrypted twin.
            const std::string name = folder.Path("cfg" + std::to_string(t) + ".xml");
            const int useXmb = t % 2;
            std::unique_ptr<JyHostTable> table(new JyHostTable);
            std::unique_ptr<JyHostTable> back(new JyHostTable);
            std::unique_ptr<WtDefInfo> info(new WtDefInfo);
            for (int round = 0; round < rounds; ++round) {
                // The comparison below covers the whole record, unused rows and field tails
                // included, so these bytes need a known value.
                std::memset(table.get(), 0, sizeof(JyHostTable));
                // Counts run 1 to 5 and start again. Round 4 leaves five rows in back and round 5
                // expects one, so the read must also clear old rows.
                table->nHostCount = static_cast<int16_t>(1 + round % 5);
                for (int row = 0; row < table->nHostCount; ++row) {
                    PutField(
                        table->szHostName[row], 50,
                        "\xD6\xD0" + tag + "-" + std::to_string(round) + "-" + std::to_string(row));
                    table->wHostPort[row] = static_cast<uint16_t>(t * 1000 + round);
                }
                // The list selector cycles by 3 and the row count by 5, so the first 15 rounds
                // meet each pairing once.
                ProcessJYHostFromXML(tag.c_str(), name.c_str(), 0, static_cast<char>(round % 3),
                                     table.get(), useXmb);
                ProcessJYHostFromXML(tag.c_str(), name.c_str(), 1, static_cast<char>(round % 3),
                                     back.get(), useXmb);
                if (std::memcmp(table.get(), back.get(), sizeof(JyHostTable)) != 0)
                    ++wrong;
                GetWtDefInfoFromXML(tag.c_str(), name.c_str(), info.get(), useXmb);
                if (info->nAccountTypeCount != 0 || info->nBranchCount != 0)
                    ++wrong;
            }
        });
    }
    // The lambdas hold references to folder and wrong, so they must end before either is read or
    // destroyed.
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(0, wrong.load());
}

}  // namespace
}  // namespace conformance
}  // namespace velmora
