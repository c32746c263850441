/*
 * Checks that a failed behaviour tree is handled in two steps. RaiseError records the code, sets
 * the global and the object's flags and tells the module, but writes nothing. ReportTreeAssert,
 * called later, builds one line from the object's names and its top frame, clears flag 0x100 and
 * restarts the object. It needs both the flag and a code: without the flag it does nothing, and
 * without a code it just clears the flag. The fixture's captures record the module calls and the
 * lines.
 */
#include <gtest/gtest.h>

#include <string>

#include "../../support/tree_source_fixture.h"
#include "../../support/tree_test_object.h"
#include "simulator/interpreter/treeerrors.h"

namespace treeerrors_test {

using treetest::AssertCapture;
using treetest::ModuleHooksCapture;
using treetest::TestTreeObject;

class TreeErrorsTest : public treetest::TreeSourceFixture {
protected:
    // Puts a frame on the object's stack as a failed tree leaves it.
    StackFrame* PushFrame(TestTreeObject& object, s32 tree, s16 node, s16 stackObject, TreeSource* source)
    {
        StackFrame header;
        header.SetTreeId(tree);
        header.SetNode(node);
        header.SetStackObject(stackObject);
        header.SetTreeSource(source);
        return object.GetStack().Push(header, nullptr, 0);
    }

    ModuleHooksCapture module;
    AssertCapture lines;
};

TEST_F(TreeErrorsTest, AnErrorMarksTheObjectAndAsksTheModuleForItsFlagFour)
{
    TestTreeObject object;
    object.id = 23;
    object.flags = 0x3;
    // The flag is global and may still be set by an earlier test, so it is cleared before the
    // check below can mean anything.
    TreeErrorFlag = 0;
    object.RaiseError(1102);
    EXPECT_EQ(object.GetErrorCode(), 1102);
    EXPECT_EQ(TreeErrorFlag, 1u);
    // 0x100 is added to the flags already set: 0x3 becomes 0x103.
    EXPECT_EQ(object.flags, 0x103u);
    ASSERT_EQ(module.flagCalls().size(), 1u);
    EXPECT_EQ(module.flagCalls()[0].id, 23);
    EXPECT_EQ(module.flagCalls()[0].flag, 4u);
    EXPECT_TRUE(module.flagCalls()[0].on);
    EXPECT_TRUE(lines.lines().empty()) << "the assertion waits for the object's next turn";
    EXPECT_TRUE(object.restarts.empty());
}

TEST_F(TreeErrorsTest, TheAssertionNamesObjectStackObjectTreeAndNodeThenRestartsTheObject)
{
    TestTreeObject object;
    TreeSource* source = LoadTrees({});
    ASSERT_NE(source, nullptr);
    const std::string typeName = Type()->GetName();
    // An empty name would let the line below match even if the type were left out of it.
    ASSERT_FALSE(typeName.empty());
    object.displayName = "Chair";
    object.debugName = "chair 7";
    object.others[9] = "sink 9";
    PushFrame(object, 300, 1, 2, source);
    StackFrame* top = PushFrame(object, 4100, 17, 9, source);
    // The line prints the whole tree word as a signed number, flag included: 4100 + 32768 = 36868,
    // which reads as 36868 - 65536 = -28668. The frame below holds other values, so the line also
    // proves that the top frame is used.
    top->SetFlag(true);
    object.RaiseError(1101);

    object.ReportTreeAssert();
    ASSERT_EQ(lines.lines().size(), 1u);
    EXPECT_EQ(lines.lines()[0],
              "TREEASSERT:Chair this=\"chair 7\", obj=\"sink 9\" TreeID=-28668,NodeID=17, from behavior=" + typeName);
    EXPECT_FALSE(object.TestFlags(0x100));
    ASSERT_EQ(module.restarts().size(), 1u);
    EXPECT_EQ(module.restarts()[0], &object);
    EXPECT_EQ(object.restarts, std::vector<s32>{0});
    EXPECT_EQ(object.GetFrameCount(), 0) << "restarted without a main tree: the stack is empty";
}

TEST_F(TreeErrorsTest, TheLineShowsQuestionMarksForWhatIsMissingAndTakesNamesAsPlainText)
{
    struct Case {
        const char* what;
        bool        frame;
        s16         stackObject;
        const char* display;
        const char* debug;
        const char* expected;
    } cases[] = {
        {"no frames", false, 0, "", "lamp", "TREEASSERT: this=\"lamp\", obj=\"?\" TreeID=?,?"},
        {"unknown stack object, no source", true, 44, "", "lamp",
         "TREEASSERT: this=\"lamp\", obj=\"?\" TreeID=300,NodeID=0, from behavior="},
        {"format characters", false, 0, "%s%n", "%d %x", "TREEASSERT:%s%n this=\"%d %x\", obj=\"?\" TreeID=?,?"},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case keeps the count of one line to that case alone.
        AssertCapture capture;
        TestTreeObject object;
        // Names must be passed as arguments, not become part of a format string, or `%s%n` would
        // be read as conversions.
        object.displayName = c.display;
        object.debugName = c.debug;
        if (c.frame)
            PushFrame(object, 300, 0, c.stackObject, nullptr);
        object.RaiseError(5);
        object.ReportTreeAssert();
        ASSERT_EQ(capture.lines().size(), 1u) << c.what;
        EXPECT_EQ(capture.lines()[0], c.expected) << c.what;
    }
}

TEST_F(TreeErrorsTest, ALongNameIsCutToTheLineBuffer)
{
    TestTreeObject object;
    object.debugName = std::string(400, 'x');
    object.RaiseError(5);
    object.ReportTreeAssert();
    ASSERT_EQ(lines.lines().size(), 1u);
    // 255 characters and the terminator fill a buffer of 256.
    EXPECT_EQ(lines.lines()[0].size(), 255u);
    EXPECT_EQ(lines.lines()[0].rfind("TREEASSERT: this=\"xxx", 0), 0u);
}

TEST_F(TreeErrorsTest, AnAssertionAfterTheCodeWasClearedOnlyClearsTheFlag)
{
    TestTreeObject object;
    PushFrame(object, 300, 0, 0, LoadTrees({}));
    object.RaiseError(1100);
    object.ClearErrorCode();
    object.ReportTreeAssert();
    EXPECT_FALSE(object.TestFlags(0x100));
    EXPECT_TRUE(lines.lines().empty());
    EXPECT_TRUE(module.restarts().empty());
    EXPECT_TRUE(object.restarts.empty());
    // The frame is still there, since no restart took place.
    EXPECT_EQ(object.GetFrameCount(), 1);

    // Without the flag (never reported) nothing happens even with a code.
    TestTreeObject unreported;
    // Sets the code alone, without the flag that RaiseError would add.
    unreported.SetErrorCode(7);
    unreported.ReportTreeAssert();
    EXPECT_TRUE(lines.lines().empty());
    EXPECT_EQ(unreported.GetErrorCode(), 7);
    EXPECT_TRUE(unreported.restarts.empty());
}

} // namespace treeerrors_test
