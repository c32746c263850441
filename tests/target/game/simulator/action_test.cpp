/*
 * Checks how Action copies: the copy gets its own argument array, shares the name's text and
 * starts with queueWord at zero, while self-assignment leaves the object as it was.
 */
#include "simulator/action.h"

#include <gtest/gtest.h>

#include "heap_test_support.h"

namespace {

class ActionCopy : public heaptest::WithMainHeap {};

// Value i is 10 + i, so a count of 3 gives 10, 11, 12; count must not exceed 8, the size of the
// local array.
Action WithArguments(s32 count)
{
    Action a;
    s16 values[8];
    for (s32 i = 0; i < count; ++i)
        values[i] = s16(10 + i);
    a.SetArgumentList(values, count);
    return a;
}

TEST_F(ActionCopy, CopyOwnsItsArgumentsSharesTheNameAndDropsTheQueueWord)
{
    Action source = WithArguments(3);
    source.queueWord = 0x1234;
    source.kind = 1;
    source.interaction = 4;
    source.arguments[2] = -7;
    source.priority = 50;
    source.tree = 4097;
    source.value = 0.25f;
    source.uniqueId = 9;
    source.flags = 0x402;
    source.name = u"Eat";

    Action copy;
    // Starting from 77 shows that assignment sets the word to 0, neither keeping it nor taking
    // 0x1234.
    copy.queueWord = 77;
    copy = source;
    EXPECT_EQ(copy.queueWord, 0u);
    EXPECT_EQ(copy.kind, 1u);
    EXPECT_EQ(copy.interaction, 4);
    EXPECT_EQ(copy.arguments[2], -7);
    EXPECT_EQ(copy.priority, 50);
    EXPECT_EQ(copy.tree, 4097);
    EXPECT_EQ(copy.value, 0.25f);
    EXPECT_EQ(copy.uniqueId, 9u);
    EXPECT_EQ(copy.flags, 0x402u);
    EXPECT_EQ(copy.name.Representation(), source.name.Representation());   // one shared text

    ASSERT_EQ(copy.GetArgumentCount(), 3);
    EXPECT_NE(copy.GetArgumentList(), source.GetArgumentList());
    // The write goes to the copy's array only, so the source still holds 10 + 1 = 11.
    copy.GetArgumentList()[1] = 99;
    EXPECT_EQ(source.GetArgumentList()[1], 11);
    EXPECT_EQ(copy.GetArgumentList()[2], 12);

    Action constructed(source);   // the copy constructor follows the same rules
    EXPECT_EQ(constructed.queueWord, 0u);
    EXPECT_NE(constructed.GetArgumentList(), source.GetArgumentList());
}

TEST_F(ActionCopy, CopyWithoutArgumentsClearsTheDestinationsList)
{
    Action destination = WithArguments(5);
    Action empty;
    destination = empty;
    EXPECT_EQ(destination.GetArgumentCount(), 0);
    EXPECT_EQ(destination.GetArgumentList(), nullptr);
}

TEST_F(ActionCopy, CopyOntoItselfChangesNothing)
{
    Action a = WithArguments(4);
    a.queueWord = 5;
    const s16* list = a.GetArgumentList();
    // The same list pointer and the kept queueWord show that self-assignment skips both the
    // reallocation and the reset an ordinary copy performs.
    Action& alias = a;
    a = alias;
    EXPECT_EQ(a.GetArgumentList(), list);
    ASSERT_EQ(a.GetArgumentCount(), 4);
    EXPECT_EQ(a.GetArgumentList()[3], 13);
    EXPECT_EQ(a.queueWord, 5u);
}

}  // namespace
