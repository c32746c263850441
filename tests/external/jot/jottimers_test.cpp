// Interval timers: ids by the first free slot, a full table answering its size, the saved arguments, the
// per-frame step (a timer fires once its time left drops below 0 and moves on by its period, at most once a
// frame), the clearing of a timer that cannot be called, and what the collector and the player's end see.
#include "JotTimers.h"

#include <gtest/gtest.h>

#include <vector>

#include "Jot.h"
#include "JotAnimation.h"
#include "JotCollector.h"
#include "JotObject/JotObject.h"
#include "JotPrimitive.h"
#include "jot_test_host.h"

namespace jottimers_test {

struct Call {
    JotValue*              function;
    JotValue*              target;
    std::vector<JotValue*> arguments;
};
std::vector<Call>& Calls()
{
    static std::vector<Call> calls;
    return calls;
}
void Record(JotValue* function, JotValue* target, JotValue* const* arguments, u32 count)
{
    Calls().push_back({function, target, std::vector<JotValue*>(arguments, arguments + count)});
}

JotValue* Native(JotValue*, int) { return nullptr; }

class Timers : public jottest::PlayerTest {
protected:
    void SetUp() override
    {
        jottest::PlayerTest::SetUp();
        Calls().clear();
        gJotTimerCall = Record;
        // Locked as the built-in classes lock their natives: a collector root.
        function = JotNativeFunction::Create(Native);
        function->SetLockCount(1);
        function->AddRef(JOT_HERE);
    }
    void TearDown() override
    {
        gJotTimerCall = nullptr;
        if (function)
            function->Release(JOT_HERE);
        jottest::PlayerTest::TearDown();
    }
    JotTimerTable& Table() { return JotGetPlayerObject()->Timers(); }

    JotNativeFunction* function = nullptr;
};

TEST_F(Timers, IdsAreTheFirstFreeSlotsAndAFullTableAnswersItsSize)
{
    EXPECT_EQ(Table().Capacity(), u32(JotGetParams().word[kJotParamIntervalTimers]));
    EXPECT_EQ(Table().Set(function, nullptr, 100, nullptr, 0), 0u);
    EXPECT_EQ(Table().Set(function, nullptr, 100, nullptr, 0), 1u);
    Table().Clear(0);
    EXPECT_EQ(Table().ActiveCount(), 1u);
    EXPECT_EQ(Table().Set(function, nullptr, 50, nullptr, 0), 0u);
    // A free slot and an id past the table are left alone.
    Table().Clear(5);
    Table().Clear(Table().Capacity());
    EXPECT_EQ(Table().ActiveCount(), 2u);
    while (Table().ActiveCount() < Table().Capacity())
        Table().Set(function, nullptr, 10, nullptr, 0);
    EXPECT_EQ(Table().Set(function, nullptr, 10, nullptr, 0), Table().Capacity());
    EXPECT_EQ(Table().ActiveCount(), Table().Capacity());
    EXPECT_EQ(function->GetRefCount(), 1u + Table().Capacity());
    Table().ClearAll();
    EXPECT_EQ(function->GetRefCount(), 1u);
}

TEST_F(Timers, ATimerKeepsItsPeriodAndItsArgumentsFirstFirst)
{
    JotValue* a = JotInteger::Create(1);
    JotValue* b = JotInteger::Create(2);
    JotValue* const arguments[2] = {a, b};
    const u32 id = Table().Set(function, nullptr, 100, arguments, 2);
    const JotTimerEntry* entry = Table().Entry(id);
    EXPECT_EQ(entry->period, 100.0f);
    EXPECT_EQ(entry->timeLeft, 100.0f);
    ASSERT_EQ(entry->savedCount, 2u);
    EXPECT_EQ(entry->saved[0], a);
    EXPECT_EQ(entry->saved[1], b);
    EXPECT_EQ(a->GetRefCount(), 1u);
    EXPECT_EQ(entry->thisObject, JotUndefined());

    // More than six keep the first six.
    std::vector<JotValue*> many;
    for (int i = 0; i < 8; ++i)
        many.push_back(JotInteger::Create(i));
    const JotTimerEntry* full = Table().Entry(Table().Set(function, nullptr, 5, many.data(), 8));
    ASSERT_EQ(full->savedCount, 6u);
    EXPECT_EQ(full->saved[5], many[5]);
    EXPECT_EQ(many[6]->GetRefCount(), 0u);
    Table().ClearAll();
    EXPECT_EQ(a->GetRefCount(), 0u);
}

TEST_F(Timers, ATimerOf100MsFiresOnTheFourthFrameOf33Ms)
{
    JotObject* object = JotObject::Create();
    object->AddRef(JOT_HERE);
    JotValue* argument = JotInteger::Create(7);
    JotValue* const arguments[1] = {argument};
    const u32 id = Table().Set(function, object, 100, arguments, 1);
    for (int frame = 1; frame <= 3; ++frame)
        JotGetPlayerObject()->tickIntervalTimers(33);
    EXPECT_TRUE(Calls().empty());
    JotGetPlayerObject()->tickIntervalTimers(33);
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].function, function);
    EXPECT_EQ(Calls()[0].target, object);
    EXPECT_EQ(Calls()[0].arguments, (std::vector<JotValue*>{argument}));
    EXPECT_FLOAT_EQ(Table().Entry(id)->timeLeft, 68.0f);

    // A late frame fires it once; the time left stays negative and it fires again the next frame.
    Calls().clear();
    JotGetPlayerObject()->tickIntervalTimers(300);
    EXPECT_EQ(Calls().size(), 1u);
    EXPECT_FLOAT_EQ(Table().Entry(id)->timeLeft, -132.0f);
    JotGetPlayerObject()->tickIntervalTimers(1);
    EXPECT_EQ(Calls().size(), 2u);
    EXPECT_FLOAT_EQ(Table().Entry(id)->timeLeft, -33.0f);
    Table().Clear(id);
    object->Release(JOT_HERE);
}

TEST_F(Timers, ADueTimerThatCannotBeCalledIsCleared)
{
    JotObject* notAFunction = JotObject::Create();
    notAFunction->AddRef(JOT_HERE);
    const u32 id = Table().Set(notAFunction, nullptr, 10, nullptr, 0);
    const u32 kept = Table().Set(function, nullptr, 10, nullptr, 0);
    JotGetPlayerObject()->tickIntervalTimers(5);
    EXPECT_EQ(Table().Entry(id)->inUse, 1u);   // not due yet
    JotGetPlayerObject()->tickIntervalTimers(6);
    EXPECT_EQ(Table().Entry(id)->inUse, 0u);
    EXPECT_EQ(notAFunction->GetRefCount(), 1u);
    EXPECT_EQ(Table().Entry(kept)->inUse, 1u);
    EXPECT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Table().ActiveCount(), 1u);
    notAFunction->Release(JOT_HERE);
}

TEST_F(Timers, TimerFunctionsAndArgumentsSurviveACollectionAndGoWithThePlayer)
{
    // A function and an argument that only the timer holds.
    JotObject* argument = JotObject::Create();
    JotValue* const arguments[1] = {argument};
    JotNativeFunction* only = JotNativeFunction::Create(Native);
    Table().Set(only, nullptr, 10, arguments, 1);
    JotCollectGarbage();
    EXPECT_TRUE(only->IsDefined());
    EXPECT_EQ(argument->GetRefCount(), 1u);
    // The player's shutdown in the fixture's teardown releases both, and every block comes back.
}

}   // namespace jottimers_test
