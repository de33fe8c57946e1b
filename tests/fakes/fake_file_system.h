// An in-memory file system behind platform::FileApi, for tests of everything that reads,
// probes or replaces files. It holds any kind of path (regular files, folders, FIFOs,
// devices, sockets, symbolic links) and can make any step fail: the open for reading, a
// read, the open of a replacement, a write (also as a full disk, part way), the flush and
// the rename. A replacement works as the system's does: its content goes to a temporary
// file beside the target, which is visible in the folder while the save runs and removed
// on every failure; only a successful rename changes the target.
//
// Paths are texts split at '/'. "/" is the root folder and always there; a path without a
// '/' lies in the folder ".", which is always there too. Nothing is normalised: "/a//b" and
// "/a/./b" are other names than "/a/b".
//
// The object may be used by several threads at once. The readers and replacements it hands
// out must not outlive it.
#ifndef VELMORA_TESTS_FAKES_FAKE_FILE_SYSTEM_H
#define VELMORA_TESTS_FAKES_FAKE_FILE_SYSTEM_H

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/services.h"

namespace velmora {
namespace testing_fakes {

class FakeFileSystem : public platform::FileApi {
public:
    enum class Kind { kFile, kFolder, kFifo, kDevice, kSocket, kLink };

    // The steps of a replacement, for FailStep.
    enum class Step {
        kOpen,    // OpenReplacement, after the target was found replaceable
        kWrite,   // every Write
        kFlush,   // the start of Commit
        kRename,  // the end of Commit, when the new content would take the target's place
    };

    // Counts of what was done, for tests that check a step was reached.
    struct Counts {
        int readsOpened = 0;         // OpenForReading calls that gave a reader
        int replacementsOpened = 0;  // OpenReplacement calls that gave a replacement
        int64_t bytesWritten = 0;    // into temporary files, also those discarded later
        int commits = 0;             // Commit calls
        int renamed = 0;             // commits that replaced (or made) their target
        int discarded = 0;           // temporary files removed without a rename
    };

    FakeFileSystem();
    ~FakeFileSystem() override;
    FakeFileSystem(const FakeFileSystem&) = delete;
    FakeFileSystem& operator=(const FakeFileSystem&) = delete;

    // Setting up. Each makes the folders above path as needed and replaces what was at path.
    void AddFolder(const std::string& path);
    void AddFile(const std::string& path, const std::string& bytes);
    void AddNode(const std::string& path, Kind kind);  // a folder, FIFO, device or socket
    void AddLink(const std::string& path, const std::string& target);  // target may be missing
    void Remove(const std::string& path);  // path and everything below it

    // Properties of what is at path (nothing happens when nothing is there).
    void SetReadOnly(const std::string& path, bool on);  // a file: replacing it gives kReadOnly
    // A file: reads give kDenied, replaces kDenied.
    void SetLocked(const std::string& path, bool on);
    // A folder: no file can be made in it (kDenied).
    void SetNoNewFiles(const std::string& folder, bool on);
    void SetPresenceUnknown(const std::string& path, bool on);  // QueryPresence gives kUnknown
    // Reads of the file give -1 after the open succeeded.
    void SetReadFails(const std::string& path, bool on);
    // Opens report the file's full size, but reads end after length bytes: a file that got
    // shorter while it was read. -1 turns it off.
    void SetReadLimit(const std::string& path, int64_t length);

    // The room left for new content: writes into temporary files take from it, and a write
    // that passes it stores what fits and fails with kNoSpace. A temporary file removed gives
    // its room back, and so does the old content of a replaced file. -1 (the start): no limit.
    void SetFreeSpace(int64_t bytes);
    int64_t FreeSpace() const;

    // From now on the step fails with status (any status but kOk), every time, until
    // ClearFaults. A failed kOpen makes nothing; a failed kWrite writes nothing; a failed
    // kFlush or kRename removes the temporary file and leaves the target as it was.
    void FailStep(Step step, platform::ReplaceStatus status);
    // Opens for reading (and probes) of path fail with status.
    void FailOpenForReading(const std::string& path, platform::ReadOpenStatus status);
    // Every fault of FailStep and FailOpenForReading goes; the free space is unlimited again.
    void ClearFaults();

    // Looking at the result.
    bool Exists(const std::string& path) const;        // links not followed
    Kind KindOf(const std::string& path) const;        // kFile when nothing is there
    std::string Bytes(const std::string& path) const;  // a file's content; "" for anything else
    // The names directly in folder, sorted.
    std::vector<std::string> List(const std::string& folder) const;
    // Every path held, sorted, with its kind and (for files) its content: two equal
    // snapshots mean that nothing changed.
    std::string Snapshot() const;
    // Readers and replacements handed out and not yet destroyed.
    int LiveReaders() const;
    int LiveReplacements() const;
    Counts GetCounts() const;

    // platform::FileApi
    platform::ReadOpenStatus OpenForReading(const char* path,
                                            std::unique_ptr<platform::FileReader>* result) override;
    platform::ReadOpenStatus ProbeForReading(const char* path) override;
    platform::PathPresence QueryPresence(const char* path) override;
    platform::ReplaceStatus OpenReplacement(
        const char* target, std::unique_ptr<platform::FileReplacer>* result) override;

private:
    class Reader;
    class Replacement;
    friend class Reader;
    friend class Replacement;

    struct Node {
        Kind kind = Kind::kFile;
        std::string bytes;       // a file's content
        std::string linkTarget;  // a link's target
        bool readOnly = false;
        bool locked = false;
        bool noNewFiles = false;
        bool presenceUnknown = false;
        bool readFails = false;
        int64_t readLimit = -1;
    };

    // All below with m_mutex held.
    Node* Find(const std::string& path);
    const Node* Find(const std::string& path) const;
    void MakeParents(const std::string& path);
    // Follows links from path; the path reached, or "" for a link that leads nowhere or
    // loops. A path with nothing at it resolves to itself.
    std::string Resolve(const std::string& path) const;
    platform::ReadOpenStatus ReadStatus(const std::string& path, const Node** node) const;
    bool TakeRoom(int64_t* size);
    void GiveRoom(int64_t size);
    platform::ReplaceStatus Fault(Step step) const;

    // Replacement steps, called by Replacement.
    platform::ReplaceStatus WriteTemporary(const std::string& temporary, const void* data,
                                           size_t size);
    platform::ReplaceStatus CommitTemporary(const std::string& temporary,
                                            const std::string& target);
    void DiscardTemporary(const std::string& temporary);

    mutable std::mutex m_mutex;
    std::map<std::string, Node> m_nodes;
    std::map<Step, platform::ReplaceStatus> m_stepFaults;
    std::map<std::string, platform::ReadOpenStatus> m_readFaults;
    int64_t m_freeSpace = -1;
    int m_nextTemporary = 1;
    int m_liveReaders = 0;
    int m_liveReplacements = 0;
    Counts m_counts;
};

// The system's services with their files replaced by files.
platform::Services ServicesWithFiles(platform::FileApi& files);

// The parent folder of path ("/" for "/a", "." for "a") and its last name.
std::string ParentOf(const std::string& path);
std::string NameOf(const std::string& path);

}  // namespace testing_fakes
}  // namespace velmora

#endif
