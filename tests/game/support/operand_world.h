// The small running lot of the operand and primitive tests, without a test framework (the fuzz targets that
// run behaviour trees use it too): the trees and object data of its types, the scripted generic object, and
// the placing of objects in an object module.
//
// Types: a plain object (the tree fixture's type), a person and an object with a shared array, all in the
// private file. Trees: 4096 runs primitive 200 and branches back to itself (each tick the node runs once);
// 4097 runs opcode 3, which the generic object refuses; 4098 (one argument) idles on argument 0, then runs
// primitive 200 for ever. Constants: 4100 {11, 22, 33} in the private file, 8200 {5} in the semi-global file,
// 300 {7} in the global file. Primitive 200 is not a primitive of the game: the `Scripted` object answers it
// with what `answers` holds (yield when empty) and hands every other opcode to the generic dispatcher.
#pragma once

#include <deque>
#include <vector>

#include "objectdata_builders.h"
#include "simulator/interpreter/treerunner.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/people/person.h"
#include "simulator/world/objectmodule.h"
#include "tree_builders.h"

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
        BalloonRecordC slot;
        slot.occupant = occupant;
        mContainerSlots.push_back(slot);
    }

    std::deque<s64> answers;
    s32             scriptedRuns = 0;
};

// The lot's own trees.
inline std::vector<treetest::Tree> WorldTrees()
{
    using treetest::Node;
    using treetest::Tree;
    return {Tree(kLoopTree, {Node(kScriptedOpcode, 0, 0)}), Tree(kRefusedTree, {Node(3)}),
            Tree(kIdleTree, {Node(kIdleOpcode, 1, 255, 0), Node(kScriptedOpcode, 1, 1)}).Arguments(1)};
}

// Adds the lot's types and constants to the tree kins (treetest::TreeKins).
inline void AddWorldTypes(objtest::Kins& kins)
{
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
}

// An object of the type (a scripted generic object, or a person) added to the module under the id, scheduled
// and awake; `added` tells whether the module took the id.
template <class T = Scripted> T* PlaceIn(ObjectModuleImpl& module, ObjectType* type, s16 id, bool* added = nullptr)
{
    T* object = new T(type, &module);
    object->InitAfterCreate();
    const bool took = module.AddObject(object, id, 1) == id;
    if (added)
        *added = took;
    module.SetIdFlags(id, 1, 1);
    module.SetSleepTicks(id, 0);
    return object;
}

} // namespace optest
