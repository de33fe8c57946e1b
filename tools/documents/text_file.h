// Reading a whole input file (a CSV or JSON list) in binary, through the files service; "-"
// reads the standard input.
#ifndef VELMORA_TOOLS_DOCUMENTS_TEXT_FILE_H
#define VELMORA_TOOLS_DOCUMENTS_TEXT_FILE_H

#include <string>

#include "tools/documents/standard_streams.h"

namespace velmora {
namespace tool {

enum class TextFileStatus { kRead, kMissing, kUnreadable, kNotRegularFile, kTooLarge };

// The largest input file read (a full host list is a few tens of kilobytes).
constexpr long kMaxTextFileBytes = 64L * 1024 * 1024;

TextFileStatus ReadWholeFile(const std::string& path, std::string& text);
const char* DescribeTextFileStatus(TextFileStatus status);

}  // namespace tool
}  // namespace velmora

#endif
