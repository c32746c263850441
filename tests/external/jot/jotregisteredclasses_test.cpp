// The class set-up of new sprites: their own prototype object, and for a character exported under a name that
// Object.registerClass registered, the class's prototype, the first frame before the constructor, the
// constructor flag only while it runs, the handlers the class defines joining the event mask (a key handler
// the input set), and an inherited onEnterFrame that leaves no cells behind over a hundred frames. The movies
// are written in the movie source and loaded as the host serves them; the scripts run through the interpreter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Jot.h"
#include "JotActionInterpreter.h"
#include "JotAnimation.h"
#include "JotCIH.h"
#include "JotCharacterInst.h"
#include "JotCollector.h"
#include "JotDisplayList.h"
#include "JotMemoryPool.h"
#include "JotNativeHash.h"
#include "JotNativeString.h"
#include "JotObject/JotBuiltinObjects.h"
#include "JotObject/JotObject.h"
#include "JotPrimitive.h"
#include "JotString.h"
#include "JotValue.h"
#include "jot_serving_host.h"
#include "jot_test_host.h"

namespace jotregisteredclasses_test {

// What the constructor's mark (opcode 0x02, which no action uses) saw of the instance it runs on.
struct Seen {
    bool constructorFlag;
    bool extendsFlag;
    s32  frame;
    bool childPlaced;
};
std::vector<Seen>& Marks()
{
    static std::vector<Seen> marks;
    return marks;
}
u32& FrameCalls()
{
    static u32 calls;
    return calls;
}

void Mark(JotActionInterpreter& interpreter, JotActionInterpreter::LocalContextT&)
{
    JotValue* top = interpreter.ThisStack().Top();
    if (!top || !top->IsInstance())
        return;
    JotCIH* instance = static_cast<JotCIH*>(top);
    const JotTimelineInst* data = static_cast<const JotTimelineInst*>(instance->Data());
    Marks().push_back({(instance->Flags() & kJotFlagConstructor) != 0, instance->GetExtendsFlag() != 0,
                       data ? data->currentFrame : -2, data && data->list.State()->First() != nullptr});
}

void CountFrame(JotActionInterpreter&, JotActionInterpreter::LocalContextT&) { ++FrameCalls(); }

JotTimelineInst* Timeline(JotCIH* instance) { return static_cast<JotTimelineInst*>(instance->Data()); }

JotCIH* Child(JotValue* parent, const char* name)
{
    JotValue* value = parent->GetNativeHash()->Lookup(JotNativeString(name));
    return value && value->IsInstance() ? static_cast<JotCIH*>(value) : nullptr;
}

class RegisteredClasses : public jottest::PlayerTest {
protected:
    void SetUp() override
    {
        jottest::PlayerTest::SetUp();
        jotserve::Install();
        Marks().clear();
        FrameCalls() = 0;
        JotActionInterpreter::SetHandler(0x02, Mark);
        JotActionInterpreter::SetHandler(0x03, CountFrame);
    }
    void TearDown() override
    {
        JotActionInterpreter::SetHandler(0x02, nullptr);
        JotActionInterpreter::SetHandler(0x03, nullptr);
        jottest::PlayerTest::TearDown();
    }

    // A frame of the root: its actions, then the queue. The root stops on its second frame.
    void Frame()
    {
        root->Tick();
        JotGetPlayerObject()->RunActionQueue();
        gJotTempList->Flush();
    }

    JotCIH* root = nullptr;
};

// "clip" (its one frame places a box) is exported as "Clip"; the root's first frame defines Ctor, whose
// body is `classBody`, with `prototypeLines` run after it, registers it under `registered` and places the
// clip on its second frame.
std::string Movie(const char* registered, const std::string& classBody, const std::string& prototypeLines)
{
    return "shape box\n  fill 0xFF00FF00 0 0 10 0 10 10\nend\n"
           "sprite clip\n  frame\n    place 1 box\n  end\nend\n"
           "movie\n  frame\n    actions\n"
           "      function Ctor\n" + classBody + "      endfunction\n" + prototypeLines +
           "      push \"Ctor\"\n      getVariable\n      push \"" + registered + "\" 2 \"Object\"\n      getVariable\n"
           "      push \"registerClass\"\n      callMethod\n      pop\n"
           "    end\n  end\n  frame\n    place 1 clip name c\n    actions\n      stop\n    end\n  end\nend\n"
           "export Clip clip\n";
}

// Ctor.prototype.NAME = function () { BODY }
std::string PrototypeHandler(const char* name, const char* body)
{
    return std::string("      push \"Ctor\"\n      getVariable\n      push \"prototype\"\n      getMember\n") +
           "      push \"" + name + "\"\n      function \"\"\n" + body + "      endfunction\n      setMember\n";
}

TEST_F(RegisteredClasses, TheConstructorRunsAfterTheFirstFrameWithTheConstructorFlagSetOnlyMeanwhile)
{
    jotserve::ServeSource("root", Movie("Clip", "        op 0x02\n", ""));
    root = jotserve::LoadLevel("root");
    JotGetPlayerObject()->RunActionQueue();
    ASSERT_TRUE(Marks().empty());
    Frame();   // places the clip
    JotCIH* clip = Child(root, "c");
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ(Marks().size(), 1u);
    EXPECT_TRUE(Marks()[0].constructorFlag);
    EXPECT_TRUE(Marks()[0].extendsFlag);
    EXPECT_EQ(Marks()[0].frame, 0);            // its first frame ran before the constructor
    EXPECT_TRUE(Marks()[0].childPlaced);
    EXPECT_FALSE(clip->Flags() & kJotFlagConstructor);
    EXPECT_TRUE(clip->GetExtendsFlag());
    // The class's prototype is the clip's __proto__; the clip has a prototype object of its own.
    JotValue* ctor = root->GetNativeHash()->Lookup(JotNativeString("Ctor"));
    ASSERT_NE(ctor, nullptr);
    EXPECT_EQ(clip->GetNativeHash()->Get__Proto__(), ctor->GetNativeHash()->GetPrototype());
    EXPECT_NE(clip->GetNativeHash()->GetPrototype(), nullptr);
    EXPECT_EQ(clip->GetNativeHash()->GetPrototype()->GetType(), u32(kJotTypePrototype));
    // The first frame is not run again by the new-instance pass.
    EXPECT_EQ(Timeline(clip)->currentFrame, 0);
    Frame();
    EXPECT_EQ(Marks().size(), 1u);
}

TEST_F(RegisteredClasses, AClipOfAnUnregisteredNameGetsOnlyTheMovieClipPrototype)
{
    jotserve::ServeSource("root", Movie("Other", "        op 0x02\n", ""));
    root = jotserve::LoadLevel("root");
    JotGetPlayerObject()->RunActionQueue();
    Frame();
    JotCIH* clip = Child(root, "c");
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(Marks().empty());
    EXPECT_FALSE(clip->GetExtendsFlag());
    EXPECT_EQ(clip->GetNativeHash()->Get__Proto__(), JotGetMovieClipPrototype());
    EXPECT_NE(clip->GetNativeHash()->GetPrototype(), nullptr);
}

// Handlers the class defines on its prototype count as the clip's: their bits join its event mask, and only
// a key handler puts it into the input set.
TEST_F(RegisteredClasses, HandlersOnTheClassPrototypeJoinTheEventMaskAndAKeyHandlerTheInputSet)
{
    struct Case {
        const char* handler;
        u32         bit;
        bool        input;
    };
    const Case cases[] = {
        {"onEnterFrame", 0x2, false}, {"onKeyDown", 0x40, true}, {"onKeyUp", 0x80, true},
        {"onData", 0x100, false},     {"onMouseDown", 0, false},   // no handler-table entry
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handler);
        // A movie of its own name per case: the loader keeps a loaded movie's record by its name.
        const std::string name = std::string("root-") + c.handler;
        jotserve::ServeSource(name, Movie("Clip", "", PrototypeHandler(c.handler, "        op 0x03\n")));
        root = jotserve::LoadLevel(name);
        JotGetPlayerObject()->RunActionQueue();
        Frame();
        JotCIH* clip = Child(root, "c");
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->GetNativeHash()->EventMask(), c.bit);
        EXPECT_EQ(JotGetPlayerObject()->InputSet().Contains(clip), c.input);
    }
}

// The prototype's onEnterFrame runs each frame as the clip's own clone, which goes with its queue entry: after
// a hundred frames a collection leaves as many live cells as after the first ten.
TEST_F(RegisteredClasses, AnOnEnterFrameOnTheClassPrototypeLeavesNoCellsBehindOverAHundredFrames)
{
    jotserve::ServeSource("root", Movie("Clip", "", PrototypeHandler("onEnterFrame", "        op 0x03\n")));
    root = jotserve::LoadLevel("root");
    JotGetPlayerObject()->RunActionQueue();
    Frame();
    ASSERT_NE(Child(root, "c"), nullptr);
    for (int i = 0; i < 10; ++i)
        Frame();
    JotCollectGarbage();
    const u32 cells = gJotValuePool->LiveBlocks();
    const u32 calls = FrameCalls();
    for (int i = 0; i < 90; ++i)
        Frame();
    JotCollectGarbage();
    EXPECT_EQ(FrameCalls(), calls + 90);
    EXPECT_EQ(gJotValuePool->LiveBlocks(), cells);
}

// A clip that a script made empty never runs a class set-up, whatever its record says.
TEST_F(RegisteredClasses, AnEmptyClipGetsNoSetUp)
{
    jotserve::ServeSource("root", "movie\n  frame\n  end\nend\n");
    root = jotserve::LoadLevel("root");
    JotValue* method = JotCharacterInst::MethodValue(116);   // createEmptyMovieClip
    ASSERT_NE(method, nullptr);
    JotValue* args[] = {JotInteger::Create(3), JotString::Create(JotNativeString("e"))};
    for (JotValue* a : args)
        a->AddRef(JOT_HERE);
    JotNativeCallArgs saved = gJotNativeArgs;
    gJotNativeArgs.top = &args[1];
    gJotNativeArgs.count = 2;
    JotValue* made = static_cast<JotNativeFunction*>(method)->Function()(root, 2);
    gJotNativeArgs = saved;
    for (JotValue* a : args)
        a->Release(JOT_HERE);
    ASSERT_NE(made, nullptr);
    JotCIH* e = static_cast<JotCIH*>(made);
    EXPECT_EQ(Timeline(e)->createdEmpty, 1u);
    EXPECT_EQ(e->GetNativeHash()->GetPrototype(), nullptr);
    EXPECT_EQ(e->GetNativeHash()->Get__Proto__(), JotGetMovieClipPrototype());
}

}   // namespace jotregisteredclasses_test
