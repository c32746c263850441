// The generic object and its trees: the event-tree table of a type read from its file, trees run on request
// by event and by name, and the object's tick with its countdown field and balloons.
#include <gtest/gtest.h>

#include <vector>

#include "../../support/recording_object.h"
#include "../../support/tree_module_fixture.h"
#include "simulator/objects/typeattributes.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/world/objectmodule.h"

namespace worldobject_trees_test {

using treetest::Node;
using treetest::Tree;

constexpr u16 kStep = 9;           // a primitive the recording object answers
constexpr s16 kPasses = 4096;      // returns true after one primitive
constexpr s16 kFails = 4097;       // returns false after one primitive
constexpr s16 kHelper = 4098;

class ObjectTreesTest : public treetest::TreeModuleFixture {
protected:

    // The type's trees; its function table (resource id 1 of its own file) names the events' trees.
    void LoadWithEvents(const std::vector<s16>& events)
    {
        const std::vector<Tree> trees = {{kPasses, {Node(kStep, 254, 255)}, "passes"},
                                         {kFails, {Node(kStep, 255, 254)}, "fails"},
                                         {kHelper, {Node(kStep, 254, 255)}, "helper"}};
        ASSERT_NE(LoadTrees(trees, [&events](objtest::Kins& kins) { kins.sources[0].functions = {{1, events}}; }),
                  nullptr);
    }

    RecordingObject* Place(s16 id)
    {
        RecordingObject* object = new RecordingObject(Type(), &module);
        EXPECT_EQ(module.AddObject(object, id, 1), id);
        // Each primitive records the stack object of the frame it runs in.
        object->onPrimitive = [this](RecordingObject&, StackFrame* frame, s16, const s16*) -> s64 {
            stackObjects.push_back(frame->GetStackObject());
            return TreeRunner::kResultTrue;
        };
        return object;
    }

    std::vector<s16> stackObjects;
};

TEST_F(ObjectTreesTest, TheEventTableOfATypeWithAFunctionTableIsItsFirstList)
{
    LoadWithEvents({kFails, kPasses, 0, kHelper});
    RecordingObject* object = Place(1);
    const struct {
        s32 event;
        s16 tree;
    } cases[] = {{0, kFails}, {1, kPasses}, {2, 0}, {3, kHelper}, {29, 0}, {30, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(object->GetTypeAttribute(c.event), c.tree) << c.event;
    EXPECT_EQ(TypeAttributes(Type()).Get(2), 0) << "a table of the file has no default after-load tree";
}

TEST_F(ObjectTreesTest, AnEventTreeRunsAtOnceWithTheStackObjectAndAnswersItsResult)
{
    LoadWithEvents({kFails, kPasses, 0, kHelper});
    RecordingObject* object = Place(1);
    Place(2);
    const struct {
        s32 event;
        bool result;
        size_t primitives;
    } cases[] = {{1, true, 1}, {0, false, 1}, {2, false, 0}, {31, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        stackObjects.clear();
        EXPECT_EQ(object->RunEventTree(c.event, 2, nullptr), c.result);
        EXPECT_EQ(stackObjects, std::vector<s16>(c.primitives, 2));
        EXPECT_EQ(object->GetFrameCount(), 0) << "an immediate run leaves the stack as it was";
        EXPECT_EQ(object->GetErrorCode(), 0);
    }
}

TEST_F(ObjectTreesTest, NamedTreesRunFromASourceOrTheObjectsOwnType)
{
    LoadWithEvents({});
    RecordingObject* object = Place(1);
    EXPECT_TRUE(object->RunTreeFromSource(Type()->GetTreeSource(), 7, "helper", nullptr));
    EXPECT_EQ(stackObjects, std::vector<s16>{7});
    EXPECT_FALSE(object->RunTreeFromSource(Type()->GetTreeSource(), 7, "fails", nullptr)) << "the tree's own result";
    stackObjects.clear();
    EXPECT_FALSE(object->RunTreeFromSource(Type()->GetTreeSource(), 7, "no such tree", nullptr));
    EXPECT_FALSE(object->RunTreeFromSource(nullptr, 7, "helper", nullptr));
    EXPECT_TRUE(stackObjects.empty()) << "nothing ran";

    EXPECT_TRUE(object->RunOwnTree("passes"));
    EXPECT_EQ(stackObjects, std::vector<s16>{0}) << "the own tree runs without a stack object";
    EXPECT_FALSE(object->RunOwnTree("no such tree"));
}

TEST_F(ObjectTreesTest, ATreeErrorIsReportedOnTheObjectAndItsIdInTheModule)
{
    LoadWithEvents({});
    RecordingObject* object = Place(3);
    object->SetErrorCode(1102);
    object->ReportTreeError(1102);
    EXPECT_TRUE(object->TestFlags(WorldObjectImpl::kFlagTreeError));
    EXPECT_EQ(module.TestIdFlags(3, 4), 1u) << "the scheduler asserts it at the object's next turn";
    EXPECT_FALSE(object->RunOwnTree("passes")) << "no tree runs while the error stands";
}

// A generic object whose balloons a test can add.
class ObjectWithBalloons : public WorldObjectImpl {
public:
    using WorldObjectImpl::WorldObjectImpl;
    // Balloons shown for 10 ticks.
    void AddBalloons(size_t n)
    {
        for (size_t i = 0; i < n; ++i) {
            mBalloons.emplace_back(this);
            mBalloons.back().SetIcon(5);
            mBalloons.back().SetDuration(10);
        }
    }
};

TEST(ObjectTickTest, AYieldingTickCountsField25DownAndTicksEveryBalloonAStoppedOneNeither)
{
    ObjectWithBalloons object;
    object.AddBalloons(2);
    object.SetObjectData(25, 2);
    object.SetWaitFlag(1);   // no frames while waiting: the tick yields
    const struct {
        s32 tick;
        s16 field25;
        s32 balloonTicksLeft;
    } yielding[] = {{1, 1, 9}, {1, 0, 8}, {1, 0, 7}};   // field 25 stops at 0
    for (const auto& c : yielding) {
        EXPECT_EQ(object.TickTree(7), c.tick);
        EXPECT_EQ(object.GetObjectData(25), c.field25);
        EXPECT_EQ(object.GetBalloons()[0].remaining, c.balloonTicksLeft);
        EXPECT_EQ(object.GetBalloons()[1].remaining, c.balloonTicksLeft);
    }

    object.SetObjectData(25, 5);
    object.SetWaitFlag(0);   // no frames and not waiting: the tree stops with an error
    EXPECT_EQ(object.TickTree(8), 0);
    EXPECT_EQ(object.GetErrorCode(), TreeRunner::kErrorMissing);
    EXPECT_EQ(object.GetObjectData(25), 5);
    EXPECT_EQ(object.GetBalloons()[0].remaining, 7);
}

} // namespace worldobject_trees_test
