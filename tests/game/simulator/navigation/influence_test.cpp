// The passive-influence grid and its sources: adding and removing sources, the coverage of each shape
// clipped to the grid and the owner's room, sources that follow their owners, the motives of a person on a
// covered tile, and the radiators' offers to their trees each tick.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "../objects/placement_fixture.h"
#include "e_system.h"
#include "simulator/navigation/influencemap.h"
#include "simulator/navigation/influencesources.h"
#include "simulator/world/worldglobals.h"

namespace influence_test {

using placementtest::Centre;
using placementtest::Tile;

using Tiles = std::set<std::pair<s32, s32>>;

constexpr u16 kRoom = 1;
constexpr s32 kFieldContainer = 26;
constexpr s32 kFieldRoom = 29;
constexpr s32 kFieldInfluenceOff = 34;
constexpr s32 kHunger = 7;

// A radiating object whose tree for a listener nearby records the listener's id, runs `onOffer` (which may
// move or even destroy the object) and answers `accept`.
class Radiating : public RecordingObject {
public:
    using RecordingObject::RecordingObject;
    // Events other than the listener offer go to the base class. For an offer the first argument
    // is the listener's object id, and -1 is recorded when no arguments are passed.
    bool RunEventTree(s32 event, s16 stackObject, s16* arguments) override
    {
        if (event != InfluenceSources::kListenerEvent)
            return RecordingObject::RunEventTree(event, stackObject, arguments);
        offered.push_back(arguments ? arguments[0] : s16(-1));
        // Read before the hook runs, since the hook may destroy this object and a member can't be
        // read after that. From the hook's call on, the method uses locals only.
        const bool answer = accept;
        if (onOffer) {
            const std::function<void()> hook = onOffer;   // the object may be gone when it returns
            hook();
        }
        return answer;
    }
    bool accept = true;
    std::function<void()> onOffer;
    std::vector<s16> offered;
};

// Simulated time runs at normal speed.
class RunningGlobals : public WorldGlobals {
public:
    f32 GetSpeedMultiplier() const override { return 1.0f; }
};

class InfluenceTest : public placementtest::PlacementTest {
public:
    void SetUp() override
    {
        PlacementTest::SetUp();
        // The fixture's own source set and the room manager's grid have to be the current ones,
        // because objects and free functions reach them through these globals and not through the
        // fixture.
        ASSERT_EQ(InfluenceSources::sInstance, &sources);
        ASSERT_EQ(gInfluenceMap, rooms.GetInfluenceMap());
        // With the whole lot in one room, clipping to the owner's room has no effect until a test
        // gives a tile another room.
        for (s32 x = 0; x < rooms.GetWidth(); ++x)
            for (s32 y = 0; y < rooms.GetHeight(); ++y)
                rooms.SetRoomId(Tile(x, y), kRoom);
        // The frame time is a global the motive steps depend on. It is fixed at a sixtieth of a
        // second for the test and put back in TearDown.
        savedFrameTime = ESystem::sFrameTime;
        ESystem::sFrameTime = 1.0f / 60.0f;
    }
    void TearDown() override
    {
        ESystem::sFrameTime = savedFrameTime;
        // Some tests point this global at a member of the fixture, so it must be cleared before
        // the fixture goes.
        gWorldGlobals = nullptr;
        PlacementTest::TearDown();
    }

    // An object of room 1 standing at the centre of tile (x, y), facing the direction.
    template <class T = RecordingObject> T* Thing(s32 id, s32 x, s32 y, s32 direction = 2, const std::map<s32, s16>& words = {})
    {
        // The position is written directly, which doesn't rebuild the object's sources as
        // SetPosition does. A test that wants them to match must add or rebuild them afterwards.
        T* object = Make<T>(id, words);
        if (!object)
            return nullptr;
        object->SetObjectData(kFieldRoom, kRoom);
        object->SetObjectData(ObjectData::kFieldDirection, s16(direction));
        *object->GetPosition() = Centre(x, y);
        return object;
    }
    RecordingPerson* PersonAt(s32 id, s32 x, s32 y)
    {
        RecordingPerson* person = Make<RecordingPerson>(id, {}, 2);
        if (person)
            *person->GetPosition() = Centre(x, y);
        return person;
    }
    // Being a set, the result hides a tile listed twice; tests that care about duplicates compare
    // the size of the source's own cell list instead.
    static Tiles Covered(InfluenceSource* source)
    {
        Tiles tiles;
        for (const InfluenceTile& tile : source->GetCells())
            tiles.insert({tile.x, tile.y});
        return tiles;
    }
    Tiles CoverageOf(WorldObjectImpl* owner, s8 shape, s8 radius)
    {
        // An owner can have one emitter at a time, so the old one has to go or the add below would
        // be refused. Coverage is worked out when the source is added, from the owner's position
        // and facing at that moment.
        sources.RemoveSources(owner);
        EXPECT_TRUE(sources.AddSource(owner, 0, shape, radius, 0));
        return Covered(sources.FindEmitter(owner));
    }
    // An emitter of one tile (the owner's) on the owner, with one motive delta.
    void Emit(WorldObjectImpl* owner, f32 rate, s16 limit, s8 flags = 0, s32 motive = kHunger)
    {
        // Adding fails when the owner already has an emitter; the second half of the condition
        // accepts that, so a further call puts another delta on the same emitter.
        ASSERT_TRUE(sources.AddSource(owner, 0, 3, 1, flags) || sources.FindEmitter(owner));
        ASSERT_TRUE(sources.AddMotiveDelta(owner, motive, limit, rate));
    }
    // The factor that turns a rate into one step: (1/60) / 0.0333 is about 0.5005, so a rate of 2
    // moves a motive by about 1.001. The 1.0 is the speed multiplier of RunningGlobals.
    static f32 TimeFactor() { return ESystem::sFrameTime * 1.0f / 0.0333f; }

    InfluenceSources sources;
    RunningGlobals   running;
    f32              savedFrameTime = 0.0f;
};

// ---- Adding and removing sources ----------------------------------------------------------------------

TEST_F(InfluenceTest, AddingASourceIsRefusedForNoOwnerNoRadiusTheRemoveShapeOrASecondOfAKind)
{
    // The cases share one set and depend on their order: the first four must leave nothing behind,
    // or the emitter after them would be refused. Flag 0x04 makes a listener, which is counted
    // apart from the emitter, so one object may have both.
    RecordingObject* lamp = Thing(1, 10, 10);
    ASSERT_TRUE(lamp);
    struct Case {
        const char* what;
        WorldObjectImpl* owner;
        s8 shape, radius, flags;
        bool added;
    } const cases[] = {
        {"no owner", nullptr, 0, 3, 0, false},
        {"radius 0", lamp, 0, 0, 0, false},
        {"negative radius", lamp, 0, -2, 0, false},
        {"shape 5", lamp, 5, 3, 0, false},
        {"an emitter", lamp, 0, 3, 0, true},
        {"a second emitter", lamp, 1, 2, 0, false},
        {"a listener beside it", lamp, 3, 2, 0x04, true},
        {"a second listener", lamp, 3, 2, 0x04, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sources.AddSource(c.owner, 7, c.shape, c.radius, c.flags), c.added);
    }
    EXPECT_EQ(sources.GetEmitterCount(), 1u);
    EXPECT_EQ(sources.GetListenerCount(), 1u);
    // The second argument, 7, is stored as the reaction of an emitter but as the listened class of
    // a listener. Radius 3 shows that the refused second emitter, with radius 2, didn't overwrite
    // the first.
    EXPECT_EQ(sources.FindEmitter(lamp)->reaction, 7);
    EXPECT_EQ(sources.FindEmitter(lamp)->area.radius, 3);
    EXPECT_EQ(sources.FindListener(lamp)->listenedClass, 7);
}

TEST_F(InfluenceTest, RemovingSourcesTakesTheEmitterAndListenerOutOfTheGridAndKeepsTheRadiator)
{
    RecordingObject* fire = Thing(1, 10, 10, 2, {{5, 43}});
    ASSERT_TRUE(fire);
    // Attribute 5 of 43 gives the object a radiator here. The two cells checked below hold two
    // sources, not three, because a radiator knows its tiles but isn't entered in the grid.
    sources.RebuildSourcesForObject(fire);
    ASSERT_TRUE(sources.AddSource(fire, 0, 3, 2, 0));
    ASSERT_TRUE(sources.AddSource(fire, 43, 3, 2, 0x04));
    EXPECT_EQ(gInfluenceMap->CellAt(10, 10)->size(), 2u);
    EXPECT_EQ(gInfluenceMap->CellAt(12, 10)->size(), 2u);

    sources.RemoveSources(fire);
    EXPECT_EQ(sources.FindEmitter(fire), nullptr);
    EXPECT_EQ(sources.FindListener(fire), nullptr);
    EXPECT_NE(sources.FindRadiator(fire), nullptr);
    EXPECT_TRUE(gInfluenceMap->CellAt(10, 10)->empty());
    EXPECT_TRUE(gInfluenceMap->CellAt(12, 10)->empty());

    sources.RemoveAllSources(fire);
    EXPECT_EQ(sources.FindRadiator(fire), nullptr);
}

TEST_F(InfluenceTest, RegisteringAgainReplacesTheCoverageAndClearingTheGridKeepsTheSourcesCells)
{
    RecordingObject* lamp = Thing(1, 10, 10);
    ASSERT_TRUE(sources.AddSource(lamp, 0, 3, 1, 0));
    EmitterSource* emitter = sources.FindEmitter(lamp);
    const size_t tiles = emitter->GetCells().size();
    // Coverage is kept twice: the source lists its tiles and the grid's cells list their sources.
    // Registering must take the old entries out before adding new ones, or the cell would hold
    // this emitter twice.
    gInfluenceMap->Register(emitter);
    EXPECT_EQ(emitter->GetCells().size(), tiles);
    EXPECT_EQ(gInfluenceMap->CellAt(10, 10)->size(), 1u) << "no second entry in a cell";

    // Clears one side only: the cells forget the emitter while the emitter still lists its tiles.
    // Registering afterwards has to cope with entries that are no longer in the cells, and ends
    // with one entry again.
    gInfluenceMap->ClearCells();
    EXPECT_TRUE(gInfluenceMap->CellAt(10, 10)->empty());
    EXPECT_EQ(emitter->GetCells().size(), tiles);
    sources.ClearGridIfCurrent();   // nothing left to clear; the set is current
    gInfluenceMap->Register(emitter);
    EXPECT_EQ(gInfluenceMap->CellAt(10, 10)->size(), 1u);
}

TEST_F(InfluenceTest, TheGridAnswersNoCellOutsideAndAReplacedGridStaysCurrent)
{
    InfluenceMap* grid = rooms.GetInfluenceMap();
    EXPECT_EQ(grid->CellAt(-1, 0), nullptr);
    EXPECT_EQ(grid->CellAt(0, -1), nullptr);
    EXPECT_EQ(grid->CellAt(rooms.GetWidth(), 0), nullptr);
    EXPECT_EQ(grid->CellAt(0, rooms.GetHeight()), nullptr);
    // The last valid cell is width - 1, height - 1; the four checks above step just past each
    // side.
    EXPECT_NE(grid->CellAt(rooms.GetWidth() - 1, rooms.GetHeight() - 1), nullptr);

    // A room manager that changes size makes a new grid of the new size, which must be the current one.
    ASSERT_EQ(rooms.Resize(64, 64, 1), 1);
    ASSERT_NE(rooms.GetInfluenceMap(), nullptr);
    EXPECT_EQ(gInfluenceMap, rooms.GetInfluenceMap());
    EXPECT_EQ(gInfluenceMap->GetWidth(), 64);
    {
        // Making a grid makes it current. When it goes at the end of this scope the global becomes
        // null; it does not return to the room manager's grid, which still exists.
        InfluenceMap passing(8, 8);
        EXPECT_EQ(gInfluenceMap, &passing);
    }
    EXPECT_EQ(gInfluenceMap, nullptr) << "the current grid that goes leaves none";
}

// ---- Coverage -----------------------------------------------------------------------------------------

TEST_F(InfluenceTest, ANarrowWedgeOfRadiusOneCoversTheOwnersTileAndTheOneInFront)
{
    // Below tile 8 the wedge's far corners round onto the owner's row, above it onto the next row: either
    // way the same two tiles.
    RecordingObject* lamp = Thing(1, 10, 10, 2);
    // Positions on both sides of tile 8, to cover both ways of rounding. The lamp is moved by
    // hand, and CoverageOf adds its source anew at the new place.
    for (const auto& [x, y] : {std::pair{3, 3}, std::pair{5, 6}, std::pair{10, 10}, std::pair{30, 20}}) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        *lamp->GetPosition() = Centre(x, y);
        EXPECT_EQ(CoverageOf(lamp, 0, 1), (Tiles{{x, y}, {x + 1, y}}));
    }
    *lamp->GetPosition() = Centre(10, 10);
    // The tile in front belongs to another room: it is never covered.
    rooms.SetRoomId(Tile(11, 10), 2);
    EXPECT_EQ(CoverageOf(lamp, 0, 1), (Tiles{{10, 10}}));
}

TEST_F(InfluenceTest, EveryPolygonShapeCoversTheOwnersTileAndReachesItsRadiusInFront)
{
    // Facing direction 2 (toward growing x) from (10, 10) with radius 4, every shape but the hexagon lies
    // in front; the hexagon lies all round.
    RecordingObject* lamp = Thing(1, 10, 10, 2);
    // Shapes 0 to 2 are the ones that lie in front, and 3 is the hexagon. The bound of 5 is the
    // radius of 4 plus one tile for rounding at the edges.
    for (s8 shape : {0, 1, 2, 3}) {
        SCOPED_TRACE(shape);
        const Tiles tiles = CoverageOf(lamp, shape, 4);
        EXPECT_TRUE(tiles.count({10, 10}));
        EXPECT_TRUE(tiles.count({13, 10}));
        for (const auto& [x, y] : tiles) {
            EXPECT_LE(std::abs(x - 10), 5);
            EXPECT_LE(std::abs(y - 10), 5);
            if (shape != 3) {
                EXPECT_GE(x, 10) << "behind the owner";
            }
        }
        if (shape == 3) {
            EXPECT_TRUE(tiles.count({7, 10}));
        }
    }
    // A wider shape covers more.
    EXPECT_LT(CoverageOf(lamp, 0, 4).size(), CoverageOf(lamp, 1, 4).size());
    EXPECT_LT(CoverageOf(lamp, 2, 4).size(), CoverageOf(lamp, 3, 4).size());
}

TEST_F(InfluenceTest, TheHexagonIgnoresTheFacingAndTheWedgesTurnWithIt)
{
    RecordingObject* lamp = Thing(1, 10, 10, 0);
    // Facing 0 points toward smaller y and 4 toward larger y, so the two wedges are opposites. The
    // owner's row, 10, belongs to both, hence the inclusive bounds below.
    const Tiles hexagonNorth = CoverageOf(lamp, 3, 3);
    const Tiles wedgeNorth = CoverageOf(lamp, 1, 3);
    lamp->SetObjectData(ObjectData::kFieldDirection, 4);
    EXPECT_EQ(CoverageOf(lamp, 3, 3), hexagonNorth);
    const Tiles wedgeSouth = CoverageOf(lamp, 1, 3);
    EXPECT_NE(wedgeSouth, wedgeNorth);
    for (const auto& tile : wedgeNorth)
        EXPECT_LE(tile.second, 10) << "direction 0 faces toward smaller y";
    for (const auto& tile : wedgeSouth)
        EXPECT_GE(tile.second, 10);
}

TEST_F(InfluenceTest, TheSquareLiesInFrontAndIsClippedToTheGridAndTheRoom)
{
    // Radius 3: half side 2, centred two tiles in front.
    RecordingObject* lamp = Thing(1, 10, 10, 2);
    // The centre is (12, 10), so the square runs from 10 to 14 in x and 8 to 12 in y: 25 tiles,
    // with the owner's own tile in the middle of its near side.
    Tiles square;
    for (s32 x = 10; x <= 14; ++x)
        for (s32 y = 8; y <= 12; ++y)
            square.insert({x, y});
    EXPECT_EQ(CoverageOf(lamp, 4, 3), square);
    rooms.SetRoomId(Tile(14, 12), 2);
    square.erase({14, 12});
    EXPECT_EQ(CoverageOf(lamp, 4, 3), square);

    // At the grid's last column only the two columns inside remain.
    RecordingObject* edge = Thing(2, rooms.GetWidth() - 2, 10, 2);
    const Tiles clipped = CoverageOf(edge, 4, 3);
    EXPECT_EQ(clipped.size(), 10u);
    for (const auto& tile : clipped)
        EXPECT_LT(tile.first, rooms.GetWidth());
}

TEST_F(InfluenceTest, CoverageNeverLeavesTheGridAndAnOwnerOffTheGridCoversNothing)
{
    // Direction 7 lies between 6 and 0, so from tile (0, 0) the front points off the grid on two
    // sides, and radius 32 reaches far past it. The shapes in the loop must still keep the owner's
    // tile, except the square, which lies ahead of its owner and may miss it.
    RecordingObject* corner = Thing(1, 0, 0, 7);
    for (s8 shape : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(shape);
        const Tiles tiles = CoverageOf(corner, shape, 32);
        EXPECT_TRUE(tiles.count({0, 0}) || shape == 4);
        for (const auto& [x, y] : tiles) {
            EXPECT_GE(x, 0);
            EXPECT_GE(y, 0);
            EXPECT_LT(x, rooms.GetWidth());
            EXPECT_LT(y, rooms.GetHeight());
        }
    }
    RecordingObject* parked = Thing(2, 0, 0);
    *parked->GetPosition() = {kParkedFineCoordinate, kParkedFineCoordinate};
    EXPECT_TRUE(CoverageOf(parked, 3, 5).empty());
    // Shapes above the square cover nothing, though the source is made.
    EXPECT_TRUE(CoverageOf(corner, 7, 5).empty());
}

// ---- Sources that follow their owners -----------------------------------------------------------------

TEST_F(InfluenceTest, RebuildingMovesTheEmitterAndMakesMovesAndDropsTheRadiator)
{
    // Attribute 5 of 27 makes this a radiating object. The emitter is added by hand, while the
    // radiator appears only when the sources are rebuilt.
    RecordingObject* heater = Thing(1, 10, 10, 2, {{5, 27}});
    ASSERT_TRUE(sources.AddSource(heater, 0, 0, 1, 0));
    sources.RebuildSourcesForObject(heater);
    RadiatorSource* radiator = sources.FindRadiator(heater);
    ASSERT_NE(radiator, nullptr);
    EXPECT_EQ(radiator->radiatorClass, 27);
    EXPECT_EQ(Covered(radiator), (Tiles{{10, 10}}));
    EXPECT_EQ(gInfluenceMap->CellAt(10, 10)->size(), 1u) << "only the emitter is in the cell";

    // SetPosition, unlike the direct writes elsewhere, rebuilds the sources. The radiator must be
    // the same object as before with new tiles, and the emitter must have left its old cell.
    heater->SetPosition(Centre(20, 5), 1);
    EXPECT_EQ(sources.FindRadiator(heater), radiator);
    EXPECT_EQ(Covered(radiator), (Tiles{{20, 5}}));
    EXPECT_TRUE(gInfluenceMap->CellAt(10, 10)->empty());
    EXPECT_TRUE(Covered(sources.FindEmitter(heater)).count({20, 5}));

    // Parking treats the two differently: the radiator is dropped, since a rebuild can make it
    // again from the type, while the emitter is kept with no cells.
    heater->SetPosition({kParkedFineCoordinate, kParkedFineCoordinate}, 1);
    EXPECT_EQ(sources.FindRadiator(heater), nullptr);
    EXPECT_TRUE(sources.FindEmitter(heater)->GetCells().empty());
}

TEST_F(InfluenceTest, OnlyTheThreeRadiatingClassesOnTheLotGetARadiator)
{
    // 27, 43 and 62 are the radiating classes; 28 and 44 sit right beside two of them, so a range
    // test in place of equality would fail. The objects share a tile, which doesn't matter to a
    // radiator.
    const std::pair<s16, bool> cases[] = {{27, true}, {43, true}, {62, true}, {0, false}, {28, false}, {44, false}};
    s32 id = 1;
    for (const auto& [radiatorClass, radiates] : cases) {
        SCOPED_TRACE(radiatorClass);
        RecordingObject* object = Thing(id++, 10, 10, 2, {{5, radiatorClass}});
        sources.RebuildSourcesForObject(object);
        EXPECT_EQ(sources.FindRadiator(object) != nullptr, radiates);
    }
    // Class 43 radiates in the table above, so it is the parked position alone that withholds the
    // radiator here.
    RecordingObject* parked = Thing(id, 10, 10, 2, {{5, 43}});
    *parked->GetPosition() = {kParkedFineCoordinate, kParkedFineCoordinate};
    sources.RebuildSourcesForObject(parked);
    EXPECT_EQ(sources.FindRadiator(parked), nullptr);
}

TEST_F(InfluenceTest, MotiveDeltasAndTheReactionAnimationNeedAnEmitter)
{
    RecordingObject* lamp = Thing(1, 10, 10);
    // Without an emitter there is nowhere to keep a delta or an animation: both calls report false
    // and must not create one.
    EXPECT_FALSE(sources.AddMotiveDelta(lamp, kHunger, 50, 1.0f));
    EXPECT_FALSE(sources.SetReactionAnimation(lamp, 77));
    sources.ClearMotiveDeltas(lamp);   // nothing to clear

    ASSERT_TRUE(sources.AddSource(lamp, 0, 0, 1, 0));
    EXPECT_TRUE(sources.AddMotiveDelta(lamp, kHunger, 50, 1.5f));
    EXPECT_TRUE(sources.AddMotiveDelta(lamp, 8, -20, -0.5f));
    EXPECT_TRUE(sources.SetReactionAnimation(lamp, 77));
    EmitterSource* emitter = sources.FindEmitter(lamp);
    ASSERT_EQ(emitter->deltas.size(), 2u);
    EXPECT_EQ(emitter->deltas[1].motive, 8);
    EXPECT_FLOAT_EQ(emitter->deltas[1].rate, -0.5f);
    EXPECT_FLOAT_EQ(emitter->deltas[1].limit, -20.0f);
    EXPECT_EQ(emitter->reactionAnimation, 77u);
    // Empties the deltas but leaves the emitter in place, so the pointer taken earlier stays valid
    // and the same object is found below.
    sources.ClearMotiveDeltas(lamp);
    EXPECT_TRUE(emitter->deltas.empty());
    EXPECT_EQ(sources.FindEmitter(lamp), emitter);
}

// ---- The motives of a person on a covered tile --------------------------------------------------------

TEST_F(InfluenceTest, TwoEmittersDriftAMotiveByTheirMeanRateUpToTheHighestLimit)
{
    gWorldGlobals = &running;
    RecordingObject* fridge = Thing(1, 10, 10);
    RecordingObject* stove = Thing(2, 10, 10);
    Emit(fridge, 1.0f, 50);
    Emit(stove, 3.0f, 80);
    RecordingPerson* person = PersonAt(3, 10, 10);
    ASSERT_TRUE(person);
    // The mean of the rates 1 and 3 is 2, about 1.001 per call. Adding the rates instead would
    // give twice this step, and taking the larger one half as much again.
    const f32 step = 2.0f * TimeFactor();

    struct Case {
        f32 before;
        f32 after;
    } const cases[] = {
        {0.0f, step},
        {60.0f, 60.0f + step},            // past the lower limit: the higher one counts
        {80.0f - step / 2, 80.0f - step / 2},   // the step would reach 80: the motive stays
        {90.0f, 90.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        person->SetMotive(kHunger, c.before);
        EXPECT_EQ(ApplyPassiveInfluence(person, 10, 10), sources.FindEmitter(stove)) << "the larger rate";
        EXPECT_FLOAT_EQ(person->GetMotive(kHunger), c.after);
    }
    // Another tile has nothing.
    person->SetMotive(kHunger, 0.0f);
    EXPECT_EQ(ApplyPassiveInfluence(person, 12, 10), nullptr);
    EXPECT_EQ(person->GetMotive(kHunger), 0.0f);
}

TEST_F(InfluenceTest, AFallingMotiveStopsAboveTheLowestLimitAndAStoppedClockMovesNothing)
{
    gWorldGlobals = &running;
    RecordingObject* smell = Thing(1, 10, 10);
    Emit(smell, -2.0f, -40);
    RecordingPerson* person = PersonAt(2, 10, 10);
    const f32 step = -2.0f * TimeFactor();
    person->SetMotive(kHunger, 0.0f);
    ApplyPassiveInfluence(person, 10, 10);
    EXPECT_FLOAT_EQ(person->GetMotive(kHunger), step);
    // The mirror of the rising case: from about -39.5 the step would lead to -40.5, past the limit
    // of -40, so the motive stays where it is.
    person->SetMotive(kHunger, -40.0f - step / 2);
    ApplyPassiveInfluence(person, 10, 10);
    EXPECT_FLOAT_EQ(person->GetMotive(kHunger), -40.0f - step / 2);

    person->SetMotive(kHunger, 0.0f);
    // Without world globals no time passes, so the step is zero. The emitter is still returned,
    // which lets a caller react to it although no motive moved.
    gWorldGlobals = nullptr;
    EXPECT_EQ(ApplyPassiveInfluence(person, 10, 10), sources.FindEmitter(smell));
    EXPECT_EQ(person->GetMotive(kHunger), 0.0f);
}

TEST_F(InfluenceTest, EmittersThatAreHeldSwitchedOffOrMetByAPersonWithoutDecayChangeNothing)
{
    gWorldGlobals = &running;
    RecordingPerson* holder = PersonAt(1, 10, 10);
    RecordingPerson* other = PersonAt(2, 10, 10);
    RecordingObject* toy = Thing(3, 10, 10);
    ASSERT_TRUE(holder && other && toy);
    struct Case {
        const char* what;
        s8 flags;
        bool held;
        bool off;
        bool holderMoves;
        bool otherMoves;
    } const cases[] = {
        {"on the floor", 0x01 | 0x02, false, false, true, true},
        {"held, no flags", 0, true, false, true, true},
        {"held, not on its holder", 0x01, true, false, false, true},
        {"held, not while held", 0x02, true, false, false, false},
        {"switched off by field 34", 0, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The flags are fixed when a source is added, so the emitter of the case before has to go
        // first; Emit would otherwise keep it with its old flags.
        sources.RemoveSources(toy);
        Emit(toy, 1.0f, 100, c.flags);
        toy->SetObjectData(kFieldContainer, c.held ? holder->GetObjectId() : s16(0));
        toy->SetObjectData(kFieldInfluenceOff, c.off ? 1 : 0);
        for (auto [person, moves] : {std::pair{holder, c.holderMoves}, std::pair{other, c.otherMoves}}) {
            person->SetMotive(kHunger, 0.0f);
            ApplyPassiveInfluence(person, 10, 10);
            EXPECT_EQ(person->GetMotive(kHunger) > 0.0f, moves) << person->GetObjectId();
        }
    }
    // A person whose decay is off keeps the motive, though the emitter is still named.
    toy->SetObjectData(kFieldContainer, 0);
    toy->SetObjectData(kFieldInfluenceOff, 0);
    other->SetPersonData(Person::kFieldDecayOff, 1);
    other->SetMotive(kHunger, 0.0f);
    EXPECT_EQ(ApplyPassiveInfluence(other, 10, 10), sources.FindEmitter(toy));
    EXPECT_EQ(other->GetMotive(kHunger), 0.0f);
}

// ---- Radiators and listeners --------------------------------------------------------------------------

class RadiatorTest : public InfluenceTest {
public:
    // A radiator of class 43 at (10, 10) and a listener of that class around it.
    void SetUp() override
    {
        InfluenceTest::SetUp();
        fire = Thing<Radiating>(1, 10, 10, 2, {{5, 43}});
        ASSERT_TRUE(fire);
        sources.RebuildSourcesForObject(fire);
        ASSERT_NE(sources.FindRadiator(fire), nullptr);
        ear = Thing(2, 11, 10);
        // The hexagon of radius 2 round (11, 10) reaches the radiator's tile at (10, 10), which is
        // what brings the two together. Flag 0x04 makes it a listener, and the 43 is the class it
        // listens for.
        ASSERT_TRUE(sources.AddSource(ear, 43, 3, 2, 0x04));
    }
    Radiating* fire = nullptr;
    RecordingObject* ear = nullptr;
};

TEST_F(RadiatorTest, AnAcceptedListenerIsNotOfferedAgainForThirtyTicksOrTheOwnersTempZero)
{
    EXPECT_TRUE(sources.Tick(1));
    EXPECT_EQ(fire->offered, (std::vector<s16>{2}));
    // 29 single ticks, numbered 1 to 29, after the one that made the offer. The next tick is the
    // thirtieth and offers again, so the hold is exactly 30 ticks.
    for (s32 tick = 1; tick < 30; ++tick)
        sources.Tick(1);
    EXPECT_EQ(fire->offered.size(), 1u) << "29 ticks later";
    sources.Tick(1);
    EXPECT_EQ(fire->offered.size(), 2u) << "30 ticks later";

    // The owner's first default argument replaces the 30 ticks when it is set. With 3, two ticks
    // pass in silence and the third brings the next offer.
    fire->SetDefaultArgument(0, 3);
    sources.Tick(30);   // the entry made above runs out: offered and held for 3 ticks
    EXPECT_EQ(fire->offered.size(), 3u);
    sources.Tick(2);
    EXPECT_EQ(fire->offered.size(), 3u);
    sources.Tick(1);
    EXPECT_EQ(fire->offered.size(), 4u);
}

TEST_F(RadiatorTest, ARefusedListenerDropsTheRadiatorUntilItsSourcesAreRebuilt)
{
    // A refusal removes the radiator itself instead of holding the listener back, so the second
    // tick has nothing to offer from. Rebuilding the owner's sources makes a new one.
    fire->accept = false;
    sources.Tick(1);
    EXPECT_EQ(fire->offered.size(), 1u);
    EXPECT_EQ(sources.FindRadiator(fire), nullptr);
    sources.Tick(1);
    EXPECT_EQ(fire->offered.size(), 1u);
    sources.RebuildSourcesForObject(fire);
    EXPECT_NE(sources.FindRadiator(fire), nullptr);
}

TEST_F(RadiatorTest, OnlyListenersOfTheRadiatorsClassOnItsTileAreOffered)
{
    // The old listener must go first, since a second listener on the same owner is refused. The
    // three sources that follow each miss one condition: the class, the tile, or being a listener.
    sources.RemoveSources(ear);
    ASSERT_TRUE(sources.AddSource(ear, 27, 3, 2, 0x04));   // another class
    RecordingObject* far = Thing(3, 30, 30);
    ASSERT_TRUE(sources.AddSource(far, 43, 3, 2, 0x04));  // does not reach (10, 10)
    RecordingObject* emitter = Thing(4, 10, 10);
    ASSERT_TRUE(sources.AddSource(emitter, 43, 3, 2, 0));  // an emitter, not a listener
    EXPECT_TRUE(sources.Tick(1));
    EXPECT_TRUE(fire->offered.empty());
    EXPECT_NE(sources.FindRadiator(fire), nullptr) << "no listener is no refusal";
}

TEST_F(RadiatorTest, ARefusalOrAMovedOwnerEndsThePass)
{
    // This radiator is second in the list and its tile, (11, 11), is within the listener's reach
    // too. Its empty offer list after the first tick is therefore due to the refusal ahead of it,
    // not to a lack of listeners.
    Radiating* second = Thing<Radiating>(3, 11, 11, 2, {{5, 43}});
    sources.RebuildSourcesForObject(second);
    fire->accept = false;
    sources.Tick(1);
    EXPECT_EQ(fire->offered.size(), 1u);
    EXPECT_TRUE(second->offered.empty()) << "the refusal ended the pass";

    sources.RebuildSourcesForObject(fire);   // now after the second in the list
    fire->accept = true;
    // Writes the position directly, so the hook rebuilds no sources and the pass has to notice for
    // itself that the owner is elsewhere. The offer was accepted, which leaves the move as the
    // reason the pass stops before the fire.
    second->onOffer = [second] { *second->GetPosition() = Centre(20, 20); };
    sources.Tick(1);
    EXPECT_EQ(second->offered.size(), 1u);
    EXPECT_EQ(fire->offered.size(), 1u) << "the moved owner ended the pass";
    sources.Tick(1);
    EXPECT_EQ(fire->offered.size(), 2u);
}

TEST_F(RadiatorTest, ARadiatorWhoseTreeDestroysItsOwnerEndsThePassSafely)
{
    Radiating* doomed = Thing<Radiating>(3, 11, 11, 2, {{5, 43}});
    sources.RebuildSourcesForObject(doomed);
    Radiating* after = Thing<Radiating>(4, 11, 10, 2, {{5, 43}});
    sources.RebuildSourcesForObject(after);
    // Leaves the doomed object's radiator first in the list and the survivor's second, so the
    // destruction happens with another radiator still waiting in the same pass.
    sources.RemoveAllSources(fire);
    ObjectModuleImpl* owner = &module;
    // The hook destroys its own object in the middle of the offer, taking its radiator out of the
    // list the tick is walking. After the tree returns, the tick may touch neither of them. The
    // test doesn't use the doomed pointer again either, and asks the module by id.
    doomed->onOffer = [owner] { owner->KillObject(3); };
    EXPECT_TRUE(sources.Tick(1));
    EXPECT_EQ(owner->GetObjectById(3), nullptr);
    EXPECT_EQ(sources.GetRadiatorCount(), 1u);
    EXPECT_TRUE(after->offered.empty()) << "the pass ended with the radiator that went";
    sources.Tick(1);
    EXPECT_EQ(after->offered.size(), 1u);
}

TEST_F(RadiatorTest, WithoutAGridNothingIsOfferedAndTheSimulationClockTicksTheSetOnce)
{
    // Takes away the grid through the global only; the room manager still has it, so it can be put
    // back below without registering the listener again.
    gInfluenceMap = nullptr;
    EXPECT_FALSE(sources.Tick(1));
    EXPECT_TRUE(fire->offered.empty());
    gInfluenceMap = rooms.GetInfluenceMap();

    // The globals tick their own source set, once per simulation tick, with one tick.
    WorldGlobals globals;
    globals.Init();
    InfluenceSources* own = globals.GetAuxObject();
    ASSERT_NE(own, nullptr);
    // The globals have a source set of their own, so the pair is added to it as well. The
    // fixture's set still holds the same pair, and if it were ticked too the first world tick
    // would make two offers.
    own->RebuildSourcesForObject(fire);
    ASSERT_TRUE(own->AddSource(ear, 43, 3, 2, 0x04));
    // With a hold of 2 the offers come on the first and third world ticks. Were the set ticked
    // twice, or with more than one tick, per world tick, the second would already bring another
    // offer.
    fire->SetDefaultArgument(0, 2);
    globals.WorldTick();
    EXPECT_EQ(fire->offered.size(), 1u);
    globals.WorldTick();
    EXPECT_EQ(fire->offered.size(), 1u);
    globals.WorldTick();
    EXPECT_EQ(fire->offered.size(), 2u);
}

} // namespace influence_test
