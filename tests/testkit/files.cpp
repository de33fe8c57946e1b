/*
 * Reads, writes and probes files through standard streams and std::filesystem, reporting failure
 * by the return value.
 */
#include "testkit/files.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace velmora {
namespace testkit {

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closed before the check, so a failure while flushing the last bytes counts too.
    out.close();
    return static_cast<bool>(out);
}

bool FileExists(const std::string& path) {
    std::error_code error;
    // The error argument keeps exists from throwing; a failed query gives false.
    return std::filesystem::exists(path, error);
}

}  // namespace testkit
}  // namespace velmora
