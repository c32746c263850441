// A running lot for the tests of operand access and primitive dispatch: the tree-module fixture's object
// database (one file each for the private, semi-global and global scopes) and object module holding the
// world of operand_world.h (its types, trees, constants and the scripted object), the objects a test places
// in the module, and helpers that push a frame or a tree on an object.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "../../support/operand_world.h"
#include "../../support/tree_module_fixture.h"
#include "simulator/interpreter/treeerrors.h"
#include "simulator/interpreter/treerunner.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/people/person.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/objectmodule.h"
#include "simulator/world/worldglobals.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/objects/worldobjectimpl.h"
#include "../../support/recording_sound_controller.h"
#include "simulator/world/soundcontroller.h"

namespace optest {

class OperandFixture : public treetest::TreeModuleFixture {
protected:
    void SetUp() override
    {
        treetest::TreeModuleFixture::SetUp();
        TreeErrorFlag = 0;
        std::vector<treetest::Tree> trees = WorldTrees();
        // tree calls: a test's own trees join the fixture's
        for (const treetest::Tree& tree : ExtraTrees())
            trees.push_back(tree);
        source = LoadTrees(trees, [this](objtest::Kins& kins) {
            AddWorldTypes(kins);
            AdjustKins(kins);
        });
        ASSERT_NE(source, nullptr);
        gSoundController = &sound;
    }

    void TearDown() override
    {
        gSoundController = nullptr;
        gWorldGlobals = nullptr;
        gNeighborhood = nullptr;
        TreeErrorFlag = 0;
        treetest::TreeModuleFixture::TearDown();
    }

    // A test's additions to the object data (string tables, further types) before the disc is written.
    virtual void AdjustKins(objtest::Kins&) {}
    // A test's further trees (ids not among the fixture's), loaded with the fixture's.
    virtual std::vector<treetest::Tree> ExtraTrees() { return {}; }

    ObjectType* TypeOf(u32 typeId) { return gObjectDatabase->FindTypeById(typeId); }

    // An object of the type (a scripted generic object, or a person) under the id, scheduled and awake.
    template <class T = Scripted> T* Place(s16 id, u32 typeId = kPlainType)
    {
        bool added = false;
        T* object = PlaceIn<T>(module, TypeOf(typeId), id, &added);
        EXPECT_TRUE(added) << "object " << id;
        return object;
    }
    Person* PlacePerson(s16 id) { return Place<Person>(id, kPersonType); }

    // Pushes a frame of the loop tree with those arguments and locals, working on the stack object.
    static StackFrame* PushFrame(WorldObjectImpl* object, s16 stackObject, std::vector<s16> arguments = {},
                                 u8 locals = 0, TreeSource* frameSource = nullptr)
    {
        StackFrame header;
        header.SetTreeId(kLoopTree);
        header.SetCounts(u8(arguments.size()), locals);
        header.SetStackObject(stackObject);
        header.SetTreeSource(frameSource);
        return object->GetStack().Push(header, arguments.data(), u32(arguments.size()));
    }

    // The value of an operand, or the error it stopped with (as -1000 - code).
    static s32 Read(WorldObjectImpl* object, s32 scope, s32 value)
    {
        object->ClearErrorCode();
        s16 out = -32000;
        if (object->GetOperand(scope, value, nullptr, nullptr, &out) != 1)
            return -1000 - object->GetErrorCode();
        return out;
    }

    // Runs a primitive on the object's top frame through its dispatcher: the result, or -1000 - code after
    // an error, which must also have set the global tree-error flag and been reported to the object.
    static s32 RunPrimitive(WorldObjectImpl* object, s16 opcode, const s16 operands[4])
    {
        object->ClearErrorCode();
        TreeErrorFlag = 0;
        const s64 result = object->ExecutePrimitive(object->GetTopFrame(), opcode, operands);
        if (result == -1) {
            EXPECT_EQ(TreeErrorFlag, 1u) << "an error sets the global tree-error flag";
            EXPECT_TRUE(object->TestFlags(TreeErrors::kFlagTreeError)) << "and is reported";
            return -1000 - object->GetErrorCode();
        }
        EXPECT_EQ(object->GetErrorCode(), 0);
        return s32(result);
    }

    TreeSource*      source = nullptr;
    RecordingSoundController  sound;
};

} // namespace optest
