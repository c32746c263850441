// The route planner's requests and goal spots (see routeplanner.h); the search is routesearch.cpp.
#include "simulator/navigation/routeplanner.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/e_endian.h"
#include "foundation/random.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/navigation/roomscorer.h"
#include "simulator/objects/placement.h"

namespace {

constexpr s32 kExitMaskWord = 66;                // definition word: exit directions relative to the facing
// With this flag the target's facing counts as 0, so the slot's offset and direction bits are read
// as compass directions.
constexpr u32 kIgnoreTargetFacing = 0x200;
constexpr u32 kAnyRoom = 0x800;
// Adds a draw of -10 to 9 to each goal's score, and also makes the search pass over spots whose
// measuring tile holds a portal.
constexpr u32 kRandomise = 0x2000;
constexpr u32 kFromLinkedPosition = 0x10000;
constexpr s32 kLargeRoomArea = 250;
constexpr s32 kPlainScore = 100;
constexpr s32 kOpenDirectionBonus = 25;
constexpr s32 kStartBonus = 20;

// Failure codes of the goal search.
constexpr s32 kCodeObject = 8;
constexpr s32 kCodeSeatTaken = 9;
constexpr s32 kCodeSeatOnly = 10;
constexpr s32 kCodeWalled = 11;
constexpr s32 kCodePerson = 13;

// Placement codes read back.
constexpr s32 kPlacementWall = 7;
constexpr s32 kPlacementObject = 11;

WorldObjectImpl* Impl(WorldObject* object) { return object ? object->GetImpl() : nullptr; }

// The second step is needed because % keeps the sign of its left side in C++: -1 % 8 is -1, which
// becomes 7.
s32 Mod8(s32 value) { return ((value % 8) + 8) % 8; }

// Fine points hold y first while tile locations take x first, so the two parts change places here.
TileLocation GroundTileOf(const FinePoint& point)
{
    return TileLocation(FineToTile(point.second), FineToTile(point.first), 1);
}

s64 SquaredDistance(const FinePoint& a, const FinePoint& b)
{
    // Widening to 64 bits before subtracting keeps both the difference and its square from
    // overflowing 32 bits.
    const s64 dy = s64(a.first) - b.first, dx = s64(a.second) - b.second;
    return dy * dy + dx * dx;
}

// The object's exit directions relative to its facing (definition word 66, low 8 bits).
u32 ExitMask(WorldObject* object)
{
    const u8* definition = object ? object->GetDefinitionData() : nullptr;
    return definition ? u32(u16(EBE::ReadS16(definition + 2 * kExitMaskWord))) & 0xFF : 0;
}

// A uniform draw below `limit` from the simulation's random generator.
u32 Draw(u32 limit)
{
    // A limit of 0 returns without a modulo by zero and without advancing the generator, so it
    // leaves later draws as they were.
    return limit == 0 ? 0 : Random::Next() % limit;
}

// Widens every set bit of an 8-bit compass mask to its two neighbours.
u32 WidenMask(u32 mask)
{
    // Neighbours are taken from the bits of `mask`, not of `wide`, so the widening does not spread
    // round the compass. 0x01 gives 0x83: directions 7, 0 and 1.
    u32 wide = mask;
    for (s32 d = 0; d < 8; ++d)
        if (mask & (1u << d))
            wide |= (1u << Mod8(d + 1)) | (1u << Mod8(d - 1));
    return wide & 0xFF;
}

// The compass direction from the target to a spot, -1 when the spot is on the target's tile.
s32 DirectionOfSpot(const FinePoint& target, const FinePoint& spot)
{
    // Answering -1 for the same tile also switches off the side test in TestSpot, which applies to
    // directions from 0 up.
    if (GroundTileOf(target).GetX() == GroundTileOf(spot).GetX() &&
        GroundTileOf(target).GetY() == GroundTileOf(spot).GetY())
        return -1;
    // y grows towards direction 4 and x towards direction 2. An offset more than twice as long in
    // y as in x is straight up or down, one more than twice as long in x is straight sideways, and
    // the rest is diagonal. For example dx 10, dy 25 gives 4, while dx 32, dy 16 still gives 3.
    const s64 dx = s64(spot.second) - target.second, dy = s64(spot.first) - target.first;
    if (std::llabs(dy) > 2 * std::llabs(dx))
        return dy >= 0 ? 4 : 0;
    if (2 * std::llabs(dy) >= std::llabs(dx)) {
        if (dx >= 0)
            return dy >= 0 ? 3 : 1;
        return dy >= 0 ? 5 : 7;
    }
    return dx >= 0 ? 2 : 6;
}


// The notes the goal search keeps of why spots were refused.
struct Notes {
    bool seatTaken = false;
    bool person = false;
    bool object = false;
    bool walled = false;

    // Another room and a wall share one note. A plain refusal leaves no note, so by itself it adds
    // no failure code.
    void Raise(s32 spot)
    {
        switch (spot) {
        case RoutePlanner::kSpotObject: object = true; break;
        case RoutePlanner::kSpotOtherRoom:
        case RoutePlanner::kSpotWalled: walled = true; break;
        case RoutePlanner::kSpotPerson: person = true; break;
        default: break;
        }
    }
    // Several notes may be set by different spots; the order here decides which one is reported: a
    // taken seat, then a person, an object and a wall. The seat-only code appears when nothing was
    // noted.
    s32 Code(bool mustSeat) const
    {
        return seatTaken ? kCodeSeatTaken : person ? kCodePerson : object ? kCodeObject : walled ? kCodeWalled
               : mustSeat ? kCodeSeatOnly : 0;
    }
};

// The search divides by the step and converts both distances to row numbers, so it may start only
// after this test has passed.
bool SearchableDistances(const RoutingSlot& slot, s32 step)
{
    return step > 0 && slot.minDistance >= 0 && slot.minDistance <= RoutePlanner::kMaxSlotDistance &&
           slot.maxDistance >= 1 && slot.maxDistance <= RoutePlanner::kMaxSlotDistance &&
           slot.minDistance <= slot.maxDistance && slot.minDistance <= slot.optimalDistance &&
           slot.optimalDistance <= slot.maxDistance;
}

// Whether a seat's measuring cell (row, column in steps) lies in the fan searched up to row r.
bool InSearchedFan(s32 row, s32 column, s32 r)
{
    // Rows are negative and grow more negative away from the target. With r = -2, row -2 covers
    // columns -2 to 2 and row -1 covers columns -1 to 1. Rows beyond r are accepted at any column.
    if (row == r)
        return r <= column && column <= -r;
    if (row > r)
        return r < column && column < -r;
    return true;
}

// Fills the request's goals in one of two ways: a slot without direction bits gets its single spot
// tested, while the others get a fan of cells searched in each allowed direction. It works by
// turning the mover to the arrival facing before testing, so the caller must save and restore that
// facing. The failure code is written only when no goal is left at the end of either way.
void FindGoals(RouteRequest& request)
{
    RoutePlanner::ClearGoals(request);
    WorldObject* target = request.target;
    WorldObject* mover = request.person;
    if (!target || !mover)
        return;
    const RoutingSlot& slot = request.goal;
    Notes notes;
    const s32 facing =
        (slot.flags & kIgnoreTargetFacing) ? 0 : Mod8(Impl(target)->GetObjectData(ObjectData::kFieldDirection));
    // A local copy, so that the linked position can replace it for measuring spots. The wall mask
    // below still uses the target's own tile.
    FinePoint targetPos = *target->GetPosition();
    if (slot.flags & kFromLinkedPosition)
        target->GetPositionOfLead(&targetPos);

    if ((slot.flags & RoutingSlot::kDirectionBits) == 0) {
        const FinePoint spot =
            RoutePlanner::OffsetFromTarget(targetPos, facing, s32(slot.offsetX), s32(slot.offsetY));
        // The mover is turned before the test because TestSpot asks the mover itself whether it
        // can be placed. The 0 is not used: without direction bits the facing is derived from the
        // target's.
        RoutePlanner::SetArrivalFacing(request, facing, 0);
        const s32 result = RoutePlanner::TestSpot(request, spot, DirectionOfSpot(targetPos, spot));
        if (result == RoutePlanner::kSpotFree) {
            RoutePlanner::AddGoal(request, {spot.first, spot.second, kPlainScore, 0, 0});
            return;
        }
        notes.Raise(result);
        request.failureReason = notes.Code(false);
        return;
    }

    const s32 standBonus = s32(std::max(slot.standWeight, slot.standWeight2)) * 10;
    const s32 seatBonus = s32(slot.seatWeight) * 10;
    // Seat searches use a step of 16 whatever the resolution, because the seat offsets below are
    // converted to cells by dividing by 16.
    const s32 step = seatBonus != 0 ? 16 : slot.resolution;
    if (!SearchableDistances(slot, step))
        return;
    // The facing is passed along because these bits are compared with `d`, which is relative to
    // it. TestSpot passes 0 and compares compass directions.
    const u32 blocked =
        (slot.flags & kAnyRoom) ? 0 : WorldObjectImpl::GetTileBlockMask(GroundTileOf(*target->GetPosition()), facing);
    // A direction earns the open bonus only if it and both its neighbours are unblocked: with
    // direction 2 blocked, 1, 2 and 3 all go without it.
    const u32 nearBlocked = WidenMask(blocked);
    const bool mustSeat = seatBonus > 0 && standBonus == 0;
    const s32 level = target->GetLevel();
    const f32 minSquared = f32(slot.minDistance) * f32(slot.minDistance);
    const f32 maxSquared = f32(slot.maxDistance) * f32(slot.maxDistance);

    for (s32 d = 0; d < 8; ++d) {
        if (!(slot.flags & (1u << d)))
            continue;
        if (blocked & (1u << d)) {
            notes.walled = true;
            continue;
        }
        // `a` is the compass direction searched and `back` the opposite one, which a seat must
        // face. With facing 2 and d 1 they are 3 and 7.
        const s32 a = Mod8(facing + d);
        const s32 back = Mod8(a + 4);
        // Rows are negative because local -y points away from the target. A maximum of 48, a
        // minimum of 16 and a step of 16 give rows -1 to -3.
        s32 outer = -slot.maxDistance / step;
        s32 inner = -slot.minDistance / step;
        // A seat is measured at its own place, one cell from where the mover stands, so standing
        // cells one row outside the range may still reach a seat within it. The distance check
        // later drops what lies outside. The cap at -1 keeps row 0, the target's own cell, out.
        if (seatBonus > 0) {
            --outer;
            inner = std::min(inner + 1, -1);
        }
        RoutePlanner::SetArrivalFacing(request, facing, a);
        bool lastRow = false;
        // A walled spot lets its row finish but stops the rows farther out in this direction.
        for (s32 r = inner; r >= outer && !lastRow; --r) {
            // Each row is as wide as it is far: row -2 has the five columns -2 to 2, so the fan
            // opens by 45 degrees to both sides.
            for (s32 c = r; c <= -r; ++c) {
                const s32 lx = s32(f32(c * step) + slot.offsetX);
                const s32 ly = s32(f32(r * step) + slot.offsetY);
                const FinePoint spot = RoutePlanner::OffsetFromTarget(targetPos, a, lx, ly);
                const bool plainFirst = standBonus >= seatBonus;
                // k from 0 to 7 stands for a seat in that direction from the spot; -1 and 8 both
                // stand for plain standing, placed before or after the seats. The kind with the
                // higher bonus is tried first, and since the first success ends the loop, a cell
                // yields at most one goal.
                for (s32 k = plainFirst ? -1 : 0; k <= (plainFirst ? 7 : 8); ++k) {
                    const bool plain = k == -1 || k == 8;
                    RouteGoal goal;
                    s32 bonus = 0;
                    // The point the distance is measured at: the spot itself for standing, the
                    // seat for sitting.
                    s32 mx = lx, my = ly;
                    if (plain) {
                        if (standBonus == 0)
                            continue;
                        bonus = standBonus;
                        goal.dirBit = u16(1u << d);
                    } else {
                        if (seatBonus == 0)
                            continue;
                        const FinePoint offset = RouteDirectionStep(k);   // (y, x)
                        mx += offset.second;
                        my += offset.first;
                        // Drops seats whose cell lies outside the fan at its current depth, judged
                        // in cells rather than fine units.
                        const s32 seatRow = r + offset.first / 16, seatColumn = c + offset.second / 16;
                        if (!InSearchedFan(seatRow, seatColumn, r))
                            continue;
                        const FinePoint turned = RoutePlanner::OffsetFromTarget(targetPos, a, mx, my);
                        if (!gRoomManager || gRoomManager->IsOnBorder(GroundTileOf(turned)))
                            continue;
                        WorldObjectImpl* seat = Impl(target->FindObjectAtTile(turned, level, false));
                        // Exit bit k fits without conversion. The seat lies in direction k from
                        // the spot, so the spot lies at k + 4 from the seat; the seat is itself
                        // turned by 4 against the fan, which brings the exit back to k relative to
                        // the seat's facing.
                        if (!seat || !seat->HasTypeAttribute26() ||
                            Mod8(seat->GetObjectData(ObjectData::kFieldDirection)) != back ||
                            !(ExitMask(seat) & (1u << k)))
                            continue;
                        // A seat held by the mover itself counts as free, so a seated person can
                        // be routed to the seat it already uses.
                        WorldObjectImpl* occupant = seat->GetRecordZeroOccupant();
                        if (occupant && occupant != Impl(mover)) {
                            notes.seatTaken = true;
                            request.failureDetail = occupant->GetObjectId();
                            continue;
                        }
                        bonus = seatBonus;
                        goal.objectId = u16(seat->GetObjectId());
                        goal.dirBit = u16(1u << k);
                    }
                    const f32 dist2 = f32(mx) * f32(mx) + f32(my) * f32(my);
                    if (dist2 < minSquared || dist2 > maxSquared)
                        continue;
                    // The score loses `gradient` points for each fine unit away from the optimum.
                    // With an optimum of 32, a gradient of 0.5, a distance of 48 and a seat weight
                    // of 3, it is 100 - 8 + 30 = 122, before the extras below.
                    s32 score = kPlainScore -
                                s32(f32(std::abs(s32(std::sqrt(dist2)) - slot.optimalDistance)) * slot.gradient) + bonus;
                    if (slot.flags & kRandomise)
                        score += s32(Draw(20)) - 10;
                    if (!(nearBlocked & (1u << d)))
                        score += kOpenDirectionBonus;
                    // For a seat goal this is the seat's position, so the start bonus compares the
                    // start with the seat and not with the standing spot.
                    const FinePoint measured = RoutePlanner::OffsetFromTarget(targetPos, a, mx, my);
                    if (measured.first == request.start.first && measured.second == request.start.second)
                        score += kStartBonus;
                    // The place tested is where the mover will stand, even for a seat goal, and
                    // the goal stores that same place.
                    const s32 result = RoutePlanner::TestSpot(request, spot, a);
                    if (result == RoutePlanner::kSpotFree) {
                        WorldObject* there = (slot.flags & kRandomise) ? target->FindObjectAtTile(measured, level, false)
                                                                       : nullptr;
                        if (there && there->IsPortalWithTypeFlag15())
                            continue;
                        goal.y = spot.first;
                        goal.x = spot.second;
                        goal.score = score;
                        RoutePlanner::AddGoal(request, goal);
                        break;
                    }
                    if (result == RoutePlanner::kSpotWalled)
                        lastRow = true;
                    notes.Raise(result);
                }
            }
        }
    }

    // Trimming comes after all directions, so that the random choice is made among the goals of
    // the whole search.
    RoutePlanner::TrimGoals(request);
    if (request.goals.empty())
        request.failureReason = notes.Code(mustSeat);
}

// Where the walk starts: the mover's position, or the best exit of the seat or bed it is in.
void ChooseStart(RouteRequest& request)
{
    WorldObjectImpl* mover = Impl(request.person);
    request.start = *mover->GetPosition();
    request.exitDirection = 0;
    WorldObjectImpl* holder = mover->GetContainer();
    if (!holder || !holder->HasTypeAttribute26())
        return;
    const u32 exits = ExitMask(holder);
    const s32 holderFacing = holder->GetObjectData(ObjectData::kFieldDirection);
    const FinePoint from = *mover->GetPosition();
    // Without a target the distances are taken from the mover's own position.
    const FinePoint targetPos = request.target ? *request.target->GetPosition() : from;
    s64 best = -1;
    for (s32 d = 0; d < 8; ++d) {
        if (!(exits & (1u << d)))
            continue;
        // Exit bits are relative to the holder's facing, so they are turned to the compass before
        // stepping.
        const s32 a = Mod8(d + holderFacing);
        const FinePoint step = RouteDirectionStep(a);
        const FinePoint candidate = {from.first + step.first, from.second + step.second};
        const s32 result = RoutePlanner::TestSpot(request, candidate, a);
        // A person standing at the exit does not rule it out; walls, objects and other rooms do.
        if (result != RoutePlanner::kSpotFree && result != RoutePlanner::kSpotPerson)
            continue;
        const s64 distance = SquaredDistance(candidate, targetPos);
        // The comparison is strict, so of two equally near exits the one with the lower bit is
        // kept. -1 means none has been found yet.
        if (best < 0 || distance < best) {
            best = distance;
            request.start = candidate;
            // Stored as the bit relative to the holder's facing, not as a compass direction.
            request.exitDirection = s32(1u << d);
        }
    }
}

} // namespace


RouteRequest RoutePlanner::MakeRequest(Person* person, WorldObject* target, const RoutingSlot* goal)
{
    RouteRequest request;
    request.started = 1;
    request.person = person;
    request.target = target;
    if (goal)
        request.goal = *goal;
    // Without a person the request keeps its default positions, and Plan returns at once when
    // given it.
    if (person) {
        request.lastPosition = *person->GetPosition();
        request.start = request.lastPosition;
        request.savedField72 = person->GetPersonData(Person::kFieldRoute72);
        person->ClearPendingWord();
    }
    return request;
}

void RoutePlanner::Plan(RouteRequest& request)
{
    WorldObjectImpl* mover = Impl(request.person);
    if (!mover)
        return;
    Person* person = PersonFacetOf(mover);
    // The start must be known before the goals are searched, because a goal at the start earns a
    // bonus.
    ChooseStart(request);
    request.goalLimit = kMaxGoals;
    if (person) {
        RoomScorer* scorer = RoomScorer::GetActive();
        Room* room = scorer ? scorer->FindRoom(mover->GetRoomId()) : nullptr;
        if (room && room->GetAreaInTiles() > kLargeRoomArea)
            request.goalLimit = kLargeRoomGoals;
    }
    // FindGoals turns the mover for every direction it tries, so the facing is saved here and
    // written back before the `planned` hook runs.
    const s16 facing = mover->GetObjectData(ObjectData::kFieldDirection);
    if (person)
        person->SetPersonData(Person::kFieldFootprintStale, request.savedField72);
    FindGoals(request);
    if (person)
        person->SetPersonData(Person::kFieldFootprintStale, 0);
    mover->SetObjectData(ObjectData::kFieldDirection, facing);
    if (GetSeam().planned)
        GetSeam().planned(request);
}

// Runs the tests in order: map border, room, wall towards the target, then the mover's own
// placement check. The any-room flag skips the second and third. On a blocking object or person it
// also writes that blocker's id into `failureDetail`, so a later spot can replace the id of an
// earlier one.
s32 RoutePlanner::TestSpot(RouteRequest& request, const FinePoint& point, s32 direction)
{
    WorldObjectImpl* mover = Impl(request.person);
    const TileLocation tile = GroundTileOf(point);
    if (!mover || !gRoomManager || gRoomManager->IsOnBorder(tile))
        return kSpotRefused;
    const bool anyRoom = (request.goal.flags & kAnyRoom) != 0;
    if (!anyRoom) {
        const u16 room = gRoomManager->GetRoomId(tile);
        if (room != u16(mover->GetObjectData(ObjectData::kFieldRoom)) && room != RoomManager::kSplitTileRoom)
            return kSpotOtherRoom;
        // Arriving from the direction: the spot's side toward the target must be open.
        if (direction >= 0 && (WorldObjectImpl::GetTileBlockMask(tile, 0) & (1u << Mod8(direction + 4))))
            return kSpotWalled;
    }
    // The result is a global that is read after the call below; clearing it keeps an earlier
    // test's code or blocker from being taken for this one's.
    gPlacementResult.Clear();
    if (mover->CanPlaceAt(point, mover->GetLevel(), nullptr, -1))
        return kSpotFree;
    if (gPlacementResult.code == kPlacementWall)
        return kSpotWalled;
    if (gPlacementResult.code == kPlacementObject && gPlacementResult.blocker) {
        WorldObject* blocker = gPlacementResult.blocker;
        // An obstacle the request ignores counts as free space, by the same rule other callers get
        // from IsIgnored.
        if (IsIgnored(request, blocker))
            return kSpotFree;
        request.failureDetail = Impl(blocker)->GetObjectId();
        return blocker->GetCategory() == WorldObjectImpl::kCategoryPerson ? kSpotPerson : kSpotObject;
    }
    return kSpotRefused;
}

// Builds a throwaway request, so the blocker's id noted by TestSpot is lost with it. A null mover
// answers false before the test is run.
bool RoutePlanner::CanEndAt(WorldObject* mover, const FinePoint& point)
{
    RouteRequest query;
    query.person = mover;
    query.goal.flags |= kAnyRoom;
    return mover && TestSpot(query, point, -1) == kSpotFree;
}

// Direction 0 leaves the offset as it is, and local -y points outwards along the direction: (0,
// -16) turned to 2 gives dx 16, dy 0.
FinePoint RoutePlanner::OffsetFromTarget(const FinePoint& base, s32 direction, s32 localX, s32 localY)
{
    s32 dx = 0, dy = 0;
    switch (Mod8(direction)) {
    case 0: dx = localX; dy = localY; break;
    case 2: dx = -localY; dy = localX; break;
    case 4: dx = -localX; dy = -localY; break;
    case 6: dx = localY; dy = -localX; break;
    // Diagonals need a real rotation, rounded to whole fine units: (0, -16) turned to 1 gives dx
    // 11, dy -11. The quarter turns above stay exact by using integers.
    default: {
        const f64 angle = f64(Mod8(direction)) * (3.14159265358979323846 / 4.0);
        const f64 c = std::cos(angle), s = std::sin(angle);
        dx = s32(std::round(localX * c - localY * s));
        dy = s32(std::round(localX * s + localY * c));
        break;
    }
    }
    return {s32(s64(base.first) + dy), s32(s64(base.second) + dx)};
}

// Writes the facing straight into the mover's object data. For example mode 2 with a target facing
// 7 gives 9, stored as 1. A mode outside the known ones leaves the facing as it was.
void RoutePlanner::SetArrivalFacing(RouteRequest& request, s32 targetFacing, s32 spotDirection)
{
    WorldObjectImpl* mover = Impl(request.person);
    if (!mover)
        return;
    const RoutingSlot& slot = request.goal;
    s32 facing;
    if ((slot.flags & RoutingSlot::kDirectionBits) == 0)
        facing = targetFacing + 4;
    else if (slot.facingMode == RoutingSlot::kFacingAway)
        facing = spotDirection;
    else if (slot.facingMode == RoutingSlot::kFacingTarget)
        facing = spotDirection + 4;
    else if (slot.facingMode >= 0 && slot.facingMode <= 7)
        facing = targetFacing + slot.facingMode;
    else
        return;
    mover->SetObjectData(ObjectData::kFieldDirection, s16(Mod8(facing)));
}

void RoutePlanner::TrimGoals(RouteRequest& request)
{
    const s32 count = s32(request.goals.size());
    if (count <= request.goalLimit)
        return;
    // Every goal that uses an object stays; the rest are drawn at random up to the limit. A draw takes the
    // first goal not yet taken from the drawn index on, and nothing when there is none.
    std::vector<RouteGoal> work = request.goals;
    std::vector<RouteGoal> kept;
    for (RouteGoal& goal : work)
        if (goal.objectId != 0) {
            kept.push_back(goal);
            goal.score = 0;
        }
    // With a limit of 48 and 10 object goals this leaves 38 draws. When the object goals alone
    // reach the limit it is 0 or less, nothing is drawn and all of them stay.
    const s32 draws = request.goalLimit - s32(kept.size());
    for (s32 i = 0; i < draws; ++i)
        for (s32 j = s32(Draw(u32(count))); j < count; ++j)
            if (work[size_t(j)].score != 0) {
                kept.push_back(work[size_t(j)]);
                work[size_t(j)].score = 0;
                break;
            }
    // Clearing first resets the best score, so adding the kept goals again rebuilds it from those
    // that remain.
    ClearGoals(request);
    for (const RouteGoal& goal : kept)
        AddGoal(request, goal);
}

// Resets the list together with the choice and the best score, since an old index would point into
// the new list. The failure code is left alone.
void RoutePlanner::ClearGoals(RouteRequest& request)
{
    request.goals.clear();
    request.chosenGoal = -1;
    request.bestScore = -1;
}

void RoutePlanner::AddGoal(RouteRequest& request, const RouteGoal& goal)
{
    request.goals.push_back(goal);
    request.bestScore = std::max(request.bestScore, goal.score);
}

void RoutePlanner::SetChosenGoal(RouteRequest& request, s32 index) { request.chosenGoal = index; }

// The goal stays in the list with score 0 rather than being erased, so the indices of the other
// goals remain valid. The best score is reset, not worked out again from the rest.
void RoutePlanner::RejectChosenGoal(RouteRequest& request)
{
    if (request.chosenGoal >= 0 && size_t(request.chosenGoal) < request.goals.size())
        request.goals[size_t(request.chosenGoal)].score = 0;
    request.chosenGoal = -1;
    request.bestScore = -1;
}

void RoutePlanner::NearestRoutePoint(const std::vector<RoutePoint>& route, FinePoint* point, s32 index)
{
    // The last point gives only a facing, so the last one that can be walked to is at size - 2.
    // With five points, index 2 covers points 1 to 2, a negative index 0 to 3, and index 4 changes
    // nothing.
    const s32 lastWalkable = s32(route.size()) - 2;
    const s32 from = index > 0 ? index - 1 : 0;
    const s32 to = index > 0 ? index : index == 0 ? 1 : lastWalkable;
    if (lastWalkable < 0 || from < 0 || to > lastWalkable || from > to)
        return;
    auto squared = [point](f64 first, f64 second) {
        const f64 a = first - point->first, b = second - point->second;
        return a * a + b * b;
    };
    FinePoint best{route[size_t(from)].x, route[size_t(from)].y};
    f64 bestDistance = squared(best.first, best.second);
    for (s32 i = from; i < to; ++i) {
        const RoutePoint& a = route[size_t(i)];
        const RoutePoint& b = route[size_t(i + 1)];
        const f64 da = f64(b.x) - a.x, db = f64(b.y) - a.y;
        const f64 length = da * da + db * db;
        // `t` is how far along the segment the projection falls, clamped to its ends. For (0,0) to
        // (0,32) and the point (5,10) it is 320 / 1024, which gives (0,10). A segment of no length
        // uses its first point.
        f64 t = length > 0.0 ? ((point->first - a.x) * da + (point->second - a.y) * db) / length : 0.0;
        t = t < 0.0 ? 0.0 : t > 1.0 ? 1.0 : t;
        const FinePoint projected{s32(std::lround(a.x + t * da)), s32(std::lround(a.y + t * db))};
        // Measured after rounding, so the comparison is between points that can really be
        // returned. On a tie the earlier one stays.
        const f64 distance = squared(projected.first, projected.second);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = projected;
        }
    }
    *point = best;
}

// The pointer leads into the request's own vector, so it must not be kept across a change to the
// waypoints.
RouteWaypoint* RoutePlanner::GetCurrentWaypoint(RouteRequest& request)
{
    const s32 index = request.currentWaypoint;
    return index >= 0 && size_t(index) < request.waypoints.size() ? &request.waypoints[size_t(index)] : nullptr;
}

void RoutePlanner::ClearWaypoints(RouteRequest& request)
{
    request.waypoints.clear();
    request.currentWaypoint = -1;
}

bool RoutePlanner::IsIgnored(const RouteRequest& request, WorldObject* object)
{
    if (!object)
        return true;
    WorldObjectImpl* impl = object->GetImpl();
    // People may stand over it and it is not a soft obstacle, or it is held in or on another object.
    if ((impl->TestField8Bits() && impl->GetObjectData(ObjectData::kFieldSoft) == 0) ||
        object->GetContainer() != nullptr)
        return true;
    if (object->GetCategory() != WorldObjectImpl::kCategoryPerson) {
        // The object's overlap event tree may let the mover through it.
        WorldObjectImpl* mover = Impl(request.person);
        // The event tree gets the mover's id as its first argument and zeros for the rest. Without
        // a mover it is not run and the object blocks.
        s16 arguments[4] = {mover ? mover->GetObjectId() : s16(0), 0, 0, 0};
        return mover && object->RunEventTree(TypeAttributes::kEventOverlap, 0, arguments);
    }
    // A person-category object without a person part blocks whatever the ignore settings or the
    // distance.
    if (!PersonFacetOf(impl))
        return false;
    if (request.ignorePeople != 0 || object == request.ignoreList)
        return true;
    // Needs a mover to measure from; without one the person is not ignored on account of distance.
    return request.person && request.person->GetDistanceTo(object) > kIgnoreDistance;
}

bool RoutePlanner::IsUsingGoalObject(const RouteRequest& request, WorldObject* personObject)
{
    WorldObjectImpl* person = Impl(personObject);
    WorldObjectImpl* holder = person ? person->GetContainer() : nullptr;
    if (!holder || !request.target)
        return false;
    for (const RouteGoal& goal : request.goals) {
        if (goal.objectId == 0)
            continue;
        // Goals keep an id rather than a pointer, so the object is looked up again and a goal
        // whose object is not found is passed over.
        WorldObjectImpl* object = Impl(request.target->FindObjectById(s16(goal.objectId)));
        if (object && object == holder && object->HasTypeAttribute26())
            return true;
    }
    return false;
}

void RoutePlanner::Stream(RouteRequest& /*request*/, Recon& /*recon*/)
{
    // Nothing of a request is saved: a loaded person starts its routes over.
}
