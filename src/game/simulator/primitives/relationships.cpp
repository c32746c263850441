// Relationship primitives of the generic object (see worldobjectimpl.h, "Relationships"): kRelationship
// (opcode 24) and kRelationship2 (26) read or write one value of what a first party keeps about a second.
//
// Where the values live depends on the parties. Between two people they are the neighbour records' tables,
// keyed by the other's neighbour id, so that they outlast the lot; between any other two objects the first
// object's own table, keyed by the other's object id. Neighbour mode names neighbour records directly, for
// people who are not on the lot. A key that holds too few values is grown to the index first (new values
// 0), unless the node asks to fail on a missing value. Values are 32-bit; a tree variable gets the low 16
// bits of one, and a value written from a tree is the 16-bit value widened with its sign.
#include "simulator/objects/worldobjectimpl.h"

#include "simulator/core/relationshiptable.h"
#include "simulator/interpreter/treeerrors.h"
#include "simulator/people/person.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/objectmodule.h"

namespace {

// Tree error codes of these primitives.
constexpr s16 kErrorArgumentIndex = 8;    // kRelationship: the value argument is not an argument
constexpr s16 kErrorMissingParty = 21;    // no such object or neighbour record, or a mode above 3
constexpr s16 kErrorMeNotPerson = 28;     // neighbour mode 0 or 1 from an object that is no person
constexpr s16 kErrorGuardedValue = 87;    // kRelationship2: value 2 between people

// Flags (kRelationship: high byte of word 2; kRelationship2: high byte of word 1).
constexpr u8 kFailWhenMissing = 0x01;
constexpr u8 kNeighborMode = 0x02;
constexpr u8 kWrite = 0x04;               // kRelationship2 only

// Value 2 between people packs the eight 3-bit memories, which only the memory operations of the object
// module may change: kRelationship2 refuses it.
constexpr u32 kMemoryValue = 2;

enum Mode : u8 { kMeToStack = 0, kStackToMe = 1, kStackToOther = 2, kOtherToStack = 3 };

// The table a relationship is kept in, and under which key.
struct Relationship {
    RelationshipTableInterface* table = nullptr;
    u32       key = 0;
    Neighbor* first = nullptr;            // the two neighbour records when the table is a neighbour's,
    Neighbor* second = nullptr;           // that is, between people; else null

    bool BetweenPeople() const { return first != nullptr; }
};

Neighbor* NeighborRecord(s32 id) { return gNeighborhood ? gNeighborhood->GetNeighborById(id) : nullptr; }

// The neighbour id under which the neighbourhood keeps a person (person data 31); 0 for an object that has
// no person interface.
s32 NeighborIdOf(WorldObjectImpl* object)
{
    Person* person = PersonFacetOf(object);
    return person ? person->GetPersonNeighborId() : 0;
}

// Between two neighbour records: the first one's table, keyed by the second one's id. Both records must
// exist: a write marks both as changed.
s16 ChooseNeighborTable(s32 firstId, s32 secondId, Relationship* out)
{
    out->first = NeighborRecord(firstId);
    out->second = NeighborRecord(secondId);
    if (!out->first || !out->second)
        return kErrorMissingParty;
    out->table = out->first->GetRelationships();
    out->key = u32(out->second->GetId());
    return 0;
}

// Between two objects: the neighbour records' table when both are people, else the first one's own table.
s16 ChooseObjectTable(WorldObjectImpl* first, WorldObjectImpl* second, Relationship* out)
{
    if (!first || !second)
        return kErrorMissingParty;
    if (first->GetCategory() == WorldObjectImpl::kCategoryPerson &&
        second->GetCategory() == WorldObjectImpl::kCategoryPerson)
        return ChooseNeighborTable(NeighborIdOf(first), NeighborIdOf(second), out);
    out->table = first->GetRelationshipStore();
    out->key = u32(s32(second->GetObjectId()));
    return out->table ? 0 : kErrorMissingParty;
}

// Finds the table and key of the relationship a node names; 0, or the tree error that stops the node. The
// running object stands for itself in modes 0 and 1; `stack` and `other` are the ids of the other parties
// (object ids, or neighbour ids in neighbour mode).
s16 FindRelationship(WorldObjectImpl& me, u8 mode, bool neighborMode, s16 stack, s16 other, Relationship* out)
{
    if (neighborMode) {
        s32 myId = 0;
        if (mode == kMeToStack || mode == kStackToMe) {
            if (!PersonFacetOf(&me))
                return kErrorMeNotPerson;
            myId = NeighborIdOf(&me);
        }
        switch (mode) {
        case kMeToStack: return ChooseNeighborTable(myId, stack, out);
        case kStackToMe: return ChooseNeighborTable(stack, myId, out);
        case kStackToOther: return ChooseNeighborTable(stack, other, out);
        case kOtherToStack: return ChooseNeighborTable(other, stack, out);
        default: return kErrorMissingParty;
        }
    }
    switch (mode) {
    case kMeToStack: return ChooseObjectTable(&me, me.FindObjectById(stack), out);
    case kStackToMe: return ChooseObjectTable(me.FindObjectById(stack), &me, out);
    case kStackToOther: return ChooseObjectTable(me.FindObjectById(stack), me.FindObjectById(other), out);
    case kOtherToStack: return ChooseObjectTable(me.FindObjectById(other), me.FindObjectById(stack), out);
    default: return kErrorMissingParty;
    }
}

enum class KeyState { kMissing, kTooShort, kReady };

// Tells the object module of the access, then makes sure the key holds the value at the index: a key with
// too few values is grown to index + 1, unless the node fails on a missing value. The module's hook for
// object tables does nothing; the one for neighbour tables marks both records changed after a write.
KeyState PrepareKey(WorldObjectImpl& me, const Relationship& relationship, u32 index, bool write, bool failWhenMissing)
{
    if (relationship.BetweenPeople())
        if (ObjectModuleImpl* module = me.GetOwnerModule())
            module->MarkNeighborsChanged(relationship.first, relationship.second, s32(index), write ? 1u : 0u);
    RelationshipTableInterface& table = *relationship.table;
    if (u32(table.Count(relationship.key)) > index)
        return KeyState::kReady;
    if (failWhenMissing)
        return KeyState::kMissing;
    table.Resize(relationship.key, s32(index) + 1);
    // The table keeps the values as they were when it cannot grow them.
    return u32(table.Count(relationship.key)) > index ? KeyState::kReady : KeyState::kTooShort;
}

s64 Fail(WorldObjectImpl& me, s16 code)
{
    me.RaiseError(code);
    return TreeRunner::kResultError;
}

} // namespace

s64 WorldObjectImpl::PrimRelationship(StackFrame* frame, const s16 operands[4])
{
    const bool write = High(operands[0]) != 0;
    const u32 index = Low(operands[0]);
    const s32 argument = s8(High(operands[1]));
    const u8 mode = Low(operands[1]);
    const u8 flags = High(operands[2]);

    // Modes 2 and 3 take the other party from argument 0: a tree without arguments has none to give.
    s16 other = 0;
    if (mode == kStackToOther || mode == kOtherToStack) {
        if (frame->GetArgumentCount() == 0)
            return Fail(*this, kErrorArgumentIndex);
        other = frame->GetArguments()[0];
    }
    Relationship relationship;
    if (const s16 error = FindRelationship(*this, mode, (flags & kNeighborMode) != 0, frame->GetStackObject(),
                                           other, &relationship))
        return Fail(*this, error);
    switch (PrepareKey(*this, relationship, index, write, (flags & kFailWhenMissing) != 0)) {
    case KeyState::kMissing: return kResultFalse;
    case KeyState::kTooShort: return kResultTrue;
    case KeyState::kReady: break;
    }
    if (argument < 0 || argument >= frame->GetArgumentCount())
        return Fail(*this, kErrorArgumentIndex);
    s16& value = frame->GetArguments()[argument];
    if (write)
        relationship.table->Set(relationship.key, s32(index), u32(s32(value)));
    else
        value = s16(relationship.table->Get(relationship.key, s32(index)));
    return kResultTrue;
}

s64 WorldObjectImpl::PrimRelationship2(StackFrame* frame, const s16 operands[4])
{
    const u32 index = High(operands[0]);
    const u8 mode = Low(operands[0]);
    const u8 flags = High(operands[1]);
    const u32 local = Low(operands[1]);
    const s32 valueScope = High(operands[2]);
    const s16 valueOperand = operands[3];
    const bool write = (flags & kWrite) != 0;

    s16 other = 0;
    if (mode == kStackToOther || mode == kOtherToStack) {
        if (local >= frame->GetLocalCount())
            return Fail(*this, kErrorLocalIndex);
        other = frame->GetLocals()[local];
    }
    Relationship relationship;
    if (const s16 error = FindRelationship(*this, mode, (flags & kNeighborMode) != 0, frame->GetStackObject(),
                                           other, &relationship))
        return Fail(*this, error);
    if (relationship.BetweenPeople() && index == kMemoryValue)
        return Fail(*this, kErrorGuardedValue);
    switch (PrepareKey(*this, relationship, index, write, (flags & kFailWhenMissing) != 0)) {
    case KeyState::kMissing: return kResultFalse;
    case KeyState::kTooShort: return kResultTrue;
    case KeyState::kReady: break;
    }
    s16* cell = nullptr;
    s16 value = 0;
    if (GetOperand(valueScope, valueOperand, write ? nullptr : &cell, nullptr, &value) != kResultTrue)
        return kResultError;
    if (write) {
        relationship.table->Set(relationship.key, s32(index), u32(s32(value)));
        return kResultTrue;
    }
    if (!cell)
        return Fail(*this, TreeErrors::kErrorNotWritable);
    const s16 stored = s16(relationship.table->Get(relationship.key, s32(index)));
    return WriteOperand(valueScope, valueOperand, &cell, stored) == kResultTrue ? kResultTrue : kResultError;
}
