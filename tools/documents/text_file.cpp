/*
 * Loads a whole input into a string and returns the outcome as a status. ReadWholeFile picks the
 * way by path: standard input, a regular file read in one go, or, when the open finds no regular
 * file, a pipe. Each way is held to kMaxTextFileBytes, and DescribeTextFileStatus turns the status
 * into words for a message.
 */
#include "tools/documents/text_file.h"

#include <memory>

#include "platform/console.h"
#include "platform/services.h"
#include "tools/documents/standard_streams.h"

namespace velmora {
namespace tool {

namespace {

TextFileStatus ReadStandardInput(std::string& text) {
    // One byte more than is taken tells an input that is too long.
    const bool read =
        platform::ReadStandardInput(static_cast<size_t>(kMaxTextFileBytes) + 1, &text);
    // The length is tested before the read result, so an input of 67108865 bytes is too large even
    // if the read also reports failure.
    if (text.size() > static_cast<size_t>(kMaxTextFileBytes)) {
        text.clear();
        return TextFileStatus::kTooLarge;
    }
    if (!read) {
        text.clear();
        return TextFileStatus::kUnreadable;
    }
    return TextFileStatus::kRead;
}

}  // namespace

TextFileStatus ReadWholeFile(const std::string& path, std::string& text) {
    text.clear();
    if (path == kStandardStream)
        return ReadStandardInput(text);
    std::unique_ptr<platform::FileReader> reader;
    switch (platform::DefaultServices().files.OpenForReading(path.c_str(), &reader)) {
    case platform::ReadOpenStatus::kOpened: break;
    case platform::ReadOpenStatus::kMissing: return TextFileStatus::kMissing;
    case platform::ReadOpenStatus::kNotRegularFile: {
        // A pipe ("<(cmd)", a FIFO) is read whole; anything else that is no file is refused.
        const platform::ReadOpenStatus pipe =
            ReadInputPipe(path.c_str(), static_cast<size_t>(kMaxTextFileBytes), &text);
        return pipe == platform::ReadOpenStatus::kOpened           ? TextFileStatus::kRead
               : pipe == platform::ReadOpenStatus::kNotRegularFile ? TextFileStatus::kNotRegularFile
                                                                   : TextFileStatus::kUnreadable;
    }
    // TextFileStatus has no value for lack of memory, so it leaves as an exception.
    case platform::ReadOpenStatus::kOutOfMemory: throw std::bad_alloc();
    default: return TextFileStatus::kUnreadable;
    }
    const int64_t size = reader->Size();
    // A negative size must be caught before the cast to size_t, which would turn it into a huge
    // length.
    if (size < 0)
        return TextFileStatus::kUnreadable;
    if (size > kMaxTextFileBytes)
        return TextFileStatus::kTooLarge;
    text.resize(static_cast<size_t>(size));
    // An empty file needs no read. A short read, as when the file shrank after Size, counts as
    // unreadable.
    if (size > 0 && reader->Read(&text[0], text.size()) != size) {
        text.clear();
        return TextFileStatus::kUnreadable;
    }
    return TextFileStatus::kRead;
}

const char* DescribeTextFileStatus(TextFileStatus status) {
    switch (status) {
    case TextFileStatus::kRead: return "read";
    case TextFileStatus::kMissing: return "file not found";
    case TextFileStatus::kUnreadable: return "file cannot be read";
    case TextFileStatus::kNotRegularFile:
        return "not a regular file (a folder, FIFO, device or socket)";
    case TextFileStatus::kTooLarge: return "file too large";
    }
    return "unknown";
}

}  // namespace tool
}  // namespace velmora
