// Documents at paths of 249 to 259 characters, the last lengths below the Windows limit of
// MAX_PATH (260 with the terminator): a document that can be read there can be written there,
// through the host list export, and gives the same file, byte for byte, as at a short path.
// The temporary file of a save is longer than its target's name allows at these lengths
// when the name is short, so this is the test of the long form of the Windows build.
#include <string>

#include <gtest/gtest.h>

#include "e2e_support.h"

namespace velmora_e2e {
namespace {

const char kTag[] = "MDZQ";

std::string SamplePath() { return std::string(VELMORA_TEST_DATA) + "/../../examples/sample.xml"; }

TEST(LongPathsTest, ADocumentThatReadsAtAPathOf249To259CharactersAlsoWrites) {
    ScratchFolder dir("longpaths");
    const std::string sample = ReadFileBytes(SamplePath());
    ASSERT_FALSE(sample.empty()) << SamplePath();
    const char separator = static_cast<char>(fs::path::preferred_separator);
    const std::string root = dir.Path().string();
    const JyHostTable table = GeneratedTable(5, 17);

    // What the same calls give at a short path.
    const std::string shortPath = dir.File("short.xml");
    WriteFileBytes(shortPath, sample);
    const std::string readBefore = Bytes(ReadHosts(shortPath, kTag, 0, 0));
    WriteHosts(shortPath, kTag, 0, table, 0);
    const std::string written = ReadFileBytes(shortPath);
    const std::string readAfter = Bytes(ReadHosts(shortPath, kTag, 0, 0));
    ASSERT_NE(sample, written);

    for (size_t length = 249; length <= 259; ++length) {
        // A folder named to make the path that long, removed after its length; the document's
        // name is short ("a.xml"), the hardest case for the temporary name.
        const std::string name = "a.xml";
        const size_t folderLength = length - root.size() - 2 - name.size();
        const std::string folder = root + separator + std::string(folderLength, 'd');
        const std::string path = folder + separator + name;
        ASSERT_EQ(length, path.size());
        SCOPED_TRACE(std::to_string(length) + " characters");
        fs::create_directory(folder);
        WriteFileBytes(path, sample);
        EXPECT_EQ(readBefore, Bytes(ReadHosts(path, kTag, 0, 0)));
        WriteHosts(path, kTag, 0, table, 0);
        EXPECT_EQ(written, ReadFileBytes(path));
        EXPECT_EQ(readAfter, Bytes(ReadHosts(path, kTag, 0, 0)));
        // Nothing of the save is left beside the document.
        EXPECT_EQ(1, std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
        fs::remove_all(folder);
    }
}

}  // namespace
}  // namespace velmora_e2e
