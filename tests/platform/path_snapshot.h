// Snapshots of what stands at a path, for the tests of the platform layer's file calls.
#ifndef VELMORA_TESTS_PLATFORM_PATH_SNAPSHOT_H
#define VELMORA_TESTS_PLATFORM_PATH_SNAPSHOT_H

#include <string>

namespace velmora {
namespace platform_test {

// What stands at a path, compared before and after a call that must leave it alone: its kind
// (links not followed), its node (Linux: device, inode, device number, mode, owner), its size and
// time of change, a link's text, a regular file's bytes and a folder's names.
struct Snapshot {
    std::string text;
    bool operator==(const Snapshot& other) const { return text == other.text; }
};
Snapshot Capture(const std::string& path);

}  // namespace platform_test
}  // namespace velmora

#endif
