#include "lot_fixture.h"

#include <cstring>

#include "graphics/e_renderer.h"
#include "scene/e_istaticmodel.h"
#include "scene/e_light.h"
#include "scene/e_ordertable.h"

namespace lottest {
namespace lotlevel_test {

TEST(LotLevelNames, HouseNumbersAreClampedIntoOneToSixteen)
{
    const std::pair<s32, const char*> cases[] = {
        {-3, "house 01"}, {0, "house 01"}, {1, "house 01"}, {9, "house 09"}, {16, "house 16"}, {17, "house 16"},
    };
    for (const auto& [house, name] : cases)
        EXPECT_STREQ(LotLevel::GetHouseLevelName(house), name) << house;
}

// Minutes are minutes of the day. With the start after the end, as in 1400 to 30, a minute is
// inside when it is at or past the start or at or before the end, so 1430 and 30 both count and 31
// does not.
TEST(LotLevelWindows, BothEndsCountAndAWindowPastMidnightWraps)
{
    EXPECT_TRUE(LotLevel::IsMinuteInWindow(10, 10, 20));
    EXPECT_TRUE(LotLevel::IsMinuteInWindow(20, 10, 20));
    EXPECT_FALSE(LotLevel::IsMinuteInWindow(21, 10, 20));
    EXPECT_TRUE(LotLevel::IsMinuteInWindow(1430, 1400, 30));
    EXPECT_TRUE(LotLevel::IsMinuteInWindow(30, 1400, 30));
    EXPECT_FALSE(LotLevel::IsMinuteInWindow(31, 1400, 30));
}

TEST_F(LotTest, ConstructionHandsTheLevelTheHousesLightingAndRegistersTheLot)
{
    LotLevel* l = Make(3);
    EXPECT_EQ(gLotLevel, l);
    EXPECT_EQ(l->GetLevel(), level);
    // Make has already released the test's own reference, so the one left belongs to the lot
    // level.
    EXPECT_EQ(level->GetRefCount(), 1);
    EXPECT_NE(level->lightKeys, nullptr);
    EXPECT_EQ(level->lightKeyCount, 11u);
    ASSERT_NE(level->dimWindow, nullptr);
    EXPECT_EQ(level->dimWindow[0], 900.0f) << "house 3's rain window";
    EXPECT_EQ(level->dimWindow[1], 960.0f);
    EXPECT_EQ(level->wallHook, &WallSet::DrawWallShadows);
    EXPECT_NE(l->GetWalls(), nullptr);
    EXPECT_NE(l->GetObjectManager(), nullptr);
    EXPECT_EQ(l->GetWallMode(), 1u);
    EXPECT_NE(gLotLevelHooks.startRain, nullptr);
    // Destroying the lot level must also clear the global pointer and the hooks, or the simulation
    // would call into a lot level that is gone.
    lot.reset();
    EXPECT_EQ(gLotLevel, nullptr);
    EXPECT_EQ(gLotLevelHooks.startRain, nullptr) << "no lot level: the simulation's calls go nowhere";
}

TEST_F(LotTest, TheSimulationDropsStaleObjectModelsThroughTheLotLevelWhileOneLives)
{
    LotLevel* l = Make(2);
    ASSERT_NE(gLotLevelHooks.dropStaleObjectModels, nullptr);
    gLotLevelHooks.dropStaleObjectModels();
    EXPECT_EQ(Objects(l)->drops, 1u);
    EXPECT_EQ(Objects(l)->owner, l);
    lot.reset();
    EXPECT_EQ(gLotLevelHooks.dropStaleObjectModels, nullptr);
}

TEST_F(LotTest, WithoutAMakerTheLotHasNoObjectManager)
{
    // The maker has to be taken away before Make, because the object manager is created during
    // construction. Load and the rebuild must then both manage with a null one.
    LotObjectManager::SetMaker(nullptr);
    LotLevel* l = Make(2);
    EXPECT_EQ(l->GetObjectManager(), nullptr);
    l->Load();
    EXPECT_TRUE(l->IsLoaded());
    l->RebuildWallsAndFloors();
}

TEST_F(LotTest, LoadingBuildsTheObjectModelsWallsRoomLightsAndFloors)
{
    AddRoom(1, true);
    AddRoom(2, true);
    AddRoom(5, true);
    // Room 6 is given a single tile and so counts as outdoors. It has the highest id of all, which
    // shows that the room count follows indoor rooms only: 5 + 1 = 6.
    AddRoom(6, false);
    LotLevel* l = Make(2);
    RecordingObjects* objects = Objects(l);
    l->Load();
    EXPECT_TRUE(l->IsLoaded());
    EXPECT_TRUE(l->IsReady());
    EXPECT_EQ(objects->inits, 1u);
    EXPECT_EQ(objects->modelRefreshes, 1u);
    ASSERT_NE(l->GetWalls(), nullptr) << "the walls were built (their runs: walls_test.cpp)";
    EXPECT_TRUE(EIFloor::IsPoolCreated()) << "the floors were built";

    EXPECT_EQ(l->GetRoomIdCount(), 6) << "the highest indoor room is 5; the outdoor room 6 does not count";
    EXPECT_EQ(level->GetRoomCount(), 6);
    for (s32 id = 0; id < 6; ++id) {
        const bool lit = id == 1 || id == 2 || id == 5;
        EIAmbLight* light = l->GetRoomLight(id);
        EXPECT_EQ(light != nullptr, lit) << "room " << id;
        if (light) {
            // Preset to -1, which is no room id here, so a Locate that wrote nothing would fail
            // the checks, even for a low id.
            s16 first = -1, second = -1;
            light->Locate(0, &first, &second);
            EXPECT_EQ(first, id);
            EXPECT_EQ(second, id);
        }
    }
    EXPECT_EQ(level->instanceList.Count(), 2u + 3u) << "the sun, the ambient light and three room lights";
}

TEST_F(LotTest, AnEmptyLotBuildsWallsOnly)
{
    AddRoom(1, true);
    LotLevel* l = Make(2, 1);
    // The floor pool is shared by the whole process and may survive from an earlier test, so it is
    // cleared before its absence can mean anything.
    EIFloor::DestroyFloors();
    l->Load();
    EXPECT_TRUE(l->IsReady());
    ASSERT_NE(l->GetWalls(), nullptr);
    EXPECT_FALSE(EIFloor::IsPoolCreated()) << "no floors";
    EXPECT_EQ(l->GetRoomLight(1), nullptr);
}

TEST_F(LotTest, RebuildsReplaceWallsLightsAndFloorsWithoutLeavingLightsBehind)
{
    AddRoom(1, true);
    AddRoom(3, true);
    LotLevel* l = Make(2);
    // Called before Load on purpose: a rebuild on a lot level that is not ready must do nothing,
    // not even notify the objects, which the count of moves further down relies on.
    l->RebuildWallsAndFloors();
    EXPECT_EQ(l->GetRoomIdCount(), 0) << "not ready yet: nothing is rebuilt";
    l->Load();
    const u32 listed = level->instanceList.Count();
    for (s32 round = 0; round < 3; ++round) {
        l->RebuildWallsAndFloors();
        // A rebuild makes new room lights, so an unchanged instance count means the old ones were
        // taken out of the level first.
        EXPECT_EQ(level->instanceList.Count(), listed) << "round " << round;
    }
    EXPECT_TRUE(EIFloor::IsPoolCreated()) << "the floors were built again";
    ASSERT_NE(l->GetWalls(), nullptr) << "a new wall set each time";
    // One notification for each of the three rounds; neither the early rebuild nor Load adds one.
    EXPECT_EQ(Objects(l)->moves, 3u);

    // Rooms 1, 3 and 4 now give a count of 4 + 1 = 5, and just one more light joins the level's
    // list.
    AddRoom(4, true);
    l->RebuildWallsAndFloors();
    EXPECT_EQ(l->GetRoomIdCount(), 5);
    EXPECT_EQ(level->GetRoomCount(), 5);
    EXPECT_NE(l->GetRoomLight(4), nullptr);
    EXPECT_EQ(level->instanceList.Count(), listed + 1);
}

TEST_F(LotTest, AfterAnUnloadEveryOperationFindsNothingToWorkOn)
{
    AddRoom(1, true);
    LotLevel* l = Make(2);
    l->Load();
    l->UnloadContents();
    EXPECT_EQ(l->GetLevel(), nullptr);
    EXPECT_EQ(l->GetObjectManager(), nullptr);
    EXPECT_EQ(l->GetWalls(), nullptr);
    EXPECT_FALSE(l->IsReady());

    SetClock(12, 0);
    // Rain is forced so that Update would have a reason to make a shower; that none appears shows
    // the schedule stops at the missing level. The second Load likewise must not bring the walls
    // or the object manager back.
    sForceRain = 1;
    l->Load();
    l->Update();
    l->Draw(nullptr);
    l->RebuildWallsAndFloors();
    l->CycleWallMode();
    l->SetWallMode(2);
    l->StartRain();
    EOrderRecord record;
    l->AddToScene(&record);
    EXPECT_EQ(record.instance, nullptr);
    EXPECT_EQ(l->GetRainEffect(), nullptr) << "no level: no rain schedule";
    EXPECT_EQ(l->GetWalls(), nullptr);
    EXPECT_EQ(l->GetObjectManager(), nullptr);
}

TEST_F(LotTest, WallModesCycleAndEachCycleSynchronisesTheRenderer)
{
    ASSERT_NE(gRenderer, nullptr);
    LotLevel* l = Make(4);
    // Each pair is the mode set and the mode expected after one cycle. The modes run 0, 1, 2 and
    // back to 0, and a value beyond them, such as 5, also lands on 0.
    const std::pair<u32, u32> cases[] = {{0, 1}, {1, 2}, {2, 0}, {5, 0}};
    for (const auto& [from, to] : cases) {
        l->SetWallMode(from);
        // Read after SetWallMode, so that only the sync made by the cycle is counted.
        const u32 syncs = ERenderer::sSyncs;
        l->CycleWallMode();
        EXPECT_EQ(l->GetWallMode(), to) << from;
        EXPECT_EQ(EIStaticModel::sWallMode, to) << from << ": the scene's model draw follows";
        EXPECT_EQ(ERenderer::sSyncs, syncs + 1) << from;
    }
}

TEST_F(LotTest, ElapsedMinutesWrapPastMidnight)
{
    LotLevel* l = Make(8);
    SetClock(23, 59);
    l->Update();
    SetClock(0, 1);
    l->Update();
    // 23:59 is minute 1439 and 0:01 is minute 1, a difference of -1438 that becomes 2 once a day
    // of 1440 minutes is added.
    EXPECT_EQ(l->GetElapsedMinutes(), 2.0f);
    SetClock(0, 11, 30);
    l->Update();
    // Elapsed time counts whole minutes and leaves out the 30 seconds, while the time of day, kept
    // in hours, includes them.
    EXPECT_EQ(l->GetElapsedMinutes(), 10.0f);
    EXPECT_FLOAT_EQ(l->GetTimeOfDay(), 11.0f / 60.0f + 30.0f / 3600.0f);
}

TEST_F(LotTest, TheHousesRainWindowRunsOnThirtyFiveMinutesWithoutWrapping)
{
    struct Case {
        s32 house;
        s32 minute;
        bool raining;
    };
    // House 6 has its window from 0 to 120, and the extra 35 minutes keep it raining up to 155 and
    // dry at 156. House 1 starts at 1320 and rains up to the last minute of the day, but the
    // overrun does not carry into the next day, so minutes 0 and 34 are dry.
    const Case cases[] = {
        {1, 1319, false}, {1, 1320, true}, {1, 1439, true}, {1, 0, false}, {1, 34, false},
        {6, 0, true},     {6, 120, true},  {6, 155, true},  {6, 156, false}, {8, 720, false},
    };
    for (const Case& c : cases) {
        Make(c.house);
        SetMinute(c.minute);
        lot->Update();
        EXPECT_EQ(lot->IsRaining(), c.raining) << "house " << c.house << " minute " << c.minute;
        EXPECT_EQ(lot->GetRainEffect() != nullptr, c.raining) << "house " << c.house << " minute " << c.minute;
        if (c.raining) {
            EXPECT_EQ(ShowerOf(lot.get())->kind, 2);
            EXPECT_EQ(ShowerOf(lot.get())->fadeIn, 10.0f);
            EXPECT_EQ(ShowerOf(lot.get())->fadeOut, 10.0f);
        }
        lot.reset();
    }
    Make(6);
    SetMinute(30);
    lot->Update();
    // The hold is the full length of the window, 120, and not the 90 minutes that remain at minute
    // 30.
    EXPECT_EQ(ShowerOf(lot.get())->hold, 120.0f);
    SetMinute(200);
    lot->Update();
    EXPECT_EQ(lot->GetRainEffect(), nullptr) << "the window is over: the effect goes";
    EXPECT_FALSE(lot->IsRaining());
}

TEST_F(LotTest, TheForceRainOptionForcesShortRainOrForbidsIt)
{
    Make(8);
    sForceRain = 1;
    SetMinute(720);
    lot->Update();
    ASSERT_NE(lot->GetRainEffect(), nullptr);
    EXPECT_EQ(ShowerOf(lot.get())->kind, 2);
    EXPECT_EQ(ShowerOf(lot.get())->hold, 20.0f);
    lot.reset();

    Make(6);
    // With the option at 1 it rains even at an hour when house 8 is dry, with a hold of 20. At 7
    // it suppresses rain even at minute 60, which is inside house 6's window.
    sForceRain = 7;
    SetMinute(60);
    lot->Update();
    EXPECT_FALSE(lot->IsRaining()) << "in the window, but the option forbids rain";
    EXPECT_EQ(lot->GetRainEffect(), nullptr);
}

TEST_F(LotTest, TheScheduleRainsWithoutAShowerMakerAndTheUnloadDeletesTheShower)
{
    // Whether it rains and whether a shower object exists are separate things: without a maker the
    // rain state must still switch on and off with the window.
    LotRainShower::SetMaker(nullptr);
    Make(6);
    SetMinute(60);
    lot->Update();
    EXPECT_TRUE(lot->IsRaining());
    EXPECT_EQ(lot->GetRainEffect(), nullptr) << "nothing makes showers";
    SetMinute(200);
    lot->Update();
    EXPECT_FALSE(lot->IsRaining()) << "the window's end still stops the rain";
    lot.reset();

    LotRainShower::SetMaker(&RecordedShower::Make);
    // The live count is static, so the checks compare with this starting value instead of zero.
    const s32 live = RecordedShower::sLive;
    AddRoom(1, true);
    LotLevel* l = Make(6);
    l->Load();
    SetMinute(60);
    l->Update();
    ASSERT_NE(l->GetRainEffect(), nullptr);
    EXPECT_EQ(RecordedShower::sLive, live + 1);
    l->UnloadContents();
    EXPECT_EQ(l->GetRainEffect(), nullptr);
    EXPECT_EQ(RecordedShower::sLive, live) << "the unload deleted it";
}

TEST_F(LotTest, RainIntensityFadesInAndOutAfterItsDelays)
{
    Make(8);
    SetMinute(590);
    lot->Update();
    EXPECT_EQ(lot->GetRainIntensity(), 0.0f);
    SetMinute(600);
    // The start is taken from the clock at this call, minute 600, and not from the last Update at
    // 590. After a delay of 5 minutes the intensity climbs over 20, so minute 615 gives (615 -
    // 605) / 20 = 0.5.
    lot->StartRain();
    const std::pair<s32, f32> fadeIn[] = {{600, 0.0f}, {605, 0.0f}, {615, 0.5f}, {625, 1.0f}, {660, 1.0f}};
    for (const auto& [minute, intensity] : fadeIn) {
        SetMinute(minute);
        lot->Update();
        EXPECT_FLOAT_EQ(lot->GetRainIntensity(), intensity) << minute;
    }
    SetMinute(700);
    // Stopping has the same delay of 5 minutes but fades over 30: minute 720 gives 1 - (720 - 705)
    // / 30 = 0.5, and 735 reaches zero.
    lot->StopRain();
    const std::pair<s32, f32> fadeOut[] = {{700, 1.0f}, {705, 1.0f}, {720, 0.5f}, {735, 0.0f}, {800, 0.0f}};
    for (const auto& [minute, intensity] : fadeOut) {
        SetMinute(minute);
        lot->Update();
        EXPECT_FLOAT_EQ(lot->GetRainIntensity(), intensity) << minute;
    }
}

TEST_F(LotTest, RainSwitchedAcrossMidnightKeepsFading)
{
    Make(8);
    SetMinute(1435);
    lot->StartRain();
    SetMinute(5);
    lot->Update();
    // From 1435 to 5 is 10 minutes across midnight; less the delay of 5, that leaves 5 / 20 =
    // 0.25.
    EXPECT_FLOAT_EQ(lot->GetRainIntensity(), 0.25f) << "10 minutes after the change";
}

TEST_F(LotTest, InATwoPlayerGameEachViewAdvancesTheRainByHalf)
{
    for (u32 twoPlayer : {0u, 1u}) {
        Make(8);
        gGameFlowFlags.twoPlayer = twoPlayer;
        sForceRain = 1;
        SetMinute(100);
        // The first Update creates the forced shower, and the second sets the elapsed time to 10
        // minutes, which is what Draw passes on.
        lot->Update();
        SetMinute(110);
        lot->Update();
        ASSERT_NE(lot->GetRainEffect(), nullptr);
        lot->Draw(nullptr);
        // Draw runs once for each view. In a two-player game each call passes half of the 10
        // minutes, so the two views together advance the shower by 10; in a one-player game each
        // call passes the full amount.
        EXPECT_FLOAT_EQ(ShowerOf(lot.get())->advanced, twoPlayer ? 5.0f : 10.0f);
        lot->Draw(nullptr);
        EXPECT_FLOAT_EQ(ShowerOf(lot.get())->advanced, twoPlayer ? 10.0f : 20.0f);
        lot.reset();
    }
}

TEST_F(LotTest, TheRoomEffectPrimitivesCallsReachTheLotLevel)
{
    Make(8);
    SetMinute(300);
    gLotLevelHooks.startRain();
    EXPECT_TRUE(lot->IsRaining());
    // The room effect call must leave the rain as it is, so it is made while rain is on.
    gLotLevelHooks.roomEffect();
    EXPECT_TRUE(lot->IsRaining());
    gLotLevelHooks.stopRain();
    EXPECT_FALSE(lot->IsRaining());
}

TEST_F(LotTest, RoomLightsTakeTheKeyedRoomLightAndTheRoomsBrightness)
{
    AddRoom(1, true);
    LotLevel* l = Make(8);
    l->Load();
    SetClock(12, 0);
    // The room lights exist only after Load, and it is this Update that gives them their noon
    // values: the keyed intensity of 0.7 times the room's portal factor.
    l->Update();
    EIAmbLight* light = l->GetRoomLight(1);
    ASSERT_NE(light, nullptr);
    Room* room = scorer->FindRoom(1);
    EXPECT_FLOAT_EQ(light->intensity, 0.7f * room->GetPortalFactor());
    EXPECT_FLOAT_EQ(light->colour[0], 0.7f);
    EXPECT_FLOAT_EQ(light->colour[2], 0.7f);
}

TEST_F(LotTest, SceneRecordsTakeTheirAlphaFromTheAnchor)
{
    Make(8);
    EOrderRecord record;
    lot->AddToScene(&record);
    ASSERT_NE(record.instance, nullptr);
    EXPECT_EQ(record.instance->GetViewAlpha(), 1.0f);
    // A null record must be accepted without a crash.
    lot->AddToScene(nullptr);
}

} // namespace lottest

} // namespace lotlevel_test

namespace lottest {
namespace lotlevel_characters_test {

// Counts destructor runs. The base destructor is virtual, so a delete through an EInstance pointer
// is counted too.
class CountedInstance : public EInstance {
public:
    ~CountedInstance() override { ++sDeleted; }
    static int sDeleted;
};
int CountedInstance::sDeleted = 0;

TEST_F(LotTest, TheCharacterListKeepsItsOrderAndRemovingDeletesOnlyWhatIsListed)
{
    CountedInstance::sDeleted = 0;
    LotLevel* l = Make(2);
    EXPECT_EQ(l->GetCharacterCount(), 0);
    CountedInstance* a = new CountedInstance();
    CountedInstance* b = new CountedInstance();
    CountedInstance* c = new CountedInstance();
    // The second b and the null must both be ignored, which leaves a, b and c in the order they
    // were added.
    for (EInstance* instance : {static_cast<EInstance*>(a), static_cast<EInstance*>(b), static_cast<EInstance*>(c),
                                static_cast<EInstance*>(b), static_cast<EInstance*>(nullptr)})
        l->AddCharacter(instance);
    auto walk = [&] {
        std::vector<EInstance*> listed;
        for (s32 i = 0; i < l->GetCharacterCount(); ++i)
            listed.push_back(l->GetCharacter(i));
        return listed;
    };
    EXPECT_EQ(walk(), (std::vector<EInstance*>{a, b, c})) << "in order, each once, no null";
    EXPECT_EQ(l->GetCharacter(-1), nullptr);
    EXPECT_EQ(l->GetCharacter(3), nullptr);

    // Removing a listed character also deletes it, so b must not be used after this point except
    // as an address.
    EXPECT_TRUE(l->RemoveCharacter(b));
    EXPECT_EQ(CountedInstance::sDeleted, 1) << "taken out and deleted";
    EXPECT_EQ(walk(), (std::vector<EInstance*>{a, c}));

    CountedInstance* stranger = new CountedInstance();
    EXPECT_FALSE(l->RemoveCharacter(stranger));
    EXPECT_FALSE(l->RemoveCharacter(nullptr));
    EXPECT_EQ(CountedInstance::sDeleted, 1) << "what is not listed is not deleted";
    delete stranger;

    EXPECT_TRUE(l->RemoveCharacter(c));
    EXPECT_TRUE(l->RemoveCharacter(a));
    EXPECT_EQ(l->GetCharacterCount(), 0);
    // The three listed characters plus the stranger, which the test had to delete itself because
    // the list refused it.
    EXPECT_EQ(CountedInstance::sDeleted, 4);
}

} // namespace lotlevel_characters_test
} // namespace lottest
