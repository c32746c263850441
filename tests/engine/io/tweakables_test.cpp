// Tweakables: bound variables read from a settings file, and the periodic poll.
#include <gtest/gtest.h>

#include <string>

#include "heap_test_support.h"
#include "io/e_tweakables.h"
#include "stream_test_support.h"
#include "threads/e_frameclock.h"

using namespace streamtest;

namespace tweakables_test {

// Fixture that binds local variables to keys of tune.ini. A test names the file, adds bindings,
// and then calls Reload or Poll, which write through the stored addresses. The bindings object is
// a fixture member and outlives those locals, so nothing may reload once a test body has ended.
class Tweakables : public testing::Test {
protected:
    void SetUp() override
    {
        heaptest::GiveMainHeap();
        std::string text = "speed=2.5\nlives=300\ncount=-4\nname=Bob\n";
        disc.Put("tune.ini", Bytes(text.begin(), text.end()));
        ASSERT_EQ(gFileSystem.Init(kStreamKeyUnset), 1);
        // Poll advances its timer by this static frame time, so the test sets it rather than
        // depending on a real clock.
        EFrameClock::sFrameTime = 0.02f;
    }

    ScratchDisc  disc;
    ETweakables  tweaks;
};

// The type passed to Add must match the variable, since Reload writes through its address by that
// type. Keys ignore case, so "SPEED" finds "speed". For the 8-bit variable 300 becomes 300 - 256 =
// 44. A missing number keeps its value, while a missing string becomes empty.
TEST_F(Tweakables, ReloadReadsEveryBindingWithItsCurrentValueAsDefault)
{
    f32 speed = 1.0f;
    u8 lives = 3;
    s32 count = 0;
    s32 untouched = 42;
    EString name("Ann");
    EString nickname("Nick");
    tweaks.SetFile("tune.ini");
    tweaks.Add(&speed, "SPEED", ETweakables::kF32);
    tweaks.Add(&lives, "lives", ETweakables::kU8);
    tweaks.Add(&count, "count", ETweakables::kS32);
    tweaks.Add(&untouched, "absent", ETweakables::kS32);
    tweaks.Add(&name, "name", ETweakables::kString);
    tweaks.Add(&nickname, "nick", ETweakables::kString);
    EXPECT_EQ(tweaks.GetCount(), 6u);
    tweaks.Reload();
    EXPECT_FLOAT_EQ(speed, 2.5f);
    EXPECT_EQ(lives, 44) << "300 truncated to 8 bits";
    EXPECT_EQ(count, -4);
    EXPECT_EQ(untouched, 42);
    EXPECT_STREQ(name.CStr(), "Bob");
    EXPECT_STREQ(nickname.CStr(), "") << "a string is read without a default";
}

// Unlike a missing key in a file that opens, a missing file does not empty the string either: no
// binding is touched.
TEST_F(Tweakables, AFileThatCannotBeOpenedLeavesEveryVariableAlone)
{
    s32 value = 9;
    EString text("kept");
    tweaks.SetFile("missing.ini");
    tweaks.Add(&value, "count", ETweakables::kS32);
    tweaks.Add(&text, "name", ETweakables::kString);
    tweaks.Reload();
    EXPECT_EQ(value, 9);
    EXPECT_STREQ(text.CStr(), "kept");
}

TEST_F(Tweakables, PollReloadsOnlyAfterMoreThanThePeriod)
{
    s32 count = 0;
    EXPECT_EQ(tweaks.Poll(), 0) << "dormant without a file";
    tweaks.SetFile("tune.ini");
    tweaks.Add(&count, "count", ETweakables::kS32);
    // One hundred frames of 0.02 add up to 2 seconds. None of it carries over once a period is
    // set, or the first Poll below would reload at once.
    for (int frame = 0; frame < 100; ++frame)
        EXPECT_EQ(tweaks.Poll(), 0) << "a period of 0 never reloads";
    EXPECT_EQ(count, 0);

    tweaks.SetPeriod(0.05f);
    EXPECT_EQ(tweaks.Poll(), 0);   // 0.02
    EXPECT_EQ(tweaks.Poll(), 0);   // 0.04
    EXPECT_EQ(tweaks.Poll(), 1);   // 0.06 > 0.05
    EXPECT_EQ(count, -4);
    // Cleared so that a reload one frame later would show as -4.
    count = 0;
    EXPECT_EQ(tweaks.Poll(), 0) << "the timer starts again from 0";
    EXPECT_EQ(count, 0);
}

// Bindings are removed by the variable's address, not by key: both bindings of a go, and b keeps
// its own binding to the same "count".
TEST_F(Tweakables, NamingAFileAgainDropsTheBindings)
{
    s32 a = 0, b = 0;
    tweaks.SetFile("tune.ini");
    tweaks.Add(&a, "count", ETweakables::kS32);
    tweaks.Add(&b, "count", ETweakables::kS32);
    tweaks.Add(&a, "lives", ETweakables::kS32);
    tweaks.Remove(&a);
    EXPECT_EQ(tweaks.GetCount(), 1u) << "every binding of the variable goes";
    tweaks.Reload();
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, -4);

    // Even the same name drops the bindings, so SetFile has to come before the Add calls.
    tweaks.SetFile("tune.ini");
    EXPECT_EQ(tweaks.GetCount(), 0u);
    EXPECT_STREQ(tweaks.GetFile().CStr(), "tune.ini");
}

} // namespace tweakables_test
