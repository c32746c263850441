// Object animation, particle and room-light primitives through the generic object's dispatcher: playing and
// preparing an object model's animation (events, load, wait target), the particle request to a person's
// character, and the room colours and lot lighting mode that kRoomEffect changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

#include "kinanim_double.h"
#include "../objects/operand_fixture.h"
#include "simulator/navigation/roomscorer.h"
#include "simulator/world/lotlevelhooks.h"
#include "simulator/people/personkin.h"

namespace animationeffects_test {

using namespace optest;
using Scope = WorldObjectImpl::OperandScope;

constexpr s16 kRoomEffect = 52;
constexpr s16 kAnimateObject = 55;
constexpr s16 kStartParticleEffect = 61;

// Index of the object data field that holds an object's room number. The room tests write it with
// SetObjectData to place me, other or a person before kRoomEffect runs.
constexpr s32 kFieldRoom = 29;
constexpr u16 kRoom = 4;
constexpr u16 kOtherRoom = 7;

// A refusal comes back as -1000 minus its code, so Error(21) is -1021 and cannot be mistaken for
// the plain answers 0, 1 and 2.
constexpr s32 Error(s32 code) { return -1000 - code; }
// Packs two operand bytes into one 16-bit operand, high byte first: Word(0x02, 1) is 0x0201.
// Effect 255 gives 0xFF00, which becomes negative as an s16 but keeps the same bits.
constexpr s16 Word(u8 high, u8 low) { return s16(u16(high << 8 | low)); }

// A presentation that is not an object model.
class Plain : public TreePresentation {
public:
    // GetPrimitiveAnimation is deliberately left to the base class here; the error 21 case for a
    // presentation that is no object model depends on that.
    s32 Query(s32) override { return 0; }
};

// A presentation that plays animations as a double of an object model (the models' own protocol is tested
// with them): begin answers a pending event first (its number into the local, or dropped without one), then
// 2 while the animation loads or has runs left and 1 once it ended; poll answers 1 for a loaded animation
// and 0 after requesting the load. Every load request, begin and poll is recorded.
class AnimationDouble : public TreePresentation, public PrimitiveAnimation {
public:
    s32 Query(s32) override { return 0; }
    PrimitiveAnimation* GetPrimitiveAnimation() override { return this; }

    s32 BeginPrimitiveAnimation(s32 index, s16* eventLocal) override
    {
        // Recorded before anything is decided, so an empty list proves that the primitive refused
        // without reaching the model, whatever the model would have answered.
        plays.push_back(index);
        if (!events.empty()) {
            const s16 event = events.front();
            events.pop_front();
            // Without a local the event is already popped and control falls through to the load
            // and run checks. Events {12, 13} with a ready, finished animation therefore leave 13
            // queued and answer 1, not 0.
            if (eventLocal) {
                *eventLocal = event;
                return kEventPassed;
            }
        }
        // -1 marks "no event this time", so a script cannot take a number left by an earlier run
        // for a new event.
        if (eventLocal)
            *eventLocal = -1;
        // Loading is checked before the run count, so runsLeft is not used up while the animation
        // is missing. A request does not make it ready; the test must call MarkReady, otherwise
        // each begin without a passed event asks again.
        if (!IsReady(index)) {
            loadRequests.push_back(index);
            return kRunning;
        }
        if (runsLeft > 0) {
            --runsLeft;
            return kRunning;
        }
        return kEnded;
    }
    s32 PollPrimitiveAnimation(s32 index) override
    {
        // Polling touches neither the events nor the plays list, which lets the tests tell a
        // prepare from a play.
        prepares.push_back(index);
        if (IsReady(index))
            return kReady;
        loadRequests.push_back(index);
        return kLoading;
    }

    void MarkReady(s32 index) { ready.push_back(index); }
    bool IsReady(s32 index) const { return std::find(ready.begin(), ready.end(), index) != ready.end(); }

    std::deque<s16>  events;         // pending animation events, oldest first
    u32              runsLeft = 0;   // begins that still find a ready animation running
    std::vector<s32> ready;
    std::vector<s32> loadRequests;
    std::vector<s32> plays;
    std::vector<s32> prepares;
};

// Two objects each carry their own animation double, so a test can see from the recorded calls
// which object the primitive chose as its target.
class AnimationEffectsTest : public OperandFixture {
protected:
    void SetUp() override
    {
        OperandFixture::SetUp();
        // The ids matter: a frame pushed with stack object 2 names other, 0 names none, and 9 is
        // used as an id that no object has.
        me = Place(1);
        other = Place(2);
        me->SetPresentation(&mine);
        other->SetPresentation(&others);
    }
    void TearDown() override
    {
        // The hooks are global and the lighting test fills them, so they are emptied here;
        // otherwise a later test would no longer start without a lot level.
        gLotLevelHooks = {};
        OperandFixture::TearDown();
    }

    static s32 Run(WorldObjectImpl* object, s16 opcode, s16 a = 0, s16 b = 0, s16 c = 0, s16 d = 0)
    {
        const s16 operands[4] = {a, b, c, d};
        return RunPrimitive(object, opcode, operands);
    }
    // kAnimateObject of a literal animation index.
    s32 Animate(u8 flags, u8 local, s16 animation, u8 waitOperand = 0)
    {
        // Operand layout: flags and event local, the scope of the index, the index itself, then
        // the wait operand in the high byte of the last word (byte 6). Animate(0x0C, 0, 1, 1)
        // sends 0x0C00, the literal scope, 1 and 0x0100.
        return Run(me, kAnimateObject, Word(flags, local), Scope::kScopeLiteral, animation, Word(waitOperand, 0));
    }
    // kRoomEffect with literal values A and B.
    s32 RoomEffect(u8 effect, u8 flags, s16 a, s16 b = 0)
    {
        // Effect and flags share the first word and the scopes of A and B the second. What A and B
        // mean depends on the effect: effect 0 takes its brightness from A, effect 1 takes the
        // channel from A and the brightness from B.
        return Run(me, kRoomEffect, Word(effect, flags), Word(Scope::kScopeLiteral, Scope::kScopeLiteral), a, b);
    }
    // The scorer's rooms 4 and 7, with me in room 4.
    void MakeRooms()
    {
        scorer = std::make_unique<RoomScorer>();
        ASSERT_NE(scorer->GetOrCreateRoom(kRoom), nullptr);
        ASSERT_NE(scorer->GetOrCreateRoom(kOtherRoom), nullptr);
        // Only me is put in a room. Tests that run the primitive on a person or aim it at other
        // must set that object's room themselves.
        me->SetObjectData(kFieldRoom, s16(kRoom));
    }
    void ExpectColour(u16 room, f32 red, f32 green, f32 blue, const char* what)
    {
        const Room* r = scorer->FindRoom(room);
        // The fatal assertion leaves this helper before a missing room is read; the calling test
        // itself carries on.
        ASSERT_NE(r, nullptr) << what;
        EXPECT_FLOAT_EQ(r->GetColour(0), red) << what << ", room " << room;
        EXPECT_FLOAT_EQ(r->GetColour(1), green) << what << ", room " << room;
        EXPECT_FLOAT_EQ(r->GetColour(2), blue) << what << ", room " << room;
    }

    Scripted*                   me = nullptr;
    Scripted*                   other = nullptr;
    AnimationDouble            mine;
    AnimationDouble            others;
    std::unique_ptr<RoomScorer> scorer;
};

// ---- kAnimateObject ----------------------------------------------------------------------------------------

TEST_F(AnimationEffectsTest, PlayAnswersTheModelAndWritesItsEventIntoTheLocal)
{
    // The expected results follow the model: 0 for a passed event, 2 while loading or running, 1
    // once ended. A pending event is answered even when the animation is not loaded, and in that
    // case no load is requested.
    struct Case {
        const char*     what;
        u8              flags;
        std::deque<s16> events;
        bool            ready;
        u32             runsLeft;
        s32             result;
        s16             local;           // local 1 afterwards (it starts at 77)
        size_t          eventsLeft;
        size_t          loads;
    } cases[] = {
        {"event pending", 0, {12, 13}, true, 0, 0, 12, 1, 0},
        {"event pending, still loading", 0, {12}, false, 0, 0, 12, 0, 0},
        {"no event, loading", 0, {}, false, 0, 2, -1, 0, 1},
        {"no event, running", 0, {}, true, 1, 2, -1, 0, 0},
        {"no event, ended", 0, {}, true, 0, 1, -1, 0, 0},
        {"no event local: an event is dropped", 0x02, {12, 13}, true, 0, 1, 77, 1, 0},
        {"no event local, loading", 0x02, {}, false, 0, 2, 77, 0, 1},
    };
    for (const Case& c : cases) {
        AnimationDouble model;
        model.events = c.events;
        if (c.ready)
            model.MarkReady(9);
        model.runsLeft = c.runsLeft;
        me->SetPresentation(&model);
        me->ResetToTree(nullptr, 0);
        // Two locals make index 1 the last valid one, so the event local is tested at the edge of
        // the frame.
        StackFrame* frame = PushFrame(me, 0, {}, 2, source);
        // 77 is a value the double never writes: finding it afterwards shows the local was left
        // alone, while -1 shows it was written for lack of an event.
        frame->GetLocals()[1] = 77;
        EXPECT_EQ(Animate(c.flags, 1, 9), c.result) << c.what;
        EXPECT_EQ(me->GetTopFrame()->GetLocals()[1], c.local) << c.what;
        EXPECT_EQ(model.events.size(), c.eventsLeft) << c.what;
        EXPECT_EQ(model.loadRequests.size(), c.loads) << c.what;
        EXPECT_EQ(model.plays, std::vector<s32>{9}) << c.what;
    }
}

TEST_F(AnimationEffectsTest, PlayRunsUntilTheAnimationEnds)
{
    PushFrame(me, 0, {}, 1, source);
    mine.MarkReady(3);
    // Each begin that finds the animation running takes one off the count, so 2 gives the answers
    // 2, 2 and then 1.
    mine.runsLeft = 2;
    EXPECT_EQ(Animate(0, 0, 3), 2);
    EXPECT_EQ(Animate(0, 0, 3), 2);
    EXPECT_EQ(Animate(0, 0, 3), 1);
}

TEST_F(AnimationEffectsTest, AnimationIndexComesFromItsOperand)
{
    PushFrame(me, 0, {}, 1, source);
    // A negative index must reach the model unchanged. The answer is 2 because animation -5 was
    // never marked ready and so counts as loading.
    me->SetDefaultArgument(3, -5);
    EXPECT_EQ(Run(me, kAnimateObject, Word(0x02, 0), Scope::kScopeTemp, 3), 2);
    EXPECT_EQ(mine.plays, std::vector<s32>{-5});
    EXPECT_EQ(Run(me, kAnimateObject, Word(0x02, 0), Scope::kScopeTemp, 9), Error(2)) << "the operand's own error";
    EXPECT_EQ(mine.plays.size(), 1u);
}

TEST_F(AnimationEffectsTest, TargetIsTheStackObjectWithFlag1AndMustHaveAnObjectModel)
{
    PushFrame(me, 2, {}, 1, source);
    EXPECT_EQ(Animate(0x01 | 0x02, 0, 4), 2);
    EXPECT_EQ(others.plays, std::vector<s32>{4});
    EXPECT_TRUE(mine.plays.empty());

    // Unlike kRoomEffect, which falls back to my room, a missing stack object is refused here,
    // whether the id is 0 or names no object.
    PushFrame(me, 0, {}, 1, source);
    EXPECT_EQ(Animate(0x01, 0, 4), Error(21)) << "no stack object";
    PushFrame(me, 9, {}, 1, source);
    EXPECT_EQ(Animate(0x01, 0, 4), Error(21)) << "a stack object that does not exist";

    Plain plain;
    me->SetPresentation(&plain);
    EXPECT_EQ(Animate(0, 0, 4), Error(21)) << "a presentation that is no object model";
    me->SetPresentation(nullptr);
    EXPECT_EQ(Animate(0, 0, 4), Error(21)) << "no presentation";
    // Still the one play from the first run: none of the refusals reached a model.
    EXPECT_EQ(others.plays.size(), 1u);
}

TEST_F(AnimationEffectsTest, EventLocalMustBeALocalOfTheFrame)
{
    PushFrame(me, 0, {5, 6}, 2, source);
    mine.events = {12};
    // The index is checked before the animation begins. Valid locals are 0 and 1, so the refusal
    // leaves both the plays list and the queued event 12 as they were.
    EXPECT_EQ(Animate(0, 2, 1), Error(52)) << "local 2 of two would be past the frame";
    EXPECT_TRUE(mine.plays.empty());
    EXPECT_EQ(mine.events.size(), 1u);
    EXPECT_EQ(Animate(0x02, 2, 1), 2) << "without an event local the index is not used";
}

TEST_F(AnimationEffectsTest, PrepareAnswersReadyAtOnceOrRequestsTheLoad)
{
    // The frame has no locals at all, yet prepare succeeds without flag 0x02: the event local is
    // not checked on this path.
    PushFrame(me, 2, {}, 0, source);
    mine.MarkReady(6);
    mine.events = {12};
    EXPECT_EQ(Animate(0x04, 0, 6), 1) << "already loaded";
    EXPECT_TRUE(mine.loadRequests.empty());
    EXPECT_EQ(mine.events.size(), 1u) << "prepare leaves the events";
    // Prepare reports a load in progress as 0, where play reports it as 2.
    EXPECT_EQ(Animate(0x04, 0, 8), 0) << "loading";
    EXPECT_EQ(mine.loadRequests, std::vector<s32>{8});
    EXPECT_TRUE(mine.plays.empty());
}

TEST_F(AnimationEffectsTest, PrepareSetsOrClearsMyWaitTarget)
{
    PushFrame(me, 2, {}, 0, source);
    // The operand code that names the stack object. StartWait takes the same code, so the loop can
    // set up the opposite state directly.
    constexpr u8 kStackObjectCode = 1;
    struct Case {
        const char*  what;
        u8           flags;
        u8           waitOperand;
        WorldObject* awaited;
    } cases[] = {
        {"flag 0x08 with the stack object", 0x04 | 0x08, kStackObjectCode, other},
        {"flag 0x08 with byte 6 = 0", 0x04 | 0x08, 0, nullptr},
        {"without flag 0x08", 0x04, kStackObjectCode, nullptr},
    };
    for (const Case& c : cases) {
        // Start from the other state than the one expected.
        if (c.awaited)
            me->ClearWaitTarget();
        else
            ASSERT_TRUE(me->StartWait(kStackObjectCode));
        // The answer is not checked: animation 1 is never ready, so these runs also show that the
        // wait target changes while the load is still pending.
        Animate(c.flags, 0, 1, c.waitOperand);
        EXPECT_EQ(me->GetWaitTarget(), c.awaited) << c.what;
    }
    EXPECT_EQ(other->GetWaitTarget(), nullptr) << "the target's own wait is not touched";
}

// ---- kStartParticleEffect ----------------------------------------------------------------------------------

TEST_F(AnimationEffectsTest, ParticleEffectGoesToMyCharacterWithItsTwoValues)
{
    Person* person = PlacePerson(3);
    PushFrame(person, 0, {}, 0, source);
    KinAnimDouble* controller = AnimDouble(person);
    ASSERT_NE(controller, nullptr);
    // Only an answer of exactly 1 from the controller counts as success; 0 and 2 both become 0,
    // though the request is recorded each time.
    for (s32 answer : {1, 0, 2}) {
        controller->particleAnswer = answer;
        EXPECT_EQ(Run(person, kStartParticleEffect, s16(0x1234), s16(0xABCD), s16(0x8001), 0x0203), answer == 1 ? 1 : 0)
            << "controller answers " << answer;
    }
    ASSERT_EQ(controller->particleRequests.size(), 3u);
    // Two operands are joined into one 32-bit value, the first as the upper half: 0x1234 and
    // 0xABCD give 0x1234ABCD. The lower half has its top bit set, so widening it with its sign
    // would spoil the upper half.
    EXPECT_EQ(controller->particleRequests[0].effect, 0x1234ABCDu);
    EXPECT_EQ(controller->particleRequests[0].attachment, 0x80010203u);

    // The person is now the stack object, which shows that the primitive looks at the running
    // object and not at the stack object.
    PushFrame(me, 3, {}, 0, source);
    EXPECT_EQ(Run(me, kStartParticleEffect, 1, 2, 3, 4), Error(28)) << "I am no person, even with a person near";
    EXPECT_EQ(controller->particleRequests.size(), 3u);
}

// ---- kRoomEffect -------------------------------------------------------------------------------------------

TEST_F(AnimationEffectsTest, RoomColourOfThisRoomOrOfEveryOtherRoom)
{
    MakeRooms();
    PushFrame(me, 0, {}, 0, source);
    // Brightness is the value divided by 512: 256 gives 0.5, 128 gives 0.25 and 64 gives 0.125. A
    // new room starts at 1.0 in all channels.
    EXPECT_EQ(RoomEffect(0, 0, 256), 1);
    ExpectColour(kRoom, 0.5f, 0.5f, 0.5f, "this room");
    ExpectColour(kOtherRoom, 1.0f, 1.0f, 1.0f, "this room");

    EXPECT_EQ(RoomEffect(0, 0x01, 128), 1);
    ExpectColour(kRoom, 0.5f, 0.5f, 0.5f, "every other room");
    ExpectColour(kOtherRoom, 0.25f, 0.25f, 0.25f, "every other room");
}

TEST_F(AnimationEffectsTest, RoomColourChannelTakesAFloatChannelBelowThree)
{
    MakeRooms();
    // A person is needed because the channel is read from a motive, which can hold a fraction; the
    // literal operands are whole numbers.
    Person* person = PlacePerson(3);
    person->SetObjectData(kFieldRoom, s16(kRoom));
    PushFrame(person, 0, {}, 0, source);
    constexpr s16 kMotive = 15;
    const s16 scopes = Word(Scope::kScopeMyMotive, Scope::kScopeLiteral);
    // The rows build on each other, since the room keeps its colours between runs. 2.5 truncates
    // to channel 2 and sets blue, 1.0 then sets green with blue kept, and the two refused channels
    // must leave both as they are.
    struct Case {
        f32 channel;
        s32 result;
        f32 blue;
        f32 green;
    } cases[] = {
        {2.5f, 1, 0.25f, 1.0f},    // truncated to blue
        {1.0f, 1, 0.25f, 0.25f},   // green
        {3.0f, Error(13), 0.25f, 0.25f},
        {7.5f, Error(13), 0.25f, 0.25f},
    };
    for (const Case& c : cases) {
        person->SetMotive(kMotive, c.channel);
        EXPECT_EQ(Run(person, kRoomEffect, Word(1, 0), scopes, kMotive, 128), c.result) << "channel " << c.channel;
        ExpectColour(kRoom, 1.0f, c.green, c.blue, "channel");
    }
    ExpectColour(kOtherRoom, 1.0f, 1.0f, 1.0f, "untouched");

    PushFrame(me, 0, {}, 0, source);
    EXPECT_EQ(RoomEffect(1, 0x01, 0, 64), 1) << "red of every other room";
    ExpectColour(kOtherRoom, 0.125f, 1.0f, 1.0f, "every other room");
}

TEST_F(AnimationEffectsTest, RoomIsTheStackObjectsWithFlag2AndMustBeScored)
{
    MakeRooms();
    other->SetObjectData(kFieldRoom, s16(kOtherRoom));
    PushFrame(me, 2, {}, 0, source);
    EXPECT_EQ(RoomEffect(0, 0x02, 0), 1);
    ExpectColour(kOtherRoom, 0.0f, 0.0f, 0.0f, "the stack object's room");
    ExpectColour(kRoom, 1.0f, 1.0f, 1.0f, "the stack object's room");

    PushFrame(me, 9, {}, 0, source);
    EXPECT_EQ(RoomEffect(0, 0x02, 0), 1) << "no stack object: my room";
    ExpectColour(kRoom, 0.0f, 0.0f, 0.0f, "my room");

    // 0xFFFB is -5 as a signed value. It answers a plain 0, whereas room 5, which is a possible
    // room but not held by the scorer, is error 40.
    me->SetObjectData(kFieldRoom, s16(0xFFFB));
    EXPECT_EQ(RoomEffect(0, 0, 0), 0) << "outside every room";
    me->SetObjectData(kFieldRoom, 5);
    EXPECT_EQ(RoomEffect(0, 0, 0), Error(40)) << "a room the scorer does not hold";
    // Room 4 was accepted a few runs earlier, so the error after this can only come from the
    // scorer being gone.
    scorer.reset();
    me->SetObjectData(kFieldRoom, s16(kRoom));
    EXPECT_EQ(RoomEffect(0, 0, 0), Error(40)) << "no room scorer";
}

TEST_F(AnimationEffectsTest, LotLightingModeAndTheOtherEffects)
{
    MakeRooms();
    PushFrame(me, 0, {}, 0, source);
    // Without hooks the effects still answer 1, so a script goes on the same way whether or not a
    // lot level is there.
    EXPECT_EQ(RoomEffect(3, 0, 0), 1) << "no lot level";
    EXPECT_EQ(RoomEffect(2, 0, 0), 1) << "no lot level";
    // The lot level's side: each effect kind names the call it reached.
    static std::vector<char> calls;
    // The list is static so that the hook lambdas can reach it without a capture. It outlives the
    // test body and has to be emptied in case the test runs again in the same process.
    calls.clear();
    gLotLevelHooks.startRain = [] { calls.push_back('S'); };
    gLotLevelHooks.stopRain = [] { calls.push_back('T'); };
    gLotLevelHooks.roomEffect = [] { calls.push_back('H'); };
    EXPECT_EQ(RoomEffect(3, 0, 0), 1);
    EXPECT_EQ(RoomEffect(4, 0, 0), 1);
    EXPECT_EQ(RoomEffect(2, 0, 256), 1);
    // Unknown effects answer 0 and reach no hook, so the list checked below holds just the three
    // calls before them.
    EXPECT_EQ(RoomEffect(5, 0, 256), 0);
    EXPECT_EQ(RoomEffect(255, 0, 256), 0);
    EXPECT_EQ(calls, (std::vector<char>{'S', 'T', 'H'})) << "kind 3 starts the rain, 4 stops it, 2 is the hook";
    ExpectColour(kRoom, 1.0f, 1.0f, 1.0f, "effects 2, 5 and 255");
}

} // namespace animationeffects_test
