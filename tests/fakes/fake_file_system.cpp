/*
 * Keeps every path as one entry in a flat map keyed by its full text, so a folder holds no list of
 * children and parents are found by cutting the text at the last '/'. Entry points take the one
 * mutex and then use helpers that expect it held. An open for reading copies the content into a
 * reader, which later returns to the shared object only to lower the live count. A replacement
 * goes from OpenReplacement through writes to a commit or discard, and names its nodes by path,
 * not pointer, so one removed in between is noticed.
 */
#include "fakes/fake_file_system.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace velmora {
namespace testing_fakes {

namespace p = platform;

namespace {

constexpr char kRoot[] = "/";
constexpr char kCurrent[] = ".";
// Resolve looks at most at 41 nodes, so a chain of 40 links to a file still resolves and one of 41
// does not.
constexpr int kMaxLinks = 40;

// The inverse of ParentOf and NameOf. The two base folders need their own cases because paths are
// compared as plain text: "/" and "a" must give "/a", not "//a", and "." and "a" must give "a",
// not "./a".
std::string Join(const std::string& folder, const std::string& name) {
    if (folder == kRoot)
        return kRoot + name;
    if (folder == kCurrent)
        return name;
    return folder + "/" + name;
}

// kOk means that a node of this kind may be replaced. OpenReplacement follows links before it
// asks, so the link case matters to CommitTemporary, when a link has appeared at the target since
// the open.
p::ReplaceStatus StatusOfKind(FakeFileSystem::Kind kind) {
    switch (kind) {
    case FakeFileSystem::Kind::kFile: return p::ReplaceStatus::kOk;
    case FakeFileSystem::Kind::kFolder: return p::ReplaceStatus::kFolder;
    case FakeFileSystem::Kind::kFifo: return p::ReplaceStatus::kFifo;
    case FakeFileSystem::Kind::kDevice: return p::ReplaceStatus::kDevice;
    case FakeFileSystem::Kind::kSocket: return p::ReplaceStatus::kSocket;
    case FakeFileSystem::Kind::kLink: return p::ReplaceStatus::kUnresolvedLink;
    }
    return p::ReplaceStatus::kOtherError;
}

const char* KindName(FakeFileSystem::Kind kind) {
    switch (kind) {
    case FakeFileSystem::Kind::kFile: return "file";
    case FakeFileSystem::Kind::kFolder: return "folder";
    case FakeFileSystem::Kind::kFifo: return "fifo";
    case FakeFileSystem::Kind::kDevice: return "device";
    case FakeFileSystem::Kind::kSocket: return "socket";
    case FakeFileSystem::Kind::kLink: return "link";
    }
    return "?";
}

}  // namespace

// The braces are filled by position, so files must stay in the last place.
platform::Services ServicesWithFiles(platform::FileApi& files) {
    const platform::Services& system = platform::DefaultServices();
    return platform::Services{system.devices, system.registry, system.system, system.processor,
                              files};
}

// "/a/b" gives "/a", "/a" gives "/" and "a" gives ".". Both base folders are their own parents,
// which List has to allow for.
std::string ParentOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return kCurrent;
    if (slash == 0)
        return kRoot;
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A reader of the content the file had when it was opened.
class FakeFileSystem::Reader : public p::FileReader {
public:
    // Runs with the mutex held by OpenForReading, which also raises the live count. Content and
    // read faults are copied here, so later changes to the node do not reach an open reader.
    Reader(FakeFileSystem& files, const Node& node)
        : m_files(files), m_bytes(node.bytes), m_fails(node.readFails) {
        m_available = m_bytes.size();
        // With 10 bytes and a limit of 3, reads end after 3 while Size still says 10. A limit
        // above the size changes nothing.
        if (node.readLimit >= 0 && static_cast<uint64_t>(node.readLimit) < m_available)
            m_available = static_cast<size_t>(node.readLimit);
    }
    // Takes the mutex, so a reader must never be destroyed by a thread that already holds it.
    ~Reader() override {
        std::lock_guard<std::mutex> lock(m_files.m_mutex);
        --m_files.m_liveReaders;
    }
    int64_t Size() const override { return static_cast<int64_t>(m_bytes.size()); }
    int64_t Read(void* buffer, size_t size) override {
        if (m_fails || (buffer == nullptr && size > 0))
            return -1;
        // m_position never passes m_available, so the subtraction cannot wrap. With 3 available
        // and 2 read, a request for 8 gives 1 byte, and the next gives 0 for the end.
        const size_t n = std::min(size, m_available - m_position);
        // A null buffer is accepted with size 0, and memcpy must not be given one even for no
        // bytes.
        if (n > 0)
            std::memcpy(buffer, m_bytes.data() + m_position, n);
        m_position += n;
        return static_cast<int64_t>(n);
    }

private:
    FakeFileSystem& m_files;
    std::string m_bytes;
    bool m_fails;
    size_t m_available = 0;
    size_t m_position = 0;
};

// One save in progress. The first Commit or Discard closes it for good: after that Write and
// Commit give kBadArgument and Discard does nothing.
class FakeFileSystem::Replacement : public p::FileReplacer {
public:
    Replacement(FakeFileSystem& files, std::string temporary, std::string target)
        : m_files(files), m_temporary(std::move(temporary)), m_target(std::move(target)) {}
    // Discard locks the mutex itself, so it has to finish before the lock below is taken. After a
    // Commit it does nothing, and only the live count changes.
    ~Replacement() override {
        Discard();
        std::lock_guard<std::mutex> lock(m_files.m_mutex);
        --m_files.m_liveReplacements;
    }
    // A failed write does not close the replacement. Whatever part fitted stays in the temporary
    // file until the commit or discard.
    p::ReplaceStatus Write(const void* data, size_t size) override {
        if (!m_open || (data == nullptr && size > 0))
            return p::ReplaceStatus::kBadArgument;
        return m_files.WriteTemporary(m_temporary, data, size);
    }
    p::ReplaceStatus Commit() override {
        if (!m_open)
            return p::ReplaceStatus::kBadArgument;
        // Cleared before the outcome is known, because CommitTemporary removes the temporary file
        // on failure too and there is nothing left to retry or discard.
        m_open = false;
        return m_files.CommitTemporary(m_temporary, m_target);
    }
    void Discard() override {
        if (!m_open)
            return;
        m_open = false;
        m_files.DiscardTemporary(m_temporary);
    }

private:
    FakeFileSystem& m_files;
    // Both paths are fixed at the open. The target is the file reached after following links, not
    // the name the caller gave.
    std::string m_temporary;
    std::string m_target;
    bool m_open = true;
};

// The base folders must exist from the start: the recursion in MakeParents ends when it finds one
// of them.
FakeFileSystem::FakeFileSystem() {
    m_nodes[kRoot].kind = Kind::kFolder;
    m_nodes[kCurrent].kind = Kind::kFolder;
}

FakeFileSystem::~FakeFileSystem() = default;

// The pointer refers into the map. Adding other entries leaves it valid, but erasing this one does
// not, and it may be used only while the mutex is held.
FakeFileSystem::Node* FakeFileSystem::Find(const std::string& path) {
    const auto it = m_nodes.find(path);
    return it == m_nodes.end() ? nullptr : &it->second;
}

const FakeFileSystem::Node* FakeFileSystem::Find(const std::string& path) const {
    const auto it = m_nodes.find(path);
    return it == m_nodes.end() ? nullptr : &it->second;
}

// For "/a/b/c" this climbs to "/", then makes "/a" and "/a/b" on the way back. The climb stops at
// the first parent found, whatever its kind.
void FakeFileSystem::MakeParents(const std::string& path) {
    const std::string parent = ParentOf(path);
    if (Find(parent) != nullptr)
        return;
    MakeParents(parent);
    m_nodes[parent].kind = Kind::kFolder;
}

// Only a link at the full path is followed. A link in the middle is not: "/l/x" is looked up as
// that very text even when "/l" is a link.
std::string FakeFileSystem::Resolve(const std::string& path) const {
    std::string reached = path;
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
        const Node* node = Find(reached);
        // Nothing at the start is a plain missing path and is returned as it is; nothing after a
        // hop is a dangling link.
        if (node == nullptr)
            return hops == 0 ? reached : "";
        if (node->kind != Kind::kLink)
            return reached;
        const std::string& target = node->linkTarget;
        // A relative target counts from the link's own folder: "/a/l" pointing to "b" leads to
        // "/a/b".
        reached = !target.empty() && target[0] == '/' ? target : Join(ParentOf(reached), target);
    }
    return "";  // a loop
}

void FakeFileSystem::AddFolder(const std::string& path) { AddNode(path, Kind::kFolder); }

// The whole node is replaced, so flags set on an earlier file at path are gone. The free space is
// not charged for these bytes.
void FakeFileSystem::AddFile(const std::string& path, const std::string& bytes) {
    std::lock_guard<std::mutex> lock(m_mutex);
    MakeParents(path);
    Node node;
    node.bytes = bytes;
    m_nodes[path] = node;
}

// Only the entry at path is replaced. Entries below it are separate keys and stay in the map.
void FakeFileSystem::AddNode(const std::string& path, Kind kind) {
    std::lock_guard<std::mutex> lock(m_mutex);
    MakeParents(path);
    Node node;
    node.kind = kind;
    m_nodes[path] = node;
}

void FakeFileSystem::AddLink(const std::string& path, const std::string& target) {
    std::lock_guard<std::mutex> lock(m_mutex);
    MakeParents(path);
    Node node;
    node.kind = Kind::kLink;
    node.linkTarget = target;
    m_nodes[path] = node;
}

void FakeFileSystem::Remove(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_nodes.begin(); it != m_nodes.end();) {
        const std::string& name = it->first;
        // The '/' after the prefix keeps "/ab" when "/a" is removed, while "/a/b" goes. The root
        // already ends in '/', so for it the prefix alone decides.
        const bool below = name.size() > path.size() && name.compare(0, path.size(), path) == 0 &&
                           (path == kRoot || name[path.size()] == '/');
        // The base folders are kept, since MakeParents relies on them.
        if ((name == path || below) && name != kRoot && name != kCurrent)
            it = m_nodes.erase(it);
        else
            ++it;
    }
}

// Here and in the setters below the path is taken literally. On a link the flag lands on the
// link's own node, while opens for reading and for replacing check the file it leads to.
void FakeFileSystem::SetReadOnly(const std::string& path, bool on) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (Node* node = Find(path))
        node->readOnly = on;
}

void FakeFileSystem::SetLocked(const std::string& path, bool on) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (Node* node = Find(path))
        node->locked = on;
}

void FakeFileSystem::SetNoNewFiles(const std::string& folder, bool on) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (Node* node = Find(folder))
        node->noNewFiles = on;
}

void FakeFileSystem::SetPresenceUnknown(const std::string& path, bool on) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (Node* node = Find(path))
        node->presenceUnknown = on;
}

// Readers copy this flag and the limit below when they are opened, so set them before the open.
void FakeFileSystem::SetReadFails(const std::string& path, bool on) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (Node* node = Find(path))
        node->readFails = on;
}

void FakeFileSystem::SetReadLimit(const std::string& path, int64_t length) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (Node* node = Find(path))
        node->readLimit = length;
}

// Any negative value is stored as -1, the mark for no limit. 0 is a full disk, where the first
// write of a byte or more fails.
void FakeFileSystem::SetFreeSpace(int64_t bytes) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_freeSpace = bytes < 0 ? -1 : bytes;
}

int64_t FakeFileSystem::FreeSpace() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_freeSpace;
}

void FakeFileSystem::FailStep(Step step, p::ReplaceStatus status) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stepFaults[step] = status;
}

// The path need not exist: the fault is looked up before the node, so a missing path can report it
// too.
void FakeFileSystem::FailOpenForReading(const std::string& path, p::ReadOpenStatus status) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_readFaults[path] = status;
}

// Properties kept in the nodes, such as readOnly, locked, readFails and readLimit, are not faults
// in this sense and stay.
void FakeFileSystem::ClearFaults() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stepFaults.clear();
    m_readFaults.clear();
    m_freeSpace = -1;
}

bool FakeFileSystem::Exists(const std::string& path) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return Find(path) != nullptr;
}

FakeFileSystem::Kind FakeFileSystem::KindOf(const std::string& path) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const Node* node = Find(path);
    return node != nullptr ? node->kind : Kind::kFile;
}

std::string FakeFileSystem::Bytes(const std::string& path) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const Node* node = Find(path);
    return node != nullptr && node->kind == Kind::kFile ? node->bytes : "";
}

std::vector<std::string> FakeFileSystem::List(const std::string& folder) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> names;
    for (const auto& entry : m_nodes) {
        // The base folders are left out because each is its own parent and would otherwise appear
        // in its own list.
        if (entry.first != kRoot && entry.first != kCurrent && ParentOf(entry.first) == folder)
            names.push_back(NameOf(entry.first));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A file "/a" holding "hi" gives the line "/a file 2:hi". Flags, faults and free space are not in
// the text, so a change to those alone does not show.
std::string FakeFileSystem::Snapshot() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string text;
    for (const auto& entry : m_nodes) {
        const Node& node = entry.second;
        text += entry.first + " " + KindName(node.kind);
        if (node.kind == Kind::kFile)
            text += " " + std::to_string(node.bytes.size()) + ":" + node.bytes;
        if (node.kind == Kind::kLink)
            text += " -> " + node.linkTarget;
        text += "\n";
    }
    return text;
}

int FakeFileSystem::LiveReaders() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_liveReaders;
}

int FakeFileSystem::LiveReplacements() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_liveReplacements;
}

FakeFileSystem::Counts FakeFileSystem::GetCounts() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_counts;
}

// A fault wins over the real state: first one set on the name asked for, then one set on the file
// reached through links. The node in found is valid only while the mutex is held.
p::ReadOpenStatus FakeFileSystem::ReadStatus(const std::string& path, const Node** found) const {
    *found = nullptr;
    auto fault = m_readFaults.find(path);
    if (fault != m_readFaults.end())
        return fault->second;
    const std::string reached = Resolve(path);
    if (reached.empty())
        return p::ReadOpenStatus::kMissing;  // a link that leads nowhere (or loops)
    fault = m_readFaults.find(reached);
    if (fault != m_readFaults.end())
        return fault->second;
    // Resolve gives a missing start path back unchanged, so a plain missing file is noticed here.
    const Node* node = Find(reached);
    if (node == nullptr)
        return p::ReadOpenStatus::kMissing;
    if (node->kind != Kind::kFile)
        return p::ReadOpenStatus::kNotRegularFile;
    if (node->locked)
        return p::ReadOpenStatus::kDenied;
    *found = node;
    return p::ReadOpenStatus::kOpened;
}

p::ReadOpenStatus FakeFileSystem::OpenForReading(const char* path,
                                                 std::unique_ptr<p::FileReader>* result) {
    // Must come before the lock: a reader of this same object still held in result locks the mutex
    // in its destructor, and would deadlock below.
    result->reset();
    if (path == nullptr)
        return p::ReadOpenStatus::kError;
    std::lock_guard<std::mutex> lock(m_mutex);
    const Node* node = nullptr;
    const p::ReadOpenStatus status = ReadStatus(path, &node);
    if (status != p::ReadOpenStatus::kOpened)
        return status;
    result->reset(new Reader(*this, *node));
    ++m_liveReaders;
    ++m_counts.readsOpened;
    return status;
}

// Makes the same checks as an open but no reader, and counts nothing. A file set to fail its reads
// still probes as kOpened.
p::ReadOpenStatus FakeFileSystem::ProbeForReading(const char* path) {
    if (path == nullptr)
        return p::ReadOpenStatus::kError;
    std::lock_guard<std::mutex> lock(m_mutex);
    const Node* node = nullptr;
    return ReadStatus(path, &node);
}

// Links are not followed, so a dangling link is present.
p::PathPresence FakeFileSystem::QueryPresence(const char* path) {
    if (path == nullptr)
        return p::PathPresence::kUnknown;
    std::lock_guard<std::mutex> lock(m_mutex);
    const Node* node = Find(path);
    // An unknown folder makes the paths directly in it unknown too, whether or not they exist, but
    // not those further down.
    const Node* folder = Find(ParentOf(path));
    if ((node != nullptr && node->presenceUnknown) ||
        (folder != nullptr && folder->presenceUnknown))
        return p::PathPresence::kUnknown;
    return node != nullptr ? p::PathPresence::kPresent : p::PathPresence::kAbsent;
}

p::ReplaceStatus FakeFileSystem::Fault(Step step) const {
    const auto fault = m_stepFaults.find(step);
    return fault == m_stepFaults.end() ? p::ReplaceStatus::kOk : fault->second;
}

// Nothing is made until every check has passed, so a refused open leaves the folder as it was. A
// target that does not exist is accepted, and the commit then creates it.
p::ReplaceStatus FakeFileSystem::OpenReplacement(const char* target,
                                                 std::unique_ptr<p::FileReplacer>* result) {
    // Before the lock for the same reason as in OpenForReading: the destructor of an old
    // replacement takes the mutex.
    result->reset();
    if (target == nullptr || target[0] == '\0')
        return p::ReplaceStatus::kBadArgument;
    std::lock_guard<std::mutex> lock(m_mutex);
    // A link is followed to the end; a regular file there is replaced in its own folder.
    std::string path = target;
    const Node* node = Find(path);
    if (node != nullptr && node->kind == Kind::kLink) {
        path = Resolve(path);
        node = path.empty() ? nullptr : Find(path);
        if (node == nullptr)
            return p::ReplaceStatus::kUnresolvedLink;
    }
    if (node != nullptr) {
        const p::ReplaceStatus type = StatusOfKind(node->kind);
        if (type != p::ReplaceStatus::kOk)
            return type;
        if (node->readOnly)
            return p::ReplaceStatus::kReadOnly;
        if (node->locked)
            return p::ReplaceStatus::kDenied;
    }
    // Taken from the resolved path: for a link "/a/l" to "/b/f" the temporary file goes into "/b",
    // and the link itself stays.
    const std::string folderPath = ParentOf(path);
    const Node* folder = Find(folderPath);
    if (folder == nullptr || folder->kind != Kind::kFolder)
        return p::ReplaceStatus::kFolderMissing;
    if (folder->noNewFiles)
        return p::ReplaceStatus::kDenied;
    const p::ReplaceStatus fault = Fault(Step::kOpen);
    if (fault != p::ReplaceStatus::kOk)
        return fault;

    std::string temporary;
    // The number goes up on each try, so a name already taken is skipped. The first one in "/a" is
    // "/a/.fake-1.tmp".
    do {
        temporary = Join(folderPath, ".fake-" + std::to_string(m_nextTemporary++) + ".tmp");
    } while (Find(temporary) != nullptr);
    m_nodes[temporary] = Node();
    result->reset(new Replacement(*this, temporary, path));
    ++m_liveReplacements;
    ++m_counts.replacementsOpened;
    return p::ReplaceStatus::kOk;
}

// On return size holds what may be stored. With room for 10, a request for 4 leaves 6; a request
// for 8 then comes back as 6, leaves 0 and returns false.
bool FakeFileSystem::TakeRoom(int64_t* size) {
    if (m_freeSpace < 0)
        return true;
    if (*size <= m_freeSpace) {
        m_freeSpace -= *size;
        return true;
    }
    *size = m_freeSpace;
    m_freeSpace = 0;
    return false;
}

// Under no limit there is nothing to keep count of, and adding to -1 would turn it into a real
// limit.
void FakeFileSystem::GiveRoom(int64_t size) {
    if (m_freeSpace >= 0)
        m_freeSpace += size;
}

// Locks the mutex itself, as do the commit and discard steps, so none of them may be called with
// it held.
p::ReplaceStatus FakeFileSystem::WriteTemporary(const std::string& temporary, const void* data,
                                                size_t size) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const p::ReplaceStatus fault = Fault(Step::kWrite);
    if (fault != p::ReplaceStatus::kOk)
        return fault;
    Node* node = Find(temporary);
    if (node == nullptr)
        return p::ReplaceStatus::kIoError;  // the test removed it
    int64_t fits = static_cast<int64_t>(size);
    // On a full disk fits shrinks to the part that has room; that part is still appended and
    // counted before kNoSpace is returned.
    const bool whole = TakeRoom(&fits);
    node->bytes.append(static_cast<const char*>(data), static_cast<size_t>(fits));
    m_counts.bytesWritten += fits;
    return whole ? p::ReplaceStatus::kOk : p::ReplaceStatus::kNoSpace;
}

// The first failure decides the status: flush fault, kind of the target, rename fault, then a
// missing temporary file. Only the kind of the target is checked again, not its readOnly or locked
// flag.
p::ReplaceStatus FakeFileSystem::CommitTemporary(const std::string& temporary,
                                                 const std::string& target) {
    std::unique_lock<std::mutex> lock(m_mutex);
    ++m_counts.commits;
    p::ReplaceStatus status = Fault(Step::kFlush);
    // A path that meanwhile holds anything but a regular file is still not replaced.
    const Node* old = Find(target);
    if (status == p::ReplaceStatus::kOk && old != nullptr)
        status = StatusOfKind(old->kind);
    if (status == p::ReplaceStatus::kOk)
        status = Fault(Step::kRename);
    Node* fresh = Find(temporary);
    if (status == p::ReplaceStatus::kOk && fresh == nullptr)
        status = p::ReplaceStatus::kIoError;  // the test removed it
    if (status != p::ReplaceStatus::kOk) {
        // DiscardTemporary takes the same mutex, which is not recursive, so it has to be released
        // first.
        lock.unlock();
        DiscardTemporary(temporary);
        return status;
    }
    // Done while the old node still exists. With room 10, an old file of 7 bytes and a new one of
    // 4, the room is 6 after the write and 13 after the commit.
    if (old != nullptr)
        GiveRoom(static_cast<int64_t>(old->bytes.size()));
    // A fresh node carries over only the content, so flags on the old target end here. The bytes
    // are moved out before the erase, which leaves fresh dangling.
    Node replaced;
    replaced.bytes = std::move(fresh->bytes);
    m_nodes.erase(temporary);
    m_nodes[target] = std::move(replaced);
    ++m_counts.renamed;
    return p::ReplaceStatus::kOk;
}

void FakeFileSystem::DiscardTemporary(const std::string& temporary) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const Node* node = Find(temporary);
    // The file may have been removed meanwhile; then no room is given back and no discard is
    // counted.
    if (node == nullptr)
        return;
    GiveRoom(static_cast<int64_t>(node->bytes.size()));
    m_nodes.erase(temporary);
    ++m_counts.discarded;
}

}  // namespace testing_fakes
}  // namespace velmora
