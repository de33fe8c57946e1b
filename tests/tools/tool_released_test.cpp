// What the velmora program releases holds no deciphered text: the commands read an encrypted
// document (its host addresses among the rest) into strings, tables and messages, and every
// block they give back is cleared first (tools/commands/clearing_heap.cpp). The program runs with a
// library preloaded that looks at each block released through free (released_scan.c); Linux
// builds without sanitizers, whose runtimes bring allocation functions of their own.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tool_test_util.h"

namespace velmora {
namespace tooltest {
namespace {

#if defined(VELMORA_RELEASED_SCAN)

// An address of the sample's classification MDZQ, which the encrypted sample holds only
// enciphered.
const char kAddress[] = "203.0.113.10";

struct Scan {
    long seen = -1;
    long holding = -1;
};

Scan RunScanned(const std::vector<std::string>& args) {
    const std::string report = ScratchPath("released-scan.txt");
    std::remove(report.c_str());
    SetEnvironment("LD_PRELOAD", VELMORA_RELEASED_SCAN);
    SetEnvironment("VELMORA_SCAN_MARKER", kAddress);
    SetEnvironment("VELMORA_SCAN_REPORT", report.c_str());
    const ToolRun run = RunToolGuarded(args);
    SetEnvironment("LD_PRELOAD", nullptr);
    SetEnvironment("VELMORA_SCAN_MARKER", nullptr);
    SetEnvironment("VELMORA_SCAN_REPORT", nullptr);
    EXPECT_EQ(0, run.exitCode) << run.err;
    Scan scan;
    if (std::FILE* in = std::fopen(report.c_str(), "r")) {
        if (std::fscanf(in, "%ld %ld", &scan.seen, &scan.holding) != 2)
            scan = Scan();
        std::fclose(in);
    }
    return scan;
}

TEST(ToolReleasedTest, NoReleasedBlockHoldsADecipheredAddress) {
    const std::string xmb = ScratchPath("released.xmb");
    WriteFileBytes(xmb, ReadFileBytes(SampleXmb()));
    const std::string other = ScratchPath("released-other.xmb");
    WriteFileBytes(other, ReadFileBytes(SampleXmb()));
    const std::string list = ScratchPath("released-hosts.csv");
    WriteFileBytes(list, "Name,Address,Port\nnew,198.51.100.7,7708\n");
    const std::vector<std::vector<std::string>> runs = {
        {"show", xmb, "--tag", "MDZQ"},
        {"hosts", xmb, "--tag", "MDZQ"},
        {"hosts", xmb, "--tag", "MDZQ", "--json"},
        {"records", xmb, "--tag", "MDZQ", "--section", "branches"},
        {"check", xmb},
        {"check", xmb, "--json"},
        {"diff", xmb, other},
        {"hosts", "set", other, "--tag", "MDZQ", "--list", "vip", "--from", list},
        {"decrypt", xmb, ScratchPath("released-plain.xml")},
    };
    for (const std::vector<std::string>& args : runs) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        const Scan scan = RunScanned(args);
        EXPECT_LT(0, scan.seen) << "the scan saw no block released";
        EXPECT_EQ(0, scan.holding);
    }
}

#else

TEST(ToolReleasedTest, NoReleasedBlockHoldsADecipheredAddress) {
    GTEST_SKIP() << "needs a Linux build without sanitizers (LD_PRELOAD, the program's own "
                    "allocation functions)";
}

#endif

}  // namespace
}  // namespace tooltest
}  // namespace velmora
