/*
 * Turns what stands at a path into one text, a line for each property, so that captures taken
 * before and after a call can be compared as plain strings.
 */
#include "path_snapshot.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <vector>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include "testkit/files.h"

namespace velmora {
namespace platform_test {

namespace fs = std::filesystem;

Snapshot Capture(const std::string& path) {
    std::ostringstream out;
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    out << "type " << static_cast<int>(status.type()) << "\n";
    // A missing path yields its type line alone, so two captures of a path that stays missing
    // compare equal.
    if (error || status.type() == fs::file_type::not_found)
        return Snapshot{out.str()};
    out << "perms " << static_cast<int>(status.permissions()) << "\n";
#if !defined(_WIN32)
    struct stat info;
    // lstat describes a link itself, not its target. The ctime also shows a rewrite that put the
    // same bytes back.
    if (::lstat(path.c_str(), &info) == 0) {
        out << "node " << info.st_dev << ":" << info.st_ino << " rdev " << info.st_rdev << " mode "
            << info.st_mode << " owner " << info.st_uid << ":" << info.st_gid << " links "
            << info.st_nlink << " size " << info.st_size << " ctime " << info.st_ctim.tv_sec << "."
            << info.st_ctim.tv_nsec << "\n";
    }
#endif
    if (fs::is_symlink(status)) {
        out << "link " << fs::read_symlink(path, error).string() << "\n";
    } else if (fs::is_regular_file(status)) {
        out << "bytes " << testkit::ReadFileBytes(path) << "\n";
    } else if (fs::is_directory(status)) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(path, error))
            names.push_back(entry.path().filename().string());
        // Iteration order is unspecified, so unsorted names could make an untouched folder look
        // changed.
        std::sort(names.begin(), names.end());
        for (const std::string& name : names)
            out << "entry " << name << "\n";
    }
    return Snapshot{out.str()};
}

}  // namespace platform_test
}  // namespace velmora
