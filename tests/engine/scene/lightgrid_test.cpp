// The level's light grid: room marks in cells, choosing the strongest lights of a cell, portal lights and
// their colours, gathering a draw's lights, the twelve-light blend, shadow directions, rooms beyond the
// records, the refresh between rebuilds, and the level's own pass over its lights.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "containers/e_list.h"
#include "heap_test_support.h"
#include "scene/e_level.h"
#include "scene/e_light.h"
#include "scene/e_lightgrid.h"
#include "scene/e_roomqueries.h"
#include "scene/e_timeofday.h"
#include "scene_probes.h"

namespace lightgrid_test {

using scenetest::RoomLocate;

// Checks the light grid by marking rooms in cells, listing lights, rebuilding, and reading back
// the table, the cells and the lights a draw would get. The helper methods make a light, give it a
// room through RoomLocate, whose context is the room number, enter its address in `lights` and
// keep the object in `owned`. Rebuild fills room slots that are already there, so AddRoomToCell
// comes before it where cells are read. In the table, portal lights start at index 0 and point
// lights at 256.
class LightGridTest : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        // The base comes first, so the main heap is in place before the grid is made. The moved
        // count is static and would otherwise carry a value over from an earlier case.
        heaptest::WithMainHeap::SetUp();
        EILight::sLightsMoved = 0;
        grid = std::make_unique<ELightGrid>();
    }
    void TearDown() override
    {
        lights.Clear();
        EILight::sLightsMoved = 0;
        ESetSceneRoomQueries(ESceneRoomQueries());
    }

    // The default outer radius of 20 gives a range of 5, a quarter of it, as the gathering case
    // reads back; 40 gives 10 and 8 gives 2.
    EIPointLight* Point(s32 room, f32 x, f32 y, f32 z = 2.0f, f32 outer = 20.0f)
    {
        auto light = std::make_unique<EIPointLight>();
        light->locate = RoomLocate;
        // RoomLocate narrows the context to 16 bits, so room -1 survives the trip through u32 and
        // comes back as -1.
        light->locateContext = u32(room);
        light->outerRadius = outer;
        const f32 at[3] = {x, y, z};
        light->SetPosition(at);
        return Keep(std::move(light));
    }
    // `locate` answers the side the light stands in and `locate2` the far side. Radius and
    // intensity stay at the class's defaults, 7 and 0.24, on which the expected strengths rest.
    EIPortalPointLight* PortalLight(s32 room, s32 far, f32 x, f32 y)
    {
        auto light = std::make_unique<EIPortalPointLight>();
        light->locate = RoomLocate;
        light->locateContext = u32(room);
        light->locate2 = RoomLocate;
        light->locate2Context = u32(far);
        const f32 at[3] = {x, y, 2.0f};
        light->SetPosition(at);
        return Keep(std::move(light));
    }
    template <typename T> T* Keep(std::unique_ptr<T> light)
    {
        T* raw = light.get();
        lights.PushBack(uintptr_t(raw));
        owned.push_back(std::move(light));
        return raw;
    }
    EIAmbLight* Ambient(s32 room, f32 level)
    {
        auto light = std::make_unique<EIAmbLight>();
        light->locate = RoomLocate;
        light->locateContext = u32(room);
        light->colour[0] = light->colour[1] = light->colour[2] = level;
        return Keep(std::move(light));
    }
    EIDirLight* Directional(s32 room, f32 level)
    {
        auto light = std::make_unique<EIDirLight>();
        light->locate = RoomLocate;
        light->locateContext = u32(room);
        light->colour[0] = light->colour[1] = light->colour[2] = level;
        return Keep(std::move(light));
    }
    // The index in the table of a light, or -1.
    s32 IndexOf(const EILight* light) const
    {
        // An unused entry holds a null light, so asking for nullptr would answer a free index
        // rather than -1.
        for (s32 i = 0; i < ELightGrid::kTableSize; ++i)
            if (grid->Entry(i).light == light)
                return i;
        return -1;
    }
    std::vector<s32> CellIds(s32 x, s32 y, s32 room) const
    {
        // Half a tile is added so that the point lies in the middle of the tile and cannot round
        // into a neighbour.
        const f32 at[2] = {f32(x) + 0.5f, f32(y) + 0.5f};
        std::vector<s32> out;
        for (u32 i = 0; i < 4; ++i) {
            const u16 id = grid->CellLights(at, room)[i];
            out.push_back(id == ELightGrid::kNoLight ? -1 : s32(id));
        }
        return out;
    }

    std::unique_ptr<ELightGrid>            grid;
    EList                                  lights;
    std::vector<std::unique_ptr<EILight>>  owned;
};

TEST_F(LightGridTest, ACellTakesFourRoomsAndIgnoresAFifthKeepingItsLights)
{
    for (s32 room = 1; room <= 4; ++room)
        grid->AddRoomToCell(10, 10, room);
    Point(1, 10.0f, 10.0f);
    grid->Rebuild(lights, 5);
    ASSERT_EQ(CellIds(10, 10, 1), (std::vector<s32>{256, -1, -1, -1}));
    EXPECT_EQ(grid->dirty, 0u);
    // The fifth room finds no slot, yet the call still marks the grid dirty; the slots and the
    // lights already chosen for them stay as they were.
    grid->AddRoomToCell(10, 10, 5);
    EXPECT_EQ(grid->dirty, 1u);
    const ELightGrid::Cell& cell = grid->GetCell(10, 10);
    EXPECT_EQ(std::vector<u8>(cell.rooms, cell.rooms + 4), (std::vector<u8>{1, 2, 3, 4}));
    EXPECT_EQ(CellIds(10, 10, 1), (std::vector<s32>{256, -1, -1, -1}));
    const f32 at[2] = {10.5f, 10.5f};
    EXPECT_FALSE(grid->IsRoomInCell(at, 5));
    EXPECT_TRUE(grid->IsRoomInCell(at, 4));
    // Marking a room the cell holds clears that room's lights for the next rebuild.
    grid->AddRoomToCell(10, 10, 1);
    EXPECT_EQ(CellIds(10, 10, 1), (std::vector<s32>{-1, -1, -1, -1}));
}

TEST_F(LightGridTest, MarksOutsideTheGridAreIgnored)
{
    // The rebuild clears the dirty flag, so a mark that got past the range check would show as 1.
    // Valid cells run from 0 to 62 on both axes.
    grid->Rebuild(lights, 1);
    for (const auto& at : {std::pair<s32, s32>{-1, 5}, {5, -1}, {63, 5}, {5, 63}, {-100000, 70000}}) {
        grid->AddRoomToCell(at.first, at.second, 1);
        EXPECT_EQ(grid->dirty, 0u) << at.first << ", " << at.second;
    }
    const f32 outside[2] = {63.5f, 5.0f};
    EXPECT_FALSE(grid->IsRoomInCell(outside, 1));
}

TEST_F(LightGridTest, PointLightsOfEqualStrengthKeepTableOrder)
{
    grid->AddRoomToCell(20, 20, 1);
    // Strength is measured from the cell's corner (20, 20), from which the three lights are 3
    // tiles away; from the middle (20.5, 20.5) they would differ. A tie displaces nothing, so the
    // table order 256, 257, 258 stands.
    Point(1, 20.0f, 23.0f);
    Point(1, 23.0f, 20.0f);
    Point(1, 17.0f, 20.0f);
    grid->Rebuild(lights, 2);
    EXPECT_EQ(CellIds(20, 20, 1), (std::vector<s32>{256, 257, 258, -1}));
}

TEST_F(LightGridTest, TheStrongestLightsComeFirstAndAPortalOnlyDisplacesAWeakerPointLight)
{
    grid->AddRoomToCell(20, 20, 1);
    // The distances from the corner (20, 20) are 6, 0.5, 1 and 3, entered out of order so that
    // table order cannot pass for order of strength.
    EIPointLight* far = Point(1, 26.0f, 20.0f);
    EIPointLight* nearest = Point(1, 20.5f, 20.0f);
    EIPointLight* near = Point(1, 21.0f, 20.0f);
    EIPointLight* middle = Point(1, 23.0f, 20.0f);
    EIPortalPointLight* portal = PortalLight(1, 0, 24.0f, 20.0f);   // range 1.75: weaker than any point light
    grid->Rebuild(lights, 2);
    ASSERT_EQ(grid->PortalCount(), 1);
    EXPECT_EQ(CellIds(20, 20, 1),
              (std::vector<s32>{IndexOf(nearest), IndexOf(near), IndexOf(middle), IndexOf(far)}));
    // A strong portal light beside the cell displaces the third point light, not the first two.
    portal->outerRadius = 200.0f;
    grid->dirty = 1;
    grid->Rebuild(lights, 2);
    // The portal's range is now 200 / 4 = 50. It takes the head of the list, and the point light 6
    // tiles away, the weakest, drops out.
    EXPECT_EQ(CellIds(20, 20, 1),
              (std::vector<s32>{IndexOf(portal), IndexOf(nearest), IndexOf(near), IndexOf(middle)}));
}

TEST_F(LightGridTest, APortalWhoseFarSideIsItsOwnRoomOrNoRoomIsNotEntered)
{
    // With three rooms the valid numbers are 0 to 2. The good portal comes last and still gets
    // index 0, so refused ones leave no gap in the table.
    PortalLight(1, 1, 5.0f, 5.0f);
    PortalLight(1, 7, 5.0f, 5.0f);     // no room 7
    PortalLight(1, -1, 5.0f, 5.0f);
    EIPortalPointLight* good = PortalLight(1, 2, 5.0f, 5.0f);
    grid->Rebuild(lights, 3);
    EXPECT_EQ(grid->PortalCount(), 1);
    EXPECT_EQ(grid->Entry(0).light, good);
    EXPECT_EQ(grid->Room(1).portalRange[0], 0);
    EXPECT_EQ(grid->Room(1).portalRange[1], 1);
}

TEST_F(LightGridTest, TheOuterTwoRingsOfCellsKeepNoLights)
{
    for (s32 at : {0, 1, 2, 61, 62}) {
        grid->AddRoomToCell(at, 30, 1);
        grid->AddRoomToCell(30, at, 1);
    }
    // One light serves the whole room: cell (2, 30) is 28 tiles away, past its outer radius of 20,
    // and still lists it. Distance ranks the lights here but does not shut them out.
    Point(1, 30.0f, 30.0f);
    grid->Rebuild(lights, 2);
    // Cells 2 to 61 keep lights; cells 0, 1 and 62 take the mark and stay without.
    for (s32 at : {0, 1, 62}) {
        EXPECT_EQ(CellIds(at, 30, 1)[0], -1) << at;
        EXPECT_EQ(CellIds(30, at, 1)[0], -1) << at;
    }
    for (s32 at : {2, 61}) {
        EXPECT_EQ(CellIds(at, 30, 1)[0], 256) << at;
        EXPECT_EQ(CellIds(30, at, 1)[0], 256) << at;
    }
}

TEST_F(LightGridTest, TheTwelveLightBlendWeighsTheCornersOfTheTileHalf)
{
    // The tile is cut along the diagonal where the fractions of x and y add up to 1. At (10.25,
    // 10.5) they give 0.75, so corner (10, 10) weighs 1 - 0.75 = 0.25, (11, 10) weighs 0.25 and
    // (10, 11) weighs 0.5. At (10.75, 10.5) they give 1.25, so (11, 11) weighs 0.25, (11, 10)
    // weighs 1 - 0.5 and (10, 11) weighs 1 - 0.75.
    struct Case {
        f32 x, y;
        s32 cornerX, cornerY;
        f32 weight;   // 0: the corner is not one of the three
    } cases[] = {
        {10.25f, 10.5f, 10, 10, 0.25f}, {10.25f, 10.5f, 11, 10, 0.25f}, {10.25f, 10.5f, 10, 11, 0.5f},
        {10.25f, 10.5f, 11, 11, 0.0f},  {10.75f, 10.5f, 11, 11, 0.25f}, {10.75f, 10.5f, 11, 10, 0.5f},
        {10.75f, 10.5f, 10, 11, 0.25f}, {10.75f, 10.5f, 10, 10, 0.0f},
    };
    EIPointLight* light = Point(1, 10.5f, 10.5f);
    for (const Case& c : cases) {
        // Marks outlast a rebuild, so the grid is cleared to leave one marked corner per case; the
        // weight returned is then that corner's alone.
        grid->Clear();
        grid->AddRoomToCell(c.cornerX, c.cornerY, 1);
        grid->Rebuild(lights, 2);
        u16 ids[ELightGrid::kMaxBlend];
        f32 weights[ELightGrid::kMaxBlend];
        const u32 count = grid->BlendLights(c.x, c.y, 1, ids, weights);
        if (c.weight == 0.0f) {
            EXPECT_EQ(count, 0u) << c.x << ": " << c.cornerX << ", " << c.cornerY;
            continue;
        }
        ASSERT_EQ(count, 1u) << c.x << ": " << c.cornerX << ", " << c.cornerY;
        EXPECT_EQ(ids[0], IndexOf(light));
        EXPECT_FLOAT_EQ(weights[0], c.weight) << c.x << ": " << c.cornerX << ", " << c.cornerY;
    }
}

TEST_F(LightGridTest, ALightInSeveralCornersAddsTheirWeights)
{
    for (s32 x = 10; x <= 11; ++x)
        for (s32 y = 10; y <= 11; ++y)
            grid->AddRoomToCell(x, y, 1);
    Point(1, 10.5f, 10.5f);
    Point(1, 14.0f, 10.5f);
    grid->Rebuild(lights, 2);
    u16 ids[ELightGrid::kMaxBlend];
    f32 weights[ELightGrid::kMaxBlend];
    // Two lights in three corners make six hits, merged by light into two entries. The weights
    // 0.25, 0.25 and 0.5 add up to 1 for both.
    ASSERT_EQ(grid->BlendLights(10.25f, 10.5f, 1, ids, weights), 2u);
    EXPECT_FLOAT_EQ(weights[0], 1.0f);
    EXPECT_FLOAT_EQ(weights[1], 1.0f);
    EXPECT_EQ(grid->BlendLights(10.25f, 10.5f, 2, ids, weights), 0u) << "a room without a slot";
    EXPECT_EQ(grid->BlendLights(-1.5f, 10.5f, 1, ids, weights), 0u);
    EXPECT_EQ(grid->BlendLights(63.0f, 10.5f, 1, ids, weights), 0u);
}

TEST_F(LightGridTest, CornersInRowOrColumnSixtyThreeCountAsEmpty)
{
    // The grid's last cells keep no lights, and the corners past them do not exist: a point in the last
    // tile blends nothing and reads nothing beyond the cells.
    for (s32 x = 58; x <= 62; ++x)
        for (s32 y = 58; y <= 62; ++y)
            grid->AddRoomToCell(x, y, 1);
    Point(1, 61.0f, 61.0f);
    grid->Rebuild(lights, 2);
    u16 ids[ELightGrid::kMaxBlend];
    f32 weights[ELightGrid::kMaxBlend];
    EXPECT_EQ(grid->BlendLights(62.75f, 62.75f, 1, ids, weights), 0u);
    // Corners (62, 61) and (62, 62) exist but keep no lights, and (63, 61) does not exist.
    EXPECT_EQ(grid->BlendLights(62.25f, 61.5f, 1, ids, weights), 0u);
    // Two tiles in, all three corners lie in cells that keep lights.
    ASSERT_EQ(grid->BlendLights(60.75f, 60.5f, 1, ids, weights), 1u);
    EXPECT_FLOAT_EQ(weights[0], 1.0f);
}

TEST_F(LightGridTest, GatheringTakesTheRoomsLightsAndTheCellsPointLights)
{
    grid->AddRoomToCell(8, 8, 1);
    // Room 0 gets a slot too, so that the second gathering below finds a room that is present but
    // has no lights.
    grid->AddRoomToCell(8, 8, 0);
    Ambient(1, 0.5f);
    EIDirLight* sun = Directional(1, 0.25f);
    sun->direction[0] = 1.0f;
    sun->direction[2] = 0.0f;
    EIPointLight* lamp = Point(1, 8.0f, 9.0f);
    lamp->colour[1] = 0.5f;
    lamp->intensity = 3.0f;   // green 1.5; red and blue 3.0, held at 2.0
    grid->Rebuild(lights, 2);

    scenetest::Probe probe;
    probe.locate = RoomLocate;
    probe.locateContext = 1;
    ELightSet set;
    // The junk bytes make a field that GatherLights leaves unwritten show up as a wrong value.
    std::memset(&set, 0xAB, sizeof set);
    const f32 at[3] = {8.5f, 8.5f, 0.0f};
    grid->GatherLights(&probe, at, &set, false);
    EXPECT_EQ(set.ambient[0], 0.5f);
    EXPECT_EQ(set.hasDirectional, 1u);
    EXPECT_EQ(set.directionalColour[2], 0.25f);
    EXPECT_EQ(set.direction[0], 1.0f);
    ASSERT_EQ(set.pointCount, 1u);
    EXPECT_EQ(set.points[0].light, lamp);
    EXPECT_EQ(set.points[0].range, 5.0f);
    EXPECT_EQ(set.points[0].colour[0], 2.0f);
    EXPECT_EQ(set.points[0].colour[1], 1.5f);

    // The second locate, and a negative room counting as room 0 (which has no lights here).
    probe.locate2 = RoomLocate;
    probe.locate2Context = 0xFFFF;
    // The last argument picks the second locate. The set still holds the first result, so the
    // zeros show that it is written anew.
    grid->GatherLights(&probe, at, &set, true);
    EXPECT_EQ(set.pointCount, 0u);
    EXPECT_EQ(set.hasDirectional, 0u);
    EXPECT_EQ(set.ambient[0], 0.0f);
}

TEST_F(LightGridTest, RoomsFromFortyOnAreSkippedWithAReportAndGatherNothing)
{
    grid->AddRoomToCell(8, 8, 3);
    grid->AddRoomToCell(8, 8, 42);
    Point(3, 8.0f, 8.0f);
    Point(42, 8.0f, 8.0f);
    Ambient(42, 1.0f);
    heaptest::LogCapture log;
    grid->Rebuild(lights, 45);
    EXPECT_TRUE(log.Contains("45 rooms")) << log.Text();
    EXPECT_EQ(grid->PointCount(), 1);
    EXPECT_EQ(grid->GetRebuiltRooms(), 40);
    scenetest::Probe probe;
    probe.locate = RoomLocate;
    probe.locateContext = 42;
    ELightSet set;
    const f32 at[3] = {8.5f, 8.5f, 0.0f};
    grid->GatherLights(&probe, at, &set, false);
    EXPECT_EQ(set.pointCount, 0u);
    EXPECT_EQ(set.ambient[0], 0.0f);
    // The sevens would give way to a fallback direction; they stay, since a room beyond the
    // records gets no answer.
    f32 direction[3] = {7.0f, 7.0f, 7.0f};
    grid->GetShadowLightDirection(&probe, direction, 42);
    EXPECT_EQ(direction[0], 7.0f);
    const f32 tint[3] = {0.5f, 0.5f, 0.5f};
    grid->SetRoomPointColour(42, tint);   // nothing to tint, nothing written
    probe.locateContext = 3;
    grid->GatherLights(&probe, at, &set, false);
    EXPECT_EQ(set.pointCount, 1u);
}

TEST_F(LightGridTest, AShadowDirectionThatSumsToZeroPointsStraightDown)
{
    grid->AddRoomToCell(8, 8, 1);
    Point(2, 8.0f, 8.0f);   // another room's light: room 1 has none
    grid->Rebuild(lights, 3);
    scenetest::Probe probe;
    const f32 box[6] = {8.0f, 8.0f, 0.0f, 9.0f, 9.0f, 1.0f};
    probe.SetBounds(box);
    // A sum of zero leaves no direction to normalise, so both light modes answer (0, 0, -1).
    for (u32 mode : {0u, 1u}) {
        probe.lightMode = mode;
        f32 direction[3] = {5.0f, 5.0f, 5.0f};
        grid->GetShadowLightDirection(&probe, direction, 1);
        EXPECT_EQ(direction[0], 0.0f);
        EXPECT_EQ(direction[1], 0.0f);
        EXPECT_EQ(direction[2], -1.0f);
    }
    f32 untouched[3] = {5.0f, 5.0f, 5.0f};
    grid->GetShadowLightDirection(&probe, untouched, -1);
    EXPECT_EQ(untouched[2], 5.0f);
}

TEST_F(LightGridTest, ShadowsFallAwayFromTheCellsLightsWeighedByLuminanceAndRange)
{
    grid->AddRoomToCell(12, 10, 1);
    Point(1, 10.0f, 10.0f, 2.0f);
    Point(1, 12.0f, 13.0f, -1.0f);   // below the floor: no shadow
    grid->Rebuild(lights, 2);
    scenetest::Probe probe;
    const f32 box[6] = {12.0f, 10.0f, 0.0f, 12.0f, 10.0f, 2.0f};   // centre (12, 10) at height 0
    probe.SetBounds(box);
    f32 direction[3];
    grid->GetShadowLightDirection(&probe, direction, 1);
    // d = (2, 0, -2), |d|^2 = 8, luminance 1, range 5: (1.25, 0, -1.25); biased z -2.05.
    const f32 length = std::sqrt(1.25f * 1.25f + 2.05f * 2.05f);
    EXPECT_NEAR(direction[0], 1.25f / length, 1e-6f);
    EXPECT_EQ(direction[1], 0.0f);
    EXPECT_NEAR(direction[2], -2.05f / length, 1e-6f);
}

TEST_F(LightGridTest, ARoomWithADirectionalLightCastsAlongItScaledByItsIntensity)
{
    EIDirLight* sun = Directional(0, 1.0f);
    sun->direction[0] = 0.0f;
    sun->direction[1] = 0.8f;
    sun->direction[2] = 0.0f;
    sun->intensity = 1.0f;
    grid->Rebuild(lights, 1);
    scenetest::Probe probe;
    f32 direction[3];
    grid->GetShadowLightDirectionBlend(&probe, direction, 0);
    // The fixed lean of -0.8 on z, seen as 2.05 - 1.25 in the case above, is added to (0, 0.8, 0);
    // the squares then sum to 0.64 + 0.64 = 1.28.
    EXPECT_NEAR(direction[1], 0.8f / std::sqrt(1.28f), 1e-6f);
    EXPECT_NEAR(direction[2], -0.8f / std::sqrt(1.28f), 1e-6f);
}

TEST_F(LightGridTest, APortalToTheOutdoorsTakesTheSunAndGivesItsRoomAnOutdoorShare)
{
    ESceneRoomQueries queries;
    queries.areaInTiles = [](s32 room) { return room == 1 ? 10 : 0; };
    ESetSceneRoomQueries(queries);
    EIDirLight* sun = Directional(0, 0.5f);
    sun->colour[0] = 0.25f;
    EIPortalPointLight* door = PortalLight(1, 0, 4.0f, 4.0f);   // outer 7, intensity 0.24
    grid->Rebuild(lights, 2);
    EXPECT_EQ(grid->Room(0).outdoorShare, 1.0f);
    // Strength is intensity times the range squared, 0.24 x 1.75 x 1.75 = 0.735. Spread over 10
    // tiles that is 0.0735, then scaled by the outdoor factor.
    const f32 strength = 0.24f * 1.75f * 1.75f;
    EXPECT_FLOAT_EQ(grid->Room(1).outdoorShare, strength / 10.0f * gLevelLightSettings.outdoorFactor);
    EXPECT_FLOAT_EQ(door->colour[0], 0.25f);
    EXPECT_FLOAT_EQ(door->colour[1], 0.5f);
    const ELightEntry& entry = grid->Entry(IndexOf(door));
    // The light takes the sun's colour as it is; the intensity goes into the table entry, 0.5 x
    // 0.24 = 0.12.
    EXPECT_FLOAT_EQ(entry.colour[1], 0.5f * 0.24f);

    // Without an area the share is whole when an opening lets the outdoors in.
    ESetSceneRoomQueries(ESceneRoomQueries());
    // Rebuild works when called directly, whatever the dirty flag says, so the new queries take
    // effect at once.
    grid->Rebuild(lights, 2);
    EXPECT_FLOAT_EQ(grid->Room(1).outdoorShare, gLevelLightSettings.outdoorFactor);
}

TEST_F(LightGridTest, APortalFromTheOutdoorsTakesTheFarRoomsAmbientAndItsLightsScaledDown)
{
    Ambient(2, 0.5f);
    EIPointLight* near = Point(2, 5.0f, 4.0f, 2.0f, 40.0f);   // range 10, distance 1: weight 1
    near->colour[1] = 0.0f;
    EIPointLight* away = Point(2, 4.0f, 24.0f, 2.0f, 8.0f);   // range 2, distance 20: weight 0.01
    away->colour[0] = 0.0f;
    away->colour[2] = 0.0f;
    EIPortalPointLight* window = PortalLight(0, 2, 4.0f, 4.0f);
    grid->Rebuild(lights, 3);
    const s32 index = IndexOf(window);
    ASSERT_EQ(index, 0);
    EXPECT_EQ(grid->PortalSource(index, 0)->light, near);
    EXPECT_EQ(grid->PortalSource(index, 1)->light, away);
    EXPECT_EQ(grid->PortalSource(index, 2), nullptr);
    // (0.5 + 1, 0.5 + 0.01, 0.5 + 1), divided by 1.5.
    EXPECT_FLOAT_EQ(window->colour[0], 1.0f);
    // The largest channel, 1.5, is the divisor, so green comes to 0.51 / 1.5 = 0.34. The 0.01 is
    // range over distance, squared: (2 / 20)^2.
    EXPECT_FLOAT_EQ(window->colour[1], 0.51f / 1.5f);
    EXPECT_FLOAT_EQ(window->colour[2], 1.0f);
    EXPECT_EQ(grid->Room(0).outdoorShare, 1.0f);
}

TEST_F(LightGridTest, TintingARoomMarksItsPointLights)
{
    EIPointLight* inside = Point(1, 4.0f, 4.0f);
    EIPointLight* other = Point(2, 4.0f, 4.0f);
    grid->Rebuild(lights, 3);
    // Cleared after the rebuild, so that a set flag can come from the tinting alone.
    inside->tintChanged = other->tintChanged = 0;
    const f32 tint[3] = {1.0f, 0.5f, 0.25f};
    grid->SetRoomPointColour(1, tint);
    EXPECT_EQ(inside->tintChanged, 1u);
    EXPECT_EQ(inside->tint[2], 0.25f);
    EXPECT_EQ(other->tintChanged, 0u);
    EXPECT_EQ(other->tint[2], 1.0f);
}

TEST_F(LightGridTest, RefreshFollowsTheLightsAndSettlesOnTheThirdQuietFrameAfterTwoRebuilds)
{
    grid->AddRoomToCell(8, 8, 1);
    EIPointLight* lamp = Point(1, 8.0f, 8.0f);
    grid->Update(lights, 2);
    EXPECT_EQ(grid->rebuildCount, 1u);
    lamp->colour[0] = 0.5f;
    grid->Update(lights, 2);
    EXPECT_EQ(grid->rebuildCount, 1u);
    EXPECT_EQ(grid->Entry(256).colour[0], 0.5f);
    EXPECT_EQ(grid->quietFrames, 0u) << "quiet frames count only after two rebuilds";

    // Moving the lamp to another tile rebuilds.
    const f32 to[3] = {9.0f, 8.0f, 2.0f};
    lamp->SetPosition(to);
    grid->Update(lights, 2);
    EXPECT_EQ(grid->rebuildCount, 2u);
    // The update that rebuilds also puts the static count of moved lights back to 0; the quiet
    // frames below depend on that.
    EXPECT_EQ(EILight::sLightsMoved, 0u);
    const u32 expectedSettled[] = {0, 0, 1, 1};
    for (u32 frame = 0; frame < 4; ++frame) {
        grid->Update(lights, 2);
        EXPECT_EQ(grid->settled, expectedSettled[frame]) << frame;
    }
    // Four quiet updates leave the counter at 2, so it stops there instead of running on.
    EXPECT_EQ(grid->quietFrames, 2u);
}

TEST_F(LightGridTest, AGridRebuiltWithoutLightsKeepsNoPointerToTheOldOnes)
{
    grid->AddRoomToCell(8, 8, 1);
    Point(1, 8.0f, 8.0f);
    PortalLight(1, 0, 8.0f, 8.0f);
    grid->Rebuild(lights, 2);
    ASSERT_EQ(grid->PointCount(), 1);
    lights.Clear();
    owned.clear();   // the lights are gone
    // The table still holds addresses of freed lights, so the flag must send Update into a rebuild
    // before an entry is read.
    grid->dirty = 1;
    grid->Update(lights, 2);
    EXPECT_EQ(grid->PointCount(), 0);
    EXPECT_EQ(grid->PortalCount(), 0);
    EXPECT_EQ(grid->Entry(256).light, nullptr);
    grid->Update(lights, 2);   // a refresh reads nothing that has gone
    scenetest::Probe probe;
    probe.locate = RoomLocate;
    probe.locateContext = 1;
    ELightSet set;
    const f32 at[3] = {8.5f, 8.5f, 0.0f};
    grid->GatherLights(&probe, at, &set, false);
    EXPECT_EQ(set.pointCount, 0u);
}

TEST_F(LightGridTest, TheLevelLightsTheOutdoorsWithItsEmbeddedSunAndAmbientLight)
{
    ERLevel level;
    level.SetRoomCount(2);
    // What is not set here keeps its default, so the sun's green stays 1.0 and the ambient comes
    // to 1.0 x 0.25.
    level.sun.colour[0] = 0.5f;
    level.sun.direction[0] = 0.6f;
    level.sun.direction[2] = -0.8f;
    level.ambient.intensity = 0.25f;
    level.Update();
    EXPECT_EQ(level.lightGrid.rebuildCount, 1u);
    f32 ambient[3], colour[3], direction[3];
    level.lightGrid.GetOutdoorLight(ambient, colour, direction);
    EXPECT_EQ(ambient[0], 0.25f);
    EXPECT_EQ(colour[0], 0.5f);
    EXPECT_EQ(colour[1], 1.0f);
    EXPECT_EQ(direction[0], 0.6f);
    EXPECT_EQ(level.outdoorDirection[0], 0.6f) << "the draw walk's shadows follow the sun";
    EXPECT_EQ(level.lightGrid.GetOutdoorLights().hasDirectional, 1u);

    // Listing a light marks the grid; the next update rebuilds with it.
    EIPointLight* lamp = Point(1, 4.0f, 4.0f);
    // The lamp is in the fixture's list too, but the level reads its own, so this listing is what
    // brings it in.
    level.AddListed(lamp);
    EXPECT_EQ(level.lightGrid.dirty, 1u);
    level.Update();
    EXPECT_EQ(level.lightGrid.rebuildCount, 2u);
    EXPECT_EQ(level.lightGrid.PointCount(), 1);
    level.UnlinkInstance(lamp);
    level.Update();
    EXPECT_EQ(level.lightGrid.PointCount(), 0);
}

} // namespace lightgrid_test
