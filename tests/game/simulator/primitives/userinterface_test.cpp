// User-interface primitives through the generic object's dispatcher: the balloon's look, icon, display time
// and priority rules, naming an interaction in the menu being gathered or the person's running action, the
// user event's three runs, and claiming and releasing the tutorial.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../../support/interaction_builders.h"
#include "../objects/operand_fixture.h"
#include "simulator/actionlist.h"
#include "simulator/actiontest.h"
#include "simulator/core/messagelistener.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/world/neighbor.h"
#include "simulator/objects/treecontext.h"
#include "simulator/objects/worldobjectimpl.h"

namespace userinterface_test {

using namespace optest;
using treetest::Node;
using treetest::Tree;
using Scope = WorldObjectImpl::OperandScope;

// Opcodes of the primitives under test, passed to RunPrimitive. The action-string opcode also
// appears in the two test trees.
constexpr s16 kTutorial = 10;
constexpr s16 kUIEffect = 34;
constexpr s16 kUserEvent = 35;
constexpr s16 kSetBalloon = 41;
constexpr s16 kMakeActionString = 50;

constexpr s16 kPersonId = 3;
constexpr s16 kOfferingId = 4;
// Entries of this table are counted from one, so entry 1 is "Play" and entry 2 the text with the
// token.
constexpr u16 kNames = 600;            // private file: {"Play", "Talk to $Neighbor"}
constexpr u8 kPlayEntry = 1;
constexpr u8 kTalkEntry = 2;
// These two trees serve as test trees of the offered interactions, and the first is also run
// directly on the person.
constexpr s16 kNameTree = 4120;        // kMakeActionString "Play", two locals
constexpr s16 kTalkTree = 4121;        // kMakeActionString "Talk to $Neighbor"
constexpr u32 kOfferingType = 0x7EE50040;
// Stored in the offering type's definition and used again as the id of the interaction table; both
// must match.
constexpr s16 kTableId = 31;

// Moves error codes below the ordinary answers, so a single expected value can be either:
// Error(52) is -1052.
constexpr s32 Error(s32 code) { return -1000 - code; }
// The first argument becomes the high byte: Word(3, 1) is 0x0301, a balloon of kind 3 with index
// 1.
constexpr s16 Word(u8 high, u8 low) { return s16(u16(high << 8 | low)); }

// A generic object with one balloon.
class BalloonObject : public Scripted {
public:
    using Scripted::Scripted;
    // Objects have no balloon until this is called. The new balloon is given its owner, and a test
    // that leaves the call out gets an object without balloons.
    void AddBalloon() { mBalloons.emplace_back(this); }
};

// An object that chooses interactions: its tree context runs the offered test trees at once on itself.
class Chooser : public BalloonObject {
public:
    using BalloonObject::BalloonObject;
    // Hands out the object's own context, which lives as long as the object does. A test must set
    // its contextObject and onRun before a menu is gathered.
    TreeContext* GetTreeContext() override { return &context; }
    TreeContext context;
};

// A neighbourhood with one neighbour, found by its person id or by its own id.
class OneNeighbor : public Neighborhood {
public:
    // The two lookups use separate keys, so a test fills in just the pair it needs. An unset pair
    // still answers null for id 0, because its pointer is null too.
    Neighbor* FindNeighborByPersonId(u32 id) const override { return id == personId ? neighbor : nullptr; }
    ObjectType* GetNeighborType(s32 id) const override { return id == neighborId ? type : nullptr; }

    // Both pointers are borrowed. The test that creates the neighbour also deletes it, after
    // taking the neighbourhood out of the global pointer.
    Neighbor*   neighbor = nullptr;
    u32         personId = 0;
    s32         neighborId = 0;
    ObjectType* type = nullptr;
};

class Heard : public MessageListener {
public:
    // Keeps two messages in the order they arrive: 259, sent when the tutorial is claimed or
    // released, and 264, sent by the user event. Other messages are dropped so that unrelated
    // traffic cannot upset the exact comparisons.
    u32 HandleMessage(u32 message, u32 argument) override
    {
        if (message == 259 || message == 264)
            heard.emplace_back(message, argument);
        return 0;
    }
    std::vector<std::pair<u32, u32>> heard;
};

class UserInterfaceTest : public OperandFixture {
protected:
    // Adds to the private file the string table for action names and the offering type whose
    // interactions have test trees.
    void AdjustKins(objtest::Kins& kins) override
    {
        auto& own = kins.sources[treetest::kPrivateFile];
        own.strings.push_back({kNames, {"Play", "Talk to $Neighbor"}});
        objtest::Definition offering{kOfferingType, 5, 4};
        offering.halves = {{14, u16(kTableId)}};
        own.definitions.push_back(offering);
        own.extra = [](objtest::Area& image, u32 record) {
            objtest::EntrySpec play;
            play.id = 10;
            play.name = u"Play";
            // The test tree names the menu entry itself while the menu is being gathered, so the
            // entry is made by the primitive and not by the interaction's own name.
            play.testTree = kNameTree;
            objtest::EntrySpec talk;
            talk.id = 11;
            talk.name = u"Talk";
            talk.testTree = kTalkTree;
            talk.linked = 1;
            // The table keeps Play before Talk, and the menu test expects its entries in that
            // order.
            objtest::AddInteractions(image, record, {{kTableId, 0, 0, {play, talk}}});
        };
    }
    std::vector<Tree> ExtraTrees() override
    {
        // The two locals of the first tree matter: they come back as the argument count of the
        // entry it names. The second tree has none, so its entry has no arguments.
        return {Tree(kNameTree, {Node(kMakeActionString, 254, 255, s16(kNames), 0, Word(kPlayEntry, 0))}).Locals(2),
                Tree(kTalkTree, {Node(kMakeActionString, 254, 255, s16(kNames), 0, Word(kTalkEntry, 0))})};
    }
    void SetUp() override
    {
        OperandFixture::SetUp();
        me = Place<BalloonObject>(1);
        me->AddBalloon();
        other = Place<BalloonObject>(2);
        other->AddBalloon();
        person = PlacePerson(kPersonId);
        // Seventeen locals make 16 the last valid index. The balloon and user-event tests read
        // local 16 and use 32 and 40 as indices that must be refused.
        PushFrame(me, 2, {}, 17, source);
        PushFrame(person, 2, {}, 0, source);
        // Lets a test read the single-step global that the user event raises.
        gWorldGlobals = &globals;
    }

    // Runs one primitive on the object and returns its raw answer, with omitted operand words as
    // zero.
    static s32 Run(WorldObjectImpl* object, s16 opcode, s16 a = 0, s16 b = 0, s16 c = 0, s16 d = 0)
    {
        const s16 operands[4] = {a, b, c, d};
        return RunPrimitive(object, opcode, operands);
    }
    // kSetBalloon on me (over the stack object with bit 0 of word 0).
    s32 SetBalloon(u8 kind, u8 index, u16 duration, u16 word3 = 0, s16 word0 = 0)
    {
        return Run(me, kSetBalloon, word0, Word(kind, index), s16(duration), s16(word3));
    }
    // Dereferences the object's first balloon, so it must only be used on objects that were given
    // one.
    Balloon& BalloonOf(WorldObjectImpl* object) { return *object->GetBalloons(); }
    // Replaces the balloon with a new one. Without this a balloon left showing at priority 2 would
    // keep out the priority 1 balloon of the next case.
    void     ClearBalloon(WorldObjectImpl* object) { BalloonOf(object) = Balloon(object); }

    BalloonObject* me = nullptr;
    BalloonObject* other = nullptr;
    Person*        person = nullptr;
    WorldGlobals   globals;
    Heard          heard;
};

// ---- kSetBalloon -------------------------------------------------------------------------------------------

TEST_F(UserInterfaceTest, ABalloonTakesItsIconLookAndPriorityFromTheIconKindAndIndex)
{
    // For most kinds the icon is a base plus the index: kind 3 with index 5 is 200 + 5 = 205, and
    // kind 2 with index 70 is 400 + 70 = 470. Kind 9 uses the index itself below 20 and adds 800
    // from there, so 25 gives 825.
    struct Case {
        const char* what;
        u8          kind;
        u8          index;
        s16         icon;
        s32         kindCode;
        f32         scale;
        s32         priority;
    } cases[] = {
        {"kind 9 below 20: the index is the icon", 9, 5, 5, 16, 1.5f, 1},
        {"kind 9 from 20: looked up, priority 2", 9, 25, 825, 13, 1.5f, 2},
        {"kind 2, index 70", 2, 70, 470, 13, 1.5f, 1},
        {"kind 2, index 71", 2, 71, 471, 13, 1.5f, 1},
        {"kind 2, other index", 2, 3, 403, 4, 1.5f, 1},
        {"kind 6, 15 to 18", 6, 18, 618, 13, 1.5f, 1},
        {"kind 6, other index", 6, 19, 619, 4, 1.5f, 1},
        {"kind 10", 10, 1, 901, 0, 1.2f, 0},
        {"kind 11", 11, 2, 1002, 0, 1.2f, 1},
        {"kind 4", 4, 7, 307, 4, 1.2f, 2},
        {"kind 3", 3, 5, 205, 4, 1.2f, 1},
    };
    for (const Case& c : cases) {
        ClearBalloon(me);
        // Puts the object to sleep for 40 ticks first, so that the value -2 read after the call
        // proves that setting the balloon woke it.
        module.SetSleepTicks(1, 40);
        ASSERT_EQ(SetBalloon(c.kind, c.index, 30), 1) << c.what;
        const Balloon& b = BalloonOf(me);
        EXPECT_TRUE(b.IsShowing()) << c.what;
        EXPECT_EQ(b.icon, c.icon) << c.what;
        EXPECT_EQ(b.frame, 0) << c.what;
        EXPECT_EQ(b.frameCount, 1) << c.what;
        EXPECT_EQ(b.frameStep, 1) << c.what;
        // Compares the whole flag word, so a stray mark such as the hide bit 0x20 would fail as
        // well.
        EXPECT_EQ(b.flags, u32(c.kindCode)) << c.what;
        EXPECT_FLOAT_EQ(b.peakScale, c.scale) << c.what;
        EXPECT_EQ(b.priority, c.priority) << c.what;
        EXPECT_EQ(b.remaining, 30) << c.what;
        EXPECT_EQ(b.secondLayer, 100) << c.what << ": the default query of selector 0";
        EXPECT_EQ(b.thirdLayer, -1) << c.what << ": no third layer";
        EXPECT_EQ(b.fadeValue, 0) << c.what;
        EXPECT_EQ(module.GetSleepTicks(1), -2) << c.what << ": the object is woken";
    }
}

TEST_F(UserInterfaceTest, WordThreeSetsTheEffectSecondaryIconFlagWordDirectionCountdownAndDisplayTime)
{
    // The low bits of word 3 select the effect: 0 gives 100, 2 gives 102 and 3 gives none. Bit
    // 0x0800 counts the duration in loops, where 3 loops of a one-frame icon last 36 ticks, 0x1000
    // adds temp 0 to the index and 0x2000 starts a countdown from temp 0, or from 500 when temp 0
    // is zero or negative.
    struct Case {
        const char* what;
        u8          kind;
        u8          index;
        u16         duration;
        u16         word3;
        s16         temp0;
        s16         icon;
        s32         shownFor;
        u32         effect;
        u32         secondary;
        u32         flagWord;
        bool        backwards;
        s32         countdown;
        s32         priority;
    } cases[] = {
        {"selector 2, secondary icon, flag word, backwards", 3, 1, 10, 0x0702, 0, 201, 10, 102, 103, 1, true, 0, 1},
        {"selector 3: no default", 3, 1, 10, 0x0003, 0, 201, 10, 0, 0, 0, false, 0, 1},
        {"for ever", 3, 1, 0xFFFF, 0, 0, 201, -1, 100, 0, 0, false, 0, 1},
        {"three loops of a one-frame icon", 3, 1, 3, 0x0800, 0, 201, 36, 100, 0, 0, false, 0, 1},
        {"countdown of temp 0", 3, 1, 10, 0x2000, 40, 201, 10, 100, 0, 0, false, 40, 1},
        {"countdown of 500 for temp 0 = 0", 3, 1, 10, 0x2000, 0, 201, 10, 100, 0, 0, false, 500, 1},
        {"countdown of 500 for a negative temp 0", 3, 1, 10, 0x2000, -3, 201, 10, 100, 0, 0, false, 500, 1},
        {"temp 0 added to the index", 3, 1, 10, 0x1000, 4, 205, 10, 100, 0, 0, false, 0, 1},
        {"kind 9, index 18 + 2 is looked up", 9, 18, 10, 0x1000, 2, 820, 10, 100, 0, 0, false, 0, 2},
    };
    for (const Case& c : cases) {
        ClearBalloon(me);
        // Temp 0 feeds both the countdown and the index, so every case sets it, even those
        // expected to ignore it. In the last case 18 + 2 reaches 20, which shows that the limit
        // for kind 9 is applied to the sum: icon 820 with priority 2, not icon 20 with priority 1.
        me->SetDefaultArgument(0, c.temp0);
        ASSERT_EQ(SetBalloon(c.kind, c.index, c.duration, c.word3), 1) << c.what;
        const Balloon& b = BalloonOf(me);
        EXPECT_EQ(b.icon, c.icon) << c.what;
        EXPECT_EQ(b.remaining, c.shownFor) << c.what;
        EXPECT_EQ(b.secondLayer, s32(c.effect)) << c.what;
        // The case table writes 0 for no secondary icon, while the balloon itself stores -1. A
        // missing effect, by contrast, is stored as 0.
        EXPECT_EQ(b.thirdLayer, c.secondary ? s32(c.secondary) : -1) << c.what;
        EXPECT_EQ(b.fadeValue, s32(c.flagWord)) << c.what;
        EXPECT_EQ(b.frameStep, c.backwards ? -1 : 1) << c.what;
        EXPECT_EQ(b.countdown, c.countdown) << c.what;
        EXPECT_EQ(b.priority, c.priority) << c.what;
    }
}

TEST_F(UserInterfaceTest, AHigherPriorityBalloonStaysUntilItEndsAndAHideOnlyMarksIt)
{
    // Kind 3 has priority 1 and kind 4 priority 2. The balloon is not cleared between the steps of
    // this test, because each step depends on what the previous one left showing.
    ASSERT_EQ(SetBalloon(3, 1, 100), 1);
    ASSERT_EQ(SetBalloon(4, 2, 3), 1) << "kind 4 replaces a showing kind-1 balloon";
    EXPECT_EQ(BalloonOf(me).icon, 302);
    EXPECT_EQ(BalloonOf(me).priority, 2);

    // The request is ignored but still answers true, so a calling tree cannot tell from the answer
    // whether its balloon was shown.
    EXPECT_EQ(SetBalloon(3, 5, 100), 1);
    EXPECT_EQ(BalloonOf(me).icon, 302) << "a kind-1 request leaves the kind-4 balloon";
    EXPECT_EQ(SetBalloon(3, 5, 0), 1);
    // The mark is added to the kind's own code 4, giving 0x24. The balloon keeps showing and its
    // three remaining ticks are unchanged.
    EXPECT_EQ(BalloonOf(me).flags, 4u | 0x20u) << "a hide under a higher priority marks it to hide";
    EXPECT_TRUE(BalloonOf(me).IsShowing());
    EXPECT_EQ(BalloonOf(me).remaining, 3);

    // Three ticks use up exactly the display time that kind 4 was given, after which its priority
    // no longer holds anything back.
    for (s32 tick = 0; tick < 3; ++tick)
        BalloonOf(me).Tick();
    ASSERT_FALSE(BalloonOf(me).IsShowing()) << "its display time ran out";
    EXPECT_EQ(SetBalloon(3, 5, 100), 1);
    EXPECT_EQ(BalloonOf(me).icon, 205) << "once it ended a kind-1 balloon shows";
    EXPECT_EQ(BalloonOf(me).priority, 1);
    // Showing a new balloon replaces the flags, so the earlier hide mark is gone.
    EXPECT_EQ(BalloonOf(me).flags, 4u);

    // Kind 11 has priority 1, equal to that of the showing balloon. Equal is enough to hide it at
    // once, and priority and flags keep their values.
    EXPECT_EQ(SetBalloon(11, 5, 0), 1);
    EXPECT_FALSE(BalloonOf(me).IsShowing()) << "a hide at a priority not below the balloon's hides it";
    EXPECT_EQ(BalloonOf(me).priority, 1);
    EXPECT_EQ(BalloonOf(me).flags, 4u) << "not marked";
}

TEST_F(UserInterfaceTest, ABalloonGoesOverTheStackObjectOrShowsAnObjectsIcon)
{
    ObjectType* personType = person->GetObjectType();
    ObjectType* plainType = me->GetObjectType();
    // The two types must differ, or the cases below could not tell an icon taken from the person
    // from one taken from the plain object.
    ASSERT_NE(personType, plainType);
    OneNeighbor neighborhood;
    Neighbor* neighbor = new Neighbor(5, personType);
    neighborhood.neighbor = neighbor;
    neighborhood.personId = u32(kPersonId);
    // The global points at a local variable, so it has to be reset before this test returns.
    gNeighborhood = &neighborhood;
    StackFrame* frame = me->GetTopFrame();

    ASSERT_EQ(SetBalloon(3, 4, 10, 0, 0x0001), 1);
    EXPECT_EQ(BalloonOf(other).icon, 204) << "bit 0: the stack object's balloon";
    EXPECT_FALSE(BalloonOf(me).IsShowing());

    // For kind 7 the index chooses whose type becomes the icon: 0 the stack object, 1 the
    // neighbour whose person is the stack object and 2 the object named by a local. Finding
    // nothing still answers true and shows nothing; only a local index outside the frame is an
    // error.
    struct Case {
        const char* what;
        u8          index;
        s16         stackObject;
        s16         word0;
        s16         local16;
        s32         result;
        ObjectType* icon;
    } cases[] = {
        {"the stack object's type", 0, 3, 0, 0, 1, personType},
        {"no stack object: nothing", 0, 9, 0, 0, 1, nullptr},
        {"the type of the neighbour whose person is the stack object", 1, 3, 0, 0, 1, personType},
        {"no such neighbour", 1, 2, 0, 0, 1, nullptr},
        {"the object in local (0x20 & 0x7E0) >> 1 = 16", 2, 0, 0x0020, 2, 1, plainType},
        {"no object of that id", 2, 0, 0x0020, 9, 1, nullptr},
        {"local 32 of 17", 2, 0, 0x0040, 2, Error(52), nullptr},
        {"index 3 names no object", 3, 3, 0, 0, 1, nullptr},
    };
    for (const Case& c : cases) {
        ClearBalloon(me);
        frame->SetStackObject(c.stackObject);
        // Local 16 holds the object id for the index 2 cases: 2 names the plain object and 9 names
        // nothing. Word 0 of 0x0040 gives local 32, past the 17 in the frame, hence error 52.
        frame->GetLocals()[16] = c.local16;
        EXPECT_EQ(SetBalloon(7, c.index, 10, 0, c.word0), c.result) << c.what;
        EXPECT_EQ(BalloonOf(me).objectType, c.icon) << c.what;
        EXPECT_EQ(BalloonOf(me).IsShowing(), c.icon != nullptr) << c.what;
    }

    frame->SetStackObject(9);
    // Here a missing stack object is an error because its balloon was asked for, while kind 7
    // above merely shows nothing.
    EXPECT_EQ(SetBalloon(3, 4, 10, 0, 0x0001), Error(21)) << "bit 0 without a stack object";
    ClearBalloon(me);
    // An icon id of 0 counts as no icon, so the call succeeds without showing a balloon.
    EXPECT_EQ(SetBalloon(0, 30, 10), 1) << "icon id 0";
    EXPECT_FALSE(BalloonOf(me).IsShowing());
    frame->SetStackObject(2);
    EXPECT_EQ(Run(other, kSetBalloon, 0, Word(3, 1), 10, 0), 1);
    // No balloon is added to this object; the primitive has to answer true without touching one.
    BalloonObject* bare = Place<BalloonObject>(6);
    PushFrame(bare, 2, {}, 0, source);
    EXPECT_EQ(Run(bare, kSetBalloon, 0, Word(3, 1), 10, 0), 1) << "an object without balloons";
    // The global is cleared before the neighbour is deleted, so it never leads to a freed
    // neighbour.
    gNeighborhood = nullptr;
    delete neighbor;
}

// ---- kMakeActionString -------------------------------------------------------------------------------------

TEST_F(UserInterfaceTest, AnActionStringNamesThePersonsRunningActionInANormalRunOnly)
{
    ActionQueue& queue = person->GetActionQueue();
    Action running;
    running.name = u"Old";
    // The appended action becomes entry 0 of the person's queue, which is the one the primitive
    // renames.
    ASSERT_TRUE(queue.Append(running));
    const s16 name[4] = {s16(kNames), 0, Word(kPlayEntry, 0), 0};

    // Checks the precondition of a normal run, the situation in which the running action may be
    // renamed.
    ASSERT_EQ(TreeYieldAllowed, 1u);
    EXPECT_EQ(RunPrimitive(person, kMakeActionString, name), 1);
    EXPECT_TRUE(queue.GetEntry(0)->GetName() == u"Play");

    // Puts the old name back, so that a rename during the immediate run would be visible.
    queue.GetEntry(0)->SetName(u"Old");
    ASSERT_TRUE(person->RunTreeImmediate(source, 2, kNameTree, nullptr)) << "an immediate run answers true";
    EXPECT_EQ(person->GetErrorCode(), 0);
    EXPECT_TRUE(queue.GetEntry(0)->GetName() == u"Old") << "and names nothing";

    // There is no action to name on a plain object, and the primitive still answers true.
    EXPECT_EQ(RunPrimitive(me, kMakeActionString, name), 1) << "an object that is no person";
}

TEST_F(UserInterfaceTest, WhileAMenuIsGatheredAnActionStringAddsANamedEntryWithTheFramesLocals)
{
    Chooser* chooser = Place<Chooser>(7);
    BalloonObject* offering = Place<BalloonObject>(kOfferingId, kOfferingType);
    chooser->context.contextObject = chooser;
    // Stands in for the context's tree runner: each test tree is run at once on the chooser, and
    // its result is returned as 1 or 0. The primitive inside the tree then adds to the menu being
    // gathered.
    chooser->context.onRun = [chooser](const TreeContext::Run& run) -> u32 {
        // The immediate run gets an array of its own, filled with the four parameters of the
        // request.
        s16 parameters[4] = {run.parameters[0], run.parameters[1], run.parameters[2], run.parameters[3]};
        return chooser->RunTreeImmediate(run.source, run.objectId, run.tree, parameters) ? 1 : 0;
    };
    OneNeighbor neighborhood;
    // The neighbour is given the offering object's id. Argument 0 of the entry is that id, 4, so
    // the token looks up neighbour 4 and finds the type named "Bella".
    neighborhood.neighborId = kOfferingId;
    neighborhood.type = person->GetObjectType();
    neighborhood.type->SetNameString(RefWString(u"Bella"));
    gNeighborhood = &neighborhood;

    ActionList list;
    ActionTest::BuildInteractionMenu(ActionContext{chooser, offering}, list, 10);
    // Two entries rather than four: an interaction whose test tree names an entry is not listed a
    // second time under its own name.
    ASSERT_EQ(list.Count(), 2) << "each test tree named an entry in place of its interaction";
    std::vector<std::u16string> names;
    for (ActionList::Node* node = list.Head(); node; node = node->next) {
        const Action& action = node->action;
        names.emplace_back(action.name.CStr());
        EXPECT_EQ(action.arguments[0], kOfferingId) << "the stack object (or the neighbour of that id)";
        EXPECT_EQ(action.arguments[1], 0);
        EXPECT_NE(action.flags & Action::kFlagTested, 0u);
    }
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Play", u"Talk to Bella"})) << "tokens expanded";
    // The first entry comes from the tree with two locals and the last from the tree with none, so
    // the counts follow the frames and not a fixed size.
    EXPECT_EQ(list.Head()->action.GetArgumentCount(), 2) << "the frame's two locals are the parameter array";
    EXPECT_EQ(list.Tail()->action.GetArgumentCount(), 0);
    // The neighbourhood is a local variable, so the global must let go of it here.
    gNeighborhood = nullptr;
}

// ---- kUserEvent --------------------------------------------------------------------------------------------

TEST_F(UserInterfaceTest, AUserEventYieldsTwiceAndAnswersTrueTheThirdTime)
{
    // The heard column lists what the second run sends; the first run sends nothing in any case.
    // The second column is that run's answer, either 2 for another yield or the error for local 40
    // in a frame of 17.
    struct Case {
        const char* what;
        u8          flags;
        s16         word0;
        std::vector<std::pair<u32, u32>> heard;
        s32         second;
    } cases[] = {
        {"a literal", 0x00, 12345, {{264, 0}}, 2},
        {"a local", 0x20, 16, {{264, 0}}, 2},
        {"quiet", 0x40, 1, {}, 2},
        {"a local that is not the frame's", 0x20, 40, {}, Error(8)},
    };
    for (const Case& c : cases) {
        StackFrame* frame = me->GetTopFrame();
        // All cases reuse one frame, and the primitive finds its step in the frame's state. Zero
        // makes the next call the first run again.
        frame->SetPrimitiveState(0);
        frame->SetStackObject(2);
        heard.heard.clear();
        // Cleared so that the 1 read after the first call is known to come from that call.
        globals.SetGlobal(kGlobalSingleStep, 0);
        const s16 operands[4] = {c.word0, 0, Word(c.flags, 3), 0};
        EXPECT_EQ(RunPrimitive(me, kUserEvent, operands), 2) << c.what;
        EXPECT_EQ(globals.GetGlobal(kGlobalSingleStep), 1) << c.what;
        EXPECT_TRUE(heard.heard.empty()) << c.what;
        // The second run reads the operand and sends the message. Flag 0x20 makes word 0 a local's
        // index, of which 16 is the last valid one, and flag 0x40 suppresses the message.
        EXPECT_EQ(RunPrimitive(me, kUserEvent, operands), c.second) << c.what;
        EXPECT_EQ(heard.heard, c.heard) << c.what;
        // The third run answers true even after the second one failed, so the step moves on before
        // the operand is checked.
        EXPECT_EQ(RunPrimitive(me, kUserEvent, operands), 1) << c.what;
        // A further call answers true again: the state stays at its end and does not start a new
        // event.
        EXPECT_EQ(RunPrimitive(me, kUserEvent, operands), 1) << c.what;
    }

    StackFrame* frame = me->GetTopFrame();
    frame->SetPrimitiveState(0);
    frame->SetStackObject(9);
    const s16 operands[4] = {1, 0, 0, 0};
    // The first run yields without looking at the stack object, so the missing object is noticed
    // one run later.
    EXPECT_EQ(RunPrimitive(me, kUserEvent, operands), 2);
    EXPECT_EQ(RunPrimitive(me, kUserEvent, operands), Error(23)) << "the second run needs the stack object";
}

// ---- kTutorial and kUIEffect -------------------------------------------------------------------------------

TEST_F(UserInterfaceTest, OneObjectAtATimeClaimsTheTutorial)
{
    // The high byte of word 0 selects the action, 0 to claim and 1 to release.
    const s16 claim[4] = {Word(0, 0), 0, 0, 0};
    const s16 release[4] = {Word(1, 0), 0, 0, 0};
    EXPECT_EQ(RunPrimitive(other, kTutorial, release), 0) << "nothing to release";
    EXPECT_EQ(RunPrimitive(me, kTutorial, claim), 1);
    // The module's focus object is the record of who owns the tutorial. Refused calls must leave
    // it unchanged, which is checked again after the other object's attempts.
    EXPECT_EQ(module.GetFocusObject(), me);
    EXPECT_EQ(RunPrimitive(me, kTutorial, claim), 0) << "a second claim by the owner";
    EXPECT_EQ(RunPrimitive(other, kTutorial, claim), 0);
    EXPECT_EQ(RunPrimitive(other, kTutorial, release), 0) << "not the owner";
    EXPECT_EQ(module.GetFocusObject(), me);
    EXPECT_EQ(RunPrimitive(me, kTutorial, release), 1);
    EXPECT_EQ(module.GetFocusObject(), nullptr);
    // Two messages for six calls: the four refused ones sent nothing. Claim and release use the
    // same message with argument 0, so a listener has to look at the focus object to tell them
    // apart.
    EXPECT_EQ(heard.heard, (std::vector<std::pair<u32, u32>>{{259, 0}, {259, 0}})) << "claim and release";
    EXPECT_EQ(RunPrimitive(other, kTutorial, claim), 1);

    // Tries the first value past the two actions and the largest byte. Both give error 54, not the
    // plain false of a refused claim.
    for (u8 value : {u8(2), u8(255)}) {
        const s16 bad[4] = {Word(value, 0), 0, 0, 0};
        EXPECT_EQ(RunPrimitive(me, kTutorial, bad), Error(54)) << int(value);
    }
    // The operands are arbitrary nonzero words; the primitive is expected to answer true with
    // them.
    const s16 any[4] = {1, 2, 3, 4};
    EXPECT_EQ(RunPrimitive(me, kUIEffect, any), 1);
}

} // namespace userinterface_test
