// The game application's start-up and teardown (see app/gameapplication.h; the frame is in
// gameapplication_frame.cpp).
#include "app/gameapplication.h"

#include <cstring>

#include "app/buttonsequence.h"
#include "animation/events/animevents.h"
#include "app/startsettings.h"
#include "audio/cakscoresound.h"
#include "audio/gamemusicworld.h"
#include "audio/gamesoundcontroller.h"
#include "base/e_endian.h"
#include "buildbuy/catalogueworld.h"
#include "buildbuy/pcttarget.h"
#include "buildtools/buildtools.h"
#include "objecttools/grabplaceinteractor.h"
#include "data/e_quickdata.h"
#include "e_system.h"
#include "flow/consolidateheaps.h"
#include "flow/casstates.h"
#include "flow/gameflow.h"
#include "flow/mainmenuscene.h"
#include "flow/maingamestatemachine.h"
#include "memcard/memcardflow.h"
#include "memcard/memcardstatemachine.h"
#include "foundation/refstring.h"
#include "foundation/timer.h"
#include "graphics/e_camera.h"
#include "graphics/e_renderer.h"
#include "hud/hudtarget.h"
#include "jobs/loadjobs.h"
#include "pda/shell/pdatarget.h"
#include "ui/framework/dialogs/g2dtarget.h"
#include "input/e_controllermanager.h"
#include "livetools/livetools.h"
#include "registry/registryinteractorworld.h"
#include "loading/loadingscreen.h"
#include "memory/e_heap.h"
#include "modes/gamemode.h"
#include "modes/ingamemode.h"
#include "pda/pdastaterecord.h"
#include "registry/gameregistry.h"
#include "ui/base/uiframework.h"
#include "ui/memcard/m2mtarget.h"
#include "ui/framework/dispatch/uidispatchinstall.h"
#include "ui/framework/host/uihostinstall.h"
#include "ui/framework/input/jotcontrollerkeys.h"
#include "ui/framework/dialogs/uidialogsinstall.h"
#include "ui/framework/registries/uiregistriesinstall.h"
#include "ui/framework/text/uitextprovider.h"
#include "ui/framework/text/uitextrender.h"
#include "ui/framework/drawing/uishapedrawing.h"
#include "ui/frontend/frontendinstall.h"
#include "ui/frontend/mmutarget.h"
#include "registry/savegame.h"
#include "resource/e_resourceset.h"
#include "resource/e_resourcesets.h"
#include "simulator/core/nghresfile.h"
#include "simulator/world/neighborhood.h"
#include "states/rootstatemachinelist.h"
#include "capture/eyecapture.h"
#include "lot/arrayhooks.h"
#include "text/e_log.h"

namespace {

// The tool of a kind: a build tool, an object tool, else a live tool (null for a kind outside 0..7).
Interactor* MakeGameTool(s32 kind)
{
    Interactor* tool = MakeBuildTool(kind);
    if (!tool)
        tool = MakeObjectTool(kind);
    return tool ? tool : MakeLiveTool(kind);
}

constexpr u32 kShaderPackage = 0x7F5ABC2D;
constexpr u32 kDefaultShader = 0x1A18CA65;
constexpr u32 kStartupModels[] = {0x6D1F0956, 0x6FAC867F};
constexpr u32 kStartupAnimations[] = {0x7AFE5EEE, 0x3E07F4BF, 0xCB815F53, 0x5CCFFDA6,
                                      0xB5B49290, 0x330210C3, 0x3725EC30, 0xC63F9C7D};
constexpr const char* kIntroDataset = "introload";
constexpr u32 kLocalizationShaderAlign = 8;

// The controllers sort the table they are handed in place and keep it, so it lives for the run.
EControllerAction gActionTable[GameApplication::kActionTableEntries];

// A request whose result start-up does not wait for; a set the disc's index does not have is skipped.
void RequestAsync(const char* setName, u32 id)
{
    if (EResourceSet* set = EGetResourceSet(setName))
        set->GetAsync(id, nullptr, 0);
}

void LoadWholeSet(const char* setName)
{
    if (EResourceSet* set = EGetResourceSet(setName))
        set->LoadAll();
}

// What the music director reads of the application: whether the main game machine runs a state (the music
// waits until it does).
bool MainMachineRunsAState()
{
    const auto* application = dynamic_cast<GameApplication*>(gApplication);
    return application && application->GetMainMachine() && application->GetMainMachine()->GetCurrentState();
}

// What the controllers' keys for the movie read of the game: the front end's scene (the main menu's, or the
// create-a-character screen's preview under its screens), and whether screens may navigate: a front-end
// scene, the HUD or the handheld is up, or the generic dialog screen has its movie.
bool FrontEndScenePresent() { return gMainMenuScene != nullptr || LoadJobs::GetCakScreen() != nullptr; }
bool UIDirectionsAllowed()
{
    if (FrontEndScenePresent() || gHUDTarget != nullptr || gPDATarget != nullptr)
        return true;
    const G2DTarget* dialog = G2DTarget::Get();
    return dialog && dialog->IsMovieLoaded();
}

// The build and buy catalogue reports its purchases to every neighbour, records its player in the game flow,
// and is the catalogue screen the grab and place tools reach.
void InstallCatalogue()
{
    PCTTarget::SetEventHook([](const PCTTarget::Event& event) {
        if (gNeighborhood)
            gNeighborhood->PassWantFearEvent({event.code, event.argument, event.amount}, nullptr);
    });
    PCTTarget::SetCatalogPlayerHook([](s32 player) { GameFlow::SetCatalogPlayer(player); });
    ObjectToolWorld::Install(&CatalogueObjectWorld::Get());
}

void InstallUIKeyConditions()
{
    JotControllerKeys::Conditions& keys = JotControllerKeys::Hooks();
    keys.frontEndScene = &FrontEndScenePresent;
    keys.directionsAllowed = &UIDirectionsAllowed;
}

} // namespace

const EControllerAction GameApplication::kControllerActionTable[kActionTableEntries] = {
    {39, 0x0}, {40, 0x0}, {41, 0x0}, {18, 0xB0}, {19, 0x4}, {20, 0x8},
    {23, 0x4}, {23, 0x8}, {28, 0x40}, {29, 0x4000}, {30, 0x1000}, {31, 0x4000},
    {32, 0x8000}, {33, 0x2000}, {26, 0x800}, {27, 0x900}, {34, 0x4}, {35, 0x8},
    {36, 0x800000}, {37, 0x200000}, {38, 0x800}, {1, 0x1000}, {2, 0x4000}, {3, 0x8000},
    {4, 0x2000}, {1, 0x10000}, {2, 0x40000}, {3, 0x80000}, {4, 0x20000}, {42, 0x1000},
    {43, 0x4000}, {44, 0x8000}, {45, 0x2000}, {15, 0x100000}, {15, 0x400000}, {15, 0x800000},
    {15, 0x200000}, {7, 0x800}, {48, 0x2}, {49, 0x2}, {16, 0x40}, {17, 0x1},
    {21, 0x10}, {22, 0x20}, {25, 0x2000}, {24, 0x10}, {17, 0x10}, {46, 0x20},
    {47, 0x10}, {5, 0x40}, {6, 0x80}, {8, 0x2}, {9, 0x20}, {10, 0x10},
    {11, 0x4}, {12, 0x8}, {13, 0x1}, {14, 0x10}, {kActionTerminator, 0},
};

bool GameApplication::sHoldRootMachines = false;
GameApplication::SaveCommentSetter GameApplication::sSaveComment = nullptr;

GameApplication::GameApplication() = default;

GameApplication::~GameApplication()
{
    // On the console the root machines live until the power goes off; a host program gives them back.
    delete mMainMachine;
    delete mMemCardMachine;
    delete mLoadingMachine;
    delete mCamera;
}

EHeap* GameApplication::GetMovieHeap() { return EHeap::GetTextureHeap(); }

void GameApplication::CreateNeighborhoodFile()
{
    if (gNghResFile)
        return;
    gNghResFile = new NghResFile();
    // Each player's handheld state travels with the neighbourhood ('Uixx').
    SaveGame::InstallUserDataHandlers(*gNghResFile);
    PDAStateRecord::Init();
}

void GameApplication::InstallControllerActions()
{
    std::memcpy(gActionTable, kControllerActionTable, sizeof gActionTable);
    EControllerManager::SetActionMapAll(gActionTable, kActionTableEntries);
}

const EControllerAction* GameApplication::GetInstalledActionTable() { return gActionTable; }

void GameApplication::ConsolidateHeaps()
{
    ConsolidateAllHeaps();
    ConsolidateAllHeaps();
}

void GameApplication::SetControllerRequired(s32 player, bool required)
{
    if (player == 0 || player == 1)
        mControllerRequired[player] = required;
}

void GameApplication::RequestScreenshot(s32 across, s32 down)
{
    mScreenshot = true;
    mScreenshotAcross = across;
    mScreenshotDown = down;
}

const u32* GameApplication::GetLocalizationShaders(u32* count) const
{
    if (count)
        *count = mLocalizationShaderCount;
    return mLocalizationShaders;
}

void GameApplication::LoadStartupPackages()
{
    // The quick data follows the console's language.
    StartSettings::SelectLanguage();
    gQuickDataSet.PurgeAll();
    // The shader package and the language's own one; the heaps are merged while both are in, then the
    // language's package is let go again.
    RequestAsync("shaders", kShaderPackage);
    const u32 localized = StartSettings::GetLocalizedShaderPackage();
    RequestAsync("shaders", localized);
    ConsolidateHeaps();
    gShaderSet.Unload(localized, false);
    gLevelSet.Init("levels");
    ConsolidateAllHeaps();
    gDatasetSet.LoadByName(kIntroDataset);
    for (u32 id : kStartupModels)
        RequestAsync("models", id);
    for (u32 id : kStartupAnimations)
        RequestAsync("animations", id);
    LoadWholeSet("effectsAttachments");
    LoadWholeSet("soundtrackdatas");
}

int GameApplication::GameInit()
{
    LoadStartupPackages();
    StartSettings::SetDefaultNeighborhoodFile("DEFAULT.NGH");
    ButtonSequenceDetector::Get().StartTimer();
    if (!gTheGameRegistry.GetDefaultShader())
        RequestAsync("shaders", kDefaultShader);
    StartSettings::ParseCommandLine(*this);
    EApplication::sDiscErrorText = &StartSettings::GetDiscErrorText;
    ConsolidateAllHeaps();
    if (EResourceSet* datasets = EGetResourceSet("datasets"))
        datasets->GetAsync(GameRegistry::GetGlobalUILevelId(), nullptr, 0);
    ConsolidateAllHeaps();

    UIInstallFramework();   // the registry's UI start-up makes the real host and lists
    UIInstallDispatch();    // ... and the root dispatcher with the framework's own targets
    UIInstallRegistries();  // ... and the inline icon set
    UIInstallDialogs();     // ... and the dialog screen
    UIInstallTextProvider(); // ... and the text fields' layout
    UIInstallTextDrawing(); // the player's text fields drawn with the UI font
    UIInstallShapeDrawing(); // ... and the movies' masks, bitmaps, lines and custom shapes
    UIShellHooks().languageCode = &StartSettings::GetSelectedLanguage;
    InstallUIKeyConditions();
    InstallLiveTools();     // the built cursor tools and the cursor visuals' way into the lot level
    RegistryInteractorWorld::SetToolMaker(&MakeGameTool);   // ... with the build tools beside the live ones
    InstallCatalogue();
    SetSoundControllerMaker(&GameSoundController::Make);   // the simulator start-up makes the game's sound
    CakMode::SetScoreMaker(&MakeCakScoreSound);            // ... and the create-a-character stage's score
    GameMusicWorld::SetGameFlowQuery(&MainMachineRunsAState);
    gTheGameRegistry.Init();
    AnimEvents::Install();   // the people's animation events and attached effects
    if (gTheGameRegistry.GetOptions().AUTOTEST[0] != '\0')
        StartSettings::SetTestFlag(true);

    InstallControllerActions();

    CreateNeighborhoodFile();

    ConsolidateAllHeaps();
    EyeCapture::Init();
    ConsolidateAllHeaps();

    mModes = std::make_unique<GameModeManager>();
    mModes->AddMode(std::make_unique<FrontEndMode>());
    mModes->AddMode(std::make_unique<InGameMode>());
    GameFlow::Get().SetModeManager(mModes.get());
    FlowStartSettings start;
    start.neighborhoodFile = &StartSettings::GetDefaultNeighborhoodFile;
    start.lotNumber = &StartSettings::GetLotNumber;
    start.languageCode = &StartSettings::GetSelectedLanguage;
    start.titleShader = &StartSettings::GetLocalizedShaderPackage;
    start.setLotNumber = &StartSettings::SetLotNumber;
    start.setNeighborhoodFile = [](const char* name) { StartSettings::SetDefaultNeighborhoodFile(name); };
    start.requireController = [](s32 player, bool required) {
        if (auto* application = dynamic_cast<GameApplication*>(gApplication))
            application->SetControllerRequired(player, required);
    };
    GameFlow::Get().SetStartSettings(start);
    GameFlow::SetMainMenuMaker(&MMUTarget::Make);
    InstallFrontEndScreens();
    SetCardSelectorMaker(&M2MTarget::Make);
    GameFlow::InstallLoadJobs();
    GameFlow::InstallMemCardFlow();
    GameFlow::InstallCakScreen();
    GameFlow::InstallInventoryScreens();   // call 39 of the behaviour trees opens them through the flow
    PreGameCreateCharacterPadState::sRequireController = [](s32 player, bool required) {
        if (auto* application = dynamic_cast<GameApplication*>(gApplication))
            application->SetControllerRequired(player, required);
    };

    GameFlow::ClearColourBlack();
    InstallArrayAllocator();
    if (!mCamera) {
        mCamera = new ECamera();
        const f32 whole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        mCamera->SetViewport(whole);
    }
    CreateRootMachines();
    CopyLocalizationShaders();
    if (EResourceSet* datasets = EGetResourceSet("datasets"))
        datasets->UnloadByName(kIntroDataset, false);
    ConsolidateAllHeaps();
    return 1;
}

void GameApplication::CopyLocalizationShaders()
{
    u32 count = 0;
    const u8* records = gTheGameRegistry.GetLocalizationShaders(&count);
    if (!records || count == 0 || mLocalizationShaders)
        return;
    u32* copy = static_cast<u32*>(gShaderSet.Alloc(count * 4, kLocalizationShaderAlign));
    if (!copy)
        return;
    // The records are the quick data's big-endian words.
    for (u32 i = 0; i < count; ++i)
        copy[i] = EBE::Read32(records + i * 4);
    mLocalizationShaders = copy;
    mLocalizationShaderCount = count;
}

void GameApplication::CreateRootMachines()
{
    ConsolidateAllHeaps();
    Timer::Start();
    RootStateMachineList::Create();
    if (!mMainMachine)
        mMainMachine = new MainGameStateMachine();
    if (!mMemCardMachine)
        mMemCardMachine = new MemCardStateMachine();
    if (!mLoadingMachine)
        mLoadingMachine = new LoadingScreenStateMachine();
    MemCardFlow::SetMainMachine(mMainMachine);
    GameStateMachine* const machines[] = {mMainMachine, mMemCardMachine, mLoadingMachine};
    for (GameStateMachine* machine : machines) {
        if (!RootStateMachineList::Contains(machine))
            RootStateMachineList::Add(machine);
        machine->Startup();
    }
    RefWString line1;
    RefWString line2;
    gTheGameRegistry.GetUIString(line1, "ngc_ipl_banner_1");
    gTheGameRegistry.GetUIString(line2, "ngc_ipl_banner_2");
    if (sSaveComment)
        sSaveComment(line1.CStr(), line2.CStr());
}

void GameApplication::GameShutdown()
{
    gTheGameRegistry.ReleaseLotGeometry(0);
    if (mLocalizationShaders) {
        gShaderSet.Free(mLocalizationShaders);
        mLocalizationShaders = nullptr;
        mLocalizationShaderCount = 0;
    }
    RootStateMachineList::Destroy();
    GameFlow::Get().SetModeManager(nullptr);
    if (mModes)
        mModes->DestroyModes();
    mModes.reset();
    // The registry's shutdown also brings the simulator down (the simulator it started), and with it the
    // neighbourhood file; a file the simulator never took over goes here.
    gTheGameRegistry.Shutdown();
    delete gNghResFile;
    EyeCapture::Shutdown();
    delete mCamera;
    mCamera = nullptr;
    gLevelSet.Shutdown();
}
