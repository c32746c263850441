// Objects running real trees in the running world: the scheduler's handling of a tree error (the mark, the
// assertion at the object's next turn, the main tree again) and the wake-up of an idle frame.
#include <gtest/gtest.h>

#include <string>

#include "../../support/recording_object.h"
#include "../../support/tree_module_fixture.h"
#include "../../support/tree_test_object.h"
#include "simulator/interpreter/treelookup.h"
#include "simulator/world/objectmodule.h"
#include "simulator/world/worldglobals.h"
#include "simulator/objects/worldobjectimpl.h"

namespace treeobjects_test {

using treetest::Node;
using treetest::Tree;

constexpr u16 kIdle = 0;
constexpr u16 kStep = 9;
constexpr s16 kMain = 4096;

class TreeObjectsTest : public treetest::TreeModuleFixture {
protected:

    // An object of the fixture's type under the id, scheduled, with its main tree pushed.
    RecordingObject* Place(s16 id, TreeSource* source, s16 tree, s16 node = 0)
    {
        RecordingObject* object = new RecordingObject(Type(), &module);
        EXPECT_EQ(module.AddObject(object, id, 1), id);
        module.SetIdFlags(id, 1, 1);
        module.SetSleepTicks(id, 0);
        object->mainTreeSource = source;
        object->mainTree = tree;
        object->ResetToTree(source, tree);
        object->GetTopFrame()->SetNode(node);
        return object;
    }
};

TEST_F(TreeObjectsTest, AFailedTreeIsAssertedAtTheObjectsNextTurnAndThenItsMainTreeRunsAgain)
{
    TreeSource* source = LoadTrees({{kMain, {Node(kStep, 253, 0)}}});
    ASSERT_NE(source, nullptr);
    WorldGlobals* globals = WorldGlobals::New();
    RecordingObject* object = Place(1, source, kMain);
    RecordingObject* other = Place(2, source, kMain);
    // The first primitive takes branch 253; from then on primitives yield.
    object->onPrimitive = [](RecordingObject& self, StackFrame*, s16, const s16*) -> s64 {
        return self.primitivesRun.size() == 1 ? TreeRunner::kResultTrue : TreeRunner::kResultYield;
    };
    other->onPrimitive = [](RecordingObject&, StackFrame*, s16, const s16*) -> s64 { return TreeRunner::kResultYield; };
    treetest::AssertCapture lines;

    // The failing tick stops the pass at the object; the assertion waits for its next turn.
    EXPECT_EQ(globals->RunObjects(), 0u);
    EXPECT_EQ(object->GetErrorCode(), 1100);
    EXPECT_TRUE(object->TestFlags(0x100));
    EXPECT_EQ(module.TestIdFlags(1, 4), 1u);
    EXPECT_TRUE(lines.lines().empty());
    EXPECT_TRUE(other->primitivesRun.empty());
    EXPECT_EQ(globals->GetPassCursor(), 1u);

    // Its next turn: the assertion, the restart on the main tree, and the pass ends there again.
    EXPECT_EQ(globals->RunObjects(), 0u);
    EXPECT_EQ(object->treeAssertReports, 1u);
    ASSERT_EQ(lines.lines().size(), 1u);
    EXPECT_EQ(lines.lines()[0], std::string("TREEASSERT: this=\"object 1\", obj=\"?\" TreeID=4096,NodeID=0, from behavior=") +
                                    Type()->GetName());
    EXPECT_EQ(object->restarts, std::vector<s32>{0});
    EXPECT_EQ(object->GetErrorCode(), 0);
    EXPECT_FALSE(object->TestFlags(0x100));
    EXPECT_EQ(object->GetFrameCount(), 1);
    EXPECT_EQ(object->primitivesRun.size(), 1u);
    EXPECT_TRUE(other->primitivesRun.empty());

    // The turn after: the mark goes, the main tree runs again and the pass reaches the next object.
    EXPECT_EQ(globals->RunObjects(), 1u);
    EXPECT_EQ(module.TestIdFlags(1, 4), 0u);
    EXPECT_EQ(object->primitivesRun.size(), 2u);
    EXPECT_EQ(other->primitivesRun.size(), 1u);
    EXPECT_EQ(object->treeAssertReports, 1u);
    EXPECT_EQ(globals->GetPassCursor(), 0u);
    delete globals;
}

TEST_F(TreeObjectsTest, WakingAnIdleObjectHandsItsCountToTheIdleFrame)
{
    TreeSource* source =
        LoadTrees({Tree(kMain, {Node(kIdle), Node(kStep), Node(0x8000)}).Arguments(2), {4097, {Node(kIdle)}}});
    ASSERT_NE(source, nullptr);
    WorldObjectImpl* idle = Place(1, source, kMain, 0);
    WorldObjectImpl* busy = Place(2, source, kMain, 1);
    WorldObjectImpl* flagged = Place(3, source, kMain, 2);     // kIdle with the high bit set
    WorldObjectImpl* bare = Place(4, source, 4097, 0);         // an idle tree without arguments
    for (s16 id = 1; id <= 4; ++id) {
        module.SetSleepTicks(id, 7);
        module.WakeObject(id);
        EXPECT_EQ(module.GetSleepTicks(id), -2) << id;
    }
    EXPECT_EQ(idle->GetTopFrame()->GetArguments()[0], 7);
    EXPECT_EQ(busy->GetTopFrame()->GetArguments()[0], 0);
    EXPECT_EQ(flagged->GetTopFrame()->GetArguments()[0], 7) << "the opcode is the low 15 bits";
    EXPECT_EQ(bare->GetTopFrame()->GetArgumentCount(), 0);

    // A counter already handed over (-1) is not written into the frame.
    idle->GetTopFrame()->GetArguments()[0] = 4;
    module.SetSleepTicks(1, -1);
    module.WakeObject(1);
    EXPECT_EQ(idle->GetTopFrame()->GetArguments()[0], 4);
    EXPECT_EQ(module.GetSleepTicks(1), -2);
}

} // namespace treeobjects_test
