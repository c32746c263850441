// Operand access of the generic object: the (scope, value) pairs through which primitives read and write
// 16-bit values (see worldobjectimpl.h, "Primitive dispatch and operand access").
//
// One resolver serves reads and writes: it finds the value and, where the scope has one, the 16-bit cell
// that holds it (and for motive scopes the float), so that a read-modify-write primitive resolves once and
// writes once. A bound failure is a tree error in the common way: the code is stored and reported and the
// resolver answers -1, leaving the caller's value alone. Nothing here allocates.
#include "simulator/objects/worldobjectimpl.h"

#include "resource/e_resource.h"
#include "simulator/action.h"
#include "simulator/interpreter/treelookup.h"
#include "simulator/navigation/roomscorer.h"
#include "simulator/objectdata/behaviorconstants.h"
#include "simulator/objectdata/objectdefinition.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/people/person.h"
#include "simulator/people/scratchinteraction.h"
#include "simulator/world/careermanager.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/objectcomponents.h"
#include "simulator/world/worldglobals.h"
#include "simulator/world/cakprogress.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/objects/worldobjectimpl.h"

namespace {

constexpr s32 kMotiveCount = 16;
constexpr s32 kPersonDataCount = 80;
constexpr s32 kFieldWakes = 25;                      // reading it through the data-field scopes wakes the object
constexpr s32 kNeighborhoodWordFirst = 1;
constexpr s32 kNeighborhoodWordLast = 35;
constexpr s32 kOwnHousehold = 1;                     // the household whose flag table scopes 40 and 41 read
constexpr s32 kFlagSetA = 2;                         // scope 40
constexpr s32 kFlagSetB = 4;                         // scope 41
constexpr s16 kUnnamedRoom = -5;                     // answered without a room lookup for values 0 to 3
constexpr s32 kRoomValueLast = 4;
constexpr s32 kConstantsIndexFromTemp = 127;
constexpr s32 kQueueValues = 4;                      // scope 47: two values for each of the first two entries
constexpr s16 kPersonRecordValue = 9;                // scope 43

// The one word the advertisement scopes resolve to while autonomy is not capturing an advertisement.
s16 gAdvertScratchWord = 0;

// The id range of a coded constants reference (scope 26), by bits 13 to 15; -1 for a code without one.
s32 ConstantsBase(u32 code)
{
    switch (code) {
    case 0: return 4096;    // private
    case 1: return 8192;    // semi-global
    case 2: return 256;     // global
    default: return -1;
    }
}

// Constant `index` of the constants set `id` of the source's files; false when the set or the index is missing.
bool ReadConstant(TreeSource* source, s32 id, s32 index, s16* out)
{
    QdBcon* constants = nullptr;
    if (!TreeLookup::FindConstants(source, id, &constants))
        return false;
    const bool found = index >= 0 && u32(index) < constants->GetCount();
    if (found)
        *out = constants->GetValue(u32(index));
    constants->Release();
    return found;
}

// The person of an object that is one (category 2 with a person component), else null.
Person* PersonIfPerson(WorldObjectImpl* object)
{
    return object && object->IsPerson() ? PersonFacetOf(object) : nullptr;
}

Neighbor* NeighborOf(WorldObjectImpl* object)
{
    return object && gNeighborhood ? gNeighborhood->GetNeighborById(object->GetNeighborId()) : nullptr;
}

// The object whose data field a data-field scope names (me, or my stack object) when it holds the field;
// else the error: 10 without a stack object, 7 for a field not held.
s16 FieldHolder(WorldObjectImpl* me, s32 scope, s32 field, WorldObjectImpl** owner)
{
    *owner = scope == WorldObjectImpl::kScopeStackField ? me->GetStackObject() : me;
    if (!*owner)
        return WorldObjectImpl::kErrorStackObject;
    return (*owner)->IsObjectDataSet(field) ? 0 : WorldObjectImpl::kErrorField;
}

UnlockRegistry* HouseholdFlags()
{
    Family* household = gNeighborhood ? gNeighborhood->GetFamilyByNumber(kOwnHousehold) : nullptr;
    return household ? household->GetTable() : nullptr;
}

} // namespace

// ---- Short operand codes and rounding ---------------------------------------------------------------

void WorldObjectImpl::DecodeShortOperand(u32 code, s16* scope, s16* value)
{
    // The three ranges are tested on the low eight bits of the code's offset; the value is the whole offset.
    if (code == 0) {
        *scope = kScopeMyField;
        *value = 11;
    } else if (code == 1) {
        *scope = kScopeStackObjectId;
        *value = 0;
    } else if (u8(code - 2) < 8) {
        *scope = kScopeTemp;
        *value = s16(code - 2);
    } else if (u8(code - 10) < 8) {
        *scope = kScopeLocal;
        *value = s16(code - 10);
    } else if (u8(code - 18) < 8) {
        *scope = kScopeArgument;
        *value = s16(code - 18);
    } else {
        *scope = kScopeLiteral;
        *value = s16(s32(code) - 126);
    }
}

s32 WorldObjectImpl::RoundToNearest(f64 value)
{
    return value >= 0.0 ? s32(value + 0.5) : s32(value - 0.5);
}

// ---- The resolver ------------------------------------------------------------------------------------

WorldObjectImpl* WorldObjectImpl::GetStackObject()
{
    StackFrame* top = GetTopFrame();
    WorldObjectImpl* object = top ? FindObjectById(top->GetStackObject()) : nullptr;
    return object ? object->GetImpl() : nullptr;
}

WorldObjectImpl::OperandCell WorldObjectImpl::ResolveCell(s32 scope, s32 v, bool wantMotive)
{
    OperandCell r;
    auto fail = [&r](s16 code) -> OperandCell& {
        r.error = code;
        return r;
    };
    auto at = [&r](s16* cell) -> OperandCell& {
        r.cell = cell;
        return r;
    };
    auto value = [&r](s32 answer) -> OperandCell& {
        r.value = s16(answer);
        return r;
    };
    auto motive = [&r, wantMotive](Person* person, u32 index) -> OperandCell& {
        r.value = s16(RoundToNearest(person->GetMotive(index)));
        if (wantMotive)
            r.motive = person->GetMotivePtr(index);
        return r;
    };
    auto temp = [this](s32 index) { return mDefaultArguments[index]; };
    auto isTemp = [](s32 index) { return u32(index) < u32(kTempCount); };

    StackFrame* top = GetTopFrame();
    const s32 argumentCount = top ? top->GetArgumentCount() : 0;
    const s32 localCount = top ? top->GetLocalCount() : 0;

    switch (scope) {
    case kScopeMyAttribute:
        if (v < 0 || v >= mAttributeCount)
            return fail(kErrorAttribute);
        return at(&mAttributes[v]);
    case kScopeStackAttribute: {
        WorldObjectImpl* other = GetStackObject();
        if (!other)
            return fail(kErrorStackObject);
        if (v < 0 || v >= other->mAttributeCount)
            return fail(kErrorAttribute);
        return at(&other->mAttributes[v]);
    }
    case kScopeMyField:
    case kScopeStackField: {
        WorldObjectImpl* owner = nullptr;
        if (const s16 error = FieldHolder(this, scope, v, &owner))
            return fail(error);
        if (v == kFieldWakes)
            owner->WakeInModule();
        // Reading only: a write goes through `ObjectData::Set`, as the cell may be a category's shared value.
        return at(const_cast<s16*>(&owner->mData.Get(v)));
    }
    case kScopeGlobal: {
        if (u16(v) >= kGlobalCount)
            return fail(kErrorGlobal);
        WorldGlobals* globals = GetWorldGlobals();
        if (!globals)
            return value(0);
        s16* cell = nullptr;
        if (globals->GetGlobalAddress(u16(v), &cell) && cell)
            return at(cell);
        return value(globals->GetGlobal(u16(v)));   // a global kept elsewhere: a value only
    }
    case kScopeLiteral:
        return value(v);
    case kScopeTemp:
        if (!isTemp(v))
            return fail(kErrorTemp);
        return at(&mDefaultArguments[v]);
    case kScopeArgument:
        if (v < 0 || v >= argumentCount)
            return fail(kErrorIndex);
        return at(&top->GetArguments()[v]);
    case kScopeStackObjectId:
        if (v != 0)
            return fail(kErrorStackObjectValue);
        return top ? at(top->GetStackObjectCell()) : value(0);
    case kScopeIndirectTemp:
        if (!isTemp(v) || !isTemp(u16(temp(v))))
            return fail(kErrorTemp);
        return at(&mDefaultArguments[u16(temp(v))]);
    case kScopeAdvertRange:
    case kScopeAdvertCode:
    case kScopeAdvertBase: {
        if (!DynamicAdvertCapture) {
            gAdvertScratchWord = 0;
            return at(&gAdvertScratchWord);
        }
        if (v < 0 || u32(v) >= ScratchInteraction.CountMotives())
            return fail(kErrorMotive);
        const u32 field = scope == kScopeAdvertCode ? 0 : scope == kScopeAdvertBase ? 1 : 2;
        return at(ScratchInteraction.GetMotiveRecord(u32(v))->GetCell(field));
    }
    case kScopeStackTemp: {
        WorldObjectImpl* other = GetStackObject();
        if (!other)
            return fail(kErrorStackObject);
        if (!isTemp(v))
            return fail(kErrorTemp);
        return at(&other->mDefaultArguments[v]);
    }
    case kScopeMyMotive:
    case kScopeStackMotive:
    case kScopeStackMotiveByTemp: {
        s32 index = v;
        if (scope == kScopeStackMotiveByTemp) {
            if (!isTemp(v))
                return fail(kErrorTemp);
            index = temp(v);
        }
        if (u32(index) >= u32(kMotiveCount))
            return fail(kErrorMotive);
        WorldObjectImpl* owner = this;
        if (scope != kScopeMyMotive && !(owner = GetStackObject()))
            return fail(kErrorNoStackObject);
        Person* person = PersonIfPerson(owner);
        if (!person)
            return fail(kErrorNotPerson);
        return motive(person, u32(index));
    }
    case kScopeStackSlotOccupant:
    case kScopeMySlotOccupant: {
        WorldObjectImpl* owner = this;
        if (scope == kScopeStackSlotOccupant && !(owner = GetStackObject()))
            return fail(kErrorNoStackObject);
        BalloonRecordC* slot = owner->GetContainerSlot(v);
        if (!slot)
            return fail(kErrorSlot);
        return at(&slot->occupant);
    }
    case kScopeMyPersonData:
    case kScopeMyPersonDataByTemp:
    case kScopeStackPersonData:
    case kScopeStackPersonDataByTemp: {
        s32 index = v;
        if (scope == kScopeMyPersonDataByTemp || scope == kScopeStackPersonDataByTemp) {
            if (!isTemp(v))
                return fail(kErrorTemp);
            index = temp(v);
        }
        if (u16(index) >= kPersonDataCount)
            return fail(kErrorPersonData);
        WorldObjectImpl* owner = this;
        if ((scope == kScopeStackPersonData || scope == kScopeStackPersonDataByTemp) && !(owner = GetStackObject()))
            return fail(kErrorNoStackObject);
        Person* person = PersonIfPerson(owner);
        s16* cell = person ? &person->GetPersonDataAddress()[u16(index)] : nullptr;
        if (!cell)
            return fail(kErrorNotPerson);
        return at(cell);
    }
    case kScopeStackDefinition: {
        if (v < 0 || v >= Objd::kWords)
            return fail(kErrorDefinition);
        WorldObjectImpl* other = GetStackObject();
        if (!other)
            return fail(kErrorStackObject);
        return value(Objd::Field16(other->GetDefinitionData(), u32(v) * 2));
    }
    case kScopeStackAttributeByArgument: {
        if (v < 0 || v >= argumentCount)
            return fail(kErrorIndex);
        WorldObjectImpl* other = GetStackObject();
        if (!other)
            return fail(kErrorStackObject);
        const s32 index = top->GetArguments()[v];
        if (index < 0 || index >= other->mAttributeCount)
            return fail(kErrorAttribute);
        return at(&other->mAttributes[index]);
    }
    case kScopeRoom: {
        if (u32(v) > u32(kRoomValueLast))
            return fail(kErrorRoomValue);
        const s16 roomId = temp(0);
        if (roomId == kUnnamedRoom && v < kRoomValueLast)
            return value(v == 1 ? 1 : 0);   // outdoors, with no light, existence or area of its own
        RoomScorer* scorer = RoomScorer::GetActive();
        Room* room = scorer ? scorer->FindRoom(roomId) : nullptr;
        if (!room)
            return fail(kErrorRoomMissing);
        switch (v) {
        case 0: return value(s32(room->GetEffectiveLight() * 100.0f));
        case 1: return value(room->IsOutdoors() ? 1 : 0);
        case 2: return value(1);
        case 3: return value(room->GetAreaInTiles());
        default: return value(s32(room->IsOutdoors() ? scorer->GetOutdoorScore() : room->GetScore()));
        }
    }
    case kScopeNeighborValue: {
        // The neighbourhood answers a value and gives no 16-bit location for any of its questions.
        WorldObjectImpl* other = GetStackObject();
        const s32 neighborId = other ? other->GetNeighborId() : 0;
        return value(gNeighborhood ? gNeighborhood->GetNeighborAttribute(neighborId, v, nullptr) : 0);
    }
    case kScopeLocal:
        if (v < 0 || v >= localCount)
            return fail(kErrorIndex);
        return at(&top->GetLocals()[v]);
    case kScopeCodedConstant:
    case kScopeConstant: {
        s32 id = 0;
        s32 index = 0;
        if (scope == kScopeCodedConstant) {
            const s32 base = ConstantsBase(u32(u16(v)) >> 13);
            if (base < 0)
                return fail(kErrorConstant);
            id = base + ((u16(v) >> 7) & 0x3F);
            index = u16(v) & 0x7F;
            if (index == kConstantsIndexFromTemp)
                index = temp(0);
        } else {
            id = temp(0);
            index = v == kConstantsIndexFromTemp ? temp(1) : v;
        }
        s16 constant = 0;
        if (!ReadConstant(top ? top->GetTreeSource() : nullptr, id, index, &constant))
            return fail(kErrorConstant);
        return value(constant);
    }
    case kScopeStackArray: {
        if (!isTemp(v))
            return fail(kErrorTemp);
        WorldObjectImpl* other = GetStackObject();
        if (!other)
            return fail(kErrorStackObject);
        const s32 index = temp(v);
        if (index < 0 || index >= other->mEnableCount || !other->mEnableTable)
            return fail(kErrorArray);
        return at(&other->mEnableTable[index]);
    }
    case kScopeNeighborPersonData: {
        Neighbor* neighbor = NeighborOf(GetStackObject());
        if (!neighbor)
            return fail(kErrorNeighbor);
        if (u16(v) >= kPersonDataCount)
            return fail(kErrorPersonData);
        return at(&neighbor->GetPersonDataBlock()[u16(v)]);
    }
    case kScopeCareer: {
        const s16 careerId = temp(0);
        const u8* career = gCareerManager ? gCareerManager->FindCareer(u32(s32(careerId))) : nullptr;
        if (!career)
            return fail(kErrorCareer);
        const s32 level = careerId == -1 ? 0 : temp(1);
        s16 answer = 0;
        if (!gCareerManager->GetLevelField(career, level, v, &answer))
            return fail(kErrorCareerValue);
        return value(answer);
    }
    case kScopeNeighborhoodWord: {
        s16* cell = v >= kNeighborhoodWordFirst && v <= kNeighborhoodWordLast && gNeighborhood
                        ? gNeighborhood->GetValueAddress(v)
                        : nullptr;
        if (!cell)
            return fail(kErrorNeighborhoodIndex);
        return at(cell);
    }
    case kScopeStackTypeFlag: {
        WorldObjectImpl* other = GetStackObject();
        if (!other)
            return fail(kErrorStackObject);
        return value(other->GetTypeAttributes()->Test(u32(v)) ? 1 : 0);
    }
    case kScopeMyTypeArray:
    case kScopeStackTypeArray: {
        WorldObjectImpl* owner = this;
        if (scope == kScopeStackTypeArray && !(owner = GetStackObject()))
            return fail(kErrorStackObject);
        ObjectType* type = owner->GetObjectType();
        s16* words = type ? type->GetAttributes() : nullptr;
        if (!words || v < 0 || v >= type->GetAttributeCount())
            return fail(kErrorTypeArray);
        return at(&words[v]);
    }
    case kScopeNeighborDefinition: {
        Neighbor* neighbor = NeighborOf(GetStackObject());
        if (!neighbor)
            return fail(kErrorNeighbor);
        if (u16(v) >= Objd::kWords)
            return fail(kErrorDefinition);
        ObjectType* type = neighbor->GetPersonType();
        return value(type ? type->GetDefinition().Field16(u32(u16(v)) * 2) : 0);
    }
    case kScopeZero:
    case kScopeDiscard:
        return value(0);
    case kScopeHouseholdFlagA:
    case kScopeHouseholdFlagB: {
        const s32 set = scope == kScopeHouseholdFlagA ? kFlagSetA : kFlagSetB;
        UnlockRegistry* flags = HouseholdFlags();
        // Without the household's table the set has no flags: every index is out of range. The trees read
        // the second bit of an entry, its new mark.
        if (!flags || v < 0 || v >= flags->Capacity(set))
            return fail(kErrorNeighborhoodIndex);
        return value(flags->IsNew(set, v) ? 1 : 0);
    }
    case kScopePersonRecordNine:
    case kScopePersonRecordZero: {
        WorldObjectImpl* other = GetStackObject();
        if (!other)
            return fail(kErrorNoStackObject);
        Person* person = PersonIfPerson(other);
        if (!person || !person->GetTypePersonRecordA())
            return fail(kErrorNotPerson);
        return value(scope == kScopePersonRecordNine ? kPersonRecordValue : 0);
    }
    case kScopeNeighborField: {
        Neighbor* neighbor = NeighborOf(GetStackObject());
        if (!neighbor)
            return fail(kErrorNeighbor);
        s16* cell = nullptr;
        if (neighbor->GetField(v, &cell) && cell)
            return at(cell);
        return value(0);   // a field the neighbour does not give
    }
    case kScopeActionQueue: {
        if (v < 0 || v >= kQueueValues)
            return fail(kErrorField);
        WorldObjectImpl* other = GetStackObject();
        Person* person = PersonFacetOf(other);
        if (!person)
            return fail(kErrorNotPerson);
        const Action* action = person->GetActionQueue().GetEntry(v / 2);
        if (!action)
            return value(-1);
        return value(v % 2 == 0 ? (action->target ? action->target->GetObjectId() : s16(0)) : s16(action->interaction));
    }
    default:
        return fail(kErrorScope);
    }
}

s64 WorldObjectImpl::ResolveOperand(s32 scope, s32 value, s16** location, f32** motive, s16* out, u32* extra)
{
    if (location)
        *location = nullptr;
    if (motive)
        *motive = nullptr;
    if (extra)
        *extra = 0;
    const OperandCell resolved = ResolveCell(scope, value, motive != nullptr);
    if (resolved.error != 0) {
        RaiseError(resolved.error);
        return kResultError;
    }
    if (location)
        *location = resolved.cell;
    if (motive)
        *motive = resolved.motive;
    if (out)
        *out = resolved.cell ? *resolved.cell : resolved.value;
    return kResultTrue;
}

s64 WorldObjectImpl::GetOperand(s32 scope, s32 value, s16** location, f32** motive, s16* out)
{
    return ResolveOperand(scope, value, location, motive, out, nullptr);
}

s64 WorldObjectImpl::WriteOperand(s32 scope, s32 value, s16** location, s16 newValue)
{
    auto fail = [this](s16 code) {
        RaiseError(code);
        return kResultError;
    };
    switch (scope) {
    case kScopeMyAttribute:
    case kScopeStackAttribute:
    case kScopeGlobal:
    case kScopeTemp:
    case kScopeArgument:
    case kScopeStackObjectId:
    case kScopeIndirectTemp:
    case kScopeAdvertRange:
    case kScopeStackTemp:
    case kScopeMyPersonData:
    case kScopeStackPersonData:
    case kScopeStackAttributeByArgument:
    case kScopeNeighborValue:
    case kScopeLocal:
    case kScopeStackArray:
    case kScopeAdvertCode:
    case kScopeAdvertBase:
    case kScopeMyPersonDataByTemp:
    case kScopeStackPersonDataByTemp:
    case kScopeNeighborhoodWord:
    case kScopeMyTypeArray:
    case kScopeStackTypeArray:
    case kScopeNeighborField:
        // A global kept elsewhere, a neighbourhood value or a neighbour field that gave no location has no
        // cell to store into: refused like a scope that cannot be written.
        if (!location || !*location)
            return fail(kErrorScope);
        **location = newValue;
        return kResultTrue;
    case kScopeMyField:
    case kScopeStackField: {
        WorldObjectImpl* owner = nullptr;
        if (const s16 error = FieldHolder(this, scope, value, &owner))
            return fail(error);
        s16* cell = const_cast<s16*>(&owner->mData.Set(value, newValue));
        if (location)
            *location = cell;
        return kResultTrue;
    }
    case kScopeDiscard:
        return kResultTrue;
    default:
        return fail(kErrorScope);
    }
}
