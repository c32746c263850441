// The game registry: construction defaults, cheats, player selections and the walk over the families,
// controller ports from scripted pads, the lot's geometry release on and off the Application thread, camera
// offsets, the fire-code usage, the text tokens, and what Init, Start and Shutdown make and end.
#include "marker/beacon.h"
#include "registry/gameregistry.h"
#include "ui/base/uidb.h"
#include "ui/base/uiframework.h"
#include "ui/framework/dispatch/uidispatchinstall.h"
#include "ui/framework/dispatch/uiroottarget.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/host/uihostinstall.h"
#include "ui/framework/dialogs/g2dtarget.h"
#include "ui/framework/dialogs/uidialogsinstall.h"
#include "simulator/primitives/dialog.h"
#include "ui/framework/registries/uiinlineiconset.h"
#include "ui/framework/registries/uiregistriesinstall.h"
#include "ui/framework/registries/uiscreenmanager.h"
#include "ui/framework/targets/uilists.h"
#include "objectmodels/objectmanager.h"
#include "objectmodels/objectmodel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "../support/objectdata_builders.h"
#include "camera/cameradirector.h"
#include "drawnballoons/drawnballoonlist.h"
#include "camera/cameradirectoreffects.h"
#include "e_application.h"
#include "graphics/e_renderer.h"
#include "input/e_controllermanager.h"
#include "input/e_playerinputslots.h"
#include "ngc/e_ngccontrollermanager.h"
#include "registry/objecttext.h"
#include "registry/optionregistry.h"
#include "registry/settingsblock.h"
#include "registry_fixture.h"
#include "sdk_os.h"
#include "sdk_pad.h"
#include "simulator/actiontest.h"
#include "simulator/objectdata/objectdatabase.h"
#include "kin/kin.h"
#include "flat_shader.h"
#include "kin/kinfacecamera.h"
#include "lot/lotrainshower.h"
#include "weather/kinrain.h"
#include "kin/kindataset.h"
#include "graphics/e_renderdevice.h"
#include "kin/kinanimcontroller.h"
#include "kinanim_double.h"
#include "material/e_rshader.h"
#include "resource_set_drain.h"
#include "kin/kinshadowmodel.h"
#include "graphics/e_texture.h"
#include "material/e_rshader.h"
#include "material/e_rtexture.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/objects/characterslot.h"
#include "simulator/objects/placement.h"
#include "simulator/people/actionqueue.h"
#include "simulator/people/wantfeardatabase.h"
#include "simulator/primitives/locationsearch.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/objectmodule.h"
#include "simulator/world/careermanager.h"
#include "simulator/world/simulatorstartup.h"
#include "simulator/world/unlockregistry.h"
#include "simulator/world/worldglobals.h"
#include "simulator/world/worldmanager.h"
#include "lot/lotlevel.h"
#include "scene/e_level.h"
#include "simulator/core/newarray2d.h"
#include "lot/floors.h"
#include "lot/walls.h"
#include "lot/cutawayregion.h"
#include "camera/lotcamera.h"
#include "math/e_cullvolume.h"
#include "lot/arrayhooks.h"
#include "simulator/world/lotflowstate.h"
#include "scene/e_roomqueries.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/navigation/roomscorer.h"
#include "simulator/objects/worldobjectimpl.h"
#include "../support/registry_selection_double.h"
#include "description/costumetable.h"
#include "../support/recording_hud_link.h"
#include "simulator/interpreter/treeprofiling.h"
#include "ui/framework/targets/uishaderregistry.h"
#include "ui_sound_bench.h"
#include "../support/recording_sound_controller.h"
#include "simulator/world/soundcontroller.h"
#include "simulator/world/gameflowflags.h"
#include "simulator/world/family.h"
#include "simulator/objectdata/typeservices.h"
#include "../support/type_services_double.h"
#include "interactor_tools.h"
#include "camera/cameradirector.h"
#include "recording_tool.h"
#include "base/e_endian.h"
#include "simulator/world/neighborhood.h"
#include "simulator/objects/worldobjectimpl.h"
#include "../support/recording_object.h"
#include "../support/shown_presentation.h"
#include "lot/houserating.h"

using namespace registrytest;

namespace gameregistry_test {

// The entries of the trace that name one of the given prefixes, in order.
std::vector<std::string> TraceOf(const std::vector<std::string>& prefixes)
{
    std::vector<std::string> out;
    for (const std::string& entry : CallTraceLog())
        for (const std::string& prefix : prefixes)
            if (entry.rfind(prefix, 0) == 0) {
                out.push_back(entry);
                break;
            }
    return out;
}

class GameRegistryTest : public RegistryFixture {};

// The real UI host and lists for one case, over a player that does nothing (the host's own tests run the
// player); the lists' making and deleting go into the call trace beside the stand-in UI objects.
class RealUI {
public:
    RealUI()
    {
        UIInstallFramework();
        UIInstallDispatch();
        UIInstallRegistries();
        UIInstallDialogs();
        JotViewer::SetPlayerEntries(JotPlayerEntries{});
        UIHandlerList::sOnCreate = UIFrameCallbackList::sOnCreate = [](const char* n) { CallTrace(std::string("new ") + n); };
        UIHandlerList::sOnDelete = UIFrameCallbackList::sOnDelete = [](const char* n) { CallTrace(std::string("delete ") + n); };
    }
    ~RealUI()
    {
        JotViewer::Destroy();
        UIDeleteLists();
        UIDeleteLocalizableHandlers();
        UIHandlerList::sOnCreate = UIFrameCallbackList::sOnCreate = nullptr;
        UIHandlerList::sOnDelete = UIFrameCallbackList::sOnDelete = nullptr;
        JotViewer::SetPlayerEntries(JotPlayerEntries::Player());
        UIFrameworkHooks() = UIFramework{};
    }
};

// Simulation globals whose tick count the test sets: the lot has settled past 91 ticks.
class TickedGlobals : public WorldGlobals {
public:
    u32 GetTickCount() const override { return ticks; }
    u32 ticks = 100;
};

// A house: the simulation globals, an object database, an object module and a neighbourhood, with person
// objects of their own types placed on the lot and families whose members name those types.
class SelectionTest : public RegistryFixture {
protected:
    void SetUp() override
    {
        RegistryFixture::SetUp();
        globals.Init();
        gWorldGlobals = &globals;
        gObjectDatabase = &database;
        gObjectModule = &module;
        module.Init();
        gNeighborhood = &neighborhood;
        gLotFlowState = LotFlowState{};
        registry = std::make_unique<GameRegistry>();
    }
    void TearDown() override
    {
        // The objects go without the registry's selection: it is shut down after them.
        RegistrySelection::SetHooks(RegistrySelectionHooks{});
        module.Shutdown();
        // The house is the test's own: out of the globals before the registry's shutdown ends the simulator.
        gWorldGlobals = nullptr;
        gObjectModule = nullptr;
        gObjectDatabase = nullptr;
        gNeighborhood = nullptr;
        RegistryFixture::TearDown();
        RegistrySelectionDouble::Install();
        Beacon::DestroyMarkers();
        gHUDLink = nullptr;
        gLotFlowState = LotFlowState{};
        gGameFlowFlags = GameFlowFlags{};
    }

    // Adds a type to the database and answers it.
    ObjectType* AddType(const TypeRecord& spec)
    {
        records.push_back(std::make_unique<Bytes>(spec.Record()));
        database.AddType(records.back()->data(), "type", "file", nullptr, 1, nullptr);
        return database.FindTypeById(spec.typeId);
    }

    // A person that qualifies for selection, placed under the id with a type of its own (0x1000 + id): on the
    // lot, field 11 its id, available. It has a neighbour record, so that in a family other than family 1 its
    // player mask says who may direct it.
    RecordingPerson* Resident(s16 id)
    {
        ObjectType* type = AddType({.typeId = 0x1000u + u32(id), .kind = 2});
        RecordingPerson* person = new RecordingPerson(type, &module);
        if (Neighbor* record = neighborhood.AddNeighborForType(type))
            person->SetPersonNeighborId(record->GetId());
        person->SetFinePosition(40, 40);
        EXPECT_EQ(module.AddObject(person, id, 1), id);
        person->SetObjectData(11, id);
        return person;
    }

    // A resident with the character code's animation controller, which keeps the drawn selected look.
    RecordingPerson* ControlledResident(s16 id)
    {
        KinAnimControllerBase::SetMaker([]() -> KinAnimControllerBase* { return new KinAnimController(); });
        RecordingPerson* person = Resident(id);
        person->InitAfterCreate();
        KinAnimDouble::Install();
        EXPECT_NE(ControllerOf(person), nullptr);
        return person;
    }
    static KinAnimController* ControllerOf(WorldObjectImpl* person)
    {
        Person* facet = PersonFacetOf(person);
        return facet ? dynamic_cast<KinAnimController*>(facet->GetAnimController()) : nullptr;
    }
    static bool DrawnSelected(WorldObjectImpl* person)
    {
        KinAnimController* controller = ControllerOf(person);
        return controller && controller->IsSelected();
    }

    static u32 Member(WorldObjectImpl* person) { return person->GetObjectType()->GetTypeId(); }

    // The neighbourhood's families in this order, each with its members (person ids; kNoObject has no object).
    void Families(const std::vector<std::vector<u32>>& members)
    {
        s32 order = s32(members.size());
        for (const auto& list : members) {
            Family* family = new Family();
            family->SetNumber(order + 1);
            family->SetCreationOrder(order--);   // the greater creation order comes first
            for (u32 id : list)
                family->AddMember(id);
            neighborhood.AppendFamily(family);
        }
    }
    static constexpr u32 kNoObject = 0xDEAD;

    TickedGlobals    globals;
    std::vector<std::unique_ptr<Bytes>> records;   // the types' records outlive the database
    ObjectDatabase   database;
    ObjectModuleImpl module;
    Neighborhood     neighborhood;
};


// ---- Construction and options -------------------------------------------------------------------------

TEST_F(GameRegistryTest, ConstructionGivesTheOptionDefaults)
{
    GameRegistry r;
    const GameOptions& o = r.GetOptions();
    EXPECT_STREQ(o.VER, "1.00");
    EXPECT_STREQ(o.VMODE, "NTSC");
    EXPECT_STREQ(o.HDDUNITPOWER, "NICHDD");
    EXPECT_STREQ(o.cheat_version, "1.05");
    EXPECT_STREQ(o.default_district, "default");
    EXPECT_STREQ(o.AUTOTEST, "");
    EXPECT_STREQ(o.TEXT_TEST_STRING, "");
    EXPECT_NE(o.BOOT2[0], 0);
    EXPECT_EQ(o.skip_to_lot, 255);
    EXPECT_EQ(o.override_ngh_tutorial_stage, 255);
    EXPECT_EQ(o.override_ngh_tutorial_house, 255);
    EXPECT_EQ(o.force_rain, 0);
    EXPECT_FLOAT_EQ(o.sequence_lots_min_sec, 60.0f);
    EXPECT_FLOAT_EQ(o.sequence_lots_max_sec, 540.0f);
    const u32 GameOptions::*on[] = {&GameOptions::enable_3d_wall_fade, &GameOptions::enable_hdd_support,
                                    &GameOptions::use_flash_catalog,   &GameOptions::use_flash_pause_menu,
                                    &GameOptions::enable_sound,        &GameOptions::force_sync_head_revision_qdata};
    for (auto field : on)
        EXPECT_EQ(o.*field, 1u);
    const u32 GameOptions::*off[] = {&GameOptions::enable_development_menu, &GameOptions::god_mode,
                                     &GameOptions::enable_all_player_cheats, &GameOptions::enable_build_past_fire_code,
                                     &GameOptions::display_game_assets_in_cak, &GameOptions::default_vibration_off};
    for (auto field : off)
        EXPECT_EQ(o.*field, 0u);
    EXPECT_EQ(r.GetFlowWord(), 9u);
    EXPECT_EQ(gGameOptions, &r.GetOptions());
    EXPECT_EQ(r.GetCheatBits(), 0u);
    EXPECT_EQ(r.GetPlayerSelection(0), nullptr);
    EXPECT_EQ(r.GetUIRoot(), nullptr);
}

TEST_F(GameRegistryTest, TheLiveToolPreferenceIsAByteForEachOfTwoPlayers)
{
    GameRegistry r;
    EXPECT_EQ(r.GetLiveToolPreference(0), 0) << "a new game starts with the direct control";
    EXPECT_EQ(r.GetLiveToolPreference(1), 0);
    struct Case {
        s32 player;
        u8 value;
        u8 first, second;   // both players' bytes afterwards
    };
    const Case cases[] = {{1, 1, 0, 1}, {0, 1, 1, 1}, {1, 0, 1, 0}, {2, 1, 1, 0}, {-1, 0, 1, 0}};
    for (const Case& c : cases) {
        r.SetLiveToolPreference(c.player, c.value);
        EXPECT_EQ(r.GetLiveToolPreference(0), c.first) << "after player " << c.player;
        EXPECT_EQ(r.GetLiveToolPreference(1), c.second) << "after player " << c.player;
        EXPECT_EQ(r.Live().characterTool[0], c.first) << "the same bytes the in-game state records";
        EXPECT_EQ(r.Live().characterTool[1], c.second);
    }
    EXPECT_EQ(r.GetLiveToolPreference(2), 0);
    EXPECT_EQ(r.GetLiveToolPreference(-1), 0);
}

TEST_F(GameRegistryTest, EnableAllUnlocksSetsItsEightSwitches)
{
    GameRegistry r;
    r.EnableAllUnlocks();
    const GameOptions& o = r.GetOptions();
    for (u32 v : {o.enable_free_items, o.enable_object_catalog, o.enable_clothing_catalog, o.enable_all_objects_moveable,
                  o.enable_build_buy, o.enable_unlock_all_lot_shopping_items, o.disable_player_inventory_requirements,
                  o.enable_development_menu})
        EXPECT_EQ(v, 1u);
    EXPECT_EQ(o.enable_unlock_all_lots, 0u);
    EXPECT_EQ(o.god_mode, 0u);
}

// ---- Cheats -------------------------------------------------------------------------------------------

TEST_F(GameRegistryTest, AllPlayerCheatsReadAsOnWithoutChangingTheBits)
{
    GameRegistry r;
    r.ToggleCheat(2);
    r.GetOptions().enable_all_player_cheats = 1;
    EXPECT_EQ(r.GetCheatBits(), 65535u);
    for (u32 i = 0; i < 32; ++i)
        EXPECT_EQ(r.IsCheatOn(i), 1u) << i;
    r.GetOptions().enable_all_player_cheats = 0;
    EXPECT_EQ(r.GetCheatBits(), 1u << 2);
    EXPECT_EQ(r.IsCheatOn(2), 1u);
    EXPECT_EQ(r.IsCheatOn(3), 0u);
}

TEST_F(GameRegistryTest, TogglingCheatsFlipsTheirBitsAndPlaysSounds)
{
    // Through the framework's sound registry, on a device and sounds of the test's own.
    UIInstallRegistries();
    uisoundtest::SoundBench bench(
        {GameRegistry::kSoundCheatSilent, GameRegistry::kSoundCheatOn, GameRegistry::kSoundCheatOff});
    bench.device.calls.clear();
    GameRegistry r;
    RecordingSoundController sound;
    gSoundController = &sound;
    r.ToggleCheat(10);   // only a sound
    EXPECT_EQ(r.GetCheatBits(), 0u);
    r.ToggleCheat(4);
    EXPECT_EQ(r.GetCheatBits(), 1u << 4);
    r.ToggleCheat(31);
    EXPECT_EQ(r.GetCheatBits(), (1u << 4) | (1u << 31));
    r.ToggleCheat(4);
    EXPECT_EQ(r.GetCheatBits(), 1u << 31);
    EXPECT_EQ(bench.device.Played(),
              (std::vector<u32>{GameRegistry::kSoundCheatSilent, GameRegistry::kSoundCheatOn, GameRegistry::kSoundCheatOn,
                                GameRegistry::kSoundCheatOff}));
    // Without the game sound controller the bit still flips, silently; cheats beyond 31 do not exist.
    gSoundController = nullptr;
    r.ToggleCheat(0);
    r.ToggleCheat(32);
    EXPECT_EQ(r.GetCheatBits(), (1u << 31) | 1u);
    EXPECT_EQ(bench.device.Played().size(), 4u);
    EXPECT_EQ(r.IsCheatOn(32), 0u);
    UIFrameworkHooks() = UIFramework{};
}

TEST_F(GameRegistryTest, TheCheatTableHoldsElevenSequencesAndTheirMasks)
{
    GameRegistry r;
    r.BuildCheatTable();
    const u16* table = r.GetCheatTable();
    u16 all = 0;
    for (u32 s = 0; s < GameRegistry::kCheatSequences; ++s) {
        u16 sequence = 0;
        for (u32 i = 0; i < GameRegistry::kCheatSequenceLength; ++i)
            sequence |= table[1 + 6 * s + i];
        EXPECT_NE(table[1 + 6 * s], 0) << s;
        EXPECT_EQ(table[67 + s], sequence) << s;
        all |= sequence;
    }
    EXPECT_EQ(table[0], all);
}

// ---- Selections ---------------------------------------------------------------------------------------

TEST_F(SelectionTest, SelectingAPersonMarksItAndTellsItsModelMarkerHudAndGlobal)
{
    RecordingHUDLink hud;
    gHUDLink = &hud;
    RecordingPerson* a = ControlledResident(3);
    RecordingPerson* b = ControlledResident(4);
    EXPECT_FALSE(DrawnSelected(a));
    registry->SetPlayerSelection(0, a);
    EXPECT_EQ(registry->GetPlayerSelection(0), a);
    EXPECT_TRUE(a->TestFlags(GameRegistry::kSelectedFlag));
    EXPECT_TRUE(DrawnSelected(a)) << "its animation controller draws it selected";
    ASSERT_NE(Beacon::ForPlayer(0), nullptr) << "the player's marker is made to follow the selection";
    EXPECT_EQ(Beacon::ForPlayer(0)->GetOwner(), 3u);
    EXPECT_EQ(Beacon::ForPlayer(1), nullptr) << "player 2 has none in a one-player game";
    EXPECT_EQ(globals.GetGlobal(kGlobalPlayer1Selection), 3);
    ASSERT_EQ(hud.selections.size(), 1u);
    EXPECT_EQ(hud.selections[0].player, 0);
    EXPECT_EQ(hud.selections[0].person, a);

    registry->SetPlayerSelection(0, b);
    EXPECT_FALSE(a->TestFlags(GameRegistry::kSelectedFlag));
    EXPECT_FALSE(DrawnSelected(a));
    EXPECT_TRUE(DrawnSelected(b));
    EXPECT_EQ(globals.GetGlobal(kGlobalPlayer1Selection), 4);

    // Selecting the same person again changes nothing: its controller is not told again.
    ControllerOf(b)->SetSelected(0);
    registry->SetPlayerSelection(0, b);
    EXPECT_FALSE(DrawnSelected(b));
    EXPECT_EQ(hud.selections.size(), 2u);
}

// The selected flag goes through the person's own state-bit setter: the new selection's action queue is linked
// to the player's HUD queue (re-read, then each entry sent), the previous one's unlinked while it is still the
// selection (its queue re-read first, so that its entries leave the panel).
GameRegistry* gSelecting = nullptr;   // the registry whose selections the people see

TEST_F(SelectionTest, SelectingAPersonLinksItsActionQueueToThePlayersHudQueue)
{
    RecordingHUDLink hud;
    gHUDLink = &hud;
    // The people ask the registry which person a player has selected, as the registry's Init has them do.
    gSelecting = registry.get();
    RegistrySelectionHooks hooks{};
    hooks.getPlayerSelection = [](s32 player) { return gSelecting->GetPlayerSelection(player); };
    RegistrySelection::SetHooks(hooks);
    RecordingPerson* a = Resident(3);
    RecordingPerson* b = Resident(4);
    registry->SetPlayerSelection(0, a);
    EXPECT_EQ(a->GetActionQueue().GetHudQueue(), 0);
    EXPECT_FALSE(a->GetActionQueue().IsDetached());
    ASSERT_EQ(hud.queueCalls.size(), 1u);
    EXPECT_EQ(hud.queueCalls[0].kind, RecordingHUDLink::QueueCall::kRefresh);
    EXPECT_EQ(hud.queueCalls[0].queue, 0);

    hud.queueCalls.clear();
    registry->SetPlayerSelection(0, b);
    EXPECT_EQ(a->GetActionQueue().GetHudQueue(), ActionQueue::kNoHudQueue);
    EXPECT_TRUE(a->GetActionQueue().IsDetached());
    EXPECT_EQ(b->GetActionQueue().GetHudQueue(), 0);
    ASSERT_EQ(hud.queueCalls.size(), 2u) << "the old queue re-read as it goes, the new one as it comes";
    EXPECT_EQ(hud.queueCalls[0].kind, RecordingHUDLink::QueueCall::kRefresh);
    EXPECT_EQ(hud.queueCalls[1].kind, RecordingHUDLink::QueueCall::kRefresh);

    // A queue panel that is not there yet leaves the queue unlinked.
    hud.queueReady[1] = false;
    RecordingPerson* c = Resident(5);
    registry->SetPlayerSelection(1, c);
    EXPECT_EQ(c->GetActionQueue().GetHudQueue(), ActionQueue::kNoHudQueue);
    gHUDLink = nullptr;
}

TEST_F(SelectionTest, ANullSelectionForPlayerTwoClearsGlobal32AndLeavesPlayerOne)
{
    RecordingPerson* a = Resident(3);
    RecordingPerson* b = Resident(5);
    registry->SetPlayerSelection(0, a);
    registry->SetPlayerSelection(1, b);
    EXPECT_EQ(globals.GetGlobal(kGlobalPlayer2Selection), 5);
    registry->SetPlayerSelection(1, nullptr);
    EXPECT_EQ(registry->GetPlayerSelection(1), nullptr);
    EXPECT_EQ(globals.GetGlobal(kGlobalPlayer2Selection), 0);
    EXPECT_EQ(registry->GetPlayerSelection(0), a);
    EXPECT_EQ(globals.GetGlobal(kGlobalPlayer1Selection), 3);
    EXPECT_TRUE(registry->IsOtherPlayersSelection(1, a));
    EXPECT_FALSE(registry->IsOtherPlayersSelection(0, a));
}

// A camera animation's frame-effect event (types 13..15) loads its record into the player's own effect group
// and, in a two-player game, into the other player's too when the player's selected person is paired with the
// other player's selected person (the person's own partner query, over the object module).
std::vector<EEffectGroup*> gLoadedGroups;

TEST_F(SelectionTest, AFrameEffectEventReachesTheOtherPlayersGroupOnlyWhenTheSelectionsArePartners)
{
    RecordingPerson* a = Resident(3);
    RecordingPerson* b = Resident(4);
    Resident(5);
    registry->CreateCameraDirectors();
    registry->InstallCameraDirectorServices(true);
    ASSERT_NE(GetCameraDirectorWorld().partnerGroup, nullptr);
    CameraDirectorWorld world = GetCameraDirectorWorld();
    world.loadFrameEffect = [](EEffectGroup* group, s32, const char*) { gLoadedGroups.push_back(group); };
    SetCameraDirectorWorld(world);
    EEffectGroup* mine = registry->GetCameraDirector(0)->GetEffects();
    EEffectGroup* theirs = registry->GetCameraDirector(1)->GetEffects();
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(theirs, nullptr);
    struct Case {
        const char*                name;
        u8                         twoPlayer;
        s16                        partnerOfA;   // the person a is paired with (0: none)
        std::vector<EEffectGroup*> loaded;
    } cases[] = {
        {"two players, paired with the other's selection", 1, 4, {mine, theirs}},
        {"two players, paired with someone else", 1, 5, {mine}},
        {"two players, not paired", 1, 0, {mine}},
        {"one player, paired", 0, 4, {mine}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gGameFlowFlags.twoPlayer = 1;
        registry->SetPlayerSelection(0, a);
        registry->SetPlayerSelection(1, b);
        gGameFlowFlags.twoPlayer = c.twoPlayer;
        a->SetPersonData(Person::kFieldSocialPartner, c.partnerOfA);
        gLoadedGroups.clear();
        ApplyFrameEffectEvent(0, mine, 13, "rosy");
        EXPECT_EQ(gLoadedGroups, c.loaded);
    }
    // Player 2's event: its own group first, then player 1's when its selection is paired with player 1's.
    gGameFlowFlags.twoPlayer = 1;
    b->SetPersonData(Person::kFieldSocialPartner, 3);
    gLoadedGroups.clear();
    ApplyFrameEffectEvent(1, theirs, 15, "soft");
    EXPECT_EQ(gLoadedGroups, (std::vector<EEffectGroup*>{theirs, mine}));
    a->SetPersonData(Person::kFieldSocialPartner, 0);
    b->SetPersonData(Person::kFieldSocialPartner, 0);
    registry->InstallCameraDirectorServices(false);
    EXPECT_EQ(GetCameraDirectorWorld().partnerGroup, nullptr);
    registry->DeleteCameraDirectors();
}

TEST_F(SelectionTest, TheOnlyQualifyingPersonAlreadySelectedStaysSelected)
{
    RecordingPerson* only = ControlledResident(3);
    RecordingPerson* away = Resident(4);
    away->SetFinePosition(0, 0);   // off the lot
    Families({{Member(away)}, {Member(only), kNoObject}});
    registry->SetPlayerSelection(0, only);
    ASSERT_TRUE(DrawnSelected(only));
    ControllerOf(only)->SetSelected(0);
    registry->SelectNextPerson(0);
    EXPECT_EQ(registry->GetPlayerSelection(0), only);
    registry->SelectPreviousPerson(0);
    EXPECT_EQ(registry->GetPlayerSelection(0), only);
    EXPECT_FALSE(DrawnSelected(only)) << "set again as the same selection: its controller is not told";
}

TEST_F(SelectionTest, TheWalkGoesOnInTheFamilyThenThroughTheOthersAndRoundAgain)
{
    RecordingPerson* p[8];
    for (s16 i = 1; i <= 7; ++i)
        p[i] = Resident(i);
    Families({{Member(p[1]), Member(p[2])}, {Member(p[3]), Member(p[4]), Member(p[5])}, {Member(p[6]), Member(p[7])}});
    // Each that fails one rule: 6 has field 11 off its id, 7 is being removed, 2 is held back by field 34.
    p[6]->SetObjectData(11, 99);
    p[7]->SetFlags(WorldObjectImpl::kFlagRemoving, 1);
    p[2]->SetObjectData(34, 1);
    registry->SetPlayerSelection(1, p[5]);   // the other player's
    registry->SetPlayerSelection(0, p[3]);

    std::vector<s16> next;
    for (int i = 0; i < 3; ++i) {
        registry->SelectNextPerson(0);
        next.push_back(registry->GetPlayerSelection(0)->GetObjectId());
    }
    EXPECT_EQ(next, (std::vector<s16>{4, 1, 3}));
    std::vector<s16> previous;
    for (int i = 0; i < 3; ++i) {
        registry->SelectPreviousPerson(0);
        previous.push_back(registry->GetPlayerSelection(0)->GetObjectId());
    }
    EXPECT_EQ(previous, (std::vector<s16>{1, 4, 3}));

    // A person this player may not select is passed over.
    p[4]->SetPersonData(Person::kFieldPlayerMask, 0);
    registry->SelectNextPerson(0);
    EXPECT_EQ(registry->GetPlayerSelection(0), p[1]);
    // Without a selection the first family's first member serves as the start: the walk goes on after it
    // (2 is held back) and comes back to it last.
    registry->SetPlayerSelection(0, nullptr);
    registry->SelectNextPerson(0);
    EXPECT_EQ(registry->GetPlayerSelection(0), p[3]);
    registry->SetPlayerSelection(0, nullptr);
    for (s16 i = 2; i <= 5; ++i)
        p[i]->SetFinePosition(0, 0);
    registry->SelectNextPerson(0);
    EXPECT_EQ(registry->GetPlayerSelection(0), p[1]);
}

TEST_F(SelectionTest, NoWalkBeforeTheLotSettlesOrWithoutModuleOrNeighbourhood)
{
    RecordingPerson* a = Resident(1);
    RecordingPerson* b = Resident(2);
    Families({{Member(a), Member(b)}});
    registry->SetPlayerSelection(0, a);
    globals.ticks = 91;   // not more than 91 ticks since the house was loaded
    registry->SelectNextPerson(0);
    EXPECT_EQ(registry->GetPlayerSelection(0), a);
    gLotFlowState.lotTransition[1] = 1;   // a game-flow flag lifts the wait
    registry->SelectNextPerson(0);
    EXPECT_EQ(registry->GetPlayerSelection(0), b);
    gNeighborhood = nullptr;
    registry->SelectNextPerson(0);
    EXPECT_EQ(registry->GetPlayerSelection(0), b);
    gNeighborhood = &neighborhood;
    gObjectModule = nullptr;
    registry->SelectNextPerson(0);
    EXPECT_EQ(registry->GetPlayerSelection(0), b);
}

TEST_F(SelectionTest, SwappingExchangesTheSelectionsAndTheirGlobals)
{
    RecordingPerson* a = Resident(3);
    RecordingPerson* b = Resident(6);
    registry->SetPlayerSelection(0, a);
    registry->SwapPlayerSelections();   // player 2 has none: nothing happens
    EXPECT_EQ(registry->GetPlayerSelection(0), a);
    registry->SetPlayerSelection(1, b);
    registry->SwapPlayerSelections();
    EXPECT_EQ(registry->GetPlayerSelection(0), b);
    EXPECT_EQ(registry->GetPlayerSelection(1), a);
    EXPECT_EQ(globals.GetGlobal(kGlobalPlayer1Selection), 6);
    EXPECT_EQ(globals.GetGlobal(kGlobalPlayer2Selection), 3);
}

TEST_F(SelectionTest, TheGlobalsReadTheRegistrysCheatsGodModeAndLotWordThroughItsHooks)
{
    PutDisc();
    registry->Init();
    EXPECT_EQ(globals.GetGlobal(kGlobalCheatsLow), 0);   // not published before Start
    registry->Start();
    // The simulator the start-up brought up goes down again; the test's house takes its place.
    SimulatorShutdown();
    gWorldGlobals = &globals;
    gObjectModule = &module;
    gNeighborhood = &neighborhood;
    registry->ToggleCheat(1);
    registry->ToggleCheat(17);
    EXPECT_EQ(globals.GetGlobal(kGlobalCheatsLow), 2);
    EXPECT_EQ(globals.GetGlobal(kGlobalCheatsHigh), 2);
    registry->GetOptions().enable_all_player_cheats = 1;
    EXPECT_EQ(globals.GetGlobal(kGlobalCheatsLow), -1);   // 65535
    EXPECT_EQ(globals.GetGlobal(kGlobalCheatsHigh), 0);

    // The object module's selection calls reach the registry.
    RecordingPerson* a = Resident(2);
    RecordingPerson* b = Resident(3);
    Families({{Member(a), Member(b)}});
    RegistrySelection::SetPlayerSelection(0, a);
    EXPECT_EQ(registry->GetPlayerSelection(0), a);
    EXPECT_EQ(RegistrySelection::GetPlayerSelection(0), a);
    RegistrySelection::SelectNextPerson(0);
    EXPECT_EQ(registry->GetPlayerSelection(0), b);
    EXPECT_EQ(globals.GetGlobal(kGlobalPlayer1Selection), 3);
}

TEST_F(SelectionTest, AnObjectParkedOffTheLotClosesItsMenusThroughTheRegistry)
{
    PutDisc();
    registry->Init();
    RecordingHUDLink hud;
    gHUDLink = &hud;
    RecordingPerson* a = Resident(2);
    a->SetPosition(FinePoint{40, 40}, 1);
    EXPECT_TRUE(hud.closedMenusOf.empty());
    a->SetPosition(FinePoint{kParkedFineCoordinate, kParkedFineCoordinate}, 1);
    EXPECT_EQ(hud.closedMenusOf, (std::vector<WorldObject*>{a}));
    gHUDLink = nullptr;
    a->SetPosition(FinePoint{40, 40}, 1);
    a->SetPosition(FinePoint{kParkedFineCoordinate, kParkedFineCoordinate}, 1);   // no HUD: nothing to close
    EXPECT_EQ(hud.closedMenusOf.size(), 1u);
    Placement::SetHooks(PlacementHooks{});
}

TEST_F(SelectionTest, TheLocationSearchClosesAPlayersActionMenuThroughTheRegistry)
{
    LocationSearch::SetCloseActionMenuHook(nullptr);
    PutDisc();
    registry->Init();
    RecordingHUDLink hud;
    gHUDLink = &hud;
    LocationSearch::CloseActionMenu(1);
    LocationSearch::CloseActionMenu(0);
    EXPECT_EQ(hud.closedActionMenus, (std::vector<s32>{1, 0}));
    gHUDLink = nullptr;
    LocationSearch::CloseActionMenu(1);   // no HUD: nothing to close
    EXPECT_EQ(hud.closedActionMenus.size(), 2u);
    LocationSearch::SetCloseActionMenuHook(nullptr);
    Placement::SetHooks(PlacementHooks{});
}

TEST_F(SelectionTest, APersonsHudActionQueueShowsIconsTheRegistryLooksUp)
{
    PutDisc();
    registry->Init();
    RecordingHUDLink hud;
    gHUDLink = &hud;
    RecordingObject* marker = new RecordingObject(AddType({.typeId = ObjectText::kMarkerTypeId, .kind = 4}), &module);
    ASSERT_EQ(module.AddObject(marker, 9, 1), 9);
    ActionQueue queue;
    queue.Attach(0);
    Action action;
    action.SetIconObject(marker);
    ASSERT_TRUE(queue.Append(action));
    const auto& calls = hud.queueCalls;
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].kind, RecordingHUDLink::QueueCall::kAdd);
    EXPECT_EQ(calls[1].iconId, ObjectText::kMarkerIconId);
    ActionQueue::SetIconLookup(nullptr);
}

// ---- Controller ports ---------------------------------------------------------------------------------

TEST_F(GameRegistryTest, APlayerClaimsTheFirstFreePortWhoseStartActionFires)
{
    ASSERT_EQ(gControllerManager->Init(), 1u);
    static EControllerAction map[] = {{GameRegistry::kStartAction, kButtonStart}};
    EControllerManager::SetActionMapAll(map, 1);
    GameRegistry r;
    for (s32 port = 0; port < kControllerPorts; ++port)
        SubPadDisconnect(port);
    gControllerManager->Update();
    EXPECT_EQ(r.ClaimControllerPort(0), -1);   // nobody pressed start

    PADStatus start = {};
    start.button = PAD_BUTTON_START;
    start.err = PAD_ERR_NONE;
    SubPadSetStatus(1, start);
    SubPadSetStatus(3, start);
    gControllerManager->Update();
    EXPECT_EQ(r.ClaimControllerPort(0), 1);
    EXPECT_EQ(EPlayerPorts::GetPort(0), 1);
    EXPECT_EQ(EPlayerPorts::IsAssigned(0), 1u);
    // Player 2 skips player 1's port; a player with a port keeps it.
    EXPECT_EQ(r.ClaimControllerPort(1), 3);
    EXPECT_EQ(r.ClaimControllerPort(0), 1);
    EXPECT_EQ(r.ClaimControllerPort(1), 3);
}

// ---- The lot ------------------------------------------------------------------------------------------

class TestApplication : public EApplication {};

// The lot's cutaway follows the view's lot camera: its eye and focus, and (while no cursor tool keeps a
// record) a cursor a tile wide at the focus, as high as the camera's focus height. A box on the line from the
// eye to the focus is inside the region and fades; a box off to the side is not.
TEST_F(GameRegistryTest, TheCutawayRegionStandsBetweenTheLotCamerasEyeAndItsFocus)
{
    GameRegistry r;
    GameRegistry* const previous = gGameRegistry;
    gGameRegistry = &r;
    r.GetOptions().enable_3d_wall_fade = 1;
    r.CreateLotLevel(1);
    LotCamera camera(0);
    LotCamera::sPlayerCameras[0] = &camera;
    r.SetCurrentCamera(&camera);
    camera.SetFrame(EVector3{2.0f, 2.0f, 3.0f}, EVector3{8.0f, 8.0f, 1.25f}, EVector3{0.0f, 0.0f, 1.0f});
    CutawayRegion::Update(0);
    EXPECT_EQ(gCutawayState.enabled, 1u);
    EXPECT_NEAR(gCutawayState.eye[0], 2.0f, 1e-4f);
    EXPECT_NEAR(gCutawayState.eye[2], 3.0f, 1e-4f);
    EXPECT_FLOAT_EQ(gCutawayState.cameraFocus[1], 8.0f);
    EXPECT_FLOAT_EQ(gCutawayState.focus[0], 8.0f);
    EXPECT_FLOAT_EQ(gCutawayState.focus[1], 8.0f);
    EXPECT_FLOAT_EQ(gCutawayState.focus[2], LotCameraTuning::ForPlayer(0).focusHeight);
    // Half a tile across the view direction at both ends of the base.
    const f32 half = 0.5f / std::sqrt(2.0f);
    EXPECT_NEAR(gCutawayState.baseStart[0], 8.0f - half, 1e-5f);
    EXPECT_NEAR(gCutawayState.baseStart[1], 8.0f + half, 1e-5f);
    EXPECT_NEAR(gCutawayState.baseEnd[0], 8.0f + half, 1e-5f);
    const f32 between[6] = {6.3f, 6.3f, 0.0f, 6.7f, 6.7f, 1.0f};
    const f32 aside[6] = {9.0f, 2.0f, 0.0f, 9.4f, 2.4f, 1.0f};
    EXPECT_EQ(gCullVolume.TestBox(nullptr, between), 0) << "between the eye and the focus: faded";
    EXPECT_EQ(gCullVolume.TestBox(nullptr, aside), 1) << "off to the side: kept";

    LotCamera::sPlayerCameras[0] = nullptr;
    r.SetCurrentCamera(nullptr);
    r.DestroyLotLevel();
    CutawayRegion::Update(0);
    CutawayRegion::SetSource(nullptr);
    gGameRegistry = previous;
}

TEST_F(GameRegistryTest, TheLotViewIsPausedOnlyOnTheApplicationThread)
{
    GameRegistry r;
    r.CreateLotLevel(3);
    LotLevel* level = r.GetLotLevel();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->GetHouseNumber(), 3);
    ASSERT_NE(level->GetWalls(), nullptr);
    EIFloor::CreateFloors(level);
    ASSERT_TRUE(EIFloor::IsPoolCreated());

    TestApplication application;   // not the running thread
    gRenderer->ResumeLotView();
    const u32 releases = ERenderer::sLotReleases;
    r.ReleaseLotGeometry(7);
    EXPECT_EQ(gRenderer->IsLotViewPaused(), 0u);
    EXPECT_EQ(ERenderer::sLotReleases, releases + 1);
    EXPECT_EQ(ERenderer::sLastLotReleaseFlag, 7u);
    EXPECT_EQ(level->GetWalls(), nullptr) << "the walls were freed";
    EXPECT_FALSE(EIFloor::IsPoolCreated()) << "and the floors";
    EIFloor::CreateFloors(level);

    // On the Application thread the view is paused first; geometry already released is not released again.
    application.Attach(OSGetCurrentThread());
    ASSERT_TRUE(application.IsCurrent());
    r.ReleaseLotGeometry(2);
    EXPECT_EQ(gRenderer->IsLotViewPaused(), 1u);
    EXPECT_EQ(ERenderer::sLastLotReleaseFlag, 2u);
    EXPECT_TRUE(EIFloor::IsPoolCreated()) << "no walls left: nothing is released again";
    EIFloor::DestroyFloors();
    gRenderer->ResumeLotView();
    r.DestroyLotLevel();
    EXPECT_EQ(r.GetLotLevel(), nullptr);
}

TEST_F(GameRegistryTest, ARegistryDestroyedWithoutShutdownTakesItsLotLevelWithIt)
{
    {
        GameRegistry r;
        r.CreateLotLevel(4);
        ASSERT_NE(r.GetLotLevel(), nullptr);
        EXPECT_EQ(gLotLevel, r.GetLotLevel());
    }
    EXPECT_EQ(gLotLevel, nullptr) << "the lot level went with its registry";
}

TEST_F(GameRegistryTest, ANewLotLevelTakesItsHousesLevelFromTheLevelsSetByTheHouseDataId)
{
    constexpr u32 kLevelId = 0x51A7E002;
    GameRegistry& r = WithUIText({{"HouseData", 44, {House("house 02", u"Second", u"", kLevelId, 0)}, true}});
    gGameRegistry = &r;
    ERLevel* houseLevel = new ERLevel;
    gLevelSet.GetTable().Reserve(4);
    gLevelSet.AddResource(houseLevel, kLevelId);
    const u32 refs = houseLevel->GetRefCount();

    r.CreateLotLevel(2);
    ASSERT_NE(r.GetLotLevel(), nullptr);
    EXPECT_EQ(r.GetLotLevel()->GetLevel(), houseLevel) << "house 2's level by its HouseData id";
    EXPECT_EQ(houseLevel->GetRefCount(), refs + 1) << "the lot level holds one reference";
    // (The set is not started here, so a release through it keeps the count: the lot level's release is the
    // lot level's own tests' matter.)
    r.DestroyLotLevel();
    const u32 afterFirst = houseLevel->GetRefCount();

    // House 3 has no record: no level, and nothing is asked of the set.
    r.CreateLotLevel(3);
    EXPECT_EQ(r.GetLotLevel()->GetLevel(), nullptr);
    EXPECT_EQ(houseLevel->GetRefCount(), afterFirst);
    r.DestroyLotLevel();
    gLevelSet.GetTable().Clear();
    houseLevel->Destroy();
}

TEST_F(GameRegistryTest, CameraOffsetsAreClampedStoredAndHandedToTheCamera)
{
    PutDisc();
    GameRegistry r;
    r.Init();
    SettingsBlock* settings = r.GetSettingsBlock();
    ASSERT_NE(settings, nullptr);
    struct Case { s8 x, y, outX, outY; } cases[] = {
        {-30, 40, -25, 25}, {-25, 25, -25, 25}, {0, 26, 0, 25}, {-128, 127, -25, 25}, {3, -4, 3, -4},
    };
    for (const Case& c : cases) {
        settings->SetCameraOffset(0, c.x);
        settings->SetCameraOffset(1, c.y);
        r.ClampCameraOffsets();
        EXPECT_EQ(settings->GetCameraOffset(0), c.outX);
        EXPECT_EQ(settings->GetCameraOffset(1), c.outY);
        EXPECT_EQ(gRenderer->GetCameraOffset(0), c.outX);
        EXPECT_EQ(gRenderer->GetCameraOffset(1), c.outY);
    }
    r.Shutdown();
}

// The game's start (Start) takes the face camera's two shaders and installs the rain shower's maker; the shutdown gives
// both back.
TEST_F(GameRegistryTest, StartAndShutdownTakeAndGiveBackTheFaceCameraShadersAndTheShowerMaker)
{
    PutDisc();
    const bool shadersOpen = gShaderSet.IsInitialised();
    if (!shadersOpen)
        gShaderSet.Init("shaders");
    for (u32 id : KinFaceCamera::kShaders)
        mattest::AddFlatShader(id);
    ASSERT_FALSE(KinFaceCamera::HoldsShaders());
    ASSERT_EQ(LotRainShower::GetMaker(), nullptr);
    GameRegistry r;
    r.Init();
    r.Start();
    EXPECT_TRUE(KinFaceCamera::HoldsShaders());
    EXPECT_EQ(LotRainShower::GetMaker(), &KinRain::Make);
    r.Shutdown();
    EXPECT_FALSE(KinFaceCamera::HoldsShaders());
    EXPECT_EQ(LotRainShower::GetMaker(), nullptr);
    DestroyTableResources(gShaderSet);
    if (!shadersOpen)
        gShaderSet.Shutdown();
}

TEST_F(GameRegistryTest, TheFireCodeUsageReadsAs097PastTheLimitWhenBuildingPastItIsAllowed)
{
    GameRegistry r;
    EXPECT_EQ(r.GetFireCodeUsage(1), 0.0f);   // no lot rating
    HouseRating rating;
    gLotFlowState.rating = &rating;
    struct Case { f32 usage; u32 option; f32 read; } cases[] = {
        {1.2f, 1, 0.97f}, {1.2f, 0, 1.2f}, {1.0f, 1, 0.97f}, {0.5f, 1, 0.5f}, {0.99f, 1, 0.99f},
    };
    for (const Case& c : cases) {
        ModelStats stats;
        stats.models = s32(c.usage * 500.0f + 0.5f);   // the model fraction alone makes the usage
        rating.Rate(stats, 0);
        r.GetOptions().enable_build_past_fire_code = c.option;
        EXPECT_FLOAT_EQ(r.GetFireCodeUsage(0), c.read) << c.usage << " " << c.option;
    }
    // Without a lot level a refresh changes nothing.
    EXPECT_FLOAT_EQ(r.GetFireCodeUsage(1), 0.99f);
    gLotFlowState.rating = nullptr;
}

// ---- Text tokens --------------------------------------------------------------------------------------

TEST_F(GameRegistryTest, TheFiftyFourTextTokensAreInstalledInOrder)
{
    GameRegistry r;
    EXPECT_TRUE(GameRegistry::GetTextToken(0).IsEmpty());
    r.InstallTextTokens();
    const std::u16string expected[] = {
        u"hour", u"hours24", u"min", u"am-pm", u"num", u"amount", u"name", u"liquidate", u"$", u"1000s", u"100s",
        u":", u",", u"<", u">", u"b", u"\\n", u"X", u"Tri", u"O", u"Sqr", u"L1", u"R1", u"R2", u"Lanalog",
        u"Ranalog", u"Select", u"Start", u"WallButton", u"CenterCursorButton", u"Dpad", u"Hunger", u"Comfort",
        u"Hygiene", u"Bladder", u"Energy", u"Fun", u"Social", u"Room", u"G", u"D", u"I", u"sx", u"dx", u"Dpad_UP",
        u"Dpad_DOWN", u"Dpad_LEFT", u"Dpad_RIGHT", u"The1", u"The2", u"The3", u"Button1", u"Button2", u"Button3",
    };
    static_assert(std::size(expected) == GameRegistry::kTextTokenCount);
    for (u32 i = 0; i < GameRegistry::kTextTokenCount; ++i)
        EXPECT_EQ(Str(GameRegistry::GetTextToken(i)), expected[i]) << i;
    EXPECT_EQ(GameRegistry::GetTextToken(16).Length(), 2u);   // a backslash and "n", not a line break
    EXPECT_TRUE(GameRegistry::GetTextToken(54).IsEmpty());
    EXPECT_FLOAT_EQ(GameRegistry::GetColor(5).b, 0.435294f);
    EXPECT_FLOAT_EQ(GameRegistry::GetColor(13).r, 0.992f);
}

// ---- Init, Start and Shutdown -------------------------------------------------------------------------

TEST_F(GameRegistryTest, InitMakesTheUIInItsOrderAndBindsTheGlobalShaders)
{
    PutDisc({{GameRegistry::kUITextName, Resource({Strings("HUDStrings", {{"a", u"A"}})})}});
    RealUI ui;
    // The shader registry lives on from case to case: the start-up's groups start empty.
    UIShaderRegistry* shaders = UIShaderRegistry::Get();
    shaders->UnregisterGroup("UIScreenManager");
    shaders->UnregisterGroup("GlobalShaders");
    const u32 before = shaders->Count();
    GameRegistry r;
    r.Init();
    ASSERT_NE(r.GetUIText(), nullptr);
    // The real host: started with no listener, the button filters off, the root movie loaded into level 0.
    ASSERT_NE(r.GetUIRoot(), nullptr);
    EXPECT_EQ(r.GetUIRoot(), JotViewer::Get());
    EXPECT_EQ(r.GetUIRoot()->started, 1u);
    EXPECT_EQ(r.GetUIRoot()->filtersEnabled, 0u);
    ASSERT_EQ(r.GetUIRoot()->GetVariableListeners().Count(), 1u) << "the root dispatcher";
    EXPECT_EQ(r.GetUIRoot()->GetVariableListeners().At(0), UIRootTarget::Newest());
    for (const char* name : {"uidb:", "qd:", "UIAnalog_exists", "1RightAnalog_Y"})
        EXPECT_NE(UIGetVariableHandlers()->Find(name), nullptr) << name;
    for (const char* name : {"uidb:", "audio:"})
        EXPECT_NE(UISetVariableHandlers()->Find(name), nullptr) << name;
    EXPECT_EQ(r.GetUIRoot()->movieLoaded, 1u);
    EXPECT_STREQ(r.GetUIRoot()->GetRootName(), "q7x_root");
    EXPECT_TRUE(UIListIsLive(UIGetVariableHandlers()));
    ASSERT_NE(r.GetOptionRegistry(), nullptr);
    EXPECT_TRUE(r.GetOptionRegistry()->IsRegistered());
    EXPECT_TRUE(UIDB::Exists());
    EXPECT_EQ(UIDB::GetInt("MemoryCardRecordSize"), 912);
    EXPECT_EQ(TraceOf({"new ", "UIDB"}),
              (std::vector<std::string>{
                  "new UIGetVariableHandlers", "new UISetVariableHandlers",
                  "new UIGetLocalizableHandlers", "new UIUpdateCallbacks", "new UIRenderCallbacks"}));
    // The one dialog screen, which the dialog records reach, and the behaviour trees' dialog object.
    ASSERT_NE(G2DTarget::Get(), nullptr);
    EXPECT_EQ(UIDialogScreen::Get(), static_cast<UIDialogScreen*>(G2DTarget::Get()));
    EXPECT_STREQ(G2DTarget::Get()->GetName(), "0G2DTarget");
    EXPECT_NE(QuillDialogPrimitive::Instance(), nullptr);
    // The inline icon set of marked-up texts.
    ASSERT_TRUE(UIInlineIconSet::Exists());
    EXPECT_EQ(UIInlineIconSet::GetIconMinSize(5), 50.0f);
    // No "costumes.bin" here: the costume table is the default one.
    ASSERT_NE(r.GetCostumeTable(), nullptr);
    EXPECT_EQ(r.GetCostumeTable()->Count(true), CostumeTable::kCostumeCount);
    ASSERT_NE(r.GetCostumeTable()->Find(false, "robot"), nullptr);
    // The settings block is made before the options are registered (they set its rumble) and becomes the
    // game's current settings.
    ASSERT_NE(r.GetSettingsBlock(), nullptr);
    EXPECT_EQ(SettingsBlock::GetCurrent(), r.GetSettingsBlock());
    EXPECT_EQ(r.GetSettingsBlock()->GetRumble(), r.GetOptions().default_vibration_off ? 0u : 1u);
    // The screen manager, which binds its two mask shaders under its name before the global shaders come.
    ASSERT_NE(UIScreenManager::Get(), nullptr);
    EXPECT_EQ(UIScreenManager::Get()->GetName(), std::string("UIScreenManager"));
    // The dialog screen's icon comes with it, before the global shaders.
    EXPECT_EQ(shaders->Count(), before + 2u + 1u + 19u);
    for (const char* name : {"USM_maskAdd", "USM_maskSub"}) {
        SCOPED_TRACE(name);
        EXPECT_STREQ(shaders->GetGroup(name), "UIScreenManager");
        EXPECT_EQ(shaders->GetShaderId(name), UIScreenManager::kMaskShader);
    }
    for (const char* name : {"tile_pane_decor_titleboxcap", "tile_fx_tintsquare", "ui-tab_back", "ui-tab_front",
                             "tile_pane_bevel00_corner", "tile_pane_bevel00_side", "tile_pane_bevel00_fill",
                             "tile_pane_bevel01_corner", "tile_pane_bevel01_side", "tile_pane_bevel01_fill",
                             "tile_pane_bevel02_corner", "tile_pane_bevel02_side", "tile_pane_bevel02_fill",
                             "tile_pane_bevel03_corner", "tile_pane_bevel03_side", "tile_pane_bevel03_fill",
                             "tile_pane_bevel04_corner", "tile_pane_bevel04_side", "tile_pane_bevel04_fill"}) {
        SCOPED_TRACE(name);
        EXPECT_STREQ(shaders->GetGroup(name), "GlobalShaders");
        EXPECT_EQ(shaders->GetShaderId(name), EResourceNameToId(name));
    }

    // A second Init makes nothing new.
    SettingsBlock* settings = r.GetSettingsBlock();
    CallTraceLog().clear();
    r.Init();
    EXPECT_EQ(TraceOf({"new "}), std::vector<std::string>{});
    EXPECT_EQ(r.GetSettingsBlock(), settings);
    EXPECT_EQ(SettingsBlock::GetCurrent(), settings);
    r.Shutdown();
    EXPECT_FALSE(UIInlineIconSet::Exists()) << "the UI shutdown takes the icon set down";
}

TEST_F(GameRegistryTest, TheRoomManagerReadsTheBuildSetsThroughTheRegistry)
{
    // Each table: its entry count, then the addresses of its entries (big-endian words).
    Element walls{"WallSet", 4, {{"", {Word(0, 1)}}, {"", {WordBlock(0, {30})}}}};
    Element floors{"FloorSet", 4,
                   {{"", {Word(0, 2)}}, {"", {WordBlock(0, {10, 0, 0, 0, 8})}}, {"", {WordBlock(0, {60, 0, 0, 0, 3})}}}};
    Element fences{"FenceSet", 4, {{"", {Word(0, 2)}}, {"", {WordBlock(0, {0, 500, 0, 12})}},
                                   {"", {WordBlock(0, {0, 100, 0, 2})}}}};
    PutDisc({{GameRegistry::kBuildSetName, Resource({walls, floors, fences})}});
    GameRegistry r;
    r.Init();
    r.Start();
    EXPECT_EQ(r.BuildSetCount(BuildSet::kFloor), 2u);
    BuildSetEntry entry;
    ASSERT_TRUE(r.ReadBuildSetEntry(BuildSet::kFloor, 1, &entry));
    EXPECT_EQ(entry.price, 60u);
    EXPECT_EQ(entry.category, 3u);
    ASSERT_TRUE(r.ReadBuildSetEntry(BuildSet::kFence, 0, &entry));
    EXPECT_EQ(entry.price, 500u);
    EXPECT_EQ(entry.kind, 12u);
    EXPECT_FALSE(r.ReadBuildSetEntry(BuildSet::kWall, 1, &entry)) << "past the table";

    // Through the hook the registry installed.
    EXPECT_EQ(FenceValueOfKind(2), 80);
    EXPECT_EQ(FenceValueOfKind(12), 400);
    heaptest::GiveMainHeap();
    InstallArrayAllocator();
    RoomManager rooms;
    rooms.SetFloor(TileLocation(3, 3, 1), 0);
    EXPECT_TRUE(rooms.IsSpecialFloor(TileLocation(3, 3, 1))) << "floor 0 has category 8";
    rooms.SetFloor(TileLocation(3, 3, 1), 1);
    EXPECT_FALSE(rooms.IsSpecialFloor(TileLocation(3, 3, 1)));
    bool has = false;
    EXPECT_EQ(rooms.ComputeArchitectureValue(&has), 60u);
    EXPECT_TRUE(has);
    r.Shutdown();
}

TEST_F(GameRegistryTest, StartMakesWhatIsMissingAndAlwaysRunsTheStartUp)
{
    Element walls{"WallSet", 4, {{"", {Word(0, 3)}}, {"", {Word(0, 11)}}, {"", {Word(0, 22)}}, {"", {Word(0, 33)}}}};
    Element floors{"FloorSet", 4, {{"", {Word(0, 1)}}}};
    // The object data: one kind-5 unlockable item, type id 0xA1 at 3 hundred points.
    objtest::Kins kins;
    objtest::Source global, items;
    global.definitions = {{0x100, 1, 4}};
    items.definitions = {{0xA0, 1, 4}, {0xA1, 2, 4}};
    items.definitions[1].halves = {{12, 3}};
    kins.sources = {global, items};
    PutDisc({{GameRegistry::kUITextName, Resource({Strings("HUDStrings", {})})},
             {GameRegistry::kSpriteLookupName, Resource({{"ECntrMdlLkupTable", 4, {{"", {Word(0, 5)}}}}})},
             {GameRegistry::kBuildSetName, Resource({walls, floors})},
             {"KinsObjects", quicktest::Resource(objtest::KinsImage(kins))}});
    GameRegistry r;
    r.Init();
    EXPECT_EQ(UnlockRegistry::GetTableCount(), 0u);
    PrimitiveProfiling::CountPrimitive();   // counted in an earlier game
    r.Start();
    ASSERT_EQ(UnlockRegistry::GetTableCount(), 1u) << "the start loads the unlock table from the object data";
    EXPECT_EQ(UnlockRegistry::GetTableEntry(0).id, 0xA1u);
    EXPECT_EQ(UnlockRegistry::GetTableEntry(0).threshold, 3);
    EXPECT_EQ(gGameRegistry, &r);
    EXPECT_FLOAT_EQ(r.GetLotOrigin()[0], 0.5f);
    EXPECT_FLOAT_EQ(r.GetLotOrigin()[1], 0.5f);
    ASSERT_NE(r.GetSpriteLookup(), nullptr);
    ASSERT_NE(r.GetControllerModelTable(), nullptr);
    // The counted list 11, 22, 33: a position, 0 for the first and for an absent value alike.
    EXPECT_EQ(r.IndexInWallSet(33), 2);
    EXPECT_EQ(r.IndexInWallSet(22), 1);
    EXPECT_EQ(r.IndexInWallSet(11), 0);
    EXPECT_EQ(r.IndexInWallSet(99), 0);
    ASSERT_NE(r.GetBalloonList(), nullptr);
    EXPECT_EQ(gBalloonPresentation, r.GetBalloonList()) << "a new balloon makes its drawn balloon in the list";
    for (s32 player : {0, 1}) {
        ASSERT_NE(r.GetCameraDirector(player), nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(r.GetCameraDirector(player)) % 16, 0u);
        EXPECT_EQ(r.GetCameraDirector(player)->player, player);
        EXPECT_EQ(r.GetControllerSlots()->IsSetUp(player), 1u);
    }
    ASSERT_NE(r.GetWantsAndFears(), nullptr);
    EXPECT_EQ(gWantFearDatabase, r.GetWantsAndFears()) << "the game's want/fear database";
    ASSERT_NE(r.GetObjectRecordBlock(), nullptr);
    // The simulator start-up ran: its services are published, the sound on by the option enable_sound.
    EXPECT_NE(gWorldManager, nullptr);
    EXPECT_NE(gObjectDatabase, nullptr);
    ASSERT_NE(gSoundController, nullptr);
    EXPECT_EQ(static_cast<RecordingSoundController*>(gSoundController)->soundOn, 1u);
    EXPECT_EQ(Str(GameRegistry::GetTextToken(0)), u"hour");
    EXPECT_NE(r.GetCheatTable()[0], 0);
    EXPECT_EQ(PrimitiveProfiling::GetPrimitiveCount(), 0u) << "the start clears the primitive profiling counters";
    // The block of records: four character slots, its word arrays and text empty.
    {
        const ObjectRecordBlock* records = r.GetObjectRecordBlock();
        ASSERT_NE(records->slots, nullptr);
        for (u32 slot = 0; slot < CharacterSlotRecord::kSlotsPerBlock; ++slot)
            EXPECT_EQ(records->slots[slot].word, 0u) << slot;
        for (const auto& array : records->words)
            for (u32 word : array)
                EXPECT_EQ(word, 0u);
        for (char16_t unit : records->text)
            ASSERT_EQ(unit, 0);
    }

    // A second Start makes only the controller slots again and runs the start-up again (the simulator was
    // brought down in between, as before a restart), which reads enable_sound through the registry's hook.
    DrawnBalloonList* balloons = r.GetBalloonList();
    ObjectRecordBlock* block = r.GetObjectRecordBlock();
    SimulatorShutdown();
    ASSERT_EQ(gWorldManager, nullptr);
    r.GetOptions().enable_sound = 0;
    CallTraceLog().clear();
    block->slots[0].description.hair = 7;   // a slot built again would lose it
    r.Start();
    EXPECT_EQ(TraceOf({"new "}), std::vector<std::string>{});
    EXPECT_EQ(r.GetBalloonList(), balloons);
    EXPECT_EQ(r.GetObjectRecordBlock(), block);
    EXPECT_NE(gWorldManager, nullptr);
    ASSERT_NE(gSoundController, nullptr);
    EXPECT_EQ(static_cast<RecordingSoundController*>(gSoundController)->soundOn, 0u);
    EXPECT_EQ(block->slots[0].description.hair, 7) << "no records built again";
    r.Shutdown();
}

TEST_F(GameRegistryTest, ShutdownEndsEverythingAndStartWorksAgain)
{
    PutDisc({{GameRegistry::kUITextName, Resource({Strings("HUDStrings", {{"a", u"A"}})})},
             {GameRegistry::kSpriteLookupName, Resource({{"ECntrMdlLkupTable", 4, {{"", {Word(0, 5)}}}}})}});
    NewArray2D::SetStorageFunctions(nullptr, nullptr);
    RealUI ui;
    GameRegistry r;
    r.Init();
    r.Start();
    {
        NewArray2D array(2, 3, 4, "tiles");
        EXPECT_NE(array.Data(), nullptr) << "the start installed the arrays' storage";
    }
    EXPECT_NE(GetCameraDirectorWorld().queueSound, nullptr) << "the start installed the directors' receivers";
    r.CreateLotLevel(2);
    const u32 lookupId = EResourceNameToId(GameRegistry::kSpriteLookupName);
    EXPECT_EQ(gQuickDataSet.FindById(lookupId)->GetRefCount(), 2);   // held in both fields
    EXPECT_EQ(gLotLevel, r.GetLotLevel());
    ASSERT_NE(gLotLevel, nullptr);
    CallTraceLog().clear();
    r.Shutdown();
    EXPECT_EQ(GetCameraDirectorWorld().queueSound, nullptr) << "and the shutdown took them away";
    // The simulator the start brought up went down with the registry.
    EXPECT_EQ(gSoundController, nullptr);
    EXPECT_EQ(gWorldManager, nullptr);
    EXPECT_EQ(gObjectModule, nullptr);
    EXPECT_EQ(gNeighborhood, nullptr);
    EXPECT_EQ(gObjectDatabase, nullptr);
    EXPECT_EQ(gCareerManager, nullptr);
    EXPECT_EQ(gSimulatorLightState, nullptr);
    EXPECT_EQ(r.GetWantsAndFears(), nullptr);
    EXPECT_EQ(gWantFearDatabase, nullptr);
    EXPECT_EQ(gLotLevel, nullptr) << "the lot level went with the registry";
    EXPECT_EQ(r.GetBalloonList(), nullptr);
    EXPECT_EQ(gBalloonPresentation, nullptr) << "no balloon reaches the deleted list";
    EXPECT_EQ(GetDrawnBalloonServices().findSprite, nullptr);
    EXPECT_EQ(r.GetUIText(), nullptr);
    EXPECT_EQ(r.GetSpriteLookup(), nullptr);
    EXPECT_EQ(gQuickDataSet.FindById(lookupId), nullptr);
    EXPECT_EQ(r.GetUIRoot(), nullptr);
    EXPECT_EQ(r.GetSettingsBlock(), nullptr);
    EXPECT_EQ(SettingsBlock::GetCurrent(), nullptr);
    EXPECT_EQ(r.GetOptionRegistry(), nullptr);
    EXPECT_EQ(r.GetLotLevel(), nullptr);
    EXPECT_EQ(r.GetControllerSlots(), nullptr);
    EXPECT_EQ(JotViewer::Get(), nullptr) << "the host went with the UI";
    EXPECT_FALSE(UIDB::Exists());
    EXPECT_EQ(UIRootTarget::Newest(), nullptr) << "the framework's targets went with the UI";
    EXPECT_EQ(UIDialogScreen::Get(), nullptr) << "and the dialog screen";
    EXPECT_EQ(UIScreenManager::Get(), nullptr) << "the registry's UI takes its screen manager with it";
    EXPECT_FALSE(UIListIsLive(nullptr));
    EXPECT_EQ(TraceOf({"delete "}),
              (std::vector<std::string>{"delete UIRenderCallbacks",
                                        "delete UIUpdateCallbacks", "delete UISetVariableHandlers",
                                        "delete UIGetVariableHandlers"}));

    // Start again: its pieces come back, and the lookups work once Init has run again.
    CallTraceLog().clear();
    r.Start();
    ASSERT_NE(r.GetBalloonList(), nullptr);
    EXPECT_EQ(gBalloonPresentation, r.GetBalloonList());
    EXPECT_NE(GetDrawnBalloonServices().findSprite, nullptr);
    EXPECT_NE(r.GetCameraDirector(0), nullptr) << "both directors made again";
    EXPECT_NE(r.GetCameraDirector(1), nullptr);
    EXPECT_NE(gWorldManager, nullptr) << "the simulator start-up ran again";
    ASSERT_NE(r.GetSpriteLookup(), nullptr);
    EXPECT_NE(r.GetControllerSlots(), nullptr);
    r.Init();
    RefWString out;
    EXPECT_EQ(Str(r.GetHUDString(out, "a")), u"A");
    r.Shutdown();
}

// ---- Presentations, model refreshes, flagged objects, the cursor and the control objects ---------------

TEST_F(SelectionTest, TheFactorysCharacterInstanceJoinsTheLotsLevelWithItsShadowAndRoomAndLeavesItWhenForgotten)
{
    // The house's level, as the "levels" set would answer it.
    LotLevel::SetLevelSource(nullptr, [](u32) {
        ERLevel* level = new ERLevel;   // made with the one reference the lot level takes over
        return level;
    });
    registry->CreateLotLevel(1);
    LotLevel::SetLevelSource(nullptr, nullptr);
    RecordingPerson* person = Resident(8);
    registry->SetPlayerSelection(0, person);
    EKin* kin = registry->CreateCharacterInstance(person);
    ASSERT_NE(kin, nullptr);
    EXPECT_EQ(kin->GetPerson(), person);
    ERLevel* level = registry->GetLotLevel()->GetLevel();
    EInstance* shadow = kin->GetCompanionInstance();
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow, static_cast<EInstance*>(kin->GetShadow()));
    EXPECT_TRUE(level->Contains(kin));
    EXPECT_TRUE(level->Contains(shadow));
    EXPECT_TRUE(shadow->flags & EKin::kShadowCasterFlag);
    EXPECT_NE(level->shadowCasters.Find(uintptr_t(shadow)), nullptr) << "among the level's shadow casters";
    EXPECT_EQ(kin->GetShadow()->modelId, EKin::kShadowModel);
    EXPECT_EQ(person->GetCharacterInstance(), kin) << "recorded in the person's object";
    ASSERT_NE(person->GetInstanceFlags(), nullptr) << "with its flags interface beside it";
    EXPECT_EQ(person->GetInstanceFlags()->GetInstance(), static_cast<IKinInstance*>(kin));
    person->GetInstanceFlags()->SetCursorFlags(IKinInstance::kDisplayHighlight0);
    EXPECT_EQ(kin->GetCursorFlags(), IKinInstance::kDisplayHighlight0) << "the interface reaches the instance's word";
    LotLevel* lot = registry->GetLotLevel();
    ASSERT_EQ(lot->GetCharacterCount(), 1) << "in the lot's character list";
    EXPECT_EQ(lot->GetCharacter(0), static_cast<EInstance*>(kin));
    // The light grid asks the instance for its room: the one the person's object data names.
    person->SetObjectData(IKinsObjectModel::kFieldRoom, 3);
    s16 floor = -1, room = -1;
    kin->Locate(0, &floor, &room);
    EXPECT_EQ(room, 3) << "lit by its room's lights, not the outdoor ones";

    registry->ForgetObject(person, kin);
    EXPECT_EQ(registry->GetPlayerSelection(0), nullptr);
    EXPECT_EQ(person->GetCharacterInstance(), nullptr) << "the holder is cleared";
    EXPECT_EQ(person->GetInstanceFlags(), nullptr) << "and so is the interface word";
    EXPECT_FALSE(level->Contains(kin));
    EXPECT_EQ(kin->GetLevel(), nullptr);
    EXPECT_FALSE(level->Contains(shadow)) << "its shadow goes with it";
    EXPECT_EQ(level->shadowCasters.Find(uintptr_t(shadow)), nullptr);
    EXPECT_TRUE(lot->RemoveCharacter(kin)) << "the character list deletes it";
    EXPECT_EQ(lot->GetCharacterCount(), 0);
    registry->DestroyLotLevel();
}

// A device that notes what the level's shadow pass hands it: the opacity, the translation of each model
// matrix and each list called.
class ShadowPassDevice : public ERenderDevice {
public:
    struct Call {
        std::string  what;
        f32          at[3] = {0.0f, 0.0f, 0.0f};
        f32          opacity = 0.0f;
        ERenderList* list = nullptr;
    };
    void SetOpacity(f32 opacity) override { calls.push_back({"alpha", {}, opacity, nullptr}); }
    void SetMatrices(const EMatrix4* matrices, u32 count) override
    {
        if (matrices && count)
            calls.push_back({"matrix", {matrices->At(3, 0), matrices->At(3, 1), matrices->At(3, 2)}, 0.0f, nullptr});
    }
    void CallList(ERenderList* list) override { calls.push_back({"list", {}, 0.0f, list}); }

    std::vector<Call> calls;
};

// Indoors the level draws a person's shadow itself, in the pass of the room the shadow answers: its shadow
// quad moved under the body centre, at the shadow alpha, under the shadow shader the lot found when its
// level was built. The shadow answers the room its person's object data names, as the body does.
TEST_F(SelectionTest, AnIndoorPersonsShadowIsTheLevelsShadowQuadUnderTheBodyCentreInItsRoomsPass)
{
    const bool setWasUp = gShaderSet.IsInitialised();
    if (!setWasUp)
        gShaderSet.Init("shaders");
    const u32 circleId = EResourceNameToId("GLOBAL_SHADOW_CIRCLE");
    ERShader* circle = new ERShader();
    gShaderSet.AddResource(circle, circleId);
    const u16 references = circle->GetRefCount();
    LotLevel::SetLevelSource(nullptr, [](u32) { return new ERLevel; });
    registry->CreateLotLevel(1);
    LotLevel::SetLevelSource(nullptr, nullptr);
    ERLevel* level = registry->GetLotLevel()->GetLevel();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->shadowCircle, circle) << "resident as the level was built";
    EXPECT_EQ(circle->GetRefCount(), references + 1) << "the level holds a reference";
    ASSERT_NE(level->GetShadowQuad(), nullptr);
    level->SetRoomCount(4);

    // The person's own controller, so that the shadow finds its body centre (tracked point 2).
    RecordingPerson* person = ControlledResident(8);
    KinAnimController* controller = ControllerOf(person);
    ASSERT_NE(controller, nullptr);
    const f32 bodyCentre[3] = {11.5f, 13.25f, 1.1f};
    std::memcpy(controller->centrePosition, bodyCentre, sizeof bodyCentre);
    person->SetObjectData(IKinsObjectModel::kFieldRoom, 3);
    EKin* kin = registry->CreateCharacterInstance(person);
    ASSERT_NE(kin, nullptr);
    EInstance* shadow = kin->GetCompanionInstance();
    ASSERT_NE(shadow, nullptr);
    s16 floor = -1, room = -1;
    shadow->Locate(0, &floor, &room);
    EXPECT_EQ(room, 3) << "the shadow stands in its person's room";

    ShadowPassDevice device;
    level->renderContext.device = &device;
    level->renderContext.camera = nullptr;   // nothing culled
    level->renderContext.ResetCache();
    level->DrawBlobShadows(0);
    EXPECT_EQ(std::count_if(device.calls.begin(), device.calls.end(), [](const auto& c) { return c.what == "list"; }),
              0)
        << "not outdoors";
    for (s32 other : {1, 2}) {
        device.calls.clear();
        level->DrawBlobShadows(other);
        EXPECT_EQ(std::count_if(device.calls.begin(), device.calls.end(),
                                [](const auto& c) { return c.what == "list"; }),
                  0)
            << "nor in room " << other;
    }
    device.calls.clear();
    level->DrawBlobShadows(3);
    std::vector<std::string> order;
    const ShadowPassDevice::Call* matrix = nullptr;
    const ShadowPassDevice::Call* quad = nullptr;
    f32 alphaAtQuad = -1.0f;
    for (const auto& c : device.calls) {
        order.push_back(c.what);
        if (c.what == "alpha" && !quad)
            alphaAtQuad = c.opacity;
        if (c.what == "matrix" && !quad)
            matrix = &c;
        if (c.what == "list" && !quad)
            quad = &c;
    }
    EXPECT_EQ(order, (std::vector<std::string>{"alpha", "matrix", "list", "alpha"}));
    ASSERT_NE(quad, nullptr) << "the level draws the shadow in its room's pass";
    EXPECT_EQ(quad->list, level->GetShadowQuad());
    EXPECT_FLOAT_EQ(alphaAtQuad, ERLevel::sBlobShadowAlpha);
    ASSERT_NE(matrix, nullptr);
    EXPECT_FLOAT_EQ(matrix->at[0], 11.5f);
    EXPECT_FLOAT_EQ(matrix->at[1], 13.25f);
    EXPECT_FLOAT_EQ(matrix->at[2], 0.0f) << "on the floor";

    level->renderContext.device = nullptr;
    registry->ForgetObject(person, kin);
    EXPECT_TRUE(registry->GetLotLevel()->RemoveCharacter(kin));
    registry->DestroyLotLevel();
    EXPECT_EQ(circle->GetRefCount(), references) << "the level gave its reference back";
    DestroyTableResources(gShaderSet);
    if (!setWasUp)
        gShaderSet.Shutdown();
}

// Once the registry's hooks are in, a person set up asks the registry's factory for its character: the
// character instance, held by the person and by its presentation.
TEST_F(SelectionTest, APersonSetUpUnderTheRegistryGetsTheFactorysCharacterInstance)
{
    ASSERT_EQ(PersonKin::GetMaker(), nullptr);
    PutDisc();
    registry->Init();
    ASSERT_NE(PersonKin::GetMaker(), nullptr);
    RecordingPerson* person = Resident(9);
    PersonKin* made = PersonKin::Make(person);
    ASSERT_NE(made, nullptr);
    EKin* kin = dynamic_cast<EKin*>(made);
    ASSERT_NE(kin, nullptr) << "the character instance, not the stand-in";
    EXPECT_EQ(kin->GetPerson(), person);
    EXPECT_EQ(person->GetCharacterInstance(), made);
    // As the person lets go of its character, the presentation lets go of it first; without a lot level
    // nothing lists it, so it is the person's to delete.
    EXPECT_FALSE(PersonKin::NotifyGone(person, made));
    EXPECT_EQ(person->GetCharacterInstance(), nullptr);
    delete kin;
    registry.reset();
    EXPECT_EQ(PersonKin::GetMaker(), nullptr) << "a registry that goes takes its factory with it";
}

// On a lot, the factory's character is listed in the lot's character list, which deletes it as its person
// goes; a character made before the lot level joins the lot as its person is attached to it.
TEST_F(SelectionTest, TheLotsCharacterListHoldsEachPersonsCharacterUntilThePersonGoes)
{
    PutDisc();
    registry->Init();
    // Started people drawn from a stand-alone model without one: their initialisation runs through on the
    // loader thread without a body, so that each destruction's wait for the loader ends.
    static const u32 kNoModel[3] = {0, 0, 0};
    auto setUp = [](RecordingPerson* person) {
        person->SetStandAlone(Person::kBodyStandAloneFirst, kNoModel);
        person->SetFlags(WorldObjectImpl::kFlagStarted, true);
        person->Init();
    };
    RecordingPerson* early = Resident(5);
    setUp(early);   // no lot level yet: its character goes nowhere
    PersonKin* before = early->GetKin();
    ASSERT_NE(dynamic_cast<EKin*>(before), nullptr);
    EXPECT_EQ(before->GetLevel(), nullptr);
    LotLevel::SetLevelSource(nullptr, [](u32) { return new ERLevel; });
    registry->CreateLotLevel(1);
    LotLevel::SetLevelSource(nullptr, nullptr);
    LotLevel* lot = registry->GetLotLevel();
    ASSERT_NE(lot, nullptr);
    ERLevel* level = lot->GetLevel();
    ASSERT_EQ(lot->GetCharacterCount(), 0);

    RecordingPerson* a = Resident(6);
    RecordingPerson* b = Resident(7);
    setUp(a);
    setUp(b);
    PersonKin* first = a->GetKin();
    PersonKin* second = b->GetKin();
    ASSERT_EQ(lot->GetCharacterCount(), 2);
    EXPECT_EQ(lot->GetCharacter(0), static_cast<EInstance*>(first));
    EXPECT_EQ(lot->GetCharacter(1), static_cast<EInstance*>(second));
    EXPECT_TRUE(level->Contains(first));

    // The person made before the level: attached to the lot, its character joins the level and the list once.
    registry->AttachObjectToLot(early);
    registry->AttachObjectToLot(early);
    ASSERT_EQ(lot->GetCharacterCount(), 3);
    EXPECT_EQ(lot->GetCharacter(2), static_cast<EInstance*>(before));
    EXPECT_TRUE(level->Contains(before));
    EXPECT_TRUE(level->Contains(before->GetCompanionInstance())) << "with its shadow";

    // A person that goes takes its character out of the list, which deletes it (the sanitizer tree sees a
    // second delete or a use of the freed character).
    module.KillObject(6);
    ASSERT_EQ(lot->GetCharacterCount(), 2);
    EXPECT_EQ(lot->GetCharacter(0), static_cast<EInstance*>(second));
    EXPECT_EQ(lot->GetCharacter(1), static_cast<EInstance*>(before));
    EXPECT_FALSE(level->Contains(first));
    module.KillObject(5);
    module.KillObject(7);
    EXPECT_EQ(lot->GetCharacterCount(), 0);
    EXPECT_FALSE(level->Contains(second));
    registry->DestroyLotLevel();
}

TEST_F(SelectionTest, AModelRefreshMakesThePortraitOfTheFirstPersonOfTheTypeThatHasACharacter)
{
    RecordingPerson* a = Resident(3);
    ObjectType* type = a->GetObjectType();
    EXPECT_EQ(GameRegistry::RefreshTypeModel(nullptr), 0);
    EXPECT_EQ(GameRegistry::RefreshTypeModel(type), 0) << "no drawn character yet";
    ObjectType* nobody = AddType({.typeId = 0x5555, .kind = 2});
    EXPECT_EQ(GameRegistry::RefreshTypeModel(nobody), 0) << "no person of the type on the lot";

    EKin* kin = registry->CreateCharacterInstance(a);
    ASSERT_NE(kin, nullptr);
    EXPECT_EQ(type->PeekThumbnail(), nullptr);
    EXPECT_EQ(GameRegistry::RefreshTypeModel(type), 1);
    ASSERT_NE(type->PeekThumbnail(), nullptr) << "the portrait maker's picture is the type's thumbnail";
    ETexture* picture = type->PeekThumbnail()->GetStageTexture(0)->GetPlatformTexture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetDesc().width, 32);
    EXPECT_EQ(picture->GetDesc().format, 138);
    gObjectModule = nullptr;
    EXPECT_EQ(GameRegistry::RefreshTypeModel(type), 0) << "no object module";
    gObjectModule = &module;
    registry->ForgetObject(a, kin);
    delete kin;
}

// An object that goes while the registry runs leaves the players' selections through the registry's forget
// hook (which also takes its model), not the double's record.
// A model instance that records what the registry asks of it as its owner goes.
class ForgottenModel : public IKinInstance {
public:
    void       DetachAttachments(ERLevel* level) override { calls.push_back({"detach", level}); }
    void       RemoveSubInstancesFromLevel(ERLevel* level) override { calls.push_back({"sub-instances", level}); }
    EInstance* GetCompanionInstance() override { return &companion; }
    struct Call {
        std::string what;
        ERLevel*    level;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;
    EIGameInstance    companion;
};

TEST_F(SelectionTest, ForgettingAnObjectTakesItsModelsAttachmentsSubInstancesAndCompanionOutOfTheLevel)
{
    LotLevel::SetLevelSource(nullptr, [](u32) { return new ERLevel; });
    registry->CreateLotLevel(1);
    LotLevel::SetLevelSource(nullptr, nullptr);
    ERLevel* level = registry->GetLotLevel()->GetLevel();
    ASSERT_NE(level, nullptr);
    RecordingPerson* a = Resident(3);
    registry->SetPlayerSelection(1, a);
    ForgottenModel model;
    ASSERT_TRUE(level->AddInstance(&model));
    ASSERT_TRUE(level->AddInstance(&model.companion));
    registry->ForgetObject(a, &model);
    EXPECT_EQ(registry->GetPlayerSelection(1), nullptr);
    EXPECT_FALSE(level->Contains(&model));
    EXPECT_FALSE(level->Contains(&model.companion));
    const std::vector<ForgottenModel::Call> expected = {{"detach", level}, {"sub-instances", level}};
    EXPECT_EQ(model.calls, expected) << "the level it was in, attachments first";

    ForgottenModel apart;   // in no level: nothing to take out of one
    registry->ForgetObject(a, &apart);
    EXPECT_TRUE(apart.calls.empty());
}

TEST_F(SelectionTest, AnObjectThatGoesLeavesTheSelectionThroughTheRegistry)
{
    PutDisc();
    registry->Init();
    gGameRegistry = registry.get();
    RecordingPerson* a = Resident(3);
    registry->SetPlayerSelection(0, a);
    ASSERT_EQ(registry->GetPlayerSelection(0), a);
    module.KillObject(3);
    EXPECT_EQ(registry->GetPlayerSelection(0), nullptr);
    EXPECT_TRUE(RegistrySelectionDouble::forgotten.empty());
    gGameRegistry = nullptr;
}

TEST_F(SelectionTest, PresentationsAreAPersonsCharacterAndTheModelAnObjectShows)
{
    RecordingPerson* a = Resident(3);
    RecordingPerson* b = Resident(4);
    EKin* kin = registry->CreateCharacterInstance(a);   // no lot level: the test's to delete
    ASSERT_NE(kin, nullptr);
    EXPECT_EQ(GameRegistry::GetObjectPresentation(a), kin);
    EXPECT_EQ(GameRegistry::GetObjectPresentation(b), nullptr) << "no character yet";
    EXPECT_EQ(GameRegistry::GetObjectPresentation(nullptr), nullptr);
    EXPECT_EQ(GameRegistry::GetHolderPresentation(a, 0), kin);
    EXPECT_EQ(GameRegistry::GetHolderPresentation(a, 1), kin);
    EXPECT_EQ(GameRegistry::GetHolderPresentation(b, 0), nullptr);
    EXPECT_EQ(GameRegistry::GetHolderPresentation(nullptr, 0), nullptr);

    // An object's is the model its presentation shows; flag 1 asks for a character, which it has not.
    WorldObjectImpl* shown = new RecordingObject(AddType({.typeId = 0x701}), &module);
    ASSERT_NE(module.AddObject(shown, 0, 1), 0);
    IKinInstance model(shown);
    ShownPresentation presentation(&model);   // as the lot's object manager shows the model it made
    shown->SetPresentation(&presentation);
    EXPECT_EQ(GameRegistry::GetObjectPresentation(shown), &model);
    EXPECT_EQ(GameRegistry::GetHolderPresentation(shown, 0), &model);
    EXPECT_EQ(GameRegistry::GetHolderPresentation(shown, 1), nullptr);

    // A person is never given a model.
    registry->CreateLotLevel(1);
    ASSERT_NE(registry->ObjectManager(), nullptr);
    WorldObjectImpl* plain = new RecordingObject(AddType({.typeId = 0x700}), &module);
    ASSERT_NE(module.AddObject(plain, 0, 1), 0);
    registry->AttachObjectToLot(plain);
    registry->AttachObjectToLot(b);
    EXPECT_EQ(registry->ObjectManager()->GetCount(), 0u) << "a type without graphic data shows nothing";

    shown->SetPresentation(nullptr);
    registry->ForgetObject(a, kin);
    EXPECT_EQ(GameRegistry::GetObjectPresentation(a), nullptr) << "forgotten with its character";
    delete kin;
}

TEST_F(SelectionTest, ObjectsAreFlaggedByTheWallAndFloorBitsOfTheirDefinition)
{
    struct Case { u16 word; bool flagged; } cases[] = {{0, false}, {1, false}, {2, true}, {4, true}, {6, true}, {8, false}};
    u32 typeId = 0x800;
    for (const Case& c : cases) {
        RecordingObject object(AddType({.typeId = typeId++, .flagWord = c.word}), &module);
        EXPECT_EQ(GameRegistry::IsObjectFlagged(&object), c.flagged) << c.word;
    }
    EXPECT_FALSE(GameRegistry::IsObjectFlagged(nullptr));

    // A flagged table holding a flagged lamp, then an unflagged vase: only objects other than the given one count.
    RecordingObject* table = new RecordingObject(AddType({.typeId = 0x900, .flagWord = 2}), &module);
    RecordingObject* lamp = new RecordingObject(AddType({.typeId = 0x901, .flagWord = 4}), &module);
    RecordingObject* vase = new RecordingObject(AddType({.typeId = 0x902}), &module);
    ASSERT_NE(module.AddObject(table, 0, 1), 0);
    ASSERT_NE(module.AddObject(lamp, 0, 1), 0);
    ASSERT_NE(module.AddObject(vase, 0, 1), 0);
    table->AddSlot(0, lamp->GetObjectId());
    vase->ClearSlots();
    ObjectIterator walk;
    ASSERT_EQ(walk.BeginAt(table, 0), table);
    EXPECT_TRUE(GameRegistry::AnyOtherObjectFlagged(walk, table));
    ASSERT_EQ(walk.BeginAt(table, 0), table);
    EXPECT_TRUE(GameRegistry::AnyOtherObjectFlagged(walk, lamp)) << "the table itself counts when the lamp is the one given";
    table->ClearSlots();
    table->AddSlot(0, vase->GetObjectId());
    ASSERT_EQ(walk.BeginAt(table, 0), table);
    EXPECT_FALSE(GameRegistry::AnyOtherObjectFlagged(walk, table)) << "only the given object is flagged";
}

TEST_F(GameRegistryTest, TheCursorIsReadInFineUnitsFromTheLotOrigin)
{
    GameRegistry r;
    s16 fine[2] = {1, 1};
    r.GetCursorFineCoords(fine);   // player 1 has no cursor
    EXPECT_EQ(fine[0], 0);
    EXPECT_EQ(fine[1], 0);
    RecordingTool* tool = interactor_tools::Activate(0, kInteractorWall);
    ASSERT_NE(tool, nullptr);
    RecordingTool& cursor = *tool;
    PutDisc();
    r.Init();
    r.Start();   // the lot origin is (0.5, 0.5)
    struct Case { f32 x, y; s16 fineX, fineY; } cases[] = {
        {3.5f, 10.9f, 48, 160},    // 3.0 and 10.4: truncated
        {3.0f, 10.0f, 48, 160},    // 2.5 and 9.5: a half left raises by one
        {0.5f, 0.75f, 0, 0},       // 0 and 0.25
        {-0.5f, -1.5f, -16, -32},  // -1 and -2 exactly
        {-0.25f, 0.5f, 0, 0},      // -0.75 truncates to 0 and its fraction is negative
    };
    for (const Case& c : cases) {
        cursor.position[0] = c.x;
        cursor.position[1] = c.y;
        r.GetCursorFineCoords(fine);
        EXPECT_EQ(fine[0], c.fineX) << c.x;
        EXPECT_EQ(fine[1], c.fineY) << c.y;
    }
    interactor_tools::Deactivate(0);
    r.Shutdown();
}

TEST_F(GameRegistryTest, ControlStatesHoldWhileNoPlayerIsWorkingOnATarget)
{
    // The players' control objects are their camera directors: working on a target is state 1 with targets.
    GameRegistry r;
    const EMatrix4 target{};
    EXPECT_TRUE(r.TestPlayerControlStates()) << "no control objects";
    r.CreateCameraDirectors();
    CameraDirector& one = *r.GetCameraDirector(0);
    CameraDirector& two = *r.GetCameraDirector(1);
    struct Case { s32 mode1; bool target1; s32 mode2; bool target2; u32 twoPlayer; bool holds; } cases[] = {
        {0, true, 1, true, 0, true},     // player 1 not in mode 1; player 2 not asked in a one-player game
        {1, false, 1, true, 0, true},    // mode 1 without a target
        {1, true, 0, false, 0, false},   // player 1 works on a target
        {0, false, 1, true, 1, false},   // two players: player 2 works on a target
        {2, true, 1, false, 1, true},
        {1, true, 0, false, 1, false},
    };
    for (const Case& c : cases) {
        one.state = c.mode1;
        one.anchors[0] = c.target1 ? &target : nullptr;
        two.state = c.mode2;
        two.anchors[1] = c.target2 ? &target : nullptr;
        gGameFlowFlags.twoPlayer = c.twoPlayer;
        EXPECT_EQ(r.TestPlayerControlStates(), c.holds) << c.mode1 << c.target1 << c.mode2 << c.target2 << c.twoPlayer;
    }
    one.anchors[0] = two.anchors[1] = nullptr;
    one.state = two.state = 0;
    r.DeleteCameraDirectors();
    gGameFlowFlags = GameFlowFlags{};
}

TEST_F(GameRegistryTest, TheLocalizationShadersAreTheUITextsWordRecords)
{
    GameRegistry& r = WithUIText({{"LocalizationShaders", 4, {{"", {Word(0, 0x11223344)}}, {"", {Word(0, 0x55667788)}}}}});
    u32 count = 9;
    const u8* records = r.GetLocalizationShaders(&count);
    ASSERT_NE(records, nullptr);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(EBE::Read32(records), 0x11223344u);
    EXPECT_EQ(EBE::Read32(records + 4), 0x55667788u);

    GameRegistry bare;
    count = 9;
    EXPECT_EQ(bare.GetLocalizationShaders(&count), nullptr) << "no UI text";
    EXPECT_EQ(count, 0u);
}

TEST_F(GameRegistryTest, TheMissingLocalizationShadersGiveAnEmptyTable)
{
    GameRegistry& r = WithUIText({Strings("HUDStrings", {{"a", u"A"}})});
    u32 count = 9;
    EXPECT_EQ(r.GetLocalizationShaders(&count), nullptr);
    EXPECT_EQ(count, 0u);
}

TEST_F(GameRegistryTest, InitInstallsTheRegistrysObjectTypeServicesAndKeepsTheOthers)
{
    SetTypeServices(TypeServices{});
    GameRegistry& r = WithUIText({{"RelationshipTable", 24, {{"", {Word(0, 0x4242), Word(4, 7)}}}}});
    const TypeServices& services = GetTypeServices();
    ASSERT_NE(services.findRelationship, nullptr);
    const u8* record = services.findRelationship(0x4242);
    EXPECT_EQ(record, r.FindRelationship(0x4242));
    EXPECT_NE(record, nullptr);
    EXPECT_EQ(services.findRelationship(0x4343), nullptr);
    ASSERT_NE(services.refreshTypeModel, nullptr);
    EXPECT_EQ(services.refreshTypeModel(nullptr), 0);
    ASSERT_NE(services.requestCharacterData, nullptr);
    ASSERT_NE(services.releaseCharacterData, nullptr);
    // A type's graphics go through the character data set: wanted, then loaded by its request (which finds
    // no datasets to read here), then released and unloaded.
    ObjectType* type = new ObjectType();
    ASSERT_NE(type, nullptr);
    services.requestCharacterData(type, 0);
    gKinDataSet.WaitForJobs();   // a loader that runs above the test thread has it queued
    EXPECT_EQ(type->GetLoadQueued(), 1u);
    EXPECT_EQ(type->GetLoadState(), ObjectType::kLoaded);
    EXPECT_EQ(gKinDataSet.GetState(), KinDataSet::kIdle) << "the request has run";
    services.releaseCharacterData(type, 1);
    EXPECT_EQ(type->GetLoadQueued(), 0u);
    EXPECT_EQ(type->GetLoadState(), 0u);
    delete type;
    services.requestCharacterData(nullptr, 0);
    services.releaseCharacterData(nullptr, 0);
    EXPECT_EQ(gKinDataSet.GetOutstanding(), 0) << "no type: nothing queued";
    // The service the registry does not provide is filled in while missing.
    EXPECT_NE(services.makeUniqueId, nullptr);

    // A unique-id service installed before stays.
    TypeServices mine = services;
    mine.makeUniqueId = [] { return 5u; };
    SetTypeServices(mine);
    r.Init();
    EXPECT_EQ(GetTypeServices().makeUniqueId(), 5u);
    registry.reset();
    EXPECT_EQ(GetTypeServices().findRelationship(0x4242), nullptr) << "a registry gone reads no table";
    SetTypeServices(TypeServices{});
}

TEST_F(GameRegistryTest, TheRegistryGivesTheSceneItsRoomQueriesAndShutdownTakesThemBack)
{
    GameRegistry r;
    r.Init();
    ASSERT_NE(EGetSceneRoomQueries().areaInTiles, nullptr);
    RoomScorer scorer;   // the lot's scorer, as the world manager makes it
    Room* room = scorer.GetOrCreateRoom(6);
    ASSERT_NE(room, nullptr);
    room->GetCounts().floorHalves = 14;
    room->SetGroup(2);
    EXPECT_EQ(ESceneRoomArea(6), 7);
    EXPECT_EQ(ESceneMergedRoom(6), 2);
    r.Shutdown();
    EXPECT_EQ(EGetSceneRoomQueries().areaInTiles, nullptr);
    EXPECT_EQ(ESceneRoomArea(6), 0);
}

TEST_F(GameRegistryTest, ARegistryDestroyedWithoutShutdownLeavesNoOptionHookOnItsWords)
{
    const u32 dontCheck = 1;
    {
        GameRegistry r;
        r.Init();
        EXPECT_NE(SettingsBlock::GetVersionCheckOption(), nullptr);
        EXPECT_NE(ActionTest::GetDebugInteractionsOption(), nullptr);
    }
    EXPECT_EQ(SettingsBlock::GetVersionCheckOption(), nullptr) << "the stamp check must not read a freed word";
    EXPECT_EQ(ActionTest::GetDebugInteractionsOption(), nullptr);

    // A hook someone else installed is theirs: a registry going away leaves it.
    SettingsBlock::SetVersionCheckOption(&dontCheck);
    { GameRegistry other; }
    EXPECT_EQ(SettingsBlock::GetVersionCheckOption(), &dontCheck);
    SettingsBlock::SetVersionCheckOption(nullptr);
}

} // namespace gameregistry_test
