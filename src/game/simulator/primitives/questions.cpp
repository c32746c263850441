// Money, type, motive and door questions of the generic object (see worldobjectimpl.h, "Money, type,
// motive and door tests"): kBudget (opcode 25), kTestObjectType (32), kFind5WorstMotives (33) and the door
// test of opcode 19, which the primitive names table calls kMakeNewCharacter.
//
// Only kBudget changes anything: it pays (or receives) the amount it tested when the node asks it to. The
// door test looks at the lot's people in the module's order and stops at the first that stands in front of
// the door, in one of its two rooms, and faces it.
#include "simulator/objects/worldobjectimpl.h"

#include <cmath>
#include <numbers>

#include "simulator/navigation/door.h"
#include "simulator/objectdata/objectdefinition.h"
#include "simulator/people/person.h"
#include "simulator/world/objectmodule.h"
#include "simulator/world/players.h"
#include "simulator/world/worldglobals.h"
#include "characters/kinanimcontrollerbase.h"
#include "simulator/people/personkin.h"

namespace {

// Tree error codes of these primitives.
constexpr s16 kErrorNoPersonToRead = 10;        // kFind5WorstMotives: no person to read
constexpr s16 kErrorNoObject = 23;        // kTestObjectType: the object does not exist
constexpr s16 kErrorWordThree = 30;       // kFind5WorstMotives: word 3 of 3 or more
constexpr s16 kErrorLedgerCategory = 57;  // kBudget: a category of 9 or more

// kBudget.
constexpr u8 kLedgerCategories = 9;
constexpr u16 kTestOnly = 0x01;
constexpr u16 kIncome = 0x02;
enum AmountSource : u8 { kLiteralAmount = 0, kArgumentAmount = 1, kLocalAmount = 2 };

// kFind5WorstMotives: energy, comfort, hunger, hygiene, bladder, room, social and fun, of which the five
// lowest go to temps 0 to 4. Values closer than this count as equal.
constexpr u32 kCandidateMotives[] = {5, 6, 7, 8, 9, 13, 14, 15};
constexpr u32 kCandidateCount = sizeof(kCandidateMotives) / sizeof(kCandidateMotives[0]);
constexpr s32 kWorstCount = 5;
constexpr f32 kMotiveTolerance = 0.01f;
enum MotiveSubject : s16 { kMyMotives = 0, kStackMotives = 1, kNobodysMotives = 2 };
constexpr s16 kWordThreeLimit = 3;

// The door test.
constexpr s32 kDefaultLimit = 28;         // fine units, when temp 0 is 0
constexpr f32 kAtTheDoor = 6.0f;          // closer than this counts whatever the bearing and facing
constexpr f32 kCos30 = 0.866f;            // within 30 degrees of the axis, and of facing the door
constexpr s16 kFlagsStopSearch = 0x4;     // in person data 74
constexpr u32 kFieldFlags = 74;
enum PersonFilter : u8 { kFilterOutsiders = 1, kFilterPlayersOwn = 2, kFilterDirectedByPlayer = 3 };
constexpr f32 kQuarterTurn = std::numbers::pi_v<f32> / 2.0f;

// A vector in tile axes: x along the second fine coordinate (tile x), y along the first (tile y).
struct Vector {
    f32 x;
    f32 y;
};
f32 Dot(const Vector& a, const Vector& b) { return a.x * b.x + a.y * b.y; }

// The unit vector of a direction 0..7: 0 towards lower tile y, 2 towards higher tile x, and so on round.
Vector UnitVectorOf(s32 direction)
{
    static constexpr s32 kSteps[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
    const s32* step = kSteps[direction & 7];
    const f32 length = step[0] != 0 && step[1] != 0 ? std::sqrt(2.0f) : 1.0f;
    return {f32(step[0]) / length, f32(step[1]) / length};
}

// The door's centre between its two parts, its two rooms and the axis through it.
struct DoorGeometry {
    FinePoint centre;
    u16       rooms[2];
    Vector    axis;
};

bool MeasureDoor(WorldObjectImpl* door, DoorGeometry* out)
{
    IDoor* facet = DoorFacetOf(door);
    IDoor* partnerFacet = facet ? facet->GetPartner() : nullptr;
    WorldObjectImpl* partner = partnerFacet ? partnerFacet->GetDoor() : nullptr;
    if (!partner)
        return false;
    const FinePoint& a = *door->GetPosition();
    const FinePoint& b = *partner->GetPosition();
    out->centre = {s32((s64(a.first) + b.first) / 2), s32((s64(a.second) + b.second) / 2)};
    out->rooms[0] = door->GetRoomId();
    out->rooms[1] = partner->GetRoomId();
    out->axis = UnitVectorOf(door->GetObjectData(ObjectData::kFieldDirection));
    return true;
}

bool PassesFilter(WorldObjectImpl* object, Person* person, u8 filter)
{
    switch (filter) {
    case kFilterOutsiders: return !person->IsPlayerCharacter(kAnyPlayer);
    case kFilterPlayersOwn: return person->IsPlayerCharacter(kAnyPlayer);
    case kFilterDirectedByPlayer: return WorldObjectImpl::IsDirectedByAPlayer(object);
    default: return true;
    }
}

// The way the person faces, in radians: its animation controller's, or without one its direction's.
f32 FacingAngleOf(WorldObjectImpl* object, Person* person)
{
    KinAnimControllerBase* controller = person->GetAnimController();
    return controller ? controller->GetStoredFacingAngle()
                      : KinAnimControllerBase::GetFacingAngle(object->GetObjectData(ObjectData::kFieldDirection) & 7);
}

enum class Standing { kPassedOver, kCounts };

Standing JudgeStanding(WorldObjectImpl* object, Person* person, const DoorGeometry& door, s32 limit)
{
    const u16 room = u16(person->GetRoom());
    if (room != door.rooms[0] && room != door.rooms[1])
        return Standing::kPassedOver;
    const FinePoint& at = *object->GetPosition();
    const Vector v = {f32(s64(at.second) - door.centre.second), f32(s64(at.first) - door.centre.first)};
    const f32 d = std::sqrt(Dot(v, v));
    if (d > f32(limit))
        return Standing::kPassedOver;
    if (d < kAtTheDoor)
        return Standing::kCounts;
    if (std::fabs(Dot(v, door.axis)) / d < kCos30)
        return Standing::kPassedOver;
    const f32 a = FacingAngleOf(object, person);
    const Vector facing = {std::sin(a + kQuarterTurn), std::cos(a + kQuarterTurn)};
    const Vector towardsDoor = {-v.x, -v.y};
    return Dot(facing, towardsDoor) / d >= kCos30 ? Standing::kCounts : Standing::kPassedOver;
}

} // namespace

s64 WorldObjectImpl::PrimBudget(StackFrame*, const s16 operands[4])
{
    const u8 category = High(operands[3]);
    if (category >= kLedgerCategories) {
        RaiseError(kErrorLedgerCategory);
        return kResultError;
    }
    const u8 source = High(operands[0]);
    const s32 scope = source == kLiteralAmount    ? kScopeLiteral
                      : source == kArgumentAmount ? kScopeArgument
                      : source == kLocalAmount    ? kScopeLocal
                                                  : s32(Low(operands[0]));
    s16 value = 0;
    if (GetOperand(scope, operands[1], nullptr, nullptr, &value) != kResultTrue)
        return kResultError;
    const u16 flags = u16(operands[2]);
    const s32 amount = (flags & kIncome) != 0 ? -s32(value) : s32(value);

    WorldGlobals* globals = GetWorldGlobals();
    if (!globals)
        return kResultFalse;   // no household to pay from
    if (amount >= 0 && amount > globals->GetTotalFunds())
        return kResultFalse;
    if ((flags & kTestOnly) == 0)
        globals->Spend(category, amount);
    return kResultTrue;
}

s64 WorldObjectImpl::PrimTestObjectType(StackFrame*, const s16 operands[4])
{
    const u32 wanted = (u32(u16(operands[0])) << 16) | u16(operands[1]);
    s16 id = 0;
    if (GetOperand(High(operands[3]), operands[2], nullptr, nullptr, &id) != kResultTrue)
        return kResultError;
    WorldObjectImpl* object = FindObjectById(id);
    if (!object) {
        RaiseError(kErrorNoObject);
        return kResultError;
    }
    ObjectType* type = object->GetObjectType();
    if (!type)
        return kResultFalse;
    // The type's id, or the type-id field of its definition record (not the record's 'OBJD' kind tag); today
    // the type takes its id from that field, so the two agree.
    return ResultOf(type->GetTypeId() == wanted || type->GetDefinition().Field32(Objd::kTypeId) == wanted);
}

s64 WorldObjectImpl::PrimFind5WorstMotives(StackFrame* frame, const s16 operands[4])
{
    WorldObjectImpl* subject = operands[2] == kStackMotives    ? FindObjectById(frame->GetStackObject())
                               : operands[2] == kNobodysMotives ? nullptr
                                                                : this;
    Person* person = subject && subject->GetCategory() == kCategoryPerson ? PersonFacetOf(subject) : nullptr;
    if (!person) {
        RaiseError(kErrorNoPersonToRead);
        return kResultError;
    }
    if (operands[3] >= kWordThreeLimit) {
        RaiseError(kErrorWordThree);
        return kResultError;
    }
    // An insertion sort: it needs no strict ordering, which values equal within the tolerance do not give.
    u32 order[kCandidateCount];
    f32 values[kCandidateCount];
    for (u32 i = 0; i < kCandidateCount; ++i) {
        const f32 value = *person->GetMotivePtr(kCandidateMotives[i]);
        u32 at = i;
        for (; at > 0 && values[at - 1] - value >= kMotiveTolerance; --at) {
            values[at] = values[at - 1];
            order[at] = order[at - 1];
        }
        values[at] = value;
        order[at] = kCandidateMotives[i];
    }
    for (s32 i = 0; i < kWorstCount; ++i)
        SetDefaultArgument(i, s16(order[i]));
    return kResultTrue;
}

s64 WorldObjectImpl::PrimMakeNewCharacter(StackFrame*, const s16 operands[4])
{
    s16 doorId = 0;
    if (GetOperand(High(operands[1]), operands[0], nullptr, nullptr, &doorId) != kResultTrue)
        return kResultError;
    WorldObjectImpl* door = FindObjectById(doorId);
    if (!door)
        return kResultError;   // no code: the tree stops for this tick and asks again at the next
    if (door->GetCategory() != kCategoryPortal)
        return kResultFalse;
    // The geometry is the same for every person; a door without its other part counts nobody.
    DoorGeometry geometry;
    ObjectModuleImpl* module = GetOwnerModule();
    if (!module || !MeasureDoor(door, &geometry))
        return kResultFalse;
    const s32 limit = GetDefaultArgument(0) != 0 ? GetDefaultArgument(0) : kDefaultLimit;
    const u8 filter = Low(operands[1]);
    for (s32 i = 0; i < module->PersonCount(); ++i) {
        WorldObjectImpl* object = module->GetPerson(i);
        Person* person = PersonFacetOf(object);
        if (!person)
            continue;
        if ((person->GetPersonData(kFieldFlags) & kFlagsStopSearch) != 0)
            return kResultFalse;
        if (!PassesFilter(object, person, filter))
            continue;
        if (JudgeStanding(object, person, geometry, limit) == Standing::kCounts)
            return kResultTrue;
    }
    return kResultFalse;
}
