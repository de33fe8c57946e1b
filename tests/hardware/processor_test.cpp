// ProcessorInfo: splitting a signature into its fields and text, a query of a scripted
// processor, and a live query checked against what the operating system reports for the
// same processor.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fakes/fake_hardware.h"
#include "hardware/processor.h"

namespace velmora {
namespace {

// Checks ProcessorInfo in three stages, each resting on the one before. Fill is first run on fixed
// signatures, so the bit layout is settled without any processor. Query is then run against a
// scripted FakeProcessor, which shows which leaves are read, in what order, and what a failure
// leaves behind. Last, Query runs on the real processor, where no value is known in advance: the
// results are compared with the signature text and, on Linux, with /proc/cpuinfo. The live tests
// skip themselves where there is no CPUID.
struct SignatureCase {
    uint32_t signature;
    const char* text;
    uint16_t type, family, model, stepping, extendedFamily, extendedModel;
};

TEST(ProcessorInfoTest, FillSplitsTheSignature) {
    const SignatureCase kCases[] = {
        // stepping 9, model 10, family 6, type 0, 3 in bits 16-19: extended fields stay 0
        {0x000306a9u, "000306a9", 0, 6, 10, 9, 0, 0},
        // family 15: extended family (bits 20-27) is set; model 2: extended model stays 0
        {0x00a50f29u, "00a50f29", 0, 15, 2, 9, 0x0a, 0},
        {0x00a00f11u, "00a00f11", 0, 15, 1, 1, 0x0a, 0},
        // model 15: extended model (bits 16-19) is set; family 6: extended family stays 0
        {0x0ab306f2u, "0ab306f2", 0, 6, 15, 2, 0, 3},
        {0x00000001u, "00000001", 0, 0, 0, 1, 0, 0},  // zero top bits: still eight digits
        {0x00000000u, "00000000", 0, 0, 0, 0, 0, 0},
        {0x00003000u, "00003000", 3, 0, 0, 0, 0, 0},  // type is bits 12 and 13 only
        {0x0000c000u, "0000c000", 0, 0, 0, 0, 0, 0},
        {0xffffffffu, "ffffffff", 3, 15, 15, 15, 0xff, 0x0f},
    };
    for (const SignatureCase& c : kCases) {
        SCOPED_TRACE(c.text);
        ProcessorInfo info(platform::DefaultServices().processor);
        info.Fill("GenuineIntel", c.signature);
        EXPECT_STREQ(c.text, info.GetSignatureText());
        EXPECT_STREQ("GenuineIntel", info.GetVendor());
        EXPECT_EQ(c.type, info.GetType());
        EXPECT_EQ(c.family, info.GetFamily());
        EXPECT_EQ(c.model, info.GetModel());
        EXPECT_EQ(c.stepping, info.GetStepping());
        EXPECT_EQ(c.extendedFamily, info.GetExtendedFamily());
        EXPECT_EQ(c.extendedModel, info.GetExtendedModel());
    }
}

TEST(ProcessorInfoTest, RefillReplacesEveryField) {
    ProcessorInfo info(platform::DefaultServices().processor);
    info.Fill("AuthenticAMD", 0xffffffffu);
    info.Fill("GenuineIntel", 0x000306a9u);
    EXPECT_STREQ("GenuineIntel", info.GetVendor());
    EXPECT_STREQ("000306a9", info.GetSignatureText());
    EXPECT_EQ(0, info.GetType());
    EXPECT_EQ(0, info.GetExtendedFamily());
    EXPECT_EQ(0, info.GetExtendedModel());
}

TEST(ProcessorInfoTest, NeverQueriedObjectIsEmpty) {
    const ProcessorInfo info(platform::DefaultServices().processor);
    EXPECT_STREQ("", info.GetSignatureText());
    EXPECT_STREQ("", info.GetVendor());
    EXPECT_EQ(0, info.GetType());
    EXPECT_EQ(0, info.GetFamily());
    EXPECT_EQ(0, info.GetModel());
    EXPECT_EQ(0, info.GetStepping());
    EXPECT_EQ(0, info.GetExtendedFamily());
    EXPECT_EQ(0, info.GetExtendedModel());
}

TEST(ProcessorInfoTest, QueryTakesVendorFromLeaf0AndSignatureFromLeaf1) {
    testing_fakes::FakeProcessor cpu;
    cpu.Answer(0x00a50f29u, "AuthenticAMD");
    ProcessorInfo info(cpu);
    ASSERT_TRUE(info.Query());
    EXPECT_STREQ("AuthenticAMD", info.GetVendor());  // EBX, EDX, ECX, lowest byte first
    EXPECT_STREQ("00a50f29", info.GetSignatureText());
    EXPECT_EQ(15, info.GetFamily());
    EXPECT_EQ(0x0a, info.GetExtendedFamily());
    // Exactly one read of each leaf, 0 before 1. This is checked before the second query, which
    // would add to the record.
    EXPECT_EQ((std::vector<uint32_t>{0, 1}), cpu.Leaves());
    EXPECT_TRUE(IsCpuidSupported(cpu));

    // A second query refills every field.
    cpu.Answer(0x000306a9u, "GenuineIntel");
    ASSERT_TRUE(info.Query());
    EXPECT_STREQ("GenuineIntel", info.GetVendor());
    EXPECT_STREQ("000306a9", info.GetSignatureText());
    EXPECT_EQ(0, info.GetExtendedFamily());
}

TEST(ProcessorInfoTest, FailedQueryLeavesTheObjectAsItWas) {
    // Without a call to Answer the fake acts as a processor that lacks CPUID.
    testing_fakes::FakeProcessor none;  // no CPUID
    ProcessorInfo empty(none);
    EXPECT_FALSE(IsCpuidSupported(none));
    EXPECT_FALSE(empty.Query());
    EXPECT_TRUE(none.Leaves().empty()) << "CPUID executed on a processor without it";
    EXPECT_STREQ("", empty.GetSignatureText());
    EXPECT_STREQ("", empty.GetVendor());

    // Leaf 0 answers, leaf 1 fails: the earlier fields stay.
    testing_fakes::FakeProcessor cpu;
    cpu.Answer(0x000306a9u, "GenuineIntel");
    ProcessorInfo info(cpu);
    ASSERT_TRUE(info.Query());
    // Vendor and signature both differ from the first answers. Leaf 0 now yields the new vendor
    // before leaf 1 fails, so a Query that stored the vendor at once would be caught below.
    cpu.Answer(0xffffffffu, "AuthenticAMD");
    cpu.FailSignature();
    EXPECT_FALSE(info.Query());
    EXPECT_STREQ("GenuineIntel", info.GetVendor());
    EXPECT_STREQ("000306a9", info.GetSignatureText());
    EXPECT_EQ(6, info.GetFamily());
}

// The live query: its fields must be those of its own signature text.
TEST(ProcessorInfoTest, QueryFieldsAgreeWithTheSignatureText) {
    if (!IsCpuidSupported(platform::DefaultServices().processor))
        GTEST_SKIP() << "no CPUID on this processor";
    ProcessorInfo info(platform::DefaultServices().processor);
    ASSERT_TRUE(info.Query());
    const std::string text = info.GetSignatureText();
    ASSERT_EQ(8u, text.size());
    ASSERT_EQ(std::string::npos, text.find_first_not_of("0123456789abcdef")) << text;
    const uint32_t signature = static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 16));
    EXPECT_EQ((signature >> 8) & 0xF, info.GetFamily());
    EXPECT_EQ((signature >> 4) & 0xF, info.GetModel());
    EXPECT_EQ(signature & 0xF, info.GetStepping());
    EXPECT_EQ((signature >> 12) & 0x3, info.GetType());
    EXPECT_EQ(12u, std::string(info.GetVendor()).size());
}

#if defined(__linux__)
// The first processor's "name : value" lines of /proc/cpuinfo.
std::map<std::string, std::string> FirstCpuInfo() {
    std::map<std::string, std::string> fields;
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() && !fields.empty())
            break;
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string name = line.substr(0, colon);
        name.erase(name.find_last_not_of(" \t") + 1);
        std::string value = colon + 1 < line.size() ? line.substr(colon + 1) : "";
        value.erase(0, value.find_first_not_of(' '));
        fields[name] = value;
    }
    return fields;
}

TEST(ProcessorInfoTest, QueryAgreesWithProcCpuinfo) {
    const std::map<std::string, std::string> cpu = FirstCpuInfo();
    if (!cpu.count("cpu family") || !cpu.count("model") || !cpu.count("stepping") ||
        !IsCpuidSupported(platform::DefaultServices().processor))
        GTEST_SKIP() << "/proc/cpuinfo has no x86 signature fields";
    ProcessorInfo info(platform::DefaultServices().processor);
    ASSERT_TRUE(info.Query());
    const uint32_t signature =
        static_cast<uint32_t>(std::strtoul(info.GetSignatureText(), nullptr, 16));

    // /proc/cpuinfo shows the displayed family and model, which fold in the extended fields.
    const unsigned family = info.GetFamily();
    const unsigned model = info.GetModel();
    const unsigned displayedFamily = family == 15 ? family + ((signature >> 20) & 0xFF) : family;
    const unsigned displayedModel =
        (family == 6 || family == 15) ? model + (((signature >> 16) & 0xF) << 4) : model;
    EXPECT_EQ(std::to_string(displayedFamily), cpu.at("cpu family"));
    EXPECT_EQ(std::to_string(displayedModel), cpu.at("model"));
    EXPECT_EQ(std::to_string(info.GetStepping()), cpu.at("stepping"));
    if (cpu.count("vendor_id")) {
        EXPECT_EQ(cpu.at("vendor_id"), info.GetVendor());
    }
}
#endif

}  // namespace
}  // namespace velmora
