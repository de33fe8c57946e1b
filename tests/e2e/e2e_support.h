// Shared pieces of the end-to-end tests: small configuration documents and the exported
// calls wrapped for byte comparison.
#ifndef VELMORA_TESTS_E2E_SUPPORT_H
#define VELMORA_TESTS_E2E_SUPPORT_H

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "testkit/bytes.h"
#include "testkit/files.h"
#include "testkit/scratch_folder.h"
#include "velmora/velmora.h"

namespace velmora_e2e {

namespace fs = std::filesystem;

// Scratch folders, whole files and zero checks come from the test library.
using velmora::testkit::AllZero;
using velmora::testkit::FileExists;
using velmora::testkit::ReadFileBytes;
using velmora::testkit::ScratchFolder;
using velmora::testkit::WriteFileBytes;

// True when VELMORA_E2E_QUICK is set to a non-empty value other than "0": the short form of
// the tests that valgrind and other slow runners can finish.
bool QuickMode();
// An integer from the environment, or fallback.
long EnvLong(const char* name, long fallback);

// One host row as a caller fills it.
struct Host {
    std::string name, address;
    uint16_t port;
    uint32_t weight;
    std::string areas;
    int32_t hostType;
    std::string yybids;
};

// A plain UTF-8 configuration document with classifications tagged QS_A, QS_B and QS_C:
// hosts in all three host sections, account types, security types, branches and options,
// with some GBK-range (Chinese) names. hostsPerSection scales the host sections.
std::string SampleDocument(int hostsPerSection = 4);

// Copies a plain document file into its encrypted form under the library's document password.
bool EncryptDocument(const std::string& plainPath, const std::string& xmbPath);

JyHostTable ReadHosts(const std::string& file, const char* tag, char siteType, int useXmb);
WtDefInfo ReadWtDef(const std::string& file, const char* tag, int useXmb);
void WriteHosts(const std::string& file, const char* tag, char siteType, const JyHostTable& table,
                int useXmb);
JyHostTable MakeTable(const std::vector<Host>& hosts);
// A table of count generated rows whose texts depend on seed.
JyHostTable GeneratedTable(int count, int seed);
std::string Fingerprint();

template <typename T>
std::string Bytes(const T& record) {
    return std::string(reinterpret_cast<const char*>(&record), sizeof(record));
}

}  // namespace velmora_e2e

#endif
