/*
 * Sends each file request by its path: "-" to memory buffers over the standard streams, a pipe to
 * a buffer read whole, the rest to the system's files. Input bytes belong to StandardStreamFiles,
 * and the readers it hands out only refer to them, so a reader must not outlive it. Output gathers
 * in an OutputReplacer and leaves at Commit. The buffers may hold document text, so they go
 * through SecureClear before they are given up.
 */
#include "tools/documents/standard_streams.h"

#include <cstring>

#include "crypto/secure_clear.h"
#include "litexml/xml_status.h"
#include "platform/console.h"
#include "platform/pipe_input.h"
#include "platform/services.h"
#include "tools/command_line/terminal_text.h"

namespace velmora {
namespace tool {

namespace {

// The standard input's bytes, as a file read from its start.
class InputReader : public platform::FileReader {
public:
    // Keeps a reference, not a copy: the string must outlive the reader and stay unchanged while
    // it is in use.
    explicit InputReader(const std::string& bytes) : m_bytes(bytes) {}
    int64_t Size() const override { return static_cast<int64_t>(m_bytes.size()); }
    int64_t Read(void* buffer, size_t size) override {
        // m_at never passes the size, so this cannot wrap. At the end n is 0, and the caller gets
        // 0 bytes.
        const size_t left = m_bytes.size() - m_at;
        const size_t n = size < left ? size : left;
        if (n > 0)
            std::memcpy(buffer, m_bytes.data() + m_at, n);
        m_at += n;
        return static_cast<int64_t>(n);
    }

private:
    const std::string& m_bytes;
    size_t m_at = 0;
};

// Collects the text and writes it to the standard output on Commit: a failed save writes
// nothing there.
class OutputReplacer : public platform::FileReplacer {
public:
    // A replacer dropped without Commit writes nothing; its text is only cleared.
    ~OutputReplacer() override { Discard(); }
    platform::ReplaceStatus Write(const void* data, size_t size) override {
        m_bytes.append(static_cast<const char*>(data), size);
        return platform::ReplaceStatus::kOk;
    }
    platform::ReplaceStatus Commit() override {
        // Written in one call and then discarded whether or not that worked, so a failed Commit
        // cannot be repeated with the same text.
        const bool written = platform::WriteStandardOutput(m_bytes.data(), m_bytes.size());
        Discard();
        return written ? platform::ReplaceStatus::kOk : platform::ReplaceStatus::kIoError;
    }
    void Discard() override {
        // The text may be a decrypted document: cleared before it is released.
        if (!m_bytes.empty())
            SecureClear(&m_bytes[0], m_bytes.size());
        m_bytes.clear();
    }

private:
    std::string m_bytes;
};

}  // namespace

bool IsStandardStream(const std::string& path) { return path == kStandardStream; }

std::string InputName(const std::string& path) {
    return IsStandardStream(path) ? "<stdin>" : PathToUtf8(path);
}

std::string OutputName(const std::string& path) {
    return IsStandardStream(path) ? "<stdout>" : PathToUtf8(path);
}

StandardStreamFiles::StandardStreamFiles() : m_files(platform::DefaultServices().files) {}

// Readers still held at this point would refer to released strings.
StandardStreamFiles::~StandardStreamFiles() {
    if (!m_input.empty())
        SecureClear(&m_input[0], m_input.size());
    if (!m_pipe.empty())
        SecureClear(&m_pipe[0], m_pipe.size());
}

// Translates the pipe's status into the one that file opening knows. Only silence and excess get a
// message here; other failures return kError without one.
platform::ReadOpenStatus ReadInputPipe(const char* path, size_t limit, std::string* content) {
    using platform::PipeReadStatus;
    const PipeReadStatus status =
        platform::ReadWholePipe(path, limit, kPipeIdleMilliseconds, content);
    switch (status) {
    case PipeReadStatus::kRead: return platform::ReadOpenStatus::kOpened;
    // The same status that led OpenForReading here, so a path that is neither file nor pipe is
    // reported as the system's files reported it.
    case PipeReadStatus::kNotAPipe: return platform::ReadOpenStatus::kNotRegularFile;
    case PipeReadStatus::kSilent:
        std::fprintf(stderr,
                     "velmora: %s: a pipe that gave nothing for %u s (nobody writes to it)\n",
                     InputName(path).c_str(), kPipeIdleMilliseconds / 1000);
        return platform::ReadOpenStatus::kError;
    case PipeReadStatus::kTooLarge:
        std::fprintf(stderr, "velmora: %s: a pipe that gave more than %lu bytes\n",
                     InputName(path).c_str(), static_cast<unsigned long>(limit));
        return platform::ReadOpenStatus::kError;
    default: return platform::ReadOpenStatus::kError;
    }
}

platform::ReadOpenStatus StandardStreamFiles::OpenForReading(
    const char* path, std::unique_ptr<platform::FileReader>* result) {
    // Null is tested first, because IsStandardStream takes a std::string and none can be built
    // from null; the system's files get the null path.
    if (path == nullptr || !IsStandardStream(path)) {
        // The system's files go first; only their kNotRegularFile leads to the attempt as a pipe,
        // and any other status is final.
        const platform::ReadOpenStatus status = m_files.OpenForReading(path, result);
        if (status != platform::ReadOpenStatus::kNotRegularFile)
            return status;
        // One byte more than a document may hold, so that a longer one is told as too large.
        if (!m_pipe.empty())
            SecureClear(&m_pipe[0], m_pipe.size());
        const platform::ReadOpenStatus pipe =
            ReadInputPipe(path, static_cast<size_t>(kMaxDocumentFileBytes) + 1, &m_pipe);
        // The reader refers to m_pipe, which the next pipe opened overwrites: finish with one
        // pipe's reader before opening another.
        if (pipe == platform::ReadOpenStatus::kOpened)
            result->reset(new InputReader(m_pipe));
        return pipe;
    }
    // The standard input can be consumed only once, so its bytes are kept. A later open of "-"
    // gets a new reader over m_input, again from the first byte.
    if (!m_inputRead) {
        m_inputRead = true;
        // One byte more than a document may hold, so that a longer one is told as too large.
        if (!platform::ReadStandardInput(static_cast<size_t>(kMaxDocumentFileBytes) + 1,
                                         &m_input)) {
            result->reset();
            return platform::ReadOpenStatus::kError;
        }
    }
    result->reset(new InputReader(m_input));
    return platform::ReadOpenStatus::kOpened;
}

// Answers for "-" without reading, so a probe takes no bytes from the input and does not wait for
// them.
platform::ReadOpenStatus StandardStreamFiles::ProbeForReading(const char* path) {
    if (path == nullptr || !IsStandardStream(path))
        return m_files.ProbeForReading(path);
    return platform::ReadOpenStatus::kOpened;
}

platform::PathPresence StandardStreamFiles::QueryPresence(const char* path) {
    if (path == nullptr || !IsStandardStream(path))
        return m_files.QueryPresence(path);
    return platform::PathPresence::kPresent;
}

platform::ReplaceStatus StandardStreamFiles::OpenReplacement(
    const char* target, std::unique_ptr<platform::FileReplacer>* result) {
    if (target == nullptr || !IsStandardStream(target))
        return m_files.OpenReplacement(target, result);
    // Each call starts an empty buffer; opening alone puts nothing on the standard output.
    result->reset(new OutputReplacer());
    return platform::ReplaceStatus::kOk;
}

}  // namespace tool
}  // namespace velmora
