// The generic object's primitive dispatcher, its sound primitives, the object pass over its ticks and
// pushing a tree on another object.
#include <gtest/gtest.h>

#include "operand_fixture.h"
#include "resource/e_resource.h"
#include "simulator/interpreter/treeerrors.h"
#include "../../support/slottable_builders.h"

namespace primitivedispatch_test {

using namespace optest;

constexpr s16 kPlaySound = 23;
constexpr s16 kKillSounds = 48;

class DispatchTest : public OperandFixture {
protected:
    void SetUp() override
    {
        OperandFixture::SetUp();
        me = Place(1);
        other = Place(2);
    }
    // The sound entries of the type's own file and of the global file: each names a sound event.
    void AdjustKins(objtest::Kins& kins) override
    {
        auto add = [](objtest::Source& source, std::vector<slottest::EntrySpec> entries) {
            auto previous = source.extra;
            source.extra = [previous, entries](objtest::Area& image, u32 record) {
                if (previous)
                    previous(image, record);
                slottest::AddEntryTable(image, record, entries);
            };
        };
        add(kins.sources[treetest::kPrivateFile], {{40, "door_knock"}, {43, std::nullopt}});
        add(kins.sources[treetest::kGlobalFile], {{40, "not_this_one"}, {41, "phone_ring"}});
    }

    s64 Run(WorldObjectImpl* object, s16 opcode, s16 a = 0, s16 b = 0, s16 c = 0, s16 d = 0)
    {
        const s16 operands[4] = {a, b, c, d};
        return object->ExecutePrimitive(object->GetTopFrame(), opcode, operands);
    }

    Scripted* me = nullptr;
    Scripted* other = nullptr;
};

// ---- The dispatcher ------------------------------------------------------------------------------------

TEST_F(DispatchTest, OpcodesThePlainObjectDoesNotHandleStopTheTreeWithErrorFive)
{
    PushFrame(me, 2, {}, 0, source);
    const s16 refused[] = {3, 6, 17, 22, 27, 30, 37, 38, 45, 47, 62, 64, 68, 69, 255, 256, -1};
    for (s16 opcode : refused) {
        me->ClearErrorCode();
        TreeErrorFlag = 0;
        me->SetFlags(TreeErrors::kFlagTreeError, false);
        EXPECT_EQ(Run(me, opcode), -1) << opcode;
        EXPECT_EQ(me->GetErrorCode(), 5) << opcode;
        EXPECT_EQ(TreeErrorFlag, 1u) << opcode;
        EXPECT_TRUE(me->TestFlags(TreeErrors::kFlagTreeError)) << opcode << ": reported";
    }
    // The two sound primitives are the generic object's own.
    me->ClearErrorCode();
    EXPECT_EQ(Run(me, kPlaySound, 40), 1);
    EXPECT_EQ(Run(me, kKillSounds), 1);
    EXPECT_EQ(me->GetErrorCode(), 0);
}

TEST_F(DispatchTest, ARefusedOpcodeEndsTheTickStopped)
{
    ASSERT_TRUE(me->PushTree(source, nullptr, kRefusedTree));
    EXPECT_EQ(me->TickTree(1), 0);
    EXPECT_EQ(me->GetErrorCode(), 5);
}

// ---- Sounds ----------------------------------------------------------------------------------------------

TEST_F(DispatchTest, PlaySoundQueuesTheNamedSoundForTheOwnerItsFlagsChoose)
{
    StackFrame* frame = PushFrame(me, 2, {}, 0, source);
    ASSERT_NE(frame, nullptr);
    const u32 knock = EResourceNameToId("door_knock");
    const u32 ring = EResourceNameToId("phone_ring");
    ASSERT_NE(knock, 0u);
    struct Case {
        s16 id;
        u16 word2;
        u32 nameId;   // 0: nothing queued
        s16 owner;
    } cases[] = {
        {40, 0x0200, knock, 2},   // flag 0x02: the stack object's
        {40, 0xFF00, knock, 1},   // 0xFF means no flags, though it has 0x02
        {40, 0x0000, knock, 1},
        {40, 0x0300, knock, 2},
        {40, 0x00FF, knock, 1},   // the flags are the high byte only
        {40, 0xFD00, knock, 1},
        {41, 0x0200, ring, 2},    // not in the private file: the global file's
        {42, 0x0200, 0, 0},       // in neither: nothing to play, and still true
        {43, 0x0200, 0, 0},       // an entry that names nothing
    };
    for (const Case& c : cases) {
        sound.queuedSounds.clear();
        EXPECT_EQ(Run(me, kPlaySound, c.id, 0, s16(c.word2)), 1) << c.id << " " << std::hex << c.word2;
        if (c.nameId == 0) {
            EXPECT_TRUE(sound.queuedSounds.empty()) << c.id;
            continue;
        }
        ASSERT_EQ(sound.queuedSounds.size(), 1u) << c.id << " " << std::hex << c.word2;
        EXPECT_EQ(sound.queuedSounds[0].nameId, c.nameId) << c.id << " " << std::hex << c.word2;
        EXPECT_EQ(sound.queuedSounds[0].owner, c.owner) << c.id << " " << std::hex << c.word2;
    }

    // The owner comes from the frame the primitive runs in, not from another one.
    PushFrame(me, 9, {}, 0, source);
    sound.queuedSounds.clear();
    const s16 operands[4] = {40, 0, 0x0200, 0};
    EXPECT_EQ(me->ExecutePrimitive(frame, kPlaySound, operands), 1);
    ASSERT_EQ(sound.queuedSounds.size(), 1u);
    EXPECT_EQ(sound.queuedSounds[0].owner, 2);

    // Without a sound controller nothing is asked, and the primitive still succeeds.
    gSoundController = nullptr;
    EXPECT_EQ(Run(me, kPlaySound, 40, 0, 0x0200), 1);
    EXPECT_EQ(me->GetErrorCode(), 0);
}

TEST_F(DispatchTest, KillSoundsStopsTheSoundsOfMeOrOfTheStackObject)
{
    PushFrame(me, 2, {}, 0, source);
    EXPECT_EQ(Run(me, kKillSounds, 0), 1);
    EXPECT_EQ(Run(me, kKillSounds, 1), 1);
    EXPECT_EQ(Run(me, kKillSounds, -7), 1);
    EXPECT_EQ(sound.stoppedOwners, (std::vector<s16>{1, 2, 2}));
    gSoundController = nullptr;
    EXPECT_EQ(Run(me, kKillSounds, 1), 1);
}

// ---- The pass --------------------------------------------------------------------------------------------

TEST_F(DispatchTest, ThePassEndsAtAnObjectWhoseTickStopsAndResumesWithIt)
{
    WorldGlobals globals;
    gWorldGlobals = &globals;
    globals.Init();
    globals.Resume();
    Scripted* third = Place(3);
    for (Scripted* object : {me, other, third})
        ASSERT_TRUE(object->PushTree(source, nullptr, kLoopTree));
    other->answers = {TreeRunner::kResultHalt};

    EXPECT_EQ(globals.RunObjects(), 0u);
    EXPECT_EQ(me->scriptedRuns, 1);
    EXPECT_EQ(other->scriptedRuns, 1);
    EXPECT_EQ(third->scriptedRuns, 0) << "the pass ended at object 2";
    EXPECT_EQ(globals.GetPassCursor(), 2u);
    EXPECT_EQ(other->GetErrorCode(), 0) << "a halt is no error";

    EXPECT_EQ(globals.RunObjects(), 1u);
    EXPECT_EQ(me->scriptedRuns, 1) << "the next pass resumes with object 2";
    EXPECT_EQ(other->scriptedRuns, 2);
    EXPECT_EQ(third->scriptedRuns, 1);
    EXPECT_EQ(globals.GetPassCursor(), 0u);
}

// ---- Pushing a tree on another object -------------------------------------------------------------------

TEST_F(DispatchTest, PushTreeOnRunsTheOtherObjectsTreeOnMyStackWorkingOnIt)
{
    module.SetSleepTicks(1, 30);
    const s16 arguments[4] = {4, 5, 6, 7};
    ASSERT_TRUE(me->PushTreeOn(other, arguments, kLoopTree));
    EXPECT_EQ(module.GetSleepTicks(1), -2) << "I am woken";
    ASSERT_EQ(me->GetFrameCount(), 1);
    EXPECT_EQ(me->GetTopFrame()->GetTreeId(), kLoopTree);
    EXPECT_EQ(me->GetTopFrame()->GetStackObject(), 2);
    EXPECT_EQ(me->GetTopFrame()->GetTreeSource(), other->GetTypeTreeSource());
    EXPECT_EQ(other->GetFrameCount(), 0);

    EXPECT_FALSE(me->PushTreeOn(other, arguments, 4200)) << "no such tree";
    EXPECT_EQ(me->GetFrameCount(), 1);
}

} // namespace primitivedispatch_test
