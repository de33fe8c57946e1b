// Sixteen threads call the three exports at once, on shared read-only documents and on
// private documents that they write and read back. Every result must be byte for byte what
// the same call gives when made alone.
#include <atomic>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "e2e_support.h"

namespace velmora_e2e {
namespace {

constexpr int kThreads = 16;
constexpr int kVariants = 3;
const char* const kTags[] = {"QS_A", "qs_b", "QS_C", "NONE"};

struct ReadKey {
    int file;  // 0 plain (no encrypted twin), 1 encrypted (reached through its ".xml" name)
    int tag;
    int site;
    bool operator<(const ReadKey& o) const {
        return std::tie(file, tag, site) < std::tie(o.file, o.tag, o.site);
    }
};

// Results of every call a thread makes, computed once, alone, before the threads start.
struct Expected {
    std::map<ReadKey, std::string> hosts;
    std::map<ReadKey, std::string> wtdef;  // site is the bUseXmb flag here
    std::string written[2][kVariants];     // file bytes after writing variant k
    std::string readBack[kVariants];       // the "Site" list of QS_A after writing variant k
    std::string fingerprint;
};

struct Failures {
    std::atomic<int> sharedHosts{0}, sharedWtDef{0}, writtenFile{0}, readBack{0}, privateWtDef{0},
        fingerprint{0};
};

JyHostTable Variant(int k) {
    const int counts[kVariants] = {1, 7, 40};
    return GeneratedTable(counts[k], 11 * k + 3);
}

class ExportStress : public ::testing::Test {
protected:
    void SetUp() override {
        // A ".xml" name whose ".xmb" twin exists always means the twin, so the plain
        // document has no twin and the encrypted one no plain file.
        m_files[0] = m_dir.File("sharedp.xml");
        m_files[1] = m_dir.File("sharedx.xml");
        m_xmb = m_dir.File("sharedx.xmb");
        WriteFileBytes(m_files[0], SampleDocument());
        ASSERT_TRUE(EncryptDocument(m_files[0], m_xmb));
        ASSERT_FALSE(FileExists(m_files[1]));
    }

    // The file a write or read of form f really touches.
    static std::string Stored(const std::string& xmlName, int f) {
        return f == 1 ? xmlName.substr(0, xmlName.size() - 4) + ".xmb" : xmlName;
    }

    // Gives a private copy of form f under the ".xml" name that the calls use.
    void Seed(const std::string& xmlName, int f) {
        WriteFileBytes(Stored(xmlName, f), ReadFileBytes(f == 1 ? m_xmb : m_files[0]));
    }

    void ComputeExpected() {
        for (int f = 0; f < 2; ++f)
            for (int t = 0; t < 4; ++t) {
                for (int s = 0; s < 3; ++s)
                    m_expected.hosts[{f, t, s}] =
                        Bytes(ReadHosts(m_files[f], kTags[t], static_cast<char>(s), f));
                // bUseXmb only lets "VipXMB" through; the plain file has no twin to take.
                for (int u = 0; u <= f; ++u)
                    m_expected.wtdef[{f, t, u}] = Bytes(ReadWtDef(m_files[f], kTags[t], u));
            }
        for (int f = 0; f < 2; ++f)
            for (int k = 0; k < kVariants; ++k) {
                ScratchFolder alone("alone");
                const std::string name = alone.File("alone.xml");
                Seed(name, f);
                WriteHosts(name, "QS_A", 0, Variant(k), f);
                m_expected.written[f][k] = ReadFileBytes(Stored(name, f));
                if (f == 0)
                    m_expected.readBack[k] = Bytes(ReadHosts(name, "QS_A", 0, 0));
                else
                    EXPECT_EQ(m_expected.readBack[k], Bytes(ReadHosts(name, "QS_A", 0, 1)));
                // A write depends on the old document only outside the list it replaces.
                WriteHosts(name, "QS_A", 0, Variant((k + 1) % kVariants), f);
                WriteHosts(name, "QS_A", 0, Variant(k), f);
                EXPECT_EQ(m_expected.written[f][k], ReadFileBytes(Stored(name, f)))
                    << "rewriting variant " << k << " gives other bytes";
            }
        m_expected.fingerprint = Fingerprint();
    }

    void Worker(int id, int calls, Failures& failures) {
        const std::string mine[2] = {m_dir.File("privatep" + std::to_string(id) + ".xml"),
                                     m_dir.File("privatex" + std::to_string(id) + ".xml")};
        Seed(mine[0], 0);
        Seed(mine[1], 1);
        unsigned state = 2654435761u * static_cast<unsigned>(id + 1);
        auto next = [&state]() {
            state = state * 1103515245u + 12345u;
            return state >> 8;
        };
        int lastVariant[2] = {-1, -1};
        for (int i = 0; i < calls; ++i) {
            // ProcessJYHostFromXML: a private write followed by its read-back, or shared reads.
            const int f = static_cast<int>(next() % 2);
            const int useXmb = f == 1 ? static_cast<int>(next() % 2) : 0;
            if (i % 4 == 0) {
                const int k = static_cast<int>(next() % kVariants);
                WriteHosts(mine[f], "QS_A", 0, Variant(k), useXmb);
                lastVariant[f] = k;
                if (ReadFileBytes(Stored(mine[f], f)) != m_expected.written[f][k])
                    ++failures.writtenFile;
            } else if (i % 4 == 1 && lastVariant[f] >= 0) {
                if (Bytes(ReadHosts(mine[f], "qs_a", 0, useXmb)) !=
                    m_expected.readBack[lastVariant[f]])
                    ++failures.readBack;
            } else {
                const ReadKey key{f, static_cast<int>(next() % 4), static_cast<int>(next() % 3)};
                if (Bytes(ReadHosts(m_files[f], kTags[key.tag], static_cast<char>(key.site),
                                    useXmb)) != m_expected.hosts[key])
                    ++failures.sharedHosts;
            }
            // GetWtDefInfoFromXML on the shared documents, and on the private ones, whose
            // other parts the host writes leave as they were.
            const ReadKey wkey{f, static_cast<int>(next() % 4), useXmb};
            if (i % 3 == 0) {
                if (Bytes(ReadWtDef(mine[f], "QS_A", useXmb)) != m_expected.wtdef[{f, 0, useXmb}])
                    ++failures.privateWtDef;
            } else if (Bytes(ReadWtDef(m_files[f], kTags[wkey.tag], useXmb)) !=
                       m_expected.wtdef[wkey]) {
                ++failures.sharedWtDef;
            }
            if (Fingerprint() != m_expected.fingerprint)
                ++failures.fingerprint;
        }
    }

    ScratchFolder m_dir{"stress"};
    std::string m_xmb, m_files[2];
    Expected m_expected;
};

TEST_F(ExportStress, ConcurrentCallsGiveTheResultsOfSingleCalls) {
    ComputeExpected();
    // The documents must hold something, or the comparison proves nothing.
    const ReadKey plainVip{0, 0, 1}, encryptedVip{1, 0, 1};
    JyHostTable sample;
    std::memcpy(&sample, m_expected.hosts[encryptedVip].data(), sizeof(sample));
    ASSERT_EQ(4, sample.nHostCount);
    ASSERT_EQ(m_expected.hosts[plainVip], m_expected.hosts[encryptedVip]);
    ASSERT_NE(m_expected.readBack[0], m_expected.readBack[1]);

    const long calls = EnvLong("VELMORA_STRESS_CALLS", QuickMode() ? 40 : 200);
    Failures failures;
    std::vector<std::thread> threads;
    for (int id = 0; id < kThreads; ++id)
        threads.emplace_back(
            [this, id, calls, &failures] { Worker(id, static_cast<int>(calls), failures); });
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(0, failures.sharedHosts.load());
    EXPECT_EQ(0, failures.sharedWtDef.load());
    EXPECT_EQ(0, failures.writtenFile.load());
    EXPECT_EQ(0, failures.readBack.load());
    EXPECT_EQ(0, failures.privateWtDef.load());
    EXPECT_EQ(0, failures.fingerprint.load());
    // No temporary file of a save may be left behind.
    EXPECT_EQ(2 + 2 * kThreads, static_cast<int>(m_dir.Names().size()));
}

}  // namespace
}  // namespace velmora_e2e
