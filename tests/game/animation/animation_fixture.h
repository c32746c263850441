// People of the simulation with the character code's animation controller, the animate primitives and the
// carry and attention controller installed, and drawn characters whose animation players play a 58-bone
// skeleton. A case's animations are in the animations set: made there directly (`MakeAnim`) or read by the
// set's reader from their stored bytes with their markers (`Read`). The animation tables are a small "glob"
// map (the sample disc's run goes through the object data's own tables, tests/gamehost). The events' tests
// (events/) add the animation events on top of this fixture.
#pragma once

#include "../../support/kin_double.h"
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../../support/anim_player_builders.h"
#include "../support/controlled_person_fixture.h"
#include "anim/e_ranim.h"
#include "animation/animateprimitives.h"
#include "simulator/interpreter/stackframe.h"
#include "simulator/world/worldglobals.h"
#include "stream_test_support.h"

namespace animationtest {

using streamtest::BE;
using streamtest::Bytes;

constexpr u32 kWalk = 0xA11;
constexpr u32 kWave = 0xA12;
constexpr u32 kLate = 0xA13;            // made only once a case says it has loaded
constexpr u32 kTwoArm = animate::kTwoArmCarryAnim;
constexpr u32 kOneArm = 0xA14;

// The "glob" table of the cases: index -> id.
inline const std::map<s32, u32> kGlob = {{1, kWalk}, {2, kWave}, {3, kLate}, {4, kTwoArm}, {5, kOneArm}};
inline u32 Lookup(s32 table, s32 index, WorldObjectImpl*)
{
    if (table != 1)
        return 0;
    const auto found = kGlob.find(index);
    return found == kGlob.end() ? 0 : found->second;
}

// The node's four operand words from its eight bytes.
struct Node {
    s16 index = 0;
    u8  local = 0, subMode = 0, table = 1, flags = 0;
    s8  events = 0, partner = 0;
    void Words(s16 out[4]) const
    {
        out[0] = index;
        out[1] = s16(u16(local) << 8 | subMode);
        out[2] = s16(u16(table) << 8 | flags);
        out[3] = s16(u16(u8(events)) << 8 | u8(partner));
    }
};

// A tree frame with its values behind the header, as the interpreter's arena holds it.
class Frame {
public:
    Frame(u8 arguments, u8 locals) : bytes(StackFrame::SizeOf(arguments, locals) / 8 + 1)
    {
        frame = new (bytes.data()) StackFrame();
        frame->SetCounts(arguments, locals);
        for (u32 i = 0; i < u32(arguments + locals); ++i)
            frame->GetArguments()[i] = -7;
    }
    StackFrame* operator->() { return frame; }
    StackFrame* get() { return frame; }

private:
    std::vector<u64> bytes;
    StackFrame*      frame;
};

struct Marker {
    u32         time;
    u32         type;
    std::string text;
};

// An animation as stored ("ANIM" version 18): no tracks or curves, its markers, `frames` at 60 a second; end
// mode 0 loops, 1 holds at the end.
inline Bytes AnimationBytes(u32 frames, const std::vector<Marker>& markers, u8 endMode = 0)
{
    auto bits = [](f32 f) { return animtest::FloatWord(f); };
    BE payload;
    payload.u32v(frames);
    for (int i = 0; i < 6; ++i)
        payload.u32v(0);                                   // vectors A and B
    payload.u32v(0).u32v(0).u32v(0).u32v(0);               // tracks, word C, constants, curve bits
    payload.u32v(bits(60.0f)).u32v(bits(1.0f)).u32v(0).u8v(0);
    for (int i = 0; i < 4; ++i)
        payload.u32v(0);
    payload.u8v(0).u8v(endMode);                           // byte F, end mode
    payload.u32v(u32(markers.size()));
    for (const Marker& m : markers)
        payload.u32v(m.time).u32v(m.type).text(m.text.c_str());
    payload.u32v(0);                                       // frame events
    BE out;
    out.u32v(18).text("ANIM", false).u32v(0xFFFFFFFFu).u32v(0).u32v(u32(payload.bytes.size()));
    return out.raw(payload.bytes).bytes;
}

// The simulation runs at speed 1, never paused: the controllers' tracks move.
class RunningGlobals : public WorldGlobals {
public:
    u32 IsPaused() const override { return 0; }
    u32 IsPassPending() const override { return 0; }
    u32 IsPassIncomplete() const override { return 0; }
    f32 GetSpeedMultiplier() const override { return 1.0f; }
};

// Controlled people (made by the case, `Controlled`) with the animate primitives and the carry controller.
class AnimatedPeopleTest : public kinanimtest::ControlledPersonTest {
protected:
    void SetUp() override
    {
        ControlledPersonTest::SetUp();
        ERAnim::InstallReader();
        InstallAnimatePrimitives(true);
        animate::SetTableLookup(&Lookup);
        KinAnimController::FillBoneMasks();
    }
    void TearDown() override
    {
        animate::SetTableLookup(nullptr);
        InstallAnimatePrimitives(false);
        // The players let go of what they play before the animations read for the case go.
        for (Person* person : persons)
            person->GetKin()->GetAnimPlayer()->FreeAll();
        for (ERAnim* anim : read) {
            anim->Unregister();
            anim->Destroy();
        }
        read.clear();
        ControlledPersonTest::TearDown();
    }

    ERAnim* MakeAnim(u32 id) { return made->Played(id, kBones, 1); }   // holds at its end

    // The animation the set's reader makes of its stored bytes, resident under the id.
    ERAnim* Read(u32 id, u32 frames, const std::vector<Marker>& markers, u8 endMode = 0)
    {
        const Bytes bytes = AnimationBytes(frames, markers, endMode);
        streamtest::ByteStream stream(bytes);
        ERAnim* anim = EStorableCast<ERAnim>(gAnimationSet.Create(&stream, u32(bytes.size()), id));
        EXPECT_NE(anim, nullptr);
        if (anim) {
            gAnimationSet.AddResource(anim, id);
            read.push_back(anim);
        }
        return anim;
    }

    // The animate primitive (tree primitive 44) run by a person for a node.
    static s64 Animate(Person* person, const Node& node, StackFrame* frame)
    {
        s16 words[4];
        node.Words(words);
        return person->ExecutePrimitive(frame, 44, words);
    }
    // The player's tracks run past the end of what they play.
    static void RunToTheEnd(EAnimPlayer* player)
    {
        animtest::SetFrame(101, 5.0f);
        EVector3 position{}, rotation{};
        player->Update(&position, &rotation, EVector3{1.0f, 1.0f, 1.0f});
        animtest::SetFrame(102);
    }

    std::vector<ERAnim*> read;
};

// One controlled person, ready, with the glob table's animations made.
class PersonAnimationTest : public AnimatedPeopleTest {
protected:
    void SetUp() override
    {
        AnimatedPeopleTest::SetUp();
        for (u32 id : {kWalk, kWave, kTwoArm, kOneArm})
            MakeAnim(id);
        c = Controlled();
        ASSERT_NE(c, nullptr);
        static_cast<KinDouble*>(persons[0]->GetKin())->ready = true;
    }

    EAnimPlayer* Player() { return c->GetInstance()->GetAnimPlayer(); }
    s64 Animate(const Node& node, StackFrame* frame) { return AnimatedPeopleTest::Animate(persons[0], node, frame); }
    s64 IdleAnimate(const Node& node, StackFrame* frame)
    {
        s16 words[4];
        node.Words(words);
        return c->IdleAnimate(frame, words);
    }
    void RunToTheEnd() { AnimatedPeopleTest::RunToTheEnd(Player()); }
    s16 ErrorCode() { return persons[0]->GetErrorCode(); }

    KinAnimController* c = nullptr;
};

} // namespace animationtest
