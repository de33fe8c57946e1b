// WildcardMatch: "*" and "?" in their usual sense, and the retry behaviour when a "?"
// directly follows a "*" (a retry resumes behind the character found last).
#include <string>

#include <gtest/gtest.h>

#include "support/text.h"

namespace velmora {
namespace {

struct WildcardCase {
    const char* text;
    const char* pattern;
    int expected;
};

TEST(WildcardMatchTest, LiteralQuestionMarkAndStar) {
    const WildcardCase kCases[] = {
        {"ITEM", "ITEM", 1},
        {"ITEM", "IT*", 1},
        {"ITEM", "I??M", 1},
        {"ITEM", "*", 1},
        {"ITEM", "item", 0},  // case counts
        {"ITEM", "ITEM?", 0},
        {"ITEM", "ITE", 0},
        {"ITE", "ITEM", 0},
        {"ITEM", "?", 0},
        {"", "*", 1},
        {"", "?", 0},
        {"", "", 1},
        {"a", "", 0},
        {"", "**", 1},
        {"ITEM", "**M", 1},
        {"ITEM", "*X", 0},
        {"ITEM", "*M", 1},
        {"ITEM", "I*M", 1},
        {"IM", "I*M", 1},
        {"ITEM", "?*", 1},
        {"ITEM", "*T*", 1},
        {"\xb0\xa1x", "?\xa1*", 1},
    };
    for (const WildcardCase& c : kCases) {
        SCOPED_TRACE(std::string("text=\"") + c.text + "\" pattern=\"" + c.pattern + "\"");
        EXPECT_EQ(c.expected, WildcardMatch(c.text, c.pattern));
    }
}

TEST(WildcardMatchTest, RetriesBehindTheLatestStar) {
    const WildcardCase kCases[] = {
        {"aab", "*ab", 1},   // first 'a' found is the wrong one
        {"abab", "*ab", 1},  // pattern ends before the text: retry
        {"abXabY", "*abY", 1},
        {"abXabX", "*abY", 0},
        {"mississippi", "*sip*", 1},
        {"mississippi", "m*iss*ppi", 1},
        {"mississippi", "m*iss*ipi", 0},
        {"a.b.c", "*.*.*", 1},
        {"a.b", "*.*.*", 0},
    };
    for (const WildcardCase& c : kCases) {
        SCOPED_TRACE(std::string("text=\"") + c.text + "\" pattern=\"" + c.pattern + "\"");
        EXPECT_EQ(c.expected, WildcardMatch(c.text, c.pattern));
    }
}

TEST(WildcardMatchTest, QuestionMarkRightAfterStar) {
    const WildcardCase kCases[] = {
        {"a", "a*?", 0},
        {"ab", "a*?", 1},
        {"abc", "a*?", 1},  // a "?" after "*" at the end takes the rest too
        {"ab", "*?", 1},
        {"", "*?", 0},
        {"xyab", "*?ab", 1},
        {"xaab", "*?ab",
         0},  // the usual meaning would match; the retry resumes behind the 'a' found
        {"xab", "*?b", 1},
    };
    for (const WildcardCase& c : kCases) {
        SCOPED_TRACE(std::string("text=\"") + c.text + "\" pattern=\"" + c.pattern + "\"");
        EXPECT_EQ(c.expected, WildcardMatch(c.text, c.pattern));
    }
}

TEST(WildcardMatchTest, LongTextEndsQuickly) {
    // Many stars over a long text that almost matches: each retry moves forward.
    const std::string text(20000, 'a');
    EXPECT_EQ(0, WildcardMatch(text.c_str(), "*a*a*a*a*a*a*b"));
    EXPECT_EQ(1, WildcardMatch((text + "b").c_str(), "*a*a*a*a*a*a*b"));
}

}  // namespace
}  // namespace velmora
