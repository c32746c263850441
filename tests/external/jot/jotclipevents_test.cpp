// Clip events: clip actions run at once or queued by event, handler members queued (inherited ones as the
// instance's own clone), and the enterFrame and load events of the per-frame advance; over movies written in
// the movie source and served to the player as its host serves them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Jot.h"
#include "JotActionInterpreter.h"
#include "JotAnimation.h"
#include "JotCIH.h"
#include "JotCharacterInst.h"
#include "JotDisplayList.h"
#include "JotNativeHash.h"
#include "JotNativeString.h"
#include "JotObject/JotScriptFunction.h"
#include "jot_serving_host.h"
#include "jot_test_host.h"

namespace jotclipevents_test {

// Opcodes the tests give a handler that notes them: no action of the stream format uses them.
constexpr u8 kMarks[] = {0x01, 0x02, 0x03, 0x04};

std::vector<int>& Marks()
{
    static std::vector<int> marks;
    return marks;
}

void Mark(JotActionInterpreter&, JotActionInterpreter::LocalContextT& context) { Marks().push_back(context.pc[-1]); }

JotTimelineInst* Timeline(JotCIH* instance) { return static_cast<JotTimelineInst*>(instance->Data()); }

JotCIH* AtDepth(JotCIH* parent, s32 depth)
{
    JotCIH* found = nullptr;
    Timeline(parent)->list.State()->FindPredecessor(depth, &found);
    return found;
}

JotActionQueueC& Queue() { return JotGetPlayerObject()->ActionQueue(); }
void RunQueue() { JotGetPlayerObject()->RunActionQueue(); }

u32 QueuedCalls()
{
    u32 n = 0;
    for (u32 i = 0; i < Queue().Count(); ++i)
        n += Queue().At(i)->kind == JotQueueEntry::kFunction;
    return n;
}

class ClipEvents : public jottest::PlayerTest {
protected:
    void SetUp() override
    {
        jottest::PlayerTest::SetUp();
        jotserve::Install();
        Marks().clear();
        for (u8 op : kMarks)
            JotActionInterpreter::SetHandler(op, Mark);
    }
    void TearDown() override
    {
        for (u8 op : kMarks)
            JotActionInterpreter::SetHandler(op, nullptr);
        jottest::PlayerTest::TearDown();
    }
};

// A one-frame root placing the two-frame "clip" at depth 1 with the given clip actions.
std::string WithClip(const std::string& clipActions)
{
    return "sprite clip\n  frame\n  end\n  frame\n  end\nend\nmovie\n  frame\n    place 1 clip name clip\n" +
           clipActions + "  end\nend\n";
}

TEST_F(ClipEvents, ASpritesFirstAdvanceRaisesLoadAndItsSecondEnterFrame)
{
    jotserve::ServeSource("root", WithClip("    clip 1\n      op 0x01\n    end\n    clip 2\n      op 0x02\n    end\n"));
    JotCIH* root = jotserve::LoadLevel("root");
    JotCIH* clip = AtDepth(root, 1);
    ASSERT_NE(clip, nullptr);
    // Its first advance came with the loader's new-instance pass: load, no enterFrame.
    EXPECT_FALSE(Timeline(clip)->flags & kJotTimelineLoadPending);
    RunQueue();
    EXPECT_EQ(Marks(), (std::vector<int>{0x01}));
    root->Tick();
    RunQueue();
    EXPECT_EQ(Marks(), (std::vector<int>{0x01, 0x02}));
    root->Tick();
    RunQueue();
    EXPECT_EQ(Marks(), (std::vector<int>{0x01, 0x02, 0x02}));
}

TEST_F(ClipEvents, APendingLoadHoldsASpritesEnterFrameButNotAMovies)
{
    jotserve::ServeSource("root", WithClip("    clip 2\n      op 0x02\n    end\n"));
    JotCIH* root = jotserve::LoadLevel("root");
    JotCIH* clip = AtDepth(root, 1);
    ASSERT_NE(clip, nullptr);
    RunQueue();
    Marks().clear();
    // The root's own enterFrame handler: a bare block that marks 0x03.
    static const u8 kBlock[] = {0x03, 0x00};
    JotActionBlockFunction* handler =
        JotActionBlockFunction::Create(kBlock, -1, JotConstantPool{}, "onEnterFrame", root, nullptr);
    root->GetNativeHash()->Set(JotNativeString("onEnterFrame"), handler);
    root->AddEventMask(0x2);
    struct Case {
        bool             rootPending;
        bool             clipPending;
        std::vector<int> marks;
    };
    const Case cases[] = {
        // Both go to the queue's front, the child's after its parent's: the child's runs first.
        {false, false, {0x02, 0x03}},
        {true, false, {0x02, 0x03}},   // a movie sees frames while its load is pending
        {false, true, {0x03}},         // a sprite does not
    };
    for (const Case& c : cases) {
        Marks().clear();
        Timeline(root)->flags = (Timeline(root)->flags & ~kJotTimelineLoadPending) |
                                (c.rootPending ? kJotTimelineLoadPending : 0);
        Timeline(clip)->flags = (Timeline(clip)->flags & ~kJotTimelineLoadPending) |
                                (c.clipPending ? kJotTimelineLoadPending : 0);
        root->Tick();
        RunQueue();
        EXPECT_EQ(Marks(), c.marks) << c.rootPending << c.clipPending;
        EXPECT_FALSE(Timeline(root)->flags & kJotTimelineLoadPending);   // the advance raised the load
        EXPECT_FALSE(Timeline(clip)->flags & kJotTimelineLoadPending);
    }
}

TEST_F(ClipEvents, AKeyPressClipActionRunsOnlyForItsKeyCode)
{
    jotserve::ServeSource("root", WithClip("    clip 0x20000 key 13\n      op 0x01\n    end\n"));
    JotCIH* root = jotserve::LoadLevel("root");
    JotCIH* clip = AtDepth(root, 1);
    ASSERT_NE(clip, nullptr);
    RunQueue();
    struct Case {
        u32  input;
        bool runs;
    };
    const Case cases[] = {{13u << 17, true}, {(13u << 17) | 0x1FFFF, true}, {14u << 17, false}, {13, false}};
    for (const Case& c : cases) {
        Marks().clear();
        EXPECT_TRUE(clip->queueClipEvents(0x20000, c.input));   // the record matched the event either way
        const u32 queued = Queue().Count();
        EXPECT_EQ(queued, c.runs ? 1u : 0u) << c.input;
        if (queued) {
            EXPECT_EQ(Queue().At(0)->inputWord, c.input);
        }
        RunQueue();
        EXPECT_EQ(Marks(), c.runs ? std::vector<int>{0x01} : std::vector<int>{}) << c.input;
    }
    // An event the clip has no actions or handler for is no event of it.
    EXPECT_FALSE(clip->queueClipEvents(0x80));
}

TEST_F(ClipEvents, PlacementRunsThePlacementClipActionsAtOnceAndQueuesNoHandler)
{
    jotserve::ServeSource("root", WithClip("    clip 0x40000\n      op 0x02\n    end\n"
                                           "    clip 0x200\n      op 0x01\n    end\n"));
    JotCIH* root = jotserve::LoadLevel("root");
    JotCIH* clip = AtDepth(root, 1);
    ASSERT_NE(clip, nullptr);
    // Run during placement, before any queue ran: 0x200 first, then 0x40000, whatever the record order.
    EXPECT_EQ(Marks(), (std::vector<int>{0x01, 0x02}));
    EXPECT_EQ(QueuedCalls(), 0u);
    // The two bits were only set for the placement's duration.
    EXPECT_FALSE(clip->HasEventHandler(0x40200));
    RunQueue();
    EXPECT_EQ(Marks(), (std::vector<int>{0x01, 0x02}));
}

TEST_F(ClipEvents, AnInheritedHandlerRunsAsTheInstancesCloneThatOnlyTheQueueHolds)
{
    jotserve::ServeSource("root", R"(
sprite clip
  frame
  end
end
movie
  frame
    place 1 clip name clip
    actions
      function onEnterFrame
        push "entered"
        trace
      endfunction
    end
  end
end
)");
    JotCIH* root = jotserve::LoadLevel("root");
    RunQueue();
    JotCIH* clip = AtDepth(root, 1);
    ASSERT_NE(clip, nullptr);
    JotValue* defined = root->GetNativeHash()->Lookup(JotNativeString("onEnterFrame"));
    ASSERT_TRUE(JotIsScriptFunction(defined));
    root->AddEventMask(0x2);
    clip->GetNativeHash()->Set__Proto__(root);
    EXPECT_TRUE(clip->HasEventHandler(0x2));
    EXPECT_FALSE(clip->HasEventHandler(0x1));

    const u32 before = defined->GetRefCount();
    const u32 holds = root->LevelHolds();
    jotserve::TheServed().traces.clear();
    ASSERT_TRUE(clip->queueClipEvents(0x2));
    ASSERT_EQ(Queue().Count(), 1u);
    const JotQueueEntry* entry = Queue().At(0);
    ASSERT_EQ(entry->kind, u32(JotQueueEntry::kFunction));
    EXPECT_EQ(entry->target, clip);
    ASSERT_NE(entry->function, defined);
    JotScriptFunctionBase* clone = JotAsScriptFunction(entry->function);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->DefiningInstance(), clip);
    EXPECT_EQ(clone->GetLockCount(), 0u);   // no collector root: the queue's reference alone keeps it
    EXPECT_EQ(clone->GetRefCount(), 1u);
    EXPECT_EQ(defined->GetRefCount(), before);
    RunQueue();
    EXPECT_EQ(jotserve::TheServed().traces, (std::vector<std::string>{"JotTrace: entered\n"}));
    // The clone went with its entry, and with it its hold on the level.
    gJotTempList->Flush();
    EXPECT_EQ(Queue().Count(), 0u);
    EXPECT_EQ(root->LevelHolds(), holds);
    clip->GetNativeHash()->Unset__Proto__();
}

TEST_F(ClipEvents, KindsWithoutTheFlagsWordHaveNoHandlersAndQueueNothing)
{
    jotserve::ServeSource("root", R"(
shape box
  fill 0xFF0000FF 0 0 10 0 10 10
end
movie
  frame
    place 1 box
  end
end
)");
    JotCIH* root = jotserve::LoadLevel("root");
    RunQueue();
    JotCIH* box = AtDepth(root, 1);
    ASSERT_NE(box, nullptr);
    box->AddEventMask(0xFFFFFFFF);
    EXPECT_FALSE(box->HasEventHandler(0xFFFFFFFF));
    EXPECT_FALSE(box->queueClipEvents(0x2));
    EXPECT_EQ(Queue().Count(), 0u);
}

// ---- Button states ----------------------------------------------------------------------------------------------

TEST_F(ClipEvents, AButtonShowsExactlyTheRecordsOfItsStateAtTheirRecordIndices)
{
    jotserve::ServeSource("root", R"(
shape a
  fill 0xFF0000FF 0 0 10 0 10 10
end
shape b
  fill 0xFF00FF00 0 0 10 0 10 10
end
button press
  state 1 a at 1 0
  state 2 b at 2 0
  state 3 a at 3 0
  state 2 a at 4 0
end
movie
  frame
    place 1 press name press
  end
end
)");
    JotCIH* root = jotserve::LoadLevel("root");
    JotCIH* button = AtDepth(root, 1);
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(button->GetType(), u32(kJotTypeButton));
    auto children = [&] {
        std::vector<std::pair<s32, float>> seen;
        JotDisplayListState* state = button->Data()->DisplayList()->State();
        for (JotCIH* i = state ? state->First() : nullptr; i; i = i->Next())
            seen.emplace_back(i->Depth(), i->Matrix()[4]);
        return seen;
    };
    struct Case {
        u32                                state;
        bool                               changed;
        std::vector<std::pair<s32, float>> shown;   // depth and x of each child, in list order
    };
    const Case cases[] = {
        {1, false, {{0, 1}, {2, 3}}},                // placement showed the up state already
        {2, true, {{1, 2}, {2, 3}, {3, 4}}},         // the over state's three records
        {2, false, {{1, 2}, {2, 3}, {3, 4}}},        // the same state again changes nothing
        {1, true, {{0, 1}, {2, 3}}},
        {8, true, {}},                               // a state no record lists shows nothing
    };
    for (const Case& c : cases) {
        JotDisplayListState* state = button->Data()->DisplayList()->State();
        JotCIH* first = state ? state->First() : nullptr;
        EXPECT_EQ(button->SetButtonState(c.state), c.changed) << c.state;
        EXPECT_EQ(static_cast<JotButtonInst*>(button->Data())->stateMask, c.state);
        EXPECT_EQ(children(), c.shown) << c.state;
        if (!c.changed) {
            state = button->Data()->DisplayList()->State();
            EXPECT_EQ(state ? state->First() : nullptr, first) << "the same children stay";
        }
    }
}

// ---- Handler members ------------------------------------------------------------------------------------------

TEST_F(ClipEvents, HandlerAssignmentsKeepTheEventMaskAndTheInputSet)
{
    jotserve::ServeSource("root", WithClip(""));
    JotCIH* root = jotserve::LoadLevel("root");
    RunQueue();
    JotCIH* clip = AtDepth(root, 1);
    ASSERT_NE(clip, nullptr);
    static const u8 kBlock[] = {0x01, 0x00};
    JotActionBlockFunction* function =
        JotActionBlockFunction::Create(kBlock, -1, JotConstantPool{}, "handler", clip, nullptr);
    function->AddRef(JOT_HERE);
    JotValueSet& inputs = JotGetPlayerObject()->InputSet();
    struct Case {
        const char* name;
        bool        define;
        bool        handled;
        u32         mask;      // the member hash's event mask after it
        bool        input;     // whether the clip is in the input set after it
    };
    const Case cases[] = {
        {"onMouseDown", true, true, 0x10, true},
        {"onMouseDown", false, true, 0x0, false},   // mouse handlers alone keep nobody in the set
        {"onKeyDown", true, true, 0x40, true},
        {"onMouseDown", true, true, 0x50, true},
        {"onMouseDown", false, true, 0x40, true},   // the key handler keeps it there
        {"onKeyDown", false, true, 0x0, false},
        {"onEnterFrame", true, true, 0x2, false},   // no listener handler: the set is left alone
        {"onSetFocus", true, false, 0x2, false},    // an ordinary member for the interpreter to store
        {"onMouseWheel", true, false, 0x2, false},
        {"onEnterFrame", false, true, 0x0, false},
    };
    for (const Case& c : cases) {
        JotValue* value = c.define ? static_cast<JotValue*>(function) : JotUndefined();
        EXPECT_EQ(clip->objectMemberSet(JotNativeString(c.name), value), c.handled) << c.name << c.define;
        EXPECT_EQ(clip->GetNativeHash()->EventMask(), c.mask) << c.name << c.define;
        EXPECT_EQ(inputs.Contains(clip), c.input) << c.name << c.define;
        if (c.handled) {
            EXPECT_EQ(clip->GetNativeHash()->Lookup(JotNativeString(c.name)), value) << c.name;
        }
    }
    // A defined handler makes the event the clip's: its advance now queues the call.
    EXPECT_TRUE(clip->objectMemberSet(JotNativeString("onEnterFrame"), function));
    EXPECT_TRUE(clip->HasEventHandler(0x2));
    Marks().clear();
    root->Tick();
    RunQueue();
    EXPECT_EQ(Marks(), (std::vector<int>{0x01}));
    function->Release(JOT_HERE);
}

}   // namespace jotclipevents_test
