// Scratch folders and file snapshots for the tests of the platform layer's file calls.
#ifndef VELMORA_TESTS_PLATFORM_TEST_UTIL_H
#define VELMORA_TESTS_PLATFORM_TEST_UTIL_H

#include <filesystem>
#include <string>
#include <vector>

namespace velmora {
namespace platform_test {

namespace fs = std::filesystem;

// A new, empty folder under the system's temporary folder, removed with all it holds.
class ScratchFolder {
public:
    explicit ScratchFolder(const char* tag);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const fs::path& Path() const { return m_path; }
    std::string File(const std::string& name) const { return (m_path / name).string(); }
    // The names in the folder, sorted.
    std::vector<std::string> Names() const;
    // Linux: sets the immutable flag of path (cleared again by the destructor). False when
    // the file system or the process can't.
    bool MakeImmutable(const std::string& path);
    // Linux: makes the folder itself refuse new names (root: the immutable flag; others: a
    // mode without write), undone by the destructor. False when it can't.
    bool LockFolder();

private:
    fs::path m_path;
    std::vector<std::string> m_immutable;
    bool m_locked = false;
};

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);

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
