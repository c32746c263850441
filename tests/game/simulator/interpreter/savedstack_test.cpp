/*
 * Checks how an object's tree stack is written to and read from a Recon stream at different save
 * versions. Tests push frames and save them, or spell out the record byte by byte with LE, then
 * load it through StackRecord and compare the frames and the position where the stream stopped. A
 * frame's tree source travels as its index in the fixture's streamer table, with 0xFFFF for none.
 * The cases run from the current layout through the older ones to an arena that must grow and to
 * records that must be refused, which leave the stack empty.
 */
#include <gtest/gtest.h>

#include "../../../support/heap_test_support.h"
#include "../../support/recon_bytes.h"
#include "../../support/tree_test_object.h"
#include "simulator/core/recon.h"
#include "simulator/interpreter/treerunner.h"

namespace savedstack_test {

using recontest::Bytes;
using recontest::LE;
using treetest::TableSourceStreamer;
using treetest::TestTreeObject;

class SavedStackTest : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        heaptest::WithMainHeap::SetUp();
        // Three entries give the references 0, 1 and 2 a source to resolve to.
        for (int i = 0; i < 3; ++i)
            streamer.sources.push_back(treetest::ConsoleIdentity());
    }

    // The header is pushed without argument values, so callers fill arguments and locals through
    // the returned frame, which lies in the object's own stack. The tests do this before they push
    // the next frame.
    StackFrame* Push(TestTreeObject& object, s32 tree, u8 arguments, u8 locals, s16 node, s16 stackObject,
                     u32 state, TreeSource* source)
    {
        StackFrame header;
        header.SetTreeId(tree);
        header.SetCounts(arguments, locals);
        header.SetNode(node);
        header.SetStackObject(stackObject);
        header.SetPrimitiveState(state);
        header.SetTreeSource(source);
        return object.GetStack().Push(header, nullptr, 0);
    }

    // The object's stack as a thing with a `Stream` routine; `accepted` is what the last pass answered.
    struct StackRecord {
        // Both are references, so the object and the streamer must outlive the record.
        TestTreeObject&     object;
        TableSourceStreamer& streamer;
        bool                accepted = false;
        void Stream(Recon& stream, u32 version) { accepted = object.StreamStack(stream, version, streamer); }
    };

    // Returns the stack's record from its first byte, so that a test can compare it whole with
    // hand-written bytes or pass it straight to Load.
    Bytes Save(TestTreeObject& object, u32 version)
    {
        StackRecord record{object, streamer};
        recontest::StreamResult saved;
        Bytes bytes = recontest::SaveByStream(record, version, false, &saved, 0xEE);
        EXPECT_TRUE(record.accepted);
        EXPECT_EQ(saved, (recontest::StreamResult{0, u32(bytes.size())})) << "a save ends where its measure did";
        return bytes;
    }

    // Loads the bytes into the object; the stream's position after the load goes to `position`.
    bool Load(TestTreeObject& object, Bytes bytes, u32 version, u32* position = nullptr)
    {
        // `bytes` is this call's own copy, so one const record can be loaded several times. Its
        // size is where the stream ends, which is how the short records below run out of data.
        StackRecord record{object, streamer};
        const recontest::StreamResult loaded =
            recontest::StreamPass(record, bytes.data(), u32(bytes.size()), Recon::kLoad, version);
        // The position is handed back for a refused load too, since the tests check how far such a
        // load has read.
        if (position)
            *position = loaded.end;
        return record.accepted;
    }

    TableSourceStreamer streamer;
};

TEST_F(SavedStackTest, FramesWithArgumentsAndLocalsComeBackWholeAtTheCurrentVersion)
{
    TestTreeObject saved;
    StackFrame* a = Push(saved, 4097, 4, 2, 3, 7, 0, streamer.sources[0]);
    for (s16 i = 0; i < 4; ++i)
        a->GetArguments()[i] = s16(-100 - i);
    a->GetLocals()[0] = 31000;
    a->GetLocals()[1] = -1;
    StackFrame* b = Push(saved, -1, 0, 0, 0, 0, 1, nullptr);   // an immediate run's sentinel
    // Values at the edges of their fields: a negative stack object must keep its sign, and a state
    // with its top bit set must come back unsigned.
    StackFrame* c = Push(saved, 300, 1, 5, 250, -3, 0xDEADBEEF, streamer.sources[2]);
    c->GetArguments()[0] = 42;
    for (s16 i = 0; i < 5; ++i)
        c->GetLocals()[i] = s16(i * 1111);
    // The flag is bit 15 of the tree word, so a saved flag would show in GetTreeWord as 300 +
    // 32768 = 33068.
    c->SetFlag(true);
    (void)b;
    const u32 capacity = saved.GetStack().Capacity();

    const Bytes bytes = Save(saved, 97);
    TestTreeObject loaded;
    u32 position = 0;
    ASSERT_TRUE(Load(loaded, bytes, 97, &position));
    EXPECT_EQ(position, bytes.size());
    ASSERT_EQ(loaded.GetFrameCount(), 3);
    EXPECT_EQ(loaded.GetStack().Capacity(), capacity);
    EXPECT_EQ(loaded.GetStack().UsedBytes(), saved.GetStack().UsedBytes());
    for (s16 i = 0; i < 3; ++i) {
        const StackFrame* want = saved.GetFrameAt(i);
        const StackFrame* got = loaded.GetFrameAt(i);
        EXPECT_EQ(got->GetTreeId(), want->GetTreeId()) << i;
        EXPECT_EQ(got->GetNode(), want->GetNode()) << i;
        EXPECT_EQ(got->GetStackObject(), want->GetStackObject()) << i;
        EXPECT_EQ(got->GetPrimitiveState(), want->GetPrimitiveState()) << i;
        EXPECT_EQ(got->GetTreeSource(), want->GetTreeSource()) << i;
        // The counts are asserted, not just expected, because the loops below index both frames by
        // the loaded frame's counts; a larger count would read outside the saved frame.
        ASSERT_EQ(got->GetArgumentCount(), want->GetArgumentCount()) << i;
        ASSERT_EQ(got->GetLocalCount(), want->GetLocalCount()) << i;
        for (u32 k = 0; k < got->GetArgumentCount(); ++k)
            EXPECT_EQ(got->GetArguments()[k], want->GetArguments()[k]) << i << " argument " << k;
        for (u32 k = 0; k < got->GetLocalCount(); ++k)
            EXPECT_EQ(got->GetLocals()[k], want->GetLocals()[k]) << i << " local " << k;
    }
    EXPECT_EQ(loaded.GetFrameAt(1)->GetTreeWord(), 0xFFFF);
    EXPECT_EQ(loaded.GetFrameAt(2)->GetTreeWord(), 300) << "the flag is not saved";
}

TEST_F(SavedStackTest, ACurrentRecordIsLittleEndianFieldByField)
{
    TestTreeObject saved;
    StackFrame* frame = Push(saved, 4097, 1, 1, 3, 7, 0x01020304, streamer.sources[1]);
    frame->GetArguments()[0] = 0x1122;
    frame->GetLocals()[0] = -2;
    // The frame count and the arena's capacity come first, then the frame. The count of locals
    // precedes the count of arguments, yet the argument values precede the local values: 0x1122 is
    // the argument and 0xFFFE the local, -2.
    const Bytes expected = LE()
                               .u32v(1)
                               .u32v(512)
                               .u16v(7)        // stack object
                               .u16v(4097)     // tree
                               .u16v(3)        // node
                               .u8v(1)         // locals
                               .u8v(1)         // arguments
                               .u16v(0x1122)
                               .u16v(0xFFFE)
                               .u32v(0x01020304)
                               .u16v(1)        // the source's reference
                               .bytes;
    EXPECT_EQ(Save(saved, 97), expected);
}

TEST_F(SavedStackTest, OlderVersionsLeaveOutTheStackObjectOrTheWholeStack)
{
    // Version 25: no stack object; its frames work on none.
    const Bytes v25 = LE().u32v(1).u32v(64).u16v(300).u16v(2).u8v(0).u8v(1).u16v(9).u32v(0).u16v(0).bytes;
    TestTreeObject at25;
    ASSERT_TRUE(Load(at25, v25, 25));
    ASSERT_EQ(at25.GetFrameCount(), 1);
    // The field is absent from the record, so it must be set to 0. Read with the layout of version
    // 26, the same bytes would give stack object 300 and tree 2.
    EXPECT_EQ(at25.GetFrameAt(0)->GetStackObject(), 0);
    EXPECT_EQ(at25.GetFrameAt(0)->GetTreeId(), 300);
    EXPECT_EQ(at25.GetFrameAt(0)->GetArguments()[0], 9);
    EXPECT_EQ(at25.GetStack().Capacity(), 64u);

    // Version 26 holds it.
    const Bytes v26 = LE().u32v(1).u32v(64).u16v(0xFFF0).u16v(300).u16v(2).u8v(0).u8v(1).u16v(9).u32v(0).u16v(0).bytes;
    TestTreeObject at26;
    ASSERT_TRUE(Load(at26, v26, 26));
    // The word is signed: 0xFFF0 is 65520 - 65536 = -16.
    EXPECT_EQ(at26.GetFrameAt(0)->GetStackObject(), -16);

    // Version 10 and below: nothing is read and the stack stays as it was.
    for (u32 version : {0u, 10u}) {
        TestTreeObject old;
        // A frame put there beforehand tells a stack left alone from one that was emptied. The
        // record holds tree 300, so 301 can only be the old frame.
        Push(old, 301, 0, 0, 0, 0, 0, streamer.sources[0]);
        // Starts at 99 so that the 0 checked below must have come from the load.
        u32 position = 99;
        EXPECT_TRUE(Load(old, v26, version, &position));
        EXPECT_EQ(position, 0u) << version;
        EXPECT_EQ(old.GetFrameCount(), 1) << version;
        EXPECT_EQ(old.GetFrameAt(0)->GetTreeId(), 301) << version;
    }
}

TEST_F(SavedStackTest, VersionsElevenToTwentyFourGiveFourArgumentsAndNoLocals)
{
    // Two old frames: tree, node, stack object, state, an unused word, four arguments, the source.
    const Bytes bytes = LE()
                            .u16v(2)
                            .u16v(4100).u16v(5).u16v(3).u32v(7).u16v(0x7777).u16v(1).u16v(2).u16v(3).u16v(4).u16v(2)
                            .u16v(0xFFFF).u16v(0).u16v(0).u32v(1).u16v(0).u16v(0).u16v(0).u16v(0).u16v(0).u16v(0xFFFF)
                            .bytes;
    TestTreeObject object;
    u32 position = 0;
    ASSERT_TRUE(Load(object, bytes, 24, &position));
    // These versions store a 16-bit count and no capacity. A frame takes 22 bytes, four arguments
    // included, so the record ends at 2 + 2 * 22 = 46. The unused word 0x7777 has to be stepped
    // over, or it would become the first argument.
    EXPECT_EQ(position, bytes.size());
    ASSERT_EQ(object.GetFrameCount(), 2);
    const StackFrame* first = object.GetFrameAt(0);
    EXPECT_EQ(first->GetTreeId(), 4100);
    EXPECT_EQ(first->GetNode(), 5);
    EXPECT_EQ(first->GetStackObject(), 3);
    EXPECT_EQ(first->GetPrimitiveState(), 7u);
    EXPECT_EQ(first->GetTreeSource(), streamer.sources[2]);
    EXPECT_EQ(first->GetArgumentCount(), 4);
    EXPECT_EQ(first->GetLocalCount(), 0);
    for (s16 i = 0; i < 4; ++i)
        EXPECT_EQ(first->GetArguments()[i], i + 1);
    EXPECT_EQ(object.GetFrameAt(1)->GetTreeId(), -1);
    EXPECT_EQ(object.GetFrameAt(1)->GetTreeSource(), nullptr);

    // A count below 1 is an empty stack.
    TestTreeObject empty;
    // Read as a signed word, 0xFFFF is -1. The load succeeds with no frames instead of being
    // refused.
    EXPECT_TRUE(Load(empty, LE().u16v(0xFFFF).bytes, 11));
    EXPECT_EQ(empty.GetFrameCount(), 0);
}

TEST_F(SavedStackTest, AFrameBeyondTheStoredCapacityGrowsTheArena)
{
    // A capacity of 40 holds the count's bound (2 frames of at least 20 bytes) but not a 28-byte and a
    // 36-byte frame; the stack grows to fit, like a push.
    const Bytes bytes = LE()
                            .u32v(2).u32v(40)
                            .u16v(1).u16v(300).u16v(0).u8v(0).u8v(4).u16v(1).u16v(2).u16v(3).u16v(4).u32v(0).u16v(0)
                            .u16v(2).u16v(301).u16v(0).u8v(1).u8v(4).u16v(5).u16v(6).u16v(7).u16v(8).u16v(9).u32v(0).u16v(1)
                            .bytes;
    TestTreeObject object;
    // The count passes its check because 40 / 20 = 2. The second frame needs 36 bytes: 20 fixed, 8
    // for four arguments and 8 for a single local.
    ASSERT_TRUE(Load(object, bytes, 97));
    ASSERT_EQ(object.GetFrameCount(), 2);
    // Growth may leave spare room, so the capacity is only bounded from below, while the used
    // bytes must be exactly 28 + 36 = 64.
    EXPECT_GE(object.GetStack().Capacity(), 64u);
    EXPECT_EQ(object.GetStack().UsedBytes(), 64u);
    EXPECT_EQ(object.GetFrameAt(0)->GetArguments()[3], 4);
    EXPECT_EQ(object.GetFrameAt(1)->GetLocals()[0], 9);
    EXPECT_EQ(object.GetFrameAt(1)->GetTreeSource(), streamer.sources[1]);
}

TEST_F(SavedStackTest, ImpossibleOrShortStacksAreDroppedWithoutReadingFurther)
{
    // The same frame takes 14 bytes in the stream. The count is checked against the arena size: 59
    // / 20 allows two frames, so a count of 3 is refused once the 8 bytes of count and capacity
    // are read.
    const Bytes frame = LE().u16v(1).u16v(300).u16v(0).u8v(0).u8v(0).u32v(0).u16v(0).bytes;   // 20 bytes in the arena
    struct Case {
        const char* what;
        Bytes       bytes;
        u32         readAtMost;   // the stream's position after the load stays within this
    } cases[] = {
        {"capacity above 1 MiB", LE().u32v(1).u32v((1u << 20) + 8).raw(frame).bytes, 8},
        {"capacity far above", LE().u32v(1).u32v(0xFFFFFFF0).raw(frame).bytes, 8},
        {"count beyond the capacity", LE().u32v(3).u32v(59).raw(frame).raw(frame).raw(frame).bytes, 8},
        {"count of four billion", LE().u32v(0xFFFFFFFF).u32v(1u << 20).raw(frame).bytes, 8},
        {"short frame", LE().u32v(2).u32v(512).raw(frame).u16v(1).u16v(300).bytes, 100},
        {"short count", LE().u16v(1).bytes, 8},
        // Frames that together would pass 1 MiB: a count the capacity allows of 1044-byte frames.
        {"frames past 1 MiB", [] {
             // The count passes, as 1100 * 20 = 22000 bytes fit, but 1100 * 1044 = 1148400 exceeds
             // 1048576, so the limit has to be watched frame by frame; it is passed at the 1005th.
             // A frame takes 14 + 510 * 2 = 1034 bytes in the stream, so the position allowed lies
             // 8 bytes before the record's end.
             LE le;
             le.u32v(1100).u32v(1u << 20);
             for (int i = 0; i < 1100; ++i) {
                 le.u16v(0).u16v(300).u16v(0).u8v(255).u8v(255);
                 for (int k = 0; k < 510; ++k)
                     le.u16v(u16(k));
                 le.u32v(0).u16v(0);
             }
             return le.bytes;
         }(), 1100u * 1034u},
    };
    for (const Case& c : cases) {
        TestTreeObject object;
        // With a frame already on the stack, a count of 0 afterwards shows that a refused load
        // empties it.
        Push(object, 301, 0, 0, 0, 0, 0, streamer.sources[0]);
        u32 position = 0;
        EXPECT_FALSE(Load(object, c.bytes, 97, &position)) << c.what;
        EXPECT_EQ(object.GetFrameCount(), 0) << c.what;
        EXPECT_LE(position, c.readAtMost) << c.what;
        // A stored capacity such as 0xFFFFFFF0 must not have been allocated before it was refused.
        EXPECT_LE(object.GetStack().Capacity(), 2u << 20) << c.what;
    }

    // Old records: a short one is dropped too.
    TestTreeObject old;
    // The count promises three frames of 22 bytes, but the data stops after 4 bytes of the first.
    EXPECT_FALSE(Load(old, LE().u16v(3).u16v(300).u16v(0).bytes, 20));
    EXPECT_EQ(old.GetFrameCount(), 0);
}

} // namespace savedstack_test
