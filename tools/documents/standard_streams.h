// "-" as a file name: the standard input where a file is read, the standard output where one
// is written. StandardStreamFiles is a files service that serves "-" so and hands every other
// path to the system's files, so the library's own load and save (the encrypted form and
// its watermark included) work on the streams unchanged.
#ifndef VELMORA_TOOLS_DOCUMENTS_STANDARD_STREAMS_H
#define VELMORA_TOOLS_DOCUMENTS_STANDARD_STREAMS_H

#include <memory>
#include <string>

#include "platform/files.h"

namespace velmora {
namespace tool {

// The name that stands for the standard input or output.
constexpr const char* kStandardStream = "-";

bool IsStandardStream(const std::string& path);

// How messages name a file: "<stdin>" or "<stdout>" for "-", any other path (in the system's
// form) as UTF-8.
std::string InputName(const std::string& path);
std::string OutputName(const std::string& path);

// How long a pipe given as an input (a FIFO, "<(cmd)") may stay silent before its read gives
// up: long enough for a slow command behind it, short enough that a FIFO that nobody writes
// to does not hold the tool for ever.
constexpr unsigned kPipeIdleMilliseconds = 10000;

// Reads an input file that is a pipe, whole, at most limit bytes: kOpened with *content,
// kNotRegularFile when path is no pipe either. A pipe that stays silent or passes the limit
// is told on the standard error (the reads' statuses cannot say why) and gives kError.
platform::ReadOpenStatus ReadInputPipe(const char* path, size_t limit, std::string* content);

class StandardStreamFiles : public platform::FileApi {
public:
    StandardStreamFiles();
    ~StandardStreamFiles() override;

    // "-": the whole standard input, read once, in binary, up to one byte more than a
    // document may hold (so that a longer one is told as too large). A pipe (a FIFO,
    // "<(cmd)") likewise, through ReadInputPipe; every other path by the system's files.
    platform::ReadOpenStatus OpenForReading(const char* path,
                                            std::unique_ptr<platform::FileReader>* result) override;
    platform::ReadOpenStatus ProbeForReading(const char* path) override;
    // "-" is present (a write to it loses nothing).
    platform::PathPresence QueryPresence(const char* path) override;
    // "-": what is written goes to the standard output, in binary, when it is committed.
    platform::ReplaceStatus OpenReplacement(
        const char* target, std::unique_ptr<platform::FileReplacer>* result) override;

private:
    platform::FileApi& m_files;
    bool m_inputRead = false;
    std::string m_input;
    std::string m_pipe;  // the content of the last pipe read
};

}  // namespace tool
}  // namespace velmora

#endif
