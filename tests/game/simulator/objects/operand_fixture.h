// A running lot for the tests of operand access and primitive dispatch: the tree-module fixture's object
// database (one file each for the private, semi-global and global scopes, holding the trees and constants
// below) and object module, the types of a plain object, a person and an object with a shared array, the
// objects a test places in the module, and helpers that push a frame or a tree on an object.
//
// Trees: 4096 runs primitive 200 and branches back to itself (each tick the node runs once); 4097 runs
// opcode 3, which the generic object refuses; 4098 (one argument) idles on argument 0, then runs primitive
// 200 for ever. Constants: 4100 {11, 22, 33} in the private file, 8200 {5} in the semi-global file, 300 {7}
// in the global file. Primitive 200 is not a primitive of the game: the `Scripted` object answers it with
// what `answers` holds (yield when empty) and hands every other opcode to the generic dispatcher.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "../../support/tree_module_fixture.h"
#include "simulator/interpreter/treeerrors.h"
#include "simulator/interpreter/treerunner.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/people/person.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/objectmodule.h"
#include "simulator/world/worldglobals.h"
#include "stubs/objm_people_stub.h"
#include "stubs/wm_audio_stub.h"

namespace optest {

constexpr u32 kPlainType = treetest::kTypeId;
constexpr u32 kPersonType = 0x7EE50010;
constexpr u32 kSharedArrayType = 0x7EE50020;
constexpr s16 kSharedArrayCount = 3;
constexpr s16 kPlainAttributeCount = 5;       // definition word 58 of the shared-array type
constexpr s16 kScriptedOpcode = 200;
constexpr s16 kIdleOpcode = 0;
constexpr s16 kLoopTree = 4096;
constexpr s16 kRefusedTree = 4097;
constexpr s16 kIdleTree = 4098;

// A generic object whose primitive 200 a test scripts; every other opcode goes to the generic dispatcher.
class Scripted : public WorldObjectImpl {
public:
    using WorldObjectImpl::WorldObjectImpl;

    s64 ExecutePrimitive(StackFrame* frame, s16 opcode, const s16 operands[4]) override
    {
        if (opcode != kScriptedOpcode)
            return WorldObjectImpl::ExecutePrimitive(frame, opcode, operands);
        ++scriptedRuns;
        if (answers.empty())
            return kResultYield;
        const s64 answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // Appends a container slot holding that object (record 0, what the object carries, comes first).
    void AddSlot(s16 occupant)
    {
        if (mContainerSlots.empty())
            mContainerSlots.emplace_back();
        ContainerSlot slot;
        slot.occupant = occupant;
        mContainerSlots.push_back(slot);
    }

    std::deque<s64> answers;
    s32             scriptedRuns = 0;
};

class OperandFixture : public treetest::TreeModuleFixture {
protected:
    void SetUp() override
    {
        treetest::TreeModuleFixture::SetUp();
        TreeErrorFlag = 0;
        std::vector<treetest::Tree> trees = {treetest::Tree(kLoopTree, {treetest::Node(kScriptedOpcode, 0, 0)}),
                                             treetest::Tree(kRefusedTree, {treetest::Node(3)}),
                                             treetest::Tree(kIdleTree, {treetest::Node(kIdleOpcode, 1, 255, 0),
                                                                        treetest::Node(kScriptedOpcode, 1, 1)})
                                                 .Arguments(1)};
        // tree calls: a test's own trees join the fixture's
        for (const treetest::Tree& tree : ExtraTrees())
            trees.push_back(tree);
        source = LoadTrees(trees,
                           [this](objtest::Kins& kins) {
                               using objtest::Definition;
                               auto& own = kins.sources[treetest::kPrivateFile];
                               own.definitions.push_back(Definition{kPersonType, 2, 2});
                               Definition shared{kSharedArrayType, 3, 4};
                               shared.attributes = kSharedArrayCount;
                               shared.halves = {{116, u16(kPlainAttributeCount)}, {10, 0x1234}};
                               own.definitions.push_back(shared);
                               own.constants.push_back({4100, {11, 22, 33}});
                               kins.sources[treetest::kSemiGlobalFile].constants.push_back({8200, {5}});
                               kins.sources[treetest::kGlobalFile].constants.push_back({300, {7}});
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
        T* object = new T(TypeOf(typeId), &module);
        object->InitAfterCreate();
        EXPECT_EQ(module.AddObject(object, id, 1), id);
        module.SetIdFlags(id, 1, 1);
        module.SetSleepTicks(id, 0);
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
    SoundController  sound;
};

} // namespace optest
