// A fresh folder for the files of one test, removed with everything in it when it goes.
#ifndef VELMORA_TESTS_TESTKIT_SCRATCH_FOLDER_H
#define VELMORA_TESTS_TESTKIT_SCRATCH_FOLDER_H

#include <filesystem>
#include <string>
#include <vector>

namespace velmora {
namespace testkit {

class ScratchFolder {
public:
    // A new, empty folder "velmora-<tag>-<random>-<count>" under VELMORA_TEST_TMP when that is
    // set, else under the system's temporary folder. A program that can't make one stops with
    // a message naming the place.
    explicit ScratchFolder(const char* tag = "test");
    // Gives the owner back every right that a test took from the folder and what it holds
    // (links are not followed), clears what MakeImmutable and LockFolder did, and removes it.
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // True while the folder stands.
    bool Ok() const;
    const std::filesystem::path& Path() const { return m_path; }
    // The path of name in the folder, as the library's calls take it.
    std::string File(const std::string& name) const { return (m_path / name).string(); }
    // The names in the folder, sorted.
    std::vector<std::string> Names() const;

    // Linux: sets the immutable flag of path (cleared again by the destructor). False when
    // the file system or the process can't, and on Windows.
    bool MakeImmutable(const std::string& path);
    // Linux: makes the folder itself refuse new names (root: the immutable flag; others: a
    // mode without write), undone by the destructor. False when it can't, and on Windows.
    bool LockFolder();

private:
    std::filesystem::path m_path;
    std::vector<std::string> m_immutable;
};

}  // namespace testkit
}  // namespace velmora

#endif
