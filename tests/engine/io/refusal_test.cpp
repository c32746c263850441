// The refusal notes: a reader's reason reaches the innermost scope open on its thread, the last note wins,
// a note without a scope is dropped and a long one is cut.
#include <gtest/gtest.h>

#include <string>

#include "io/e_refusal.h"

namespace refusal_test {

TEST(Refusal, ANoteReachesTheInnermostScopeAndTheLastNoteWins)
{
    ENoteRefusal("dropped: %d", 1);   // no scope open: nobody asked
    ERefusalScope outer;
    EXPECT_EQ(outer.Reason(), nullptr);
    ENoteRefusal("first %s", "reason");
    ENoteRefusal("second reason %u", 7u);
    ASSERT_NE(outer.Reason(), nullptr);
    EXPECT_STREQ(outer.Reason(), "second reason 7");
    {
        ERefusalScope inner;
        ENoteRefusal("inner reason");
        EXPECT_STREQ(inner.Reason(), "inner reason");
    }
    EXPECT_STREQ(outer.Reason(), "second reason 7") << "the inner read's reason stayed with it";
    ENoteRefusal("after the inner scope");
    EXPECT_STREQ(outer.Reason(), "after the inner scope");
    outer.Clear();
    EXPECT_EQ(outer.Reason(), nullptr);
}

TEST(Refusal, ALongNoteIsCut)
{
    ERefusalScope scope;
    const std::string text(ERefusalScope::kRefusalBytes + 40, 'r');
    ENoteRefusal("%s", text.c_str());
    ASSERT_NE(scope.Reason(), nullptr);
    EXPECT_EQ(std::string(scope.Reason()), text.substr(0, ERefusalScope::kRefusalBytes - 1));
}

} // namespace refusal_test
