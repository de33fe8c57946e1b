// Gigabyte files handed to the exports: a document head followed by a hole of zero bytes
// (sparse), and a document whose host records run on for a gigabyte and never close. Reads give
// the empty classification, a write leaves the file as it was, and a read takes little memory.
// A program of its own with the ctest label "large", which the quick run ("ctest -LE large")
// leaves out.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "e2e_support.h"
#include "peak_memory.h"

namespace velmora_e2e {
namespace {

const char kHead[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ProfileOfSystem>\r\n<Classification>\r\n"
    "<ITEM ClassificationName=\"A\" QsTag=\"QS_A\">\r\n<Site>\r\n";

constexpr long long kGiB = 1LL << 30;

bool RoomForGigabytes(const ScratchFolder& dir) {
    std::error_code error;
    const fs::space_info space = fs::space(dir.Path(), error);
    return !error && space.available >= static_cast<std::uintmax_t>(3 * kGiB);
}

void ExpectHugeFileRejected(const ScratchFolder& dir, const std::string& name, long long size) {
    EXPECT_TRUE(AllZero(ReadHosts(name, "QS_A", 0, 0)));
    EXPECT_TRUE(AllZero(ReadWtDef(name, "QS_A", 0)));
    const auto stamp = fs::last_write_time(name);
    WriteHosts(name, "QS_A", 0, GeneratedTable(2, 5), 0);
    EXPECT_EQ(static_cast<std::uintmax_t>(size), fs::file_size(name));
    EXPECT_TRUE(stamp == fs::last_write_time(name)) << "a write touched the file";
    EXPECT_EQ(1u, dir.Names().size());
    if (PeakMemoryAvailable()) {
        const long long peak = PeakExtraBytes([&] { ReadHosts(name, "QS_A", 0, 0); });
        ASSERT_GE(peak, 0) << "the reading call died in the child";
        std::printf("peak memory of a read of %lld bytes: %lld bytes (%.2f times the file)\n", size,
                    peak, static_cast<double>(peak) / static_cast<double>(size));
        EXPECT_LE(peak, 6 * size);
    }
}

TEST(HugeFile, SparseGigabyte) {
    if (QuickMode())
        GTEST_SKIP() << "gigabyte files are left out of the quick form";
    ScratchFolder dir("huge");
    if (!RoomForGigabytes(dir))
        GTEST_SKIP() << "less than 3 GiB free in " << dir.Path().string();
    const std::string name = dir.File("huge.xml");
    WriteFileBytes(name, kHead);
    fs::resize_file(name, static_cast<std::uintmax_t>(kGiB));
    ExpectHugeFileRejected(dir, name, kGiB);
}

TEST(HugeFile, GigabyteOfRecordsNeverClosed) {
#if !defined(__linux__)
    GTEST_SKIP() << "the streamed gigabyte runs in the native build";
#else
    if (QuickMode() || !PeakMemoryAvailable())
        GTEST_SKIP() << "the streamed gigabyte needs the plain native build";
    ScratchFolder dir("huge");
    if (!RoomForGigabytes(dir))
        GTEST_SKIP() << "less than 3 GiB free in " << dir.Path().string();
    const std::string name = dir.File("huge.xml");
    {
        std::ofstream out(name, std::ios::binary);
        out << kHead;
        std::string block;
        for (int i = 0; i < 8192; ++i)
            block +=
                "<ITEM Name=\"host " + std::to_string(i) +
                "\" Address=\"10.0.0.1\" Port=\"7708\" Weight=\"1\" TradVer=\"YES\" HostType=\"0\"/>\r\n";
        long long written = static_cast<long long>(sizeof(kHead) - 1);
        while (written + static_cast<long long>(block.size()) <= kGiB) {
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
            written += static_cast<long long>(block.size());
        }
        out << std::string(static_cast<size_t>(kGiB - written), ' ');
    }
    ExpectHugeFileRejected(dir, name, kGiB);
#endif
}

}  // namespace
}  // namespace velmora_e2e
