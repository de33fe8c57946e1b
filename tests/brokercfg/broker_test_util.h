// Helpers of the configuration reader's tests beside the test library's: the fixture
// documents of tests/data/brokercfg.
#ifndef VELMORA_TESTS_BROKERCFG_BROKER_TEST_UTIL_H
#define VELMORA_TESTS_BROKERCFG_BROKER_TEST_UTIL_H

#include <string>

#include "testkit/files.h"
#include "testkit/scratch_folder.h"

namespace velmora {
namespace brokertest {

inline std::string FixturePath(const std::string& name) {
    return std::string(VELMORA_TEST_DATA) + "/brokercfg/" + name;
}

// Copies a fixture into the folder under a new name; gives the new path.
inline std::string CopyFixture(const testkit::ScratchFolder& folder, const std::string& fixture,
                               const std::string& name) {
    const std::string path = folder.File(name);
    testkit::WriteFileBytes(path, testkit::ReadFileBytes(FixturePath(fixture)));
    return path;
}

}  // namespace brokertest

// The names tests/tools/tool_access_test.cpp still uses; they go once it takes the ones above
// and testkit::ScratchFolder (whose File(name) is the Path(name) here).
namespace testing {

using brokertest::FixturePath;

class ScratchFolder : public testkit::ScratchFolder {
public:
    ScratchFolder() : testkit::ScratchFolder("broker") {}
    std::string Path(const std::string& name) const { return File(name); }
};

}  // namespace testing
}  // namespace velmora

#endif
