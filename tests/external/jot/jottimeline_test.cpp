// Timelines: entering frames (init actions, place, move, remove, sound and background items, queued frame
// actions), the per-frame advance with its wrap to frame 0, and jumps that rebuild the display list; over
// movies written in the movie source and served to the player as its host serves them.
#include "JotTimeline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Jot.h"
#include "JotActionInterpreter.h"
#include "JotAnimation.h"
#include "JotCIH.h"
#include "JotCharacterInst.h"
#include "JotDisplayList.h"
#include "JotNativeString.h"
#include "jot_serving_host.h"
#include "jot_test_host.h"

namespace jottimeline_test {

// Opcodes the tests give a handler that notes them: no action of the stream format uses them.
constexpr u8 kMarks[] = {0x01, 0x02, 0x03, 0x04};

// The opcodes in the order their handler ran. The list outlives a single test, so SetUp empties
// it.
std::vector<int>& Marks()
{
    static std::vector<int> marks;
    return marks;
}

// By the time a handler runs, pc has moved past the opcode, so the byte just before it tells which
// of the marks was hit. One handler can thus serve all of them.
void Mark(JotActionInterpreter&, JotActionInterpreter::LocalContextT& context) { Marks().push_back(context.pc[-1]); }

// Unchecked cast: the instance has to be a movie or a sprite.
JotTimelineInst* Timeline(JotCIH* instance) { return static_cast<JotTimelineInst*>(instance->Data()); }

// The instance at exactly this depth, or null. FindPredecessor hands it out through its second
// argument, and its return value is not needed here.
JotCIH* AtDepth(JotCIH* parent, s32 depth)
{
    JotCIH* found = nullptr;
    Timeline(parent)->list.State()->FindPredecessor(depth, &found);
    return found;
}

// Counts the direct children only; what sits inside a child sprite is left out.
u32 CountChildren(JotCIH* parent)
{
    u32 n = 0;
    for (JotCIH* i = Timeline(parent)->list.State()->First(); i; i = i->Next())
        ++n;
    return n;
}

// Entering a frame only queues its actions. Tests call this where they want them to run, which
// lets them look at the marks before and after.
void RunQueue() { JotGetPlayerObject()->RunActionQueue(); }

class Timelines : public jottest::PlayerTest {
protected:
    void SetUp() override
    {
        jottest::PlayerTest::SetUp();
        jotserve::Install();
        Marks().clear();
        for (u8 op : kMarks)
            JotActionInterpreter::SetHandler(op, Mark);
    }
    // The handlers are set on the interpreter class and not on an object of the test, so they are
    // taken out again before the next test.
    void TearDown() override
    {
        for (u8 op : kMarks)
            JotActionInterpreter::SetHandler(op, nullptr);
        jottest::PlayerTest::TearDown();
    }
};

// ---- Init actions ---------------------------------------------------------------------------------------------

TEST_F(Timelines, InitActionsRunOncePerLoadAlsoWhenTheirFrameIsEnteredAgainAfterABackwardJump)
{
    // Frame 1 carries both kinds of actions under different marks. The clip is not placed
    // anywhere, so its init actions run because the frame is entered and not because of a
    // placement.
    jotserve::ServeSource("root", R"(
sprite clip
  frame
  end
end
movie
  frame
  end
  frame
    init clip
      op 0x01
    end
    actions
      op 0x02
    end
  end
  frame
  end
end
)");
    JotCIH* root = jotserve::LoadLevel("root");
    ASSERT_EQ(root->GetType(), u32(kJotTypeMovie));
    // Loading enters frame 0 only.
    EXPECT_TRUE(Marks().empty());
    root->Tick();   // frame 1: its init actions at once, its frame actions queued
    EXPECT_EQ(Marks(), (std::vector<int>{0x01}));
    RunQueue();
    EXPECT_EQ(Marks(), (std::vector<int>{0x01, 0x02}));
    // Goes on to frame 2, so that the jump below is a backward one.
    root->Tick();
    root->GotoFrame(0);
    EXPECT_EQ(Timeline(root)->currentFrame, 0);
    root->Tick();   // frame 1 entered by a step again: the frame actions run, the init actions do not
    RunQueue();
    EXPECT_EQ(Marks(), (std::vector<int>{0x01, 0x02, 0x02}));
}

TEST_F(Timelines, PlacingAnImportedCharacterRunsItsMoviesPackagesFirstThenItsInitActionsEachOnce)
{
    // The package and the clip each have init actions with a mark of their own, 0x02 and 0x01, so
    // the order in which they run can be read off the marks.
    jotserve::ServeSource("lib", R"(
sprite clip
  frame
  end
end
sprite pkg
  frame
  end
end
movie
  frame
    init pkg
      op 0x02
    end
    init clip
      op 0x01
    end
  end
end
export __Packages.ui.Widget pkg
export clip clip
)");
    // Built by hand from the structures so as to name its import: the clip of lib becomes
    // character 1, which frame 0 places at depth 1 and frame 1 at depth 2.
    jotmovie::Movie root;
    root.frames = {{jotmovie::Place(1, 1)}, {jotmovie::Place(2, 1)}, {}};
    root.characters = {jotmovie::Character{}};
    root.imports = {{"lib", "clip", 1}};
    jotserve::Serve("root", root);

    JotCIH* level = jotserve::LoadLevel("root");
    ASSERT_EQ(level->GetType(), u32(kJotTypeMovie));
    ASSERT_NE(AtDepth(level, 1), nullptr);
    EXPECT_EQ(AtDepth(level, 1)->GetType(), u32(kJotTypeSprite));
    // The package's actions, then the placed character's.
    EXPECT_EQ(Marks(), (std::vector<int>{0x02, 0x01}));
    level->Tick();   // a second placement of the character
    ASSERT_NE(AtDepth(level, 2), nullptr);
    EXPECT_EQ(Marks(), (std::vector<int>{0x02, 0x01}));
}

// ---- Place, move and remove items -------------------------------------------------------------------------------

TEST_F(Timelines, AMoveItemLeavesAnInstanceAScriptMovedWhereTheScriptPutIt)
{
    // Whether a script has taken over the transform, and where the box has to be after the frame
    // with the move item.
    struct Case {
        bool  scriptMoved;
        float x, y;
    };
    const Case cases[] = {{false, 50, 60}, {true, 5, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scriptMoved);
        jotserve::ServeSource("root", R"(
shape box
  fill 0xFFFF0000 0 0 10 0 10 10
end
movie
  frame
    place 1 box at 1 2
  end
  frame
    move 1 at 50 60
  end
end
)");
        JotCIH* root = jotserve::LoadLevel("root");
        JotCIH* box = AtDepth(root, 1);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->Matrix()[4], 1.0f);
        if (c.scriptMoved) {
            // An identity matrix with only the translation changed: elements 4 and 5 are x and y.
            const float moved[6] = {1, 0, 0, 1, 5, 7};
            box->SetMatrix(moved);
            // The test sets the flag itself, as a script's move would, and keeps the other flags
            // by adding to them.
            box->SetFlags(box->Flags() | kJotFlagScriptTransform);
        }
        root->Tick();
        // In both rows the move item works on the existing instance and does not replace it.
        EXPECT_EQ(AtDepth(root, 1), box);
        EXPECT_EQ(box->Matrix()[4], c.x);
        EXPECT_EQ(box->Matrix()[5], c.y);
        JotLoadMovie("", "_level0");
    }
}

TEST_F(Timelines, RemoveAndPlaceItemsChangeTheListFrameByFrame)
{
    // Depth 3 is not mentioned in the second frame and has to stay, which is why the count is 2
    // before and after.
    jotserve::ServeSource("root", R"(
shape a
  fill 0xFFFF0000 0 0 10 0 10 10
end
shape b
  fill 0xFF00FF00 0 0 10 0 10 10
end
movie
  frame
    place 1 a name first
    place 3 b
  end
  frame
    remove 1
    place 2 b name second colour 128 255 255 255 0 0 0 0
  end
end
)");
    JotCIH* root = jotserve::LoadLevel("root");
    ASSERT_NE(AtDepth(root, 1), nullptr);
    EXPECT_STREQ(AtDepth(root, 1)->Name().c_str(), "first");
    EXPECT_EQ(CountChildren(root), 2u);
    root->Tick();
    EXPECT_EQ(AtDepth(root, 1), nullptr);
    ASSERT_NE(AtDepth(root, 2), nullptr);
    EXPECT_STREQ(AtDepth(root, 2)->Name().c_str(), "second");
    // The source gives the factor as 128 of 255, about 0.502; the comparison allows for float
    // rounding.
    EXPECT_NEAR(AtDepth(root, 2)->ColourTransform()[0], 128.0f / 255.0f, 1e-6);
    // The instance remembers the index of the frame whose item placed it.
    EXPECT_EQ(AtDepth(root, 2)->Data()->placementFrame, 1);
    EXPECT_EQ(CountChildren(root), 2u);
}

// ---- Jumps ------------------------------------------------------------------------------------------------------

TEST_F(Timelines, ABackwardJumpRemovesWhatFrameZeroDoesNotPlaceAndKeepsScriptDepths)
{
    jotserve::ServeSource("root", R"(
shape a
  fill 0xFFFF0000 0 0 10 0 10 10
end
shape b
  fill 0xFF00FF00 0 0 10 0 10 10
end
movie
  frame
    place 1 a
  end
  frame
    place 2 b
    move 1 at 30 40
  end
  frame
  end
end
)");
    JotCIH* root = jotserve::LoadLevel("root");
    JotCIH* a = AtDepth(root, 1);
    root->Tick();
    root->Tick();
    ASSERT_NE(AtDepth(root, 2), nullptr);
    EXPECT_EQ(a->Matrix()[4], 30.0f);
    // An instance a script placed lives at a script depth.
    JotPlaceArgs args;
    args.depth = 16384 + 3;
    // Borrows the shape of a, so that the new instance has a valid character without a movie item
    // of its own.
    args.character = a->Data()->character;
    args.parent = root;
    JotCIH* scripted = JotPlace(Timeline(root)->list, nullptr, args);
    ASSERT_NE(scripted, nullptr);

    root->GotoFrame(0);
    EXPECT_EQ(Timeline(root)->currentFrame, 0);
    // Frame 0 places the same character at this depth, so the instance is kept and not made again.
    EXPECT_EQ(AtDepth(root, 1), a);
    EXPECT_EQ(AtDepth(root, 2), nullptr);
    EXPECT_EQ(AtDepth(root, 16384 + 3), scripted);
    // That is a and the scripted instance; only b went.
    EXPECT_EQ(CountChildren(root), 2u);
}

TEST_F(Timelines, AForwardJumpOverARemoveAndAnotherCharactersPlaceReplacesTheInstanceOnce)
{
    // Depth 1 sees a removed in frame 1 and b placed in frame 2, while depth 5 is mentioned in
    // frame 0 only. The jump to frame 3 has to take in both frames it passes.
    jotserve::ServeSource("root", R"(
shape a
  fill 0xFFFF0000 0 0 10 0 10 10
end
shape b
  fill 0xFF00FF00 0 0 10 0 10 10
end
movie
  frame
    place 1 a
    place 5 a
  end
  frame
    remove 1
  end
  frame
    place 1 b
  end
  frame
  end
end
)");
    JotCIH* root = jotserve::LoadLevel("root");
    JotCIH* a = AtDepth(root, 1);
    JotCIH* kept = AtDepth(root, 5);
    // Holds the instance beyond its removal, so that it can still be asked below whether it is
    // defined. The Release at the end gives this reference back.
    a->AddRef(JOT_HERE);
    JotInstanceCounts before{};
    JotCountInstances(&before);

    root->GotoFrame(3);
    JotCIH* now = AtDepth(root, 1);
    ASSERT_NE(now, nullptr);
    EXPECT_NE(now, a);
    EXPECT_FALSE(a->IsDefined());
    // The frame that holds the place item, not frame 3, where the jump ends.
    EXPECT_EQ(now->Data()->placementFrame, 2);
    EXPECT_EQ(AtDepth(root, 5), kept);   // a forward jump keeps what the frames do not mention
    JotInstanceCounts after{};
    JotCountInstances(&after);
    // One shape went and one came. An instance made on the way and left behind would raise the
    // count.
    EXPECT_EQ(after.shapes, before.shapes);
    a->Release(JOT_HERE);
}

TEST_F(Timelines, AFrameJumpOutsideTheTimelineOrToTheCurrentFrameDoesNothing)
{
    jotserve::ServeSource("root", R"(
movie
  frame
  end
  frame
    actions
      op 0x01
    end
  end
end
)");
    JotCIH* root = jotserve::LoadLevel("root");
    // The movie has frames 0 and 1: -1, 2 and 100 lie outside, and 0 is the current frame.
    for (s32 frame : {-1, 0, 2, 100}) {
        root->GotoFrame(frame);
        EXPECT_EQ(Timeline(root)->currentFrame, 0) << frame;
    }
    root->GotoFrame(1);   // the next frame: entered and its actions queued
    EXPECT_EQ(Timeline(root)->currentFrame, 1);
    EXPECT_EQ(Timeline(root)->lastQueuedFrame, 1);
    RunQueue();
    // A single mark also shows that none of the refused jumps had queued the block.
    EXPECT_EQ(Marks(), (std::vector<int>{0x01}));
}

TEST_F(Timelines, AStepsQueuedActionsRunOnlyAtTheirFrameAndAJumpsRunWherePlayHasGone)
{
    jotserve::ServeSource("root", R"(
movie
  frame
  end
  frame
    actions
      op 0x01
    end
  end
  frame
    actions
      op 0x02
    end
  end
end
)");
    JotCIH* root = jotserve::LoadLevel("root");
    root->Tick();         // frame 1 by a step: its block waits for frame 1
    root->GotoFrame(2);   // frame 2 by a jump (the next frame: entered by running it)
    RunQueue();
    // The block of frame 1 was queued by a step, but play stands at frame 2 when the queue runs,
    // so it is dropped.
    EXPECT_EQ(Marks(), (std::vector<int>{0x02}));
    // Queued by a jump this time, and left again before the queue runs. Its mark 0x01 is still
    // noted below, although the current frame is then 0.
    root->GotoFrame(1);
    root->GotoFrame(0);
    RunQueue();
    EXPECT_EQ(Marks(), (std::vector<int>{0x02, 0x01}));
}

// ---- The per-frame advance --------------------------------------------------------------------------------------

TEST_F(Timelines, APlayingTimelineStepsWrapsToFrameZeroAndAOneFrameTimelineStaysOnIt)
{
    struct Case {
        const char*      frames;
        std::vector<s32> seen;   // the current frame after each advance
    };
    // Three frames go 1, 2, then back to 0 and on to 1. With a single frame the wrap leads to the
    // same frame again.
    const Case cases[] = {
        {"frame\nend\nframe\nend\nframe\nend\n", {1, 2, 0, 1}},
        {"frame\nend\n", {0, 0, 0}},
    };
    for (const Case& c : cases) {
        jotserve::ServeSource("root", std::string("movie\n") + c.frames + "end\n");
        JotCIH* root = jotserve::LoadLevel("root");
        EXPECT_EQ(Timeline(root)->currentFrame, 0);
        std::vector<s32> seen;
        for (size_t i = 0; i < c.seen.size(); ++i) {
            root->Tick();
            seen.push_back(Timeline(root)->currentFrame);
        }
        EXPECT_EQ(seen, c.seen) << c.frames;
        JotLoadMovie("", "_level0");
    }
}

TEST_F(Timelines, AStoppedTimelineStaysButItsChildrenAdvanceAfterIt)
{
    jotserve::ServeSource("root", R"(
sprite clip
  frame
  end
  frame
    actions
      op 0x02
    end
  end
end
movie
  frame
    place 1 clip
    actions
      op 0x01
    end
  end
  frame
  end
end
)");
    JotCIH* root = jotserve::LoadLevel("root");
    JotCIH* clip = AtDepth(root, 1);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(Timeline(clip)->currentFrame, 0);   // its first advance came with the loader's new-instance pass
    // Stops the root only; the clip keeps its own playing flag.
    Timeline(root)->flags &= ~kJotTimelinePlaying;
    // Drops whatever loading has noted, so the marks below come from the one advance that follows.
    Marks().clear();
    root->Tick();
    EXPECT_EQ(Timeline(root)->currentFrame, 0);
    EXPECT_EQ(Timeline(clip)->currentFrame, 1);
    RunQueue();
    // The 0x01 of the root's frame is absent: a timeline that stays on its frame does not queue
    // that frame's actions again.
    EXPECT_EQ(Marks(), (std::vector<int>{0x02}));
}

TEST_F(Timelines, ASpriteThatPlacesItselfNestsOnlySoDeepAndTheAdvanceEnds)
{
    // Each clip places another clip in its first frame, so without a limit on the nesting the
    // first advance would not end.
    jotserve::ServeSource("root", R"(
sprite clip
  frame
    place 1 clip
  end
end
movie
  frame
    place 1 clip
  end
end
)");
    JotCIH* root = jotserve::LoadLevel("root");
    for (int i = 0; i < 3; ++i)
        root->Tick();
    u32 depth = 0;
    // Walks down through the clip at depth 1 of each clip and counts the levels.
    for (JotCIH* at = AtDepth(root, 1); at; at = AtDepth(at, 1))
        ++depth;
    // A range and not one number, so the test does not fix the exact limit.
    EXPECT_GE(depth, 32u);
    EXPECT_LE(depth, 64u);
    // One trace over the load and all three advances, not one for each time the limit is met.
    EXPECT_EQ(jotserve::TheServed().traces.size(), 1u);
}

// ---- Sound, background colour and labels -------------------------------------------------------------------------

u32 ResolveSound(u32, int character, const char*) { return 700 + u32(character); }

TEST_F(Timelines, AStartSoundItemCallsSoundCommandWithTheSoundsHandle)
{
    // Set before the load, because entering frame 0 already starts the sound.
    gJotCallbacks.ResolveSound = ResolveSound;
    jotmovie::Movie movie;
    jotmovie::Character sound;
    sound.type = 6;
    movie.characters = {jotmovie::Character{}, sound};
    jotmovie::FrameItem start;
    start.kind = 6;
    // The character the item starts. It reaches ResolveSound as 2, which answers 700 + 2 = 702,
    // the handle expected below.
    start.word = 2;
    movie.frames = {{start}};
    jotserve::Serve("root", movie);
    jotserve::LoadLevel("root");
    EXPECT_EQ(jotserve::TheServed().sounds, (std::vector<u32>{702}));
}

TEST_F(Timelines, ABackgroundColourReachesTheHostOncePerLoadMovie)
{
    // Three different colours: one for the stage, one in the clip's frame and one in frame 1 of
    // the movie. The host's record therefore shows which of them reached it.
    const char* source = R"(
stage 640 448 25 0xFF102030
sprite clip
  frame
    background 0xFF0000FF
  end
end
movie
  frame
    place 1 clip
  end
  frame
    background 0xFF00FF00
  end
end
)";
    jotserve::ServeSource("root", source);
    jotserve::ServeSource("other", source);
    JotCIH* root = jotserve::LoadLevel("root");
    root->Tick();
    root->Tick();
    // Only the stage's colour is there, although the clip's frame and frame 1 with their
    // background items have been entered by now.
    EXPECT_EQ(jotserve::TheServed().backgrounds, (std::vector<u32>{0xFF102030}));
    // The same source under another name, loaded into level 1: a new load reports its colour
    // again, even when the colour is equal.
    jotserve::LoadLevel("other", 1);
    EXPECT_EQ(jotserve::TheServed().backgrounds, (std::vector<u32>{0xFF102030, 0xFF102030}));
}

TEST_F(Timelines, AFrameLabelGivesItsFrameAndAnUnknownLabelMinusOne)
{
    jotserve::ServeSource("root", R"(
movie
  frame
  end
  frame intro
  end
  frame outro
  end
end
)");
    JotCIH* root = jotserve::LoadLevel("root");
    // Labels are looked up in the character's data, so the search does not depend on the frame the
    // instance is on.
    const u8* timeline = Timeline(root)->character;
    // Frame 0 has no label, and the empty label does not match it: the answer is -1, as for an
    // unknown one.
    const struct {
        const char* label;
        s32         frame;
    } cases[] = {{"intro", 1}, {"outro", 2}, {"missing", -1}, {"", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(JotTimeline::FindFrameLabel(timeline, JotNativeString(c.label)), c.frame) << c.label;
}

}   // namespace jottimeline_test
