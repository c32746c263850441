// The player object's value sets and action queue: where a set puts its members, what a full set and a
// full queue refuse, the order of front and back entries, and the removal of one instance's entry from a
// ring that wraps past its end.
#include "JotActionQueue.h"
#include "JotValueSet.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "Jot.h"
#include "JotActionInterpreter.h"
#include "JotAnimation.h"
#include "JotCIH.h"
#include "JotCharacterInst.h"
#include "JotObject/JotScriptFunction.h"
#include "JotPrimitive.h"
#include "JotString.h"
#include "sdk_memory.h"
#include "jot_test_host.h"

namespace jotactionqueue_test {

using PlayerParts = jottest::PlayerTest;

std::vector<std::string> gTraces;

void RecordTrace(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    if (std::string(format) == "%s")
        gTraces.push_back(va_arg(args, const char*));
    va_end(args);
}

// Distinct values, each referenced once by the test so that a flush leaves them alone.
std::vector<JotValue*> Values(u32 n)
{
    std::vector<JotValue*> values;
    for (u32 i = 0; i < n; ++i) {
        values.push_back(JotInteger::Create(s32(100 + i)));
        values.back()->AddRef(JOT_HERE);
    }
    return values;
}

void ReleaseAll(const std::vector<JotValue*>& values)
{
    for (JotValue* v : values)
        v->Release(JOT_HERE);
}

TEST_F(PlayerParts, ASetSearchesForASlotFromTheNewCount)
{
    const std::vector<JotValue*> v = Values(5);   // a, b, c, d, e
    JotValueSet set;
    set.Init(4);
    for (u32 i = 0; i < 4; ++i)
        EXPECT_TRUE(set.Add(v[i]));
    // a goes to slot 1 (count 1), b to 2, c to 3, d to 4, which wraps to 0.
    const JotValue* slots[] = {v[3], v[0], v[1], v[2]};
    for (u16 i = 0; i < 4; ++i)
        EXPECT_EQ(set.Slot(i), slots[i]) << "slot " << i;
    EXPECT_EQ(v[0]->GetRefCount(), 2u);   // the test's and the set's

    EXPECT_TRUE(set.Remove(v[0]));
    EXPECT_EQ(set.Count(), 3u);
    EXPECT_EQ(set.Slot(1), nullptr);
    EXPECT_EQ(v[0]->GetRefCount(), 1u);
    EXPECT_FALSE(set.Remove(v[0]));
    EXPECT_TRUE(set.Add(v[4]));   // count 4 again: from slot 0 (4 wraps), taken by d, to slot 1
    EXPECT_EQ(set.Slot(1), v[4]);
    set.Free();
    for (JotValue* value : v)
        EXPECT_EQ(value->GetRefCount(), 1u);
    ReleaseAll(v);
}

TEST_F(PlayerParts, AMemberAddedAgainStaysOneMember)
{
    const std::vector<JotValue*> v = Values(1);
    JotValueSet set;
    set.Init(4);
    EXPECT_TRUE(set.Add(v[0]));
    EXPECT_TRUE(set.Add(v[0]));
    EXPECT_EQ(set.Count(), 1u);
    EXPECT_EQ(v[0]->GetRefCount(), 2u);
    EXPECT_TRUE(set.Contains(v[0]));
    set.Free();
    ReleaseAll(v);
}

TEST_F(PlayerParts, AFullSetRefusesTheValueWithOneDiagnostic)
{
    gJotCallbacks.Trace = RecordTrace;
    gTraces.clear();
    const std::vector<JotValue*> v = Values(3);
    JotValueSet set;
    set.Init(2);
    EXPECT_TRUE(set.Add(v[0]));
    EXPECT_TRUE(set.Add(v[1]));
    EXPECT_FALSE(set.Add(v[2]));
    EXPECT_EQ(set.Count(), 2u);
    EXPECT_FALSE(set.Contains(v[2]));
    EXPECT_EQ(v[2]->GetRefCount(), 1u);   // lives on, unregistered
    EXPECT_EQ(gTraces.size(), 1u);
    JotValueSet none;
    none.Init(0);
    EXPECT_FALSE(none.Add(v[0]));
    EXPECT_EQ(gTraces.size(), 2u);
    none.Free();
    set.Free();
    ReleaseAll(v);
    gJotCallbacks.Trace = nullptr;
}

TEST_F(PlayerParts, AQueueOf256HoldsAt255Entries)
{
    const std::vector<JotValue*> v = Values(1);
    JotActionQueueC queue;
    queue.Init(256);
    for (u32 i = 0; i < 255; ++i)
        ASSERT_TRUE(queue.AddActionBack(nullptr, v[0])) << i;
    EXPECT_TRUE(queue.IsFull());
    EXPECT_FALSE(queue.AddActionBack(nullptr, v[0]));
    EXPECT_FALSE(queue.AddActionFront(nullptr, v[0]));
    EXPECT_FALSE(queue.AddFunctionBack(v[0], v[0], 0));
    EXPECT_EQ(queue.Count(), 255u);
    EXPECT_EQ(v[0]->GetRefCount(), 256u);
    queue.ClearActions();
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_EQ(queue.Head(), 0u);
    EXPECT_EQ(v[0]->GetRefCount(), 1u);
    queue.Free();
    ReleaseAll(v);
}

TEST_F(PlayerParts, AFrontEntryComesBeforeEverythingQueued)
{
    const std::vector<JotValue*> v = Values(4);
    JotActionQueueC queue;
    queue.Init(8);
    queue.AddActionBack(nullptr, v[0], 7, -3);
    queue.AddFunctionBack(v[1], v[3], 2, 9);
    queue.AddActionFront(nullptr, v[2]);
    ASSERT_EQ(queue.Count(), 3u);
    EXPECT_EQ(queue.At(0)->target, v[2]);
    EXPECT_EQ(queue.At(0)->inputWord, kJotNullInput);
    EXPECT_EQ(queue.At(1)->target, v[0]);
    EXPECT_EQ(queue.At(1)->kind, JotQueueEntry::kAction);
    EXPECT_EQ(queue.At(1)->inputWord, 7u);
    EXPECT_EQ(queue.At(1)->frameWord, -3);
    EXPECT_EQ(queue.At(2)->kind, JotQueueEntry::kFunction);
    EXPECT_EQ(queue.At(2)->target, v[1]);
    EXPECT_EQ(queue.At(2)->function, v[3]);
    EXPECT_EQ(queue.At(2)->argumentCount, 2u);
    EXPECT_EQ(v[3]->GetRefCount(), 2u);
    EXPECT_EQ(queue.At(3), nullptr);
    queue.Free();
    for (JotValue* value : v)
        EXPECT_EQ(value->GetRefCount(), 1u);
    ReleaseAll(v);
}

// The queue's targets from the head, as indices into v.
std::vector<int> Order(const JotActionQueueC& queue, const std::vector<JotValue*>& v)
{
    std::vector<int> order;
    for (u32 i = 0; queue.At(i); ++i)
        for (size_t k = 0; k < v.size(); ++k)
            if (queue.At(i)->target == v[k])
                order.push_back(int(k));
    return order;
}

TEST_F(PlayerParts, RemoveActionForTakesOnlyTheFirstEntryAndClosesTheGapAcrossTheWrap)
{
    struct Case {
        const char*      what;
        std::vector<int> front;    // added to the front in this order (the last ends first)
        std::vector<int> back;     // then added to the back
        int              remove;
        s32              current;  // queue position of the running entry, -1 for none
        std::vector<int> after;
        bool             removed;
    };
    // Capacity 8: front entries start at slot 7 and go down, back entries at slot 0 and go up.
    const Case cases[] = {
        {"the head", {}, {0, 1, 2}, 0, -1, {1, 2}, true},
        {"only the first of two entries", {}, {0, 1, 0}, 0, -1, {1, 0}, true},
        {"before the tail in memory", {0}, {1, 2, 3}, 2, -1, {0, 1, 3}, true},
        {"after the head in memory", {1, 0}, {2, 3}, 1, -1, {0, 2, 3}, true},
        {"at the wrapped head", {1, 0}, {2}, 0, -1, {1, 2}, true},
        {"not the running entry", {}, {0, 1, 0}, 0, 0, {0, 1}, true},
        {"none queued for it", {}, {0, 1}, 3, -1, {0, 1}, false},
    };
    for (const Case& c : cases) {
        const std::vector<JotValue*> v = Values(4);
        JotActionQueueC queue;
        queue.Init(8);
        for (int f : c.front)
            queue.AddActionFront(nullptr, v[f]);
        for (int b : c.back)
            queue.AddActionBack(nullptr, v[b]);
        if (c.current >= 0)
            queue.SetCurrent(s32((queue.Head() + u32(c.current)) % 8));
        const u32 before = v[c.remove]->GetRefCount();
        EXPECT_EQ(queue.RemoveActionFor(v[c.remove]), c.removed) << c.what;
        EXPECT_EQ(Order(queue, v), c.after) << c.what;
        EXPECT_EQ(v[c.remove]->GetRefCount(), before - (c.removed ? 1 : 0)) << c.what;
        queue.Free();
        for (JotValue* value : v)
            EXPECT_EQ(value->GetRefCount(), 1u) << c.what;
        ReleaseAll(v);
    }
}

TEST_F(PlayerParts, TheRunningEntryKeepsItsPlaceWhenTheGapCloses)
{
    const std::vector<JotValue*> v = Values(3);
    JotActionQueueC queue;
    queue.Init(8);
    queue.AddActionFront(nullptr, v[1]);   // slot 7
    queue.AddActionFront(nullptr, v[0]);   // slot 6: the head
    queue.AddActionBack(nullptr, v[2]);    // slot 0
    queue.SetCurrent(6);                   // v[0] runs and removes v[1]: v[0] moves forward to slot 7
    EXPECT_TRUE(queue.RemoveActionFor(v[1]));
    EXPECT_EQ(queue.Current(), 7);
    EXPECT_EQ(queue.At(0)->target, v[0]);
    queue.Free();
    ReleaseAll(v);
}

// ---- Running the queue ----------------------------------------------------------------------------------------

// What the runs saw: the instance each stream ran for. The first run queues one more action at the back.
struct QueueRun {
    std::vector<JotValue*> ran;
    JotActionBlock*        more = nullptr;
    JotValue*              moreFor = nullptr;
};
QueueRun gRun;
constexpr u8 kNote = 0x01;   // a test opcode: notes its target

void Note(JotActionInterpreter&, JotActionInterpreter::LocalContextT& context)
{
    gRun.ran.push_back(context.target);
    if (gRun.more) {
        JotGetPlayerObject()->ActionQueue().AddActionBack(gRun.more, gRun.moreFor);
        gRun.more = nullptr;
    }
}

class QueueRunning : public jottest::PlayerTest {
protected:
    void SetUp() override
    {
        jottest::PlayerTest::SetUp();
        gRun = QueueRun();
        JotActionInterpreter::SetHandler(kNote, Note);
        stream = static_cast<u8*>(JotAlloc(8));
        stream[0] = kNote;
        stream[1] = 0x00;
        const u32 address = ToAddr32(stream);
        for (int i = 0; i < 4; ++i)
            block.streamWord[i] = u8(address >> (24 - 8 * i));
    }
    void TearDown() override
    {
        JotActionInterpreter::SetHandler(kNote, nullptr);
        JotFree(stream);
        jottest::PlayerTest::TearDown();
    }
    // A sprite the test holds under level 0.
    JotCIH* Sprite()
    {
        JotCIH* sprite = JotCIH::Create(kJotTypeSprite, JotCharacterInst::Create(5));
        sprite->SetParent(static_cast<JotCIH*>(JotGetLevel(0)));
        sprite->AddRef(JOT_HERE);
        return sprite;
    }

    u8*            stream = nullptr;
    JotActionBlock block{};
};

TEST_F(QueueRunning, EntriesQueuedWhileTheQueueRunsRunInTheSamePass)
{
    JotActionQueueC& queue = JotGetPlayerObject()->ActionQueue();
    JotCIH* a = Sprite();
    JotCIH* b = Sprite();
    JotCIH* c = Sprite();
    queue.AddActionBack(&block, a);
    queue.AddActionBack(&block, b);
    gRun.more = &block;
    gRun.moreFor = c;
    JotGetPlayerObject()->RunActionQueue();
    EXPECT_EQ(gRun.ran, (std::vector<JotValue*>{a, b, c}));
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_EQ(JotGetInterpreter()->Values().Count(), 0u);
    for (JotCIH* s : {a, b, c}) {
        EXPECT_EQ(s->GetRefCount(), 1u);   // the queue's references went
        s->Release(JOT_HERE);
    }
}

TEST_F(QueueRunning, AnActionOfARemovedInstanceIsSkippedAndReleased)
{
    JotActionQueueC& queue = JotGetPlayerObject()->ActionQueue();
    JotCIH* gone = Sprite();
    JotCIH* kept = Sprite();
    queue.AddActionBack(&block, gone);
    queue.AddActionBack(&block, kept);
    gone->SetDefined(false);   // as removal leaves an instance a script still holds
    JotGetPlayerObject()->RunActionQueue();
    EXPECT_EQ(gRun.ran, (std::vector<JotValue*>{kept}));
    EXPECT_EQ(gone->GetRefCount(), 1u);
    gone->SetDefined(true);
    gone->Release(JOT_HERE);
    kept->Release(JOT_HERE);
}

TEST_F(QueueRunning, AnActionQueuedForAnotherFrameOrForAPlaceholderIsSkipped)
{
    JotActionQueueC& queue = JotGetPlayerObject()->ActionQueue();
    JotCIH* sprite = Sprite();
    static_cast<JotTimelineInst*>(sprite->Data())->currentFrame = 2;
    queue.AddActionBack(&block, sprite, kJotNullInput, -3);          // queued for frame 3
    queue.AddActionBack(&block, JotGetLevel(0));                      // a placeholder level
    queue.AddActionBack(&block, sprite, kJotNullInput, -2);          // for the frame it shows
    JotGetPlayerObject()->RunActionQueue();
    EXPECT_EQ(gRun.ran, (std::vector<JotValue*>{sprite}));
    sprite->Release(JOT_HERE);
}

// A queued action is an entry into script like any other: what its stream leaves in the registers and a value
// it throws without catching go when its run ends, and the entries after it run as if it had not been there.
JotValue* gPushed = nullptr;
constexpr u8 kPushTest = 0x02;   // a test opcode: pushes gPushed

void PushTest(JotActionInterpreter& interpreter, JotActionInterpreter::LocalContextT&) { interpreter.Push(gPushed); }

TEST_F(QueueRunning, AnActionsRegistersAndUncaughtThrowEndWithItsRun)
{
    JotActionInterpreter::SetHandler(kPushTest, PushTest);
    JotString* text = JotString::Create("held");
    text->AddRef(JOT_HERE);
    gPushed = text;
    // push; StoreRegister 1 (its word at the next multiple of 4); push; Throw; end.
    u8* throwing = static_cast<u8*>(JotAlloc(12));
    const u8 code[12] = {kPushTest, 0x87, 0, 0, 0, 0, 0, 1, kPushTest, 0x2A, 0x00, 0x00};
    std::memcpy(throwing, code, sizeof code);
    JotActionBlock throwingBlock{};
    const u32 address = ToAddr32(throwing);
    for (int i = 0; i < 4; ++i)
        throwingBlock.streamWord[i] = u8(address >> (24 - 8 * i));

    JotActionQueueC& queue = JotGetPlayerObject()->ActionQueue();
    JotCIH* a = Sprite();
    JotCIH* b = Sprite();
    queue.AddActionBack(&throwingBlock, a);
    queue.AddActionBack(&block, b);
    JotGetPlayerObject()->RunActionQueue();

    EXPECT_EQ(gRun.ran, (std::vector<JotValue*>{b}));   // the throw did not stop the next entry
    JotActionInterpreter* interpreter = JotGetInterpreter();
    EXPECT_EQ(interpreter->Thrown(), nullptr);
    EXPECT_EQ(JotScriptFunctionBase::RegisterBase(), 0u);
    EXPECT_TRUE(JotScriptFunctionBase::GetRegisterValue(1)->IsUndefined());
    EXPECT_EQ(interpreter->Values().Count(), 0u);
    EXPECT_EQ(text->GetRefCount(), 1u);   // only the test's reference is left

    JotActionInterpreter::SetHandler(kPushTest, nullptr);
    gPushed = nullptr;
    text->Release(JOT_HERE);
    JotFree(throwing);
    a->Release(JOT_HERE);
    b->Release(JOT_HERE);
}

}   // namespace jotactionqueue_test
