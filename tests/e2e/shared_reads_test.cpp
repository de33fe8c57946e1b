// One writer and N readers (none, 1, 4, 16), threads of one process, on one copy of the bundled
// sample: the writer stores a new host list of one classification again and again and reads
// each back at once; the readers read that list and the records of a classification nobody
// writes. Every write must land and read back, and no read may come back empty: a read
// during a save sees the old document or the new one. Under Wine this is the test of the
// Windows sharing modes, retries and the order of close and rename.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "e2e_support.h"

namespace velmora_e2e {
namespace {

const char kWrittenTag[] = "MDZQ";
const char kReadTag[] = "HCZQ";

std::string SamplePath() { return std::string(VELMORA_TEST_DATA) + "/../../examples/sample.xml"; }

// The table of write number k: its first row's name carries k, its length varies with k so
// that the file grows and shrinks between saves.
JyHostTable WriteNumber(int k) {
    JyHostTable table = GeneratedTable(1 + k % 9, 5);
    std::snprintf(table.szHostName[0], sizeof(table.szHostName[0]), "write %d", k);
    return table;
}

// The k of a table read back, or -1 for a table that no write gave.
int NumberOf(const JyHostTable& table) {
    int k = -1;
    if (table.nHostCount < 1 || std::sscanf(table.szHostName[0], "write %d", &k) != 1)
        return -1;
    const JyHostTable written = WriteNumber(k);
    if (table.nHostCount != written.nHostCount)
        return -1;
    for (int i = 0; i < written.nHostCount; ++i) {
        if (std::strcmp(table.szHostName[i], written.szHostName[i]) != 0 ||
            std::strcmp(table.szHostAddress[i], written.szHostAddress[i]) != 0 ||
            table.wHostPort[i] != written.wHostPort[i])
            return -1;
    }
    return k;
}

struct Outcome {
    int writes = 0;
    int writesLost = 0;  // written, but the next read of the writer did not give it
    int reads = 0;
    int emptyReads = 0;    // records of the unwritten classification that came back other
    int foreignReads = 0;  // host lists that are neither the first nor a written one
};

Outcome RunFor(const std::string& path, int readers, std::chrono::milliseconds length) {
    const std::string expectedWtDef = Bytes(ReadWtDef(path, kReadTag, 0));
    const std::string firstHosts = Bytes(ReadHosts(path, kWrittenTag, 0, 0));
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0}, empty{0}, foreign{0};
    Outcome run;
    std::vector<std::thread> threads;
    for (int r = 0; r < readers; ++r) {
        threads.emplace_back([&, r] {
            while (!stop.load()) {
                if (r % 2 == 0) {
                    if (Bytes(ReadWtDef(path, kReadTag, 0)) != expectedWtDef)
                        ++empty;
                } else {
                    const JyHostTable table = ReadHosts(path, kWrittenTag, 0, 0);
                    if (NumberOf(table) < 0 && Bytes(table) != firstHosts)
                        ++foreign;
                }
                ++reads;
            }
        });
    }
    const auto end = std::chrono::steady_clock::now() + length;
    for (int k = 0; std::chrono::steady_clock::now() < end; ++k) {
        WriteHosts(path, kWrittenTag, 0, WriteNumber(k), 0);
        ++run.writes;
        if (NumberOf(ReadHosts(path, kWrittenTag, 0, 0)) != k)
            ++run.writesLost;
    }
    stop = true;
    for (std::thread& t : threads)
        t.join();
    run.reads = reads;
    run.emptyReads = empty;
    run.foreignReads = foreign;
    return run;
}

TEST(SharedReadsTest, EveryWriteLandsAndNoReadComesBackEmpty) {
    ScratchFolder dir("sharedreads");
    const std::string sample = ReadFileBytes(SamplePath());
    ASSERT_FALSE(sample.empty()) << SamplePath();
    const long millis = EnvLong("VELMORA_SHARED_READS_MS", QuickMode() ? 300 : 1000);
    size_t documents = 0;
    for (const int readers : {0, 1, 4, 16}) {
        SCOPED_TRACE(std::to_string(readers) + " readers");
        const std::string path = dir.File("sample" + std::to_string(readers) + ".xml");
        WriteFileBytes(path, sample);
        const Outcome run = RunFor(path, readers, std::chrono::milliseconds(millis));
        std::printf("1 writer, %2d readers: %d writes, %d lost; %d reads, %d empty, %d foreign\n",
                    readers, run.writes, run.writesLost, run.reads, run.emptyReads,
                    run.foreignReads);
        EXPECT_GT(run.writes, 0);
        EXPECT_EQ(0, run.writesLost);
        EXPECT_EQ(0, run.emptyReads);
        EXPECT_EQ(0, run.foreignReads);
        // Nothing of the saves is left beside the document.
        EXPECT_EQ(++documents, dir.Names().size());
    }
}

}  // namespace
}  // namespace velmora_e2e
