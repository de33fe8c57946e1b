// OwnedText: a copy of its own, and an empty text told apart from none.
#include "brokercfg/owned_text.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora {
namespace {

TEST(OwnedTextTest, HoldsACopyAndTellsAnEmptyTextFromNone) {
    OwnedText text;
    EXPECT_FALSE(text.IsSet());
    EXPECT_STREQ("", text.Get());
    EXPECT_EQ(nullptr, text.GetBuffer());
    EXPECT_FALSE(text.Equals(""));

    ASSERT_TRUE(text.Assign(nullptr));
    EXPECT_TRUE(text.IsSet());
    EXPECT_TRUE(text.Equals(""));
    EXPECT_EQ(0u, text.GetLength());

    std::string source = "abc";
    ASSERT_TRUE(text.Assign(source.c_str()));
    source[0] = 'X';  // a copy, not the caller's bytes
    EXPECT_STREQ("abc", text.Get());
    EXPECT_TRUE(text.Equals("abc"));
    EXPECT_FALSE(text.Equals("abcd"));
    EXPECT_FALSE(text.Equals(nullptr));

    // A part of its own text: the copy is taken before the old text goes.
    ASSERT_TRUE(text.Assign(text.Get() + 1, 1));
    EXPECT_STREQ("b", text.Get());
    EXPECT_EQ(1u, text.GetLength());

    text.Clear();
    EXPECT_FALSE(text.IsSet());
    EXPECT_EQ(0u, text.GetLength());
}

}  // namespace
}  // namespace velmora
