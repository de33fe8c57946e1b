// ReportVerifyFailure's message text, its cut at 1023 characters, the VELMORA_VERIFY macro
// and the per-thread reporter override that captures reports.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/verify.h"

namespace velmora {
namespace {

// The context is the vector handed to ScopedVerifyReporter. push_back builds a std::string from
// the message, so the text outlives the buffer it was formatted in.
void Capture(void* context, const char* message) {
    static_cast<std::vector<std::string>*>(context)->push_back(message);
}

TEST(ReportVerifyFailureTest, FormatsFileLineAndExpression) {
    std::vector<std::string> reports;
    // Declared after reports, so it is destroyed first and the reporter is gone before its vector.
    ScopedVerifyReporter capture(&Capture, &reports);
    ReportVerifyFailure("collection/coll", 57, "pBlock!=NULL");
    ReportVerifyFailure("litexml/xmlprofile", 0, "m_pPX->IsLoading()||!m_bLikeCompare");
    ASSERT_EQ(2u, reports.size());
    EXPECT_EQ("FILE:collection/coll LINE:57 EXCEPTION: pBlock!=NULL", reports[0]);
    EXPECT_EQ("FILE:litexml/xmlprofile LINE:0 EXCEPTION: m_pPX->IsLoading()||!m_bLikeCompare",
              reports[1]);
}

TEST(ReportVerifyFailureTest, LongMessageIsCutTo1023Characters) {
    std::vector<std::string> reports;
    ScopedVerifyReporter capture(&Capture, &reports);
    // The name alone is past the limit, so the cut falls inside it: "FILE:" and 1018 times 'f'
    // remain, and the line and expression are lost.
    const std::string file(1100, 'f');
    ReportVerifyFailure(file.c_str(), 12, "pDiskInfo!=NULL");
    ASSERT_EQ(1u, reports.size());
    const std::string full = "FILE:" + file + " LINE:12 EXCEPTION: pDiskInfo!=NULL";
    EXPECT_EQ(full.substr(0, 1023), reports[0]);
}

TEST(ReportVerifyFailureTest, MessageOfExactly1023CharactersIsKeptWhole) {
    std::vector<std::string> reports;
    ScopedVerifyReporter capture(&Capture, &reports);
    const std::string prefix = "FILE:x LINE:1 EXCEPTION: ";
    // The prefix has 25 characters, so 998 times 'e' fill the message to exactly 1023; a limit
    // that counted the terminator inside 1023 would drop the last one.
    const std::string expression(1023 - prefix.size(), 'e');
    ReportVerifyFailure("x", 1, expression.c_str());
    ASSERT_EQ(1u, reports.size());
    EXPECT_EQ(prefix + expression, reports[0]);
}

// Without a reporter on the thread, a report goes to standard error under its caption, on
// every platform, and the caller goes on.
TEST(ReportVerifyFailureTest, DefaultReportGoesToStandardErrorAndReturns) {
    ::testing::internal::CaptureStderr();
    ReportVerifyFailure("diskprobe", 301, "pDiskInfo!=NULL");
    const std::string shown = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ("CLIBVERIFY: FILE:diskprobe LINE:301 EXCEPTION: pDiskInfo!=NULL\n", shown);
}

TEST(VerifyMacroTest, ReportsOnlyFailedConditionsWithTheirText) {
    std::vector<std::string> reports;
    ScopedVerifyReporter capture(&Capture, &reports);
    const void* pBlock = &reports;
    // clang-format off
    EXPECT_TRUE(VELMORA_VERIFY("collection/coll", pBlock!=NULL));
    // clang-format on
    EXPECT_TRUE(reports.empty());

    // The macro call has to stay on the line directly after the declaration of line, which
    // computes its number as __LINE__ + 1. Formatting is off around it because the report quotes
    // the condition as spelled: "pBlock!=NULL" without blanks.
    pBlock = nullptr;
    // clang-format off
    const int line = __LINE__ + 1;
    EXPECT_FALSE(VELMORA_VERIFY("collection/coll", pBlock!=NULL));
    // clang-format on
    ASSERT_EQ(1u, reports.size());
    EXPECT_EQ("FILE:collection/coll LINE:" + std::to_string(line) + " EXCEPTION: pBlock!=NULL",
              reports[0]);
}

TEST(ScopedVerifyReporterTest, NestedReportersRestoreTheOuterOne) {
    std::vector<std::string> outer, inner;
    ScopedVerifyReporter outerCapture(&Capture, &outer);
    {
        // Replaces the outer reporter for this scope rather than adding to it, which is why outer
        // ends up with one report.
        ScopedVerifyReporter innerCapture(&Capture, &inner);
        ReportVerifyFailure("a", 1, "inner");
    }
    ReportVerifyFailure("b", 2, "outer");
    ASSERT_EQ(1u, inner.size());
    ASSERT_EQ(1u, outer.size());
    EXPECT_EQ("FILE:a LINE:1 EXCEPTION: inner", inner[0]);
    EXPECT_EQ("FILE:b LINE:2 EXCEPTION: outer", outer[0]);
}

}  // namespace
}  // namespace velmora
