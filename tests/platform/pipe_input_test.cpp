// A pipe read as an input file: read to its writer's end, never waited on for ever, bounded in
// size; and the probe that tells a symbolic link itself.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <thread>

#include "platform/file_probe.h"
#include "platform/pipe_input.h"
#include "testkit/files.h"
#include "testkit/scratch_folder.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace velmora {
namespace platform {
namespace {

#if !defined(_WIN32)

std::string In(const testkit::ScratchFolder& folder, const char* name) {
    return (folder.Path() / name).string();
}

// Opens the FIFO for writing (which waits for its reader), writes text and closes it.
void WriteFifo(const std::string& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY);
    if (fd < 0)
        return;
    size_t at = 0;
    while (at < text.size()) {
        const ssize_t put = ::write(fd, text.data() + at, text.size() - at);
        if (put <= 0)
            break;
        at += static_cast<size_t>(put);
    }
    ::close(fd);
}

TEST(PipeInputTest, ReadsAFifoToItsWritersEnd) {
    testkit::ScratchFolder folder("pipe");
    const std::string fifo = In(folder, "in.fifo");
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    const std::string text(200000, 'x');  // more than one pipe buffer
    std::thread writer(WriteFifo, fifo, text);
    std::string content;
    EXPECT_EQ(PipeReadStatus::kRead, ReadWholePipe(fifo.c_str(), text.size(), 5000, &content));
    writer.join();
    EXPECT_EQ(text, content);

    // One byte more than the limit: the read stops and closes its end, which the writer then
    // sees as a broken pipe (an error, not a signal, here).
    std::signal(SIGPIPE, SIG_IGN);
    std::thread longer(WriteFifo, fifo, text + "y");
    EXPECT_EQ(PipeReadStatus::kTooLarge, ReadWholePipe(fifo.c_str(), text.size(), 5000, &content));
    longer.join();
    EXPECT_EQ("", content);
}

// A FIFO that nobody opens for writing, and a writer that holds it open without writing: the
// read gives up after the idle time instead of waiting for ever.
TEST(PipeInputTest, ASilentPipeIsGivenUpOn) {
    testkit::ScratchFolder folder("pipe");
    const std::string fifo = In(folder, "silent.fifo");
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    std::string content = "stale";
    EXPECT_EQ(PipeReadStatus::kSilent, ReadWholePipe(fifo.c_str(), 100, 200, &content));
    EXPECT_EQ("", content);

    int ends[2];
    ASSERT_EQ(0, ::pipe(ends));
    const std::string held = "/proc/self/fd/" + std::to_string(ends[0]);
    EXPECT_EQ(PipeReadStatus::kSilent, ReadWholePipe(held.c_str(), 100, 200, &content));
    ASSERT_EQ(3, ::write(ends[1], "abc", 3));
    ::close(ends[1]);
    EXPECT_EQ(PipeReadStatus::kRead, ReadWholePipe(held.c_str(), 100, 200, &content));
    EXPECT_EQ("abc", content);
    ::close(ends[0]);
}

TEST(PipeInputTest, AnythingButAPipeIsNoPipe) {
    testkit::ScratchFolder folder("pipe");
    const std::string file = In(folder, "plain.txt");
    testkit::WriteFileBytes(file, "text");
    std::string content;
    for (const std::string& path : {file, In(folder, "missing"), In(folder, "")})
        EXPECT_EQ(PipeReadStatus::kNotAPipe, ReadWholePipe(path.c_str(), 100, 200, &content))
            << path;
    EXPECT_EQ(PipeReadStatus::kNotAPipe, ReadWholePipe(nullptr, 100, 200, &content));
}

TEST(PipeInputTest, ALinkIsToldAsALinkItself) {
    testkit::ScratchFolder folder("link");
    const std::string file = In(folder, "target.txt");
    testkit::WriteFileBytes(file, "text");
    const std::string link = In(folder, "link");
    const std::string dangling = In(folder, "dangling");
    ASSERT_EQ(0, ::symlink(file.c_str(), link.c_str()));
    ASSERT_EQ(0, ::symlink(In(folder, "none").c_str(), dangling.c_str()));
    EXPECT_EQ(1, IsSymbolicLink(link.c_str()));
    EXPECT_EQ(1, IsSymbolicLink(dangling.c_str()));
    EXPECT_EQ(0, IsSymbolicLink(file.c_str()));
    EXPECT_EQ(0, IsSymbolicLink(In(folder, "none").c_str()));
    EXPECT_EQ(0, IsSymbolicLink(nullptr));
}

#endif

}  // namespace
}  // namespace platform
}  // namespace velmora
