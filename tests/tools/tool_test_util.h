// Shared by the tool's end-to-end tests: the sample documents, the export records read
// directly, and their comparison with the tool's --json output.
#ifndef VELMORA_TESTS_TOOLS_TOOL_TEST_UTIL_H
#define VELMORA_TESTS_TOOLS_TOOL_TEST_UTIL_H

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "json_reader.h"
#include "tool_runner.h"
#include "tools/command_line/terminal_text.h"
#include "velmora/velmora.h"

namespace velmora {
namespace tooltest {

// The four classifications of examples/sample.xml, in document order.
constexpr const char* kSampleTags[] = {"MDZQ", "HCZQ", "CFZQ", "HYZQ"};

inline std::string SampleXml() { return VELMORA_SAMPLE_XML; }
inline std::string SampleXmb() { return VELMORA_SAMPLE_XMB; }

// A copy of a file in the scratch folder; gives its path.
inline std::string CopyToScratch(const std::string& from, const std::string& name) {
    const std::string to = ScratchPath(name);
    WriteFileBytes(to, ReadFileBytes(from));
    return to;
}

// A text field of a record as UTF-8.
template <size_t N>
std::string Utf8Field(const char (&field)[N]) {
    return tool::GbkToUtf8(field, strnlen(field, N));
}

inline JsonValue ParseOrFail(const std::string& text) {
    JsonValue value;
    std::string error;
    EXPECT_TRUE(ParseJson(text, value, &error)) << error << "\n" << text;
    return value;
}

inline std::unique_ptr<JyHostTable> ExportHostTable(const std::string& tag, const std::string& file,
                                                    char siteType, int bUseXmb) {
    std::unique_ptr<JyHostTable> table(new JyHostTable());
    ProcessJYHostFromXML(tag.c_str(), file.c_str(), 1, siteType, table.get(), bUseXmb);
    return table;
}

inline std::unique_ptr<WtDefInfo> ExportWtDefInfo(const std::string& tag, const std::string& file,
                                                  int bUseXmb) {
    std::unique_ptr<WtDefInfo> info(new WtDefInfo());
    GetWtDefInfoFromXML(tag.c_str(), file.c_str(), info.get(), bUseXmb);
    return info;
}

// The hosts array of the tool's JSON against the rows of the export's table.
inline void ExpectHostsEqual(const JsonValue& hosts, const JyHostTable& table) {
    ASSERT_EQ(JsonValue::kArray, hosts.kind);
    ASSERT_EQ(static_cast<size_t>(table.nHostCount), hosts.size());
    for (int i = 0; i < table.nHostCount; ++i) {
        SCOPED_TRACE("host row " + std::to_string(i));
        const JsonValue& h = hosts[static_cast<size_t>(i)];
        EXPECT_EQ(Utf8Field(table.szHostName[i]), h["name"].text);
        EXPECT_EQ(Utf8Field(table.szHostAddress[i]), h["address"].text);
        EXPECT_EQ(static_cast<int64_t>(table.wHostPort[i]), h["port"].number);
        EXPECT_EQ(static_cast<int64_t>(table.dwHostWeight[i]), h["weight"].number);
        EXPECT_EQ(static_cast<int64_t>(table.nHostType[i]), h["hostType"].number);
        EXPECT_EQ(Utf8Field(table.szHostAreas[i]), h["areas"].text);
        EXPECT_EQ(Utf8Field(table.szHostYybids[i]), h["yybids"].text);
    }
}

}  // namespace tooltest
}  // namespace velmora

#endif
