// The game registry's life cycle: construction, Init, Start and Shutdown, the hooks it registers for the
// simulation globals, and the cheats.
#include "registry/gameregistry.h"

#include <new>

#include "animation/animateprimitives.h"
#include "body/kinimagemaker.h"
#include "household/ingredienttables.h"
#include "data/e_quickdata.h"
#include "description/costumetable.h"
#include "font/e_rfont.h"
#include "input/e_playerinputslots.h"
#include "lot/arrayhooks.h"
#include "lot/lotlevel.h"
#include "material/e_rshader.h"
#include "memory/e_heap.h"
#include "objectmodels/objectmanager.h"
#include "objectmodels/objectmodel.h"
#include "registry/objecttext.h"
#include "registry/optionregistry.h"
#include "registry/settingsblock.h"
#include "registry/stringtables.h"
#include "registry/texttokenhooks.h"
#include "registry/zodiac.h"
#include "resource/e_resourcesets.h"
#include "scene/e_instance.h"
#include "scene/e_level.h"
#include "simulator/actiontest.h"
#include "simulator/core/uniqueid.h"
#include "simulator/navigation/sceneroomqueries.h"
#include "simulator/objects/characterslot.h"
#include "simulator/objectdata/typeservices.h"
#include "simulator/objectdata/usertypeservices.h"
#include "simulator/people/actionqueue.h"
#include "simulator/people/person.h"
#include "characters/kinanimcontrollerbase.h"
#include "kin/kin.h"
#include "kin/kinanimcontroller.h"
#include "kin/kinfacecamera.h"
#include "lot/lotrainshower.h"
#include "weather/kinrain.h"
#include "simulator/primitives/cameracontrol.h"
#include "simulator/primitives/householdrequests.h"
#include "marker/beacon.h"
#include "marker/playermarker.h"
#include "simulator/world/houserecon.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/markerhooks.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/simulatorstartup.h"
#include "simulator/world/unlockregistry.h"
#include "simulator/world/worldglobals.h"
#include "camera/cameradirector.h"
#include "drawnballoons/drawnballoonlist.h"
#include "description/kindescription.h"
#include "simulator/interpreter/treeprofiling.h"
#include "simulator/objectdata/gamelanguage.h"
#include "simulator/people/registryview.h"
#include "simulator/world/registryselection.h"
#include "simulator/primitives/dialog.h"
#include "ui/base/uiframework.h"
#include "simulator/people/wantfeardatabase.h"
#include "simulator/world/soundcontroller.h"
#include "ui/base/uidb.h"

GameRegistry  gTheGameRegistry;
GameRegistry* gGameRegistry;
ObjectRecordBlock* GameRegistry::sObjectRecords;

namespace {

// The framework's own targets, made and deleted through its entries (none while it is not installed).
UITarget* MakeFrameworkTarget(UIFrameworkTarget which)
{
    const UIFramework& framework = UIFrameworkCalls();
    return framework.makeTarget ? framework.makeTarget(which) : nullptr;
}

void DeleteFrameworkTarget(UITarget*& target)
{
    if (target && UIFrameworkCalls().deleteTarget)
        UIFrameworkCalls().deleteTarget(target);
    target = nullptr;
}

// The UI database's starting name texts: entries of the UI string table.
void LookUpUIText(const char* key, char16_t* out, u32 capacity)
{
    RefWString text;
    gTheGameRegistry.GetUIString(text, key);
    u32 n = 0;
    for (const char16_t* c = text.CStr(); *c && n + 1 < capacity; ++c)
        out[n++] = *c;
    if (capacity)
        out[n] = 0;
}

// The gender argument of the default description that enable_default_as_male asks for.
constexpr u32 kMaleDescription = 1;

// The global shaders the UI binds by name, each to the texture whose id is the name id of its name.
const char* const kBoundShaders[] = {
    "tile_pane_decor_titleboxcap", "tile_fx_tintsquare",     "ui-tab_back",            "ui-tab_front",
    "tile_pane_bevel00_corner",    "tile_pane_bevel00_side", "tile_pane_bevel00_fill", "tile_pane_bevel01_corner",
    "tile_pane_bevel01_side",      "tile_pane_bevel01_fill", "tile_pane_bevel02_corner", "tile_pane_bevel02_side",
    "tile_pane_bevel02_fill",      "tile_pane_bevel03_corner", "tile_pane_bevel03_side", "tile_pane_bevel03_fill",
    "tile_pane_bevel04_corner",    "tile_pane_bevel04_side", "tile_pane_bevel04_fill",
};

// One reference on the named resource of a set, as the type asked for; null (and no reference kept) when the
// set has none or it is of another kind.
template <typename T> T* Take(EResourceSet& set, const char* name)
{
    EResource* resource = set.GetAndWait(EResourceNameToId(name));
    T* typed = EStorableCast<T>(resource);
    if (resource && !typed)
        set.Release(resource, true);
    return typed;
}

template <typename T> void Give(EResourceSet& set, T*& resource)
{
    if (resource)
        set.Release(resource, true);
    resource = nullptr;
}

template <typename T> void Delete(T*& object)
{
    delete object;
    object = nullptr;
}

template <typename T> T* MakeAligned16()
{
    void* memory = EHeap::GetMainHeap()->AllocAligned(sizeof(T), 16);
    return memory ? static_cast<T*>(memory) : nullptr;
}

template <typename T> void DeleteAligned(T*& object)
{
    if (object) {
        object->~T();
        EHeap::GetMainHeap()->Free(object);
    }
    object = nullptr;
}

// The cheat sequences: six button masks each, a 0 mask ending a sequence early. Access codes of the game.
constexpr u16 kPadA = 0x0100, kPadB = 0x0200, kPadX = 0x0400, kPadY = 0x0800;
constexpr u16 kPadL = 0x0040, kPadR = 0x0020, kPadZ = 0x0010;
constexpr u16 kPadUp = 0x0008, kPadDown = 0x0004, kPadLeft = 0x0001, kPadRight = 0x0002;
constexpr u16 kSequences[GameRegistry::kCheatSequences][GameRegistry::kCheatSequenceLength] = {
    {kPadL, kPadR, kPadUp, kPadUp, kPadA, 0},
    {kPadL, kPadR, kPadDown, kPadDown, kPadB, 0},
    {kPadZ, kPadL, kPadLeft, kPadRight, kPadX, kPadY},
    {kPadZ, kPadR, kPadRight, kPadLeft, kPadY, kPadX},
    {kPadL, kPadL, kPadR, kPadR, kPadUp, kPadDown},
    {kPadR, kPadR, kPadL, kPadL, kPadDown, kPadUp},
    {kPadUp, kPadDown, kPadLeft, kPadRight, kPadZ, 0},
    {kPadX, kPadY, kPadX, kPadY, kPadZ, kPadZ},
    {kPadA, kPadB, kPadA, kPadB, kPadL, kPadR},
    {kPadLeft, kPadLeft, kPadRight, kPadRight, kPadZ, kPadA},
    {kPadZ, kPadZ, kPadZ, kPadL, kPadR, kPadB},
};

// The registry's answers to the simulation globals: what they read of the layers above them.
u32 HookCheatBits() { return gGameRegistry ? gGameRegistry->GetCheatBits() : 0; }
u32 HookGodMode() { return gGameRegistry ? gGameRegistry->GetOptions().god_mode : 0; }
u32 HookAllObjectsMoveable() { return gGameRegistry ? gGameRegistry->GetOptions().enable_all_objects_moveable : 0; }
u32 HookQuillDialogsDisabled() { return gGameRegistry ? gGameRegistry->GetOptions().disable_quill_dialogs : 0; }
u32 HookInventoryRequirementsDisabled()
{
    return gGameRegistry ? gGameRegistry->GetOptions().disable_player_inventory_requirements : 0;
}
s16 HookLanguageIndex() { return s16(GameLanguageIndex()); }
s16 HookLotWord() { return gGameRegistry ? s16(gGameRegistry->GetLotWord()) : 0; }
// The simulator start-up runs before Start publishes the registry, so it reads the options directly.
u32 HookSoundEnabled() { return gGameOptions ? gGameOptions->enable_sound : 1; }
u32 HookFreeItemsEnabled() { return gGameOptions ? gGameOptions->enable_free_items : 0; }

// The character descriptions' default names and the editor's detail option.
void HookKinUIString(const char* key, RefWString& out)
{
    if (gGameRegistry)
        gGameRegistry->GetUIString(out, key);
}
u32 HookGameAssetsInEditor() { return gGameOptions ? gGameOptions->display_game_assets_in_cak : 0; }
// The neighbourhood loads during the simulator start-up too: its overrides come from the options directly.
u8 HookTutorialStageOverride() { return gGameOptions ? gGameOptions->override_ngh_tutorial_stage : 255; }
u8 HookTutorialHouseOverride() { return gGameOptions ? gGameOptions->override_ngh_tutorial_house : 255; }
void HookResolveHouseDataText(RefWString& text)
{
    if (gGameRegistry)
        gGameRegistry->ResolveHouseDataText(text);
}
// A character record applied to a neighbour sets its zodiac sign from the personality fields.
s16 HookZodiacSign(const s16* personData) { return s16(PersonalityToZodiacSign(personData)); }

// The object module's calls of the registry; before Start has published a registry there is no selection.
void HookAttachObjectToLot(WorldObjectImpl* object)
{
    if (gGameRegistry)
        gGameRegistry->AttachObjectToLot(object);
}
// The end of each level draw steps the third frame effect of the drawing view's camera director.
void HookUpdateDirectorEffect(ERenderDevice* device, f32 frameTime)
{
    CameraDirector* director = gGameRegistry ? gGameRegistry->GetCameraDirector(EInstance::GetActiveView()) : nullptr;
    if (director)
        director->GetEffects()->GetThird()->Update(device, frameTime);
}

// A person's drawn character is the game's character instance, made by the factory of the registry that
// installed its hooks last.
GameRegistry* gCharacterFactory = nullptr;

bool HookCharacterModeFlag() { return gCharacterFactory && gCharacterFactory->GetCharacterModeFlag() != 0; }

// Portraits draw people with the global shader, as the world does.
void HookApplyModelShader(ERenderDevice* device)
{
    if (const EResource* shader = CurrentGameRegistry().GetDefaultShader())
        static_cast<const ERShader*>(shader)->ApplyPass(device);
}

// The registry keeps no remembered persons yet: no body is parked.
s32 HookRememberedPersonId(s32) { return -1; }

// A person lets go of its character: its presentation forgets it, and the lot's character list takes it out
// and deletes it (true) when it lists it.
bool HookForgetCharacter(Person* person, PersonKin* kin)
{
    if (person && person->GetCharacterInstance() == kin)
        person->SetCharacterInstance(nullptr);
    LotLevel* lot = gCharacterFactory ? gCharacterFactory->GetLotLevel() : nullptr;
    return lot && lot->RemoveCharacter(kin);
}

// What the instances' pick test asks: the simulator's hold flag (the pass the kin controller also stops
// for) and whether the owner offers the view's player anything.
bool HookInteractionsHeld() { return gWorldGlobals && gWorldGlobals->IsPassIncomplete() != 0; }
bool HookOffersInteractions(WorldObjectImpl* owner, s32 view)
{
    return gCharacterFactory && gCharacterFactory->OffersInteractions(owner, view);
}

PersonKin* HookMakeCharacter(Person* person)
{
    if (!gCharacterFactory)
        return new EKin(person);
    return gCharacterFactory->CreateCharacterInstance(person);
}

// An object that goes takes its model with it (and leaves the selections); without a registry it has none.
void HookForgetObject(WorldObjectImpl* object)
{
    if (!gGameRegistry)
        return;
    EIObjectMan* manager = gGameRegistry->ObjectManager();
    gGameRegistry->ForgetObject(object, manager ? manager->FindModel(object) : nullptr);
}
// A destroyed object's drawn balloon goes at the list's next update.
void HookReleaseObjectEntries(WorldObjectImpl* object)
{
    if (!gGameRegistry)
        return;
    if (DrawnBalloonList* balloons = gGameRegistry->GetBalloonList())
        balloons->MarkOwnerRemoved(object);
}
WorldObjectImpl* HookGetPlayerSelection(s32 player)
{
    return gGameRegistry ? gGameRegistry->GetPlayerSelection(player) : nullptr;
}
void HookSetPlayerSelection(s32 player, WorldObjectImpl* object)
{
    if (gGameRegistry)
        gGameRegistry->SetPlayerSelection(player, object);
}
void HookSelectNextPerson(s32 player)
{
    if (gGameRegistry)
        gGameRegistry->SelectNextPerson(player);
}

void HookSelectPreviousPerson(s32 player)
{
    if (gGameRegistry)
        gGameRegistry->SelectPreviousPerson(player);
}

// The camera-control primitive drives the players' camera directors and frames shots on the lot's origin.
CameraDirector* HookCameraDirector(s32 player)
{
    return gGameRegistry ? gGameRegistry->GetCameraDirector(player) : nullptr;
}
void HookLotOrigin(f32 out[2])
{
    if (!gGameRegistry)
        return;
    out[0] = gGameRegistry->GetLotOrigin()[0];
    out[1] = gGameRegistry->GetLotOrigin()[1];
}

// The object types' services the registry provides. The types load during the simulator start-up, before
// Start publishes the registry, so the relationship table is read through the registry that installed them.
const GameRegistry* gTypeServiceRegistry;

void HookRequestCharacterData(ObjectType* type, u32) { GameRegistry::RequestCharacterData(type); }
void HookReleaseCharacterData(ObjectType* type, u32) { GameRegistry::ReleaseCharacterData(type); }
s32 HookRefreshTypeModel(ObjectType* type) { return GameRegistry::RefreshTypeModel(type); }
const u8* HookFindRelationship(u32 id) { return gTypeServiceRegistry ? gTypeServiceRegistry->FindRelationship(id) : nullptr; }
s32 HookGetRelationshipNames(u32 typeId, RefWString& name, RefWString& secondName)
{
    if (!gTypeServiceRegistry)
        return 0;
    return gTypeServiceRegistry->Tables().GetRelationshipNames(typeId, name, secondName) ? 1 : 0;
}

} // namespace

void GameDebugPrintf(const char*, ...) {}

GameRegistry::GameRegistry()
{
    mOptions.SetDefaults();
    gGameOptions = &mOptions;
    LotCameraWorld::Install(&mCameraWorld);
    InteractorManagerWorld::Install(&mInteractorWorld);
}

GameRegistry::~GameRegistry()
{
    ForgetTextTokenHooks(this);   // tokens
    if (LotCameraWorld::Get() == &mCameraWorld)
        LotCameraWorld::Install(nullptr);
    if (&InteractorManagerWorld::Get() == &mInteractorWorld)
        InteractorManagerWorld::Install(nullptr);
    if (gTypeServiceRegistry == this)
        gTypeServiceRegistry = nullptr;
    if (gGameRegistry == this)
        gGameRegistry = nullptr;
    if (gCharacterFactory == this) {
        gCharacterFactory = nullptr;
        PersonKin::SetMaker(nullptr);
        KinAnimControllerBase::SetMaker(nullptr);
        InstallAnimatePrimitives(false);
        PersonKin::SetForget(nullptr);
        EKin::SetHooks({});
        KinImageMaker::SetModelShader(nullptr);
        IKinInstance::SetInteractionHooks({});
    }
    if (gGameOptions == &mOptions)
        gGameOptions = nullptr;
    // A registry that started and is destroyed without `Shutdown` must not leave the option hooks reading
    // its words.
    if (SettingsBlock::GetVersionCheckOption() == &mOptions.dont_check_savegame_version)
        SettingsBlock::SetVersionCheckOption(nullptr);
    if (ActionTest::GetDebugInteractionsOption() == &mOptions.enable_quill_debug_interactions)
        ActionTest::SetDebugInteractionsOption(nullptr);
    // Nor the look-ups that reach into it: a loading screen shown later would read this registry's camera
    // directors through them, and the directors' clock and world read its selections and options.
    InstallLoadingScreenServices(false);
    InstallCameraDirectorServices(false);
    // The lot level is owned: one left by a registry that never shut down goes with it, so that the
    // process-wide lot level never names a level nobody holds.
    DestroyLotLevel();
}

u32 GameRegistry::GetGlobalUILevelId() { return EResourceNameToId(kGlobalUIPackage); }

CameraDirector* GameRegistry::GetCameraDirector(s32 player) const
{
    return player >= 0 && u32(player) < kPlayers ? mCameraDirectors[player] : nullptr;
}

void GameRegistry::RegisterHooks()
{
    WorldGlobalsHooks hooks = {&HookCheatBits, &HookGodMode, &HookLanguageIndex, &HookLotWord};
    WorldGlobals::SetHooks(hooks);
    PersonHooks person;
    person.godMode = &HookGodMode;
    person.allObjectsMoveable = &HookAllObjectsMoveable;
    Person::SetHooks(person);
    gCharacterFactory = this;
    PersonKin::SetMaker(&HookMakeCharacter);
    KinAnimControllerBase::SetMaker(&GameRegistry::CreateAnimController);
    InstallAnimatePrimitives(true);
    PersonKin::SetForget(&HookForgetCharacter);
    EKin::SetHooks({.modeFlag = &HookCharacterModeFlag, .rememberedPersonId = &HookRememberedPersonId});
    KinImageMaker::SetModelShader(&HookApplyModelShader);
    IKinInstance::SetInteractionHooks({.holdFlag = &HookInteractionsHeld, .offersInteractions = &HookOffersInteractions});
    // The control objects' busy test joins these once the camera directors keep their state and busy words.
    HouseholdRequestHooks requests;
    requests.quillDialogsDisabled = &HookQuillDialogsDisabled;
    requests.inventoryRequirementsDisabled = &HookInventoryRequirementsDisabled;
    HouseholdRequests::SetHooks(requests);
    RegistrySelectionHooks selection = {&HookAttachObjectToLot, &HookGetPlayerSelection, &HookSetPlayerSelection,
                                        &HookSelectNextPerson, &HookSelectPreviousPerson};
    RegistrySelection::SetHooks(selection);
    InstallPlayerMarkerHooks();
    KinDrawing::SetMarkerRoutine(&EKin::MarkerRoutine);
    RegistrySelection::SetObjectHooks({&HookForgetObject, &HookReleaseObjectEntries});
    ERLevel::sUpdateDirectorEffect = &HookUpdateDirectorEffect;
    InstallPlacementHooks();
    InstallRoomManagerHooks();
    InstallSceneRoomQueries(true);
    InstallLoadingScreenServices(true);
    CameraControl::SetHooks({&HookCameraDirector, &HookLotOrigin});
    SimulatorStartupHooks startup;
    startup.soundEnabled = &HookSoundEnabled;
    SetSimulatorStartupHooks(startup);
    NeighborhoodHooks neighborhood = {&HookTutorialStageOverride, &HookTutorialHouseOverride,
                                      &HookResolveHouseDataText};
    Neighborhood::SetHooks(neighborhood);
    // The cooking tables are in the sprite-lookup quick data, beside the counter-model lookup table.
    IngredientDataTables::SetQuickDataSource(
        []() -> ERQuickData* { return gGameRegistry ? gGameRegistry->GetSpriteLookup() : nullptr; });
    HouseReconHooks house = {&HookFreeItemsEnabled, nullptr};
    HouseRecon::SetHooks(house);
    // The unique ids are not the registry's: what is installed stays, and where nothing is the registry's
    // own maker serves.
    TypeServices services = GetTypeServices();
    services.requestCharacterData = &HookRequestCharacterData;
    services.releaseCharacterData = &HookReleaseCharacterData;
    services.refreshTypeModel = &HookRefreshTypeModel;
    services.findRelationship = &HookFindRelationship;
    if (!services.makeUniqueId)
        services.makeUniqueId = &MakeUniqueId;
    SetTypeServices(services);
    // The user types' saves also reach the neighbourhood through these services: only the names are ours.
    UserTypeServices userTypes = GetUserTypeServices();
    userTypes.getRelationshipNames = &HookGetRelationshipNames;
    SetUserTypeServices(userTypes);
    gTypeServiceRegistry = this;
    NeighborHooks neighbor;
    neighbor.zodiacSign = &HookZodiacSign;
    Neighbor::SetHooks(neighbor);
    KinDescriptionHooks descriptions;
    descriptions.uiString = &HookKinUIString;
    descriptions.gameAssetsInEditor = &HookGameAssetsInEditor;
    SetKinDescriptionHooks(descriptions);
    // actions: the icons of the persons' HUD action queues
    ActionQueue::SetIconLookup(&ObjectText::GetIconId);
    // tokens: money, clock, location names, UI strings and dialog icons for text tokens and dialogs
    InstallTextTokenHooks(this);
    // lot: a new lot level asks the "levels" set for its house's level by the "HouseData" id
    InstallLotLevelSources();
}

// ---- Init ---------------------------------------------------------------------------------------------

void GameRegistry::Init()
{
    RegisterHooks();
    if (!mGlobalShader)
        mGlobalShader = Take<EResource>(gShaderSet, kGlobalShaderName);
    if (!mUIFont) {
        mUIFont = Take<ERFont>(gFontSet, kUIFontName);
        if (mUIFont)
            mUIFont->Prepare();
    }
    if (!mUIText)
        mUIText = Take<ERQuickData>(gQuickDataSet, kUITextName);
    if (!mSettings)
        mSettings = new SettingsBlock();
    SettingsBlock::SetCurrent(mSettings);
    SettingsBlock::SetVersionCheckOption(&mOptions.dont_check_savegame_version);
    ActionTest::SetDebugInteractionsOption(&mOptions.enable_quill_debug_interactions);
    if (!mCostumes) {
        mCostumes = new CostumeTable();
        mCostumes->Load();
    }
    KinAnimController::SetCostumeTable(mCostumes);
    gGameOptions = &mOptions;
    if (!mOptionRegistry) {
        mOptionRegistry = new OptionRegistry();
        mOptionRegistry->RegisterAll(*this);
    }
    if (!mUIRoot)
        InitUI();
}

void GameRegistry::InitUI()
{
    const UIFramework& framework = UIFrameworkCalls();
    mUIRoot = framework.startHost ? framework.startHost() : nullptr;
    // The shader and sound registries are made here; the 3D-view and render-callback registries by the
    // first target that fetches them.
    if (framework.makeRegistries)
        framework.makeRegistries();
    UIDB::Create(LookUpUIText);
    if (!mRootTarget)
        mRootTarget = MakeFrameworkTarget(UIFrameworkTarget::kRoot);
    if (!mQDTarget)
        mQDTarget = MakeFrameworkTarget(UIFrameworkTarget::kStringTables);
    if (!mDBTarget)
        mDBTarget = MakeFrameworkTarget(UIFrameworkTarget::kDatabase);
    if (!mAudioTarget)
        mAudioTarget = MakeFrameworkTarget(UIFrameworkTarget::kAudio);
    if (!mAnalog)
        mAnalog = MakeFrameworkTarget(UIFrameworkTarget::kAnalog);
    if (!mScreenManager && framework.makeScreenManager)
        mScreenManager = framework.makeScreenManager();
    if (!mG2DTarget && framework.makeDialogScreen)
        mG2DTarget = framework.makeDialogScreen();
    if (!mDialogPrimitive)
        mDialogPrimitive = new QuillDialogPrimitive();
    if (framework.setUpIconSet)
        framework.setUpIconSet();
    // The start-up waits until the root movie says it is ready.
    if (framework.loadRootMovie)
        framework.loadRootMovie(mUIRoot, kRootMovie, 1);
    if (framework.registerShader)
        for (const char* name : kBoundShaders)
            framework.registerShader(name, EResourceNameToId(name), kShaderGroup, 0);
}

// ---- Start --------------------------------------------------------------------------------------------

void GameRegistry::Start()
{
    mCurrentCamera = nullptr;
    mLotGeometryState = 0;
    mLotLevel = nullptr;   // not destroyed: Shutdown does that
    mSelections[0] = nullptr;
    mSelections[1] = nullptr;
    mWallSet = mFloorSet = mFenceSet = nullptr;
    mLotOrigin[0] = 0.5f;
    mLotOrigin[1] = 0.5f;
    PrimitiveProfiling::Reset();

    if (!mBuildSets)
        mBuildSets = Take<ERQuickData>(gQuickDataSet, kBuildSetName);
    if (mBuildSets) {
        EQuickElement e;
        mWallSet = mBuildSets->GetElement(mBuildSets->FindElement("WallSet"), &e) ? e.data : nullptr;
        mFloorSet = mBuildSets->GetElement(mBuildSets->FindElement("FloorSet"), &e) ? e.data : nullptr;
        mFenceSet = mBuildSets->GetElement(mBuildSets->FindElement("FenceSet"), &e) ? e.data : nullptr;
    }
    InstallPatternTables();
    if (!mSpriteLookup)
        mSpriteLookup = Take<ERQuickData>(gQuickDataSet, kSpriteLookupName);
    if (!mSpriteLookup2)
        mSpriteLookup2 = Take<ERQuickData>(gQuickDataSet, kSpriteLookupName);
    if (!mIngredients)
        mIngredients = Take<EResource>(gDatasetSet, kIngredientsName);
    if (!mSecondShader)
        mSecondShader = Take<EResource>(gShaderSet, kSecondShaderName);
    if (!mUIFont2)
        mUIFont2 = Take<ERFont>(gFontSet, kUIFontName);
    if (!mFurtherShader)
        mFurtherShader = Take<EResource>(gShaderSet, kFurtherShaderName);

    if (!mBalloons)
        mBalloons = new DrawnBalloonList();
    InstallBalloonPresentation(true);
    CreateCameraDirectors();
    InstallCameraDirectorServices(true);
    if (!mWantsAndFears)
        mWantsAndFears = new WantFearDatabase();

    // New controller slots at every start; slots of an earlier start are released, not left behind.
    if (mControllerSlots) {
        for (u32 player = 0; player < kPlayers; ++player)
            mControllerSlots->ReleasePlayer(s32(player));
        Delete(mControllerSlots);
    }
    mControllerSlots = new PlayerInputSlots(kPlayers);
    mControllerSlots->Init();
    for (u32 player = 0; player < kPlayers; ++player)
        mControllerSlots->SetUpPlayer(s32(player));

    mFlowPair[0] = mFlowPair[1] = 0;
    KinFaceCamera::LoadShaders();
    LotRainShower::SetMaker(&KinRain::Make);
    StartSimulator();
    gGameRegistry = this;
    // The people's view heading is the shared camera yaw (camera 0's target yaw).
    RegistryView::SetHeadingReader(&RegistryCameraWorld::ReadSharedCameraYaw);
    RegisterHooks();
    InstallTextTokens();
    UnlockRegistry::LoadResFileTable();
    BuildCheatTable();
    if (!sObjectRecords) {
        sObjectRecords = ObjectRecordBlock::Create();
        if (sObjectRecords && mOptions.enable_default_as_male)
            for (u32 slot = 0; slot < CharacterSlotRecord::kSlotsPerBlock; ++slot)
                sObjectRecords->slots[slot].description.InitForGender(kMaleDescription);
    }
}

void GameRegistry::StartSimulator()
{
    if (mSimulatorStarted)
        SimulatorShutdown();   // a start with no shutdown before it does not leave the earlier simulator behind
    InstallArrayAllocator();   // the simulator's tile arrays take their storage through these
    SimulatorStartup(0);       // the neighbourhood-file word plays no part
    mSimulatorStarted = true;
}

// ---- Shutdown -----------------------------------------------------------------------------------------

void GameRegistry::Shutdown()
{
    mCurrentCamera = nullptr;
    // The simulator this registry started goes first, while what it reaches of the registry (the lot level
    // its objects leave, the settings its sound controller reads, the selections) is still there; a later
    // Start makes it again. A registry that was never started leaves the simulator's globals alone.
    if (mSimulatorStarted)
        SimulatorShutdown();
    mSimulatorStarted = false;
    Give(gQuickDataSet, mUIText);
    Give(gQuickDataSet, mBuildSets);
    mWallSet = mFloorSet = mFenceSet = nullptr;
    InstallPatternTables();
    // The cooking tables read the sprite lookup: they go with it, and the next simulator start makes them anew.
    IngredientDataTables::Destroy();
    Give(gQuickDataSet, mSpriteLookup);
    Give(gQuickDataSet, mSpriteLookup2);
    Give(gShaderSet, mGlobalShader);
    Give(gShaderSet, mSecondShader);
    Give(gFontSet, mUIFont);
    Give(gFontSet, mUIFont2);
    InstallLoadingScreenServices(false);
    InstallSceneRoomQueries(false);
    SetMarkerHooks(nullptr);
    KinDrawing::SetMarkerRoutine(nullptr);
    Give(gShaderSet, mFurtherShader);
    Give(gDatasetSet, mIngredients);
    Delete(mOptionRegistry);
    if (mControllerSlots) {
        for (u32 player = 0; player < kPlayers; ++player)
            mControllerSlots->ReleasePlayer(s32(player));
        Delete(mControllerSlots);
    }
    Delete(mLotLevel);
    InstallBalloonPresentation(false);
    Delete(mBalloons);
    // The option words live in this registry: nothing reads them once it has shut down.
    SettingsBlock::SetCurrent(nullptr);
    SettingsBlock::SetVersionCheckOption(nullptr);
    ActionTest::SetDebugInteractionsOption(nullptr);
    Delete(mSettings);
    InstallCameraDirectorServices(false);
    DeleteCameraDirectors();
    RegistryView::SetHeadingReader(nullptr);
    Delete(mWantsAndFears);
    KinAnimController::SetCostumeTable(nullptr);
    Delete(mCostumes);
    KinFaceCamera::ReleaseShaders();
    LotRainShower::SetMaker(nullptr);
    mFlowPair[0] = mFlowPair[1] = 0;
    ShutdownUI();
}

void GameRegistry::ShutdownUI()
{
    Delete(mDialogPrimitive);
    DeleteFrameworkTarget(mG2DTarget);
    DeleteFrameworkTarget(mAnalog);
    DeleteFrameworkTarget(mAudioTarget);
    DeleteFrameworkTarget(mDBTarget);
    DeleteFrameworkTarget(mQDTarget);
    DeleteFrameworkTarget(mRootTarget);
    // The screen manager lives as long as the registry's UI, so that a registry started again starts with a
    // table of no open screens.
    DeleteFrameworkTarget(mScreenManager);
    const UIFramework& framework = UIFrameworkCalls();
    if (UIDB::Exists()) {
        if (framework.shutdownIconSet)
            framework.shutdownIconSet();
        UIDB::Destroy();
    }
    if (framework.deleteLists)
        framework.deleteLists();
    if (mUIRoot && framework.destroyHost)
        framework.destroyHost(mUIRoot);
    mUIRoot = nullptr;
}

// ---- Options and cheats -------------------------------------------------------------------------------

void GameRegistry::EnableAllUnlocks()
{
    mOptions.enable_free_items = 1;
    mOptions.enable_object_catalog = 1;
    mOptions.enable_clothing_catalog = 1;
    mOptions.enable_all_objects_moveable = 1;
    mOptions.enable_build_buy = 1;
    mOptions.enable_unlock_all_lot_shopping_items = 1;
    mOptions.disable_player_inventory_requirements = 1;
    mOptions.enable_development_menu = 1;
}

u32 GameRegistry::GetCheatBits() const { return mOptions.enable_all_player_cheats ? kAllCheatBits : mCheatBits; }

u32 GameRegistry::IsCheatOn(u32 index) const
{
    if (mOptions.enable_all_player_cheats)
        return 1;
    return index < 32 ? (mCheatBits >> index) & 1 : 0;
}

void GameRegistry::ToggleCheat(u32 index)
{
    if (index >= 32)
        return;
    if (index == kCheatSilent) {
        UIPlaySound(kSoundCheatSilent);
        return;
    }
    mCheatBits ^= 1u << index;
    if (gSoundController)
        UIPlaySound(IsCheatOn(index) ? kSoundCheatOn : kSoundCheatOff);
}

void GameRegistry::BuildCheatTable()
{
    u16 all = 0;
    for (u32 s = 0; s < kCheatSequences; ++s) {
        u16 sequence = 0;
        for (u32 i = 0; i < kCheatSequenceLength; ++i) {
            const u16 mask = kSequences[s][i];
            mCheatTable[1 + s * kCheatSequenceLength + i] = mask;
            sequence |= mask;
        }
        mCheatTable[1 + kCheatSequences * kCheatSequenceLength + s] = sequence;
        all |= sequence;
    }
    mCheatTable[0] = all;
}

void GameRegistry::CreateCameraDirectors()
{
    for (u32 player = 0; player < kPlayers; ++player) {
        if (mCameraDirectors[player])
            continue;
        CameraDirector* memory = MakeAligned16<CameraDirector>();
        mCameraDirectors[player] = memory ? new (memory) CameraDirector(s32(player)) : nullptr;
    }
}

void GameRegistry::DeleteCameraDirectors()
{
    for (CameraDirector*& director : mCameraDirectors)
        DeleteAligned(director);
}
