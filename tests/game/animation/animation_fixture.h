// A person of the simulation with the character code's animation controller, the animate primitives and the
// carry and attention controller installed, and a drawn character whose animation player plays a 58-bone
// skeleton; the animations of the cases are in the animations set, and the animation tables are a small
// "glob" map (the sample disc's run goes through the object data's own tables, tests/gamehost).
#pragma once

#include "../../support/kin_double.h"
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "../support/controlled_person_fixture.h"
#include "animation/animateprimitives.h"
#include "simulator/interpreter/stackframe.h"

namespace animationtest {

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

class PersonAnimationTest : public kinanimtest::ControlledPersonTest {
protected:
    void SetUp() override
    {
        ControlledPersonTest::SetUp();
        for (u32 id : {kWalk, kWave, kTwoArm, kOneArm})
            MakeAnim(id);
        InstallAnimatePrimitives(true);
        animate::SetTableLookup(&Lookup);
        KinAnimController::FillBoneMasks();
        c = Controlled();
        ASSERT_NE(c, nullptr);
        static_cast<KinDouble*>(persons[0]->GetKin())->ready = true;
    }
    void TearDown() override
    {
        animate::SetTableLookup(nullptr);
        InstallAnimatePrimitives(false);
        ControlledPersonTest::TearDown();
    }

    ERAnim* MakeAnim(u32 id) { return made->Played(id, kBones, 1); }   // holds at its end

    EAnimPlayer* Player() { return c->GetInstance()->GetAnimPlayer(); }
    s64 Animate(const Node& node, StackFrame* frame)
    {
        s16 words[4];
        node.Words(words);
        return persons[0]->ExecutePrimitive(frame, 44, words);
    }
    s64 IdleAnimate(const Node& node, StackFrame* frame)
    {
        s16 words[4];
        node.Words(words);
        return c->IdleAnimate(frame, words);
    }
    // The player's tracks run past the end of what they play.
    void RunToTheEnd()
    {
        animtest::SetFrame(101, 5.0f);
        EVector3 position{}, rotation{};
        Player()->Update(&position, &rotation, EVector3{1.0f, 1.0f, 1.0f});
        animtest::SetFrame(102);
    }
    s16 ErrorCode() { return persons[0]->GetErrorCode(); }

    KinAnimController* c = nullptr;
};

} // namespace animationtest
