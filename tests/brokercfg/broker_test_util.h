// Helpers of the configuration reader's tests: fixture paths, scratch folders, whole-file
// reads and writes, and small views of a tree.
#ifndef VELMORA_TESTS_BROKERCFG_BROKER_TEST_UTIL_H
#define VELMORA_TESTS_BROKERCFG_BROKER_TEST_UTIL_H

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>

namespace velmora {
namespace testing {

inline std::string FixturePath(const std::string& name) {
    return std::string(VELMORA_TEST_DATA) + "/brokercfg/" + name;
}

inline std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

inline bool FileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// A fresh folder, removed with everything in it when the object goes.
class ScratchFolder {
public:
    ScratchFolder() {
        std::random_device device;
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        std::mt19937_64 random(device() ^ static_cast<uint64_t>(now) ^
                               reinterpret_cast<uintptr_t>(this));
        std::error_code ec;
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::ostringstream name;
            name << "velmora-broker-" << std::hex << random();
            m_path = std::filesystem::temp_directory_path(ec) / name.str();
            if (std::filesystem::create_directory(m_path, ec))
                return;
        }
        m_path.clear();
    }
    ~ScratchFolder() {
        std::error_code ec;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    bool Ok() const { return !m_path.empty(); }
    std::string Path(const std::string& name) const { return (m_path / name).string(); }
    // Copies a fixture into the folder under a new name; gives the new path.
    std::string CopyFixture(const std::string& fixture, const std::string& name) const {
        const std::string path = Path(name);
        WriteFileBytes(path, ReadFileBytes(FixturePath(fixture)));
        return path;
    }

private:
    std::filesystem::path m_path;
};

}  // namespace testing
}  // namespace velmora

#endif
