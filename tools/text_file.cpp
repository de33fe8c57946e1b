#include "tools/text_file.h"

#include <cstdio>

#include "platform/file_probe.h"

namespace velmora {
namespace tool {

TextFileStatus ReadWholeFile(const std::string& path, std::string& text) {
    text.clear();
    if (platform::QueryPathPresence(path.c_str()) == platform::PathPresence::kAbsent)
        return TextFileStatus::kMissing;
    if (platform::CanOpenFileForReading(path.c_str()) == 0)
        return TextFileStatus::kUnreadable;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return TextFileStatus::kUnreadable;
    char buffer[8192];
    TextFileStatus status = TextFileStatus::kRead;
    for (;;) {
        const size_t got = std::fread(buffer, 1, sizeof(buffer), file);
        text.append(buffer, got);
        if (text.size() > static_cast<size_t>(kMaxTextFileBytes)) {
            status = TextFileStatus::kTooLarge;
            break;
        }
        if (got < sizeof(buffer)) {
            if (std::ferror(file) != 0)
                status = TextFileStatus::kUnreadable;
            break;
        }
    }
    std::fclose(file);
    if (status != TextFileStatus::kRead)
        text.clear();
    return status;
}

const char* DescribeTextFileStatus(TextFileStatus status) {
    switch (status) {
    case TextFileStatus::kRead: return "read";
    case TextFileStatus::kMissing: return "file not found";
    case TextFileStatus::kUnreadable: return "file cannot be read";
    case TextFileStatus::kTooLarge: return "file too large";
    }
    return "unknown";
}

}  // namespace tool
}  // namespace velmora
