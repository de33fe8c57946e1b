// Whole files as byte strings, for tests that set up or look at real files.
#ifndef VELMORA_TESTS_TESTKIT_FILES_H
#define VELMORA_TESTS_TESTKIT_FILES_H

#include <string>

namespace velmora {
namespace testkit {

// Every byte of the file; "" when it can't be read.
std::string ReadFileBytes(const std::string& path);

// Makes path hold exactly bytes; false when it can't.
bool WriteFileBytes(const std::string& path, const std::string& bytes);

// Whether anything stands at path (a link counts by what it leads to).
bool FileExists(const std::string& path);

}  // namespace testkit
}  // namespace velmora

#endif
