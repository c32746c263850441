/*
 * Checks the storage of interpreter frames: first the byte size and packed tree word of a lone
 * frame, then a stack that lays such frames end to end in one arena. Frames are built from a
 * header made by a helper, filled with values that name their frame, and read back after the arena
 * has grown, been popped or been rebuilt. Growing can move the arena, so a frame pointer taken
 * before a push may be stale after it, and the growth tests fetch earlier frames again by index.
 * The last test pops an empty stack through a tree object and looks at the error it leaves.
 */
#include <gtest/gtest.h>

#include "../../../support/heap_test_support.h"
#include "../../support/tree_test_object.h"
#include "simulator/interpreter/stackframe.h"
#include "simulator/interpreter/treestack.h"

namespace treestack_test {

using treetest::TestTreeObject;

// A frame header with these counts and a tree id.
StackFrame Header(u8 arguments, u8 locals, s32 tree = 300)
{
    StackFrame header;
    header.SetTreeId(tree);
    header.SetCounts(arguments, locals);
    return header;
}

// The values 1000 * tag + i for the arguments, then for the locals (locals start at 500).
void Fill(StackFrame* frame, s16 tag)
{
    // The tag tells frames apart and the 500 offset tells locals from arguments, so a misplaced
    // copy shows. That holds while a frame has at most 500 arguments: tag 3 with 150 arguments and
    // 58 locals gives 3000 to 3149 and 3500 to 3557. Tags must stay small enough for the sum to
    // fit an s16.
    for (u32 i = 0; i < frame->GetArgumentCount(); ++i)
        frame->GetArguments()[i] = s16(tag * 1000 + s16(i));
    for (u32 i = 0; i < frame->GetLocalCount(); ++i)
        frame->GetLocals()[i] = s16(tag * 1000 + 500 + s16(i));
}

void ExpectFilled(const StackFrame* frame, s16 tag)
{
    // ASSERT_EQ returns from this helper alone, so after a mismatch the calling test goes on to
    // its next frame.
    for (u32 i = 0; i < frame->GetArgumentCount(); ++i)
        ASSERT_EQ(frame->GetArguments()[i], s16(tag * 1000 + s16(i))) << "argument " << i << " of frame " << tag;
    for (u32 i = 0; i < frame->GetLocalCount(); ++i)
        ASSERT_EQ(frame->GetLocals()[i], s16(tag * 1000 + 500 + s16(i))) << "local " << i << " of frame " << tag;
}

class TreeStackTest : public heaptest::WithMainHeap {};

TEST(StackFrameTest, SizeIsTheHeaderPlusTheValuesRoundedUpToEightBytes)
{
    // The header is 20 bytes and values take two bytes apiece; only the value part is rounded up,
    // not the total. With 9 arguments that is 18 bytes, rounded to 24, plus 20 gives 44.
    struct Case {
        u32 arguments, locals, size;
    } cases[] = {
        {0, 0, 20}, {4, 0, 28}, {4, 1, 36}, {1, 0, 28}, {0, 4, 28}, {2, 2, 28}, {0, 5, 36}, {8, 0, 36},
        {9, 0, 44}, {255, 255, 1044},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StackFrame::SizeOf(c.arguments, c.locals), c.size) << c.arguments << "/" << c.locals;
}

TEST(StackFrameTest, TreeWordKeepsItsFlagAcrossIdsAndTheSentinelWordAlone)
{
    // The flag is the top bit of the 16-bit tree word and the id sits below it. Id -1 fills the
    // whole word with ones, so the top bit there belongs to the sentinel: the flag reads as false
    // and clearing it must leave 0xFFFF untouched.
    StackFrame frame;
    frame.SetTreeId(4100);
    EXPECT_EQ(frame.GetTreeId(), 4100);
    frame.SetFlag(true);
    EXPECT_EQ(frame.GetTreeWord(), 0x8000 | 4100);
    EXPECT_EQ(frame.GetTreeId(), 4100);
    frame.SetTreeId(300);
    EXPECT_EQ(frame.GetTreeWord(), 0x8000 | 300) << "the flag survives a new id";

    // A copy starts with the flag clear.
    StackFrame copy;
    copy.CopyFrom(frame);
    EXPECT_EQ(copy.GetTreeWord(), 300);

    frame.SetTreeId(-1);
    EXPECT_EQ(frame.GetTreeWord(), 0xFFFF);
    EXPECT_EQ(frame.GetTreeId(), -1);
    frame.SetFlag(false);
    EXPECT_EQ(frame.GetTreeWord(), 0xFFFF) << "the sentinel word is not a flag";
    EXPECT_FALSE(frame.GetFlag());
}

TEST_F(TreeStackTest, TheFirstPushAllocatesFiveHundredTwelveBytesOrTwiceALargerFrame)
{
    // The first arena is the larger of 512 and twice the frame. 100 arguments and 40 locals take
    // 280 bytes plus the 20-byte header, 300 in all, so 600; a 244-byte frame doubles to 488,
    // which is below the minimum.
    struct Case {
        u8  arguments, locals;
        u32 frameSize, capacity;
    } cases[] = {
        {0, 0, 20, 512},
        {100, 40, 300, 600},   // twice the frame is more than 512
        {120, 0, 260, 520},
        {110, 0, 244, 512},    // twice the frame is less
    };
    for (const Case& c : cases) {
        TreeStack stack;
        EXPECT_EQ(stack.Capacity(), 0u);
        StackFrame* frame = stack.Push(Header(c.arguments, c.locals), nullptr, 0);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->SizeOf(), c.frameSize);
        EXPECT_EQ(stack.Capacity(), c.capacity) << c.frameSize;
        EXPECT_EQ(stack.UsedBytes(), c.frameSize);
        EXPECT_EQ(reinterpret_cast<const u8*>(frame), stack.ArenaBegin());
    }
}

TEST_F(TreeStackTest, GrowingDoublesUntilTheFrameFitsAndEveryFrameKeepsItsValues)
{
    TreeStack stack;
    // 500 of 512 bytes in use: a 28-byte frame, a 36-byte frame, a 436-byte frame.
    Fill(stack.Push(Header(4, 0), nullptr, 0), 1);
    Fill(stack.Push(Header(3, 2), nullptr, 0), 2);
    Fill(stack.Push(Header(150, 58), nullptr, 0), 3);
    ASSERT_EQ(stack.UsedBytes(), 500u);
    ASSERT_EQ(stack.Capacity(), 512u);

    // 700 bytes: 1024 would leave 524, so 2048.
    StackFrame* big = stack.Push(Header(255, 85), nullptr, 0);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->SizeOf(), 700u);
    EXPECT_EQ(stack.Capacity(), 2048u);
    EXPECT_EQ(stack.UsedBytes(), 1200u);
    ASSERT_EQ(stack.Count(), 4);
    for (s16 i = 0; i < 3; ++i)
        ExpectFilled(stack.At(i), s16(i + 1));
    // The frames keep their offsets in the new arena.
    EXPECT_EQ(reinterpret_cast<const u8*>(stack.At(0)), stack.ArenaBegin());
    // Offsets are the running sum of the earlier sizes: 28, then 28 + 36 = 64, then 64 + 436 =
    // 500.
    EXPECT_EQ(reinterpret_cast<const u8*>(stack.At(1)), stack.ArenaBegin() + 28);
    EXPECT_EQ(reinterpret_cast<const u8*>(stack.At(2)), stack.ArenaBegin() + 64);
    EXPECT_EQ(reinterpret_cast<const u8*>(stack.At(3)), stack.ArenaBegin() + 500);
    EXPECT_EQ(stack.EndOfFrames(), stack.ArenaBegin() + 1200);
}

TEST_F(TreeStackTest, PushCopiesTheHeaderAndTheArgumentsTheBlockHoldsAndZeroesTheRest)
{
    TreeStack stack;
    TreeSource* source = treetest::ConsoleIdentity();
    StackFrame header = Header(6, 3, 4200);
    header.SetFlag(true);
    header.SetNode(7);
    header.SetStackObject(12);
    header.SetPrimitiveState(0xABCD0123);
    header.SetTreeSource(source);

    // Leave old bytes in the arena where the new frame goes.
    StackFrame* old = stack.Push(Header(20, 20), nullptr, 0);
    Fill(old, 9);
    stack.Pop();

    // Four values for six arguments: the count passed to the push limits the copy, and the last
    // two arguments must be zeroed instead of read past the block.
    const s16 block[4] = {11, -12, 13, -14};
    StackFrame* frame = stack.Push(header, block, 4);
    ASSERT_EQ(frame, old) << "the popped frame's place is reused";
    EXPECT_EQ(frame->GetTreeWord(), 4200) << "flag clear";
    EXPECT_EQ(frame->GetNode(), 7);
    EXPECT_EQ(frame->GetStackObject(), 12);
    EXPECT_EQ(frame->GetPrimitiveState(), 0xABCD0123u);
    EXPECT_EQ(frame->GetTreeSource(), source);
    EXPECT_EQ(frame->GetArgumentCount(), 6);
    EXPECT_EQ(frame->GetLocalCount(), 3);
    const s16 arguments[6] = {11, -12, 13, -14, 0, 0};
    for (u32 i = 0; i < 6; ++i)
        EXPECT_EQ(frame->GetArguments()[i], arguments[i]) << i;
    for (u32 i = 0; i < 3; ++i)
        EXPECT_EQ(frame->GetLocals()[i], 0) << "stale arena bytes in local " << i;

    // Without a block every argument starts at 0 too.
    StackFrame* bare = stack.Push(Header(2, 1), nullptr, 0);
    EXPECT_EQ(bare->GetArguments()[0], 0);
    EXPECT_EQ(bare->GetArguments()[1], 0);
    EXPECT_EQ(bare->GetLocals()[0], 0);
}

TEST_F(TreeStackTest, ArgumentsTakenFromAFrameOfTheSameStackSurviveTheGrowthTheyCause)
{
    TreeStack stack;
    StackFrame* first = stack.Push(Header(0, 4), nullptr, 0);
    Fill(first, 5);
    // The new frame does not fit: the arena moves while its arguments are still to be copied.
    StackFrame* second = stack.Push(Header(250, 0), first->GetLocals(), 4);
    ASSERT_NE(second, nullptr);
    EXPECT_GT(stack.Capacity(), 512u);
    for (s16 i = 0; i < 4; ++i)
        EXPECT_EQ(second->GetArguments()[i], s16(5500 + i));
}

TEST_F(TreeStackTest, FramesAreFoundByIndexOnlyInsideTheStack)
{
    TreeStack stack;
    EXPECT_EQ(stack.At(0), nullptr);
    EXPECT_EQ(stack.Top(), nullptr);
    StackFrame* a = stack.Push(Header(1, 0, 301), nullptr, 0);
    StackFrame* b = stack.Push(Header(0, 2, 302), nullptr, 0);
    EXPECT_EQ(stack.At(-1), nullptr);
    EXPECT_EQ(stack.At(0), a);
    EXPECT_EQ(stack.At(1), b);
    EXPECT_EQ(stack.At(2), nullptr);
    EXPECT_EQ(stack.Top(), b);

    stack.Pop();
    EXPECT_EQ(stack.Count(), 1);
    EXPECT_EQ(stack.At(1), nullptr);
    // The popped frame was 28 bytes and this one is 20, yet both start at offset 28, because a pop
    // only moves the end of the used part back to the start of the top frame.
    StackFrame* c = stack.Push(Header(0, 0, 303), nullptr, 0);
    EXPECT_EQ(c, b) << "pushed where the popped frame lay";
    EXPECT_EQ(c->GetTreeId(), 303);

    // Forgetting the frames keeps the arena; a rebuild finds them again by walking it.
    const u32 capacity = stack.Capacity();
    stack.ClearPointers();
    EXPECT_EQ(stack.Count(), 0);
    EXPECT_EQ(stack.UsedBytes(), 0u);
    EXPECT_EQ(stack.Capacity(), capacity);
    // The rebuild is given just a frame count, so the place of the second frame has to follow from
    // the size of the first, which its stored argument and local counts determine. Frame bytes
    // must therefore be intact before this call.
    stack.Rebuild(2);
    EXPECT_EQ(stack.At(0), a);
    EXPECT_EQ(stack.At(1), c);
}

TEST_F(TreeStackTest, PoppingAnEmptyStackIsErrorOneThousandOneOnTheRunner)
{
    treetest::ModuleHooksCapture module;
    TestTreeObject object;
    object.id = 5;
    // The flag is a global, so it is cleared first; otherwise a value left by earlier code could
    // satisfy the check below.
    TreeErrorFlag = 0;
    object.GetStack().Pop();
    EXPECT_EQ(object.GetErrorCode(), 1001);
    EXPECT_EQ(object.reportedErrors, std::vector<s16>{1001});
    EXPECT_EQ(TreeErrorFlag, 1u);
    EXPECT_EQ(object.GetFrameCount(), 0);
    EXPECT_TRUE(object.TestFlags(0x100));
}

} // namespace treestack_test
