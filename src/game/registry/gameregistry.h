// The game registry: the one global game data object.
//
// It owns or references the game-wide services that are not the engine's: the quick-data resources with the
// string tables (StringTables), the storage of every debug and cheat option (GameOptions), the settings block,
// the UI root and the UI singletons and screen targets, the lot level, each player's selected person and camera
// director, the balloon list, the cheat-code table and the controller slots; it runs the simulator start-up.
//
// Life cycle: construction gives defaults only (a static object, `gTheGameRegistry`); `Init` runs once from the
// game's Init; `Start` runs when the game flow first reaches the main menu and again after `Shutdown` on a full
// restart; `Shutdown` undoes both, the simulator's start-up included (it shuts the simulator down first). Each
// creation step of Init and Start runs only while its field is empty, so a second call creates only what is
// missing, except that Start always makes new controller slots and always runs the simulator start-up. Start publishes the registry in `gGameRegistry` for simulation code. Init
// registers the hooks through which the simulation globals, the simulator start-up and the placement tests
// read the registry (cheat bits, god_mode, the language index, the lot word; enable_sound; the free-placement
// flag, the reference point and the closing of menus) and installs the object types'
// services it provides (character-data loads, model refreshes, the relationship table), publishes its settings block as the current one, and hands the option words
// dont_check_savegame_version (to the settings block) and enable_quill_debug_interactions (to the
// interaction availability tests) to their readers; Shutdown takes all three back.
//
// Lookups never fail: text lookups give the empty text, record lookups null (StringTables). All operations run
// on the Application thread and take no lock.
#pragma once

#include <vector>

#include "base/e_types.h"
#include "foundation/refstring.h"
#include "input/e_controllermanager.h"
#include "registry/gameoptions.h"
#include "registry/playerlotview.h"
#include "registry/playwords.h"
#include "registry/registrycameraworld.h"
#include "registry/registryinteractorworld.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/objects/objectlocation.h"

class ActionList;
class DrawnBalloon;
class DrawnBalloonList;
class CameraDirector;
class CostumeTable;
class EKin;
class Person;
class PersonKin;
class EInstance;
class EIObjectMan;
class IKinInstance;
class EResource;
class ERFont;
class ERQuickData;
class JotViewer;
class KinAnimControllerBase;
class LotLevel;
class ObjectIterator;
class ObjectType;
class OptionRegistry;
class PlayerInputSlots;
class QuillDialogPrimitive;
class SettingsBlock;
class StringTables;
class UITarget;
class WantFearDatabase;
class WorldObject;
class WorldObjectImpl;
class ERenderDevice;
struct ObjectRecordBlock;

// A colour of four floats (red, green, blue, alpha).
struct RegistryColor {
    f32 r, g, b, a;
};

class GameRegistry {
public:
    static constexpr u32 kCheatTableWords  = 78;
    static constexpr u32 kCheatSequences   = 11;
    static constexpr u32 kCheatSequenceLength = 6;
    static constexpr u32 kCheatSilent      = 10;     // the sequence that only plays a sound
    static constexpr u32 kAllCheatBits     = 65535;
    static constexpr u32 kPlayers          = 2;
    static constexpr u32 kTextTokenCount   = 54;
    static constexpr u32 kColorCount       = 16;
    static constexpr u32 kSelectedFlag     = 2;      // state-flag value of a person a player has selected
    static constexpr s32 kCameraOffsetLimit = 25;
    static constexpr f32 kFireCodeCap      = 0.97f;
    static constexpr u32 kStartAction      = 5;
    static constexpr u32 kInitialFlowWord  = 9;
    static constexpr s32 kFineUnits        = 16;     // fine units to a tile
    static constexpr u16 kObjectFlagMask   = 6;      // the definition's flag word bits 1 and 2
    static constexpr u32 kGroupTypeA       = 1079;   // two grouped types whose parts offer their own interactions
    static constexpr u32 kGroupTypeB       = 1081;

    // Resource names of the registry's quick data and resources (their ids are the name ids).
    static constexpr const char* kUITextName       = "lopaui";
    static constexpr const char* kSpriteLookupName = "spritelookup";
    static constexpr const char* kBuildSetName     = "buildsets";
    static constexpr const char* kIngredientsName  = "ingredients";
    static constexpr const char* kGlobalShaderName = "globalshader";
    static constexpr const char* kSecondShaderName = "globalshader2";
    static constexpr const char* kFurtherShaderName = "globalshader3";
    static constexpr const char* kUIFontName       = "globaluifont";
    static constexpr u32         kDefaultFontId    = 0x67F664FBu;   // the font of debug text lines
    static constexpr const char* kGlobalUIPackage  = "globalui";
    static constexpr const char* kRootMovie        = "q7x_root";
    static constexpr const char* kShaderGroup      = "GlobalShaders";

    // UI sounds of the cheats.
    static constexpr u32 kSoundCheatOn     = 0x43484F4E;
    static constexpr u32 kSoundCheatOff    = 0x43484F46;
    static constexpr u32 kSoundCheatSilent = 0x43484E4F;

    GameRegistry();
    ~GameRegistry();

    void        Init();
    void        Start();
    void        Shutdown();
    // Starts the simulator and the world data (shutting down one this registry started before).
    void        StartSimulator();

    // ---- Texts and tables (the UI text and sprite-lookup quick data) ----
    StringTables Tables() const;
    RefWString& GetHUDString(RefWString& out, const char* key) const;
    RefWString& GetUIString(RefWString& out, const char* key) const;
    RefWString& GetPDAString(RefWString& out, const char* key) const;
    RefWString& GetMemCardString(RefWString& out, const char* key) const;
    RefWString& GetHouseDataString(RefWString& out, const char* key) const;
    static u32  GetDefaultFontId() { return kDefaultFontId; }
    RefWString& GetHouseDataSecondText(RefWString& out, const char* key) const;
    u32         GetHouseLevelId(const char* key) const;
    u32         GetHouseDataValue(const char* key) const;
    RefWString& GetWantCategoryString(RefWString& out, u32 category, u32 subId) const;
    const u8*   FindRelationship(u32 id) const;
    const u8*   FindMessage(s16 id) const;
    const u8*   FindButton(u32 id) const;
    const u8*   FindRepTitle(u32 score) const;
    const u8*   FindGoalsLegend(s32 district) const;
    const u8*   FindSpriteResource(u32 spriteId, const u8** end) const;
    const u8*   GetControllerModelTable() const;             // null when the element is missing
    // The "LocalizationShaders" records of the UI text (32-bit, big-endian) and their count; null and 0 when
    // the element is missing or its records leave the image.
    const u8*   GetLocalizationShaders(u32* count) const;
    static RefWString& GetEmptyString(RefWString& out);
    static void StripTextMarker(RefWString& text);
    void        ResolveHouseDataText(RefWString& text) const;
    void        InstallTextTokens();
    static void RemoveTextTokens();                              // every token the empty text again
    static const RefWString& GetTextToken(u32 index);          // the empty text outside 0..53
    static const RegistryColor& GetColor(u32 index);           // colour 0 outside 0..15
    static const RegistryColor kFurtherColor;

    // ---- Options and cheats ----
    GameOptions&       GetOptions() { return mOptions; }
    RegistryPlayWords& GetPlayWords() { return mPlayWords; }
    const GameOptions& GetOptions() const { return mOptions; }
    void        EnableAllUnlocks();
    u32         GetCheatBits() const;
    // The milliseconds the UI host has run the vector-UI player for, step by step.
    u32         GetUIMilliseconds() const { return mUIMilliseconds; }
    void        AddUIMilliseconds(u32 ms) { mUIMilliseconds += ms; }
    u32         IsCheatOn(u32 index) const;
    void        ToggleCheat(u32 index);
    void        BuildCheatTable();
    const u16*  GetCheatTable() const { return mCheatTable; }

    // ---- Players ----
    WorldObjectImpl* GetPlayerSelection(s32 player) const;      // null outside 0..1
    bool        IsOtherPlayersSelection(s32 player, WorldObjectImpl* object) const;
    void        SetPlayerSelection(s32 player, WorldObjectImpl* object);
    void        SelectNextPerson(s32 player);
    void        SelectPreviousPerson(s32 player);
    void        SwapPlayerSelections();
    // The players' selection markers, once a frame: each follows its player's selected person (the
    // character's part until the characters drive it) and runs its update. Then, in each view, the
    // view's player's marker is drawn.
    void        UpdateSelectionMarkers();
    void        DrawSelectionMarker(s32 player, ERenderDevice* device);
    s32         ClaimControllerPort(s32 player);                  // the player's port, or -1
    // The interactions the player's selection may run on the object, at most `count` more, appended to the
    // list (see registry/gameregistry_interactions.cpp for the rules of multi-tile groups).
    void        CollectInteractions(WorldObjectImpl* object, ActionList& list, s32 player, s32 count) const;
    // Whether the object offers the player's selection any interaction: none while its object data field 34
    // hides it; the object models' and characters' pick test asks this (`IKinInstance::HasInteractionsForView`).
    bool        OffersInteractions(WorldObjectImpl* object, s32 player) const;
    // Player 1's cursor position minus the lot origin, rounded half up to whole tiles, in fine units (x, y);
    // zeros without a cursor tool.
    void        GetCursorFineCoords(s16 out[2]) const;
    static s16  CursorToFine(f32 cursor, f32 origin);
    // ---- Placement: what the simulation's placement tests ask of the registry (gameregistry_placement.cpp) ----
    // The free-placement flag is the option word enable_all_objects_moveable: while it is nonzero the pick-up,
    // sell and tile-placement tests pass without their checks and every tile counts as usable.
    u32         GetFreePlacementFlag() const { return mOptions.enable_all_objects_moveable; }
    // Where a search for a free tile without a point of its own starts: the fine point of the tile under
    // player 1's cursor (`GetCursorFineCoords`: first = y, second = x); (0, 0), off the lot, without a cursor.
    void        GetReferencePoint(FinePoint* out) const;
    // ---- end of placement ----
    // True when player 1's control object is not targeting (mode 1 with a target); in a two-player game only
    // when that holds for player 2 as well.
    bool        TestPlayerControlStates() const;
    // True when the player's (0 or 1) selected person refuses that the game be saved on quit or build and buy
    // be offered: the person's own test, which the people code installs (`SetSelectionBlockingTest`). False
    // without a selected person, for another player number, or while no test is installed.
    using SelectionBlockingTest = bool (*)(WorldObjectImpl* person);
    bool        IsPlayerSelectionBlocking(s32 player) const;
    static void SetSelectionBlockingTest(SelectionBlockingTest test);
    // True when the player's (0 or 1) selected person is busy in a way that forbids saving (in the middle of
    // a social exchange): the person's own test, installed like the one above (`SetSocialBusyTest`). False
    // without a selected person, for another player number, or while no test is installed.
    bool        IsPlayerBusySocially(s32 player) const;
    static void SetSocialBusyTest(SelectionBlockingTest test);
    bool        AskSelectedPerson(s32 player, SelectionBlockingTest test) const;   // false: none, or no test
    PlayerInputSlots* GetControllerSlots() const { return mControllerSlots; }
    void        SetActivePlayerControl(void* control) { mActivePlayerControl = control; }
    void*       GetActivePlayerControl() const { return mActivePlayerControl; }

    // ---- The lot ----
    static u32  GetGlobalUILevelId();
    void        CreateLotLevel(s32 lot);
    void        DestroyLotLevel();
    LotLevel*   GetLotLevel() const { return mLotLevel; }
    // Releases what the registry holds of the lot that was left: the lot level, the current camera and
    // active control, both players' selections and the balloon list's entries.
    void        ReleaseLotData();
    // The lot of the loaded house (-1 while none).
    s32         GetCurrentLot() const { return mCurrentLot; }
    void        SetCurrentLot(s32 lot) { mCurrentLot = lot; }
    void        SetCurrentCamera(void* camera) { mCurrentCamera = camera; }
    void*       GetCurrentCamera() const { return mCurrentCamera; }
    s32         IndexInWallSet(u32 value) const;
    // The build-set tables ("WallSet", "FloorSet", "FenceSet") the room manager prices and classifies
    // tiles with: entry count, and one entry (false outside the table or the image).
    u32         BuildSetCount(BuildSet set) const;
    bool        ReadBuildSetEntry(BuildSet set, u32 index, BuildSetEntry* out) const;
    // Clears the selections of the owner and takes its model instance out of the lot's level (with its
    // attachments, sub-instances and companion) and the object manager.
    void        ForgetObject(WorldObjectImpl* owner, IKinInstance* instance);
    // An object joins the lot's object manager; a person's drawn character joins the lot (PlaceCharacter).
    void        AttachObjectToLot(WorldObjectImpl* object);
    // The lot level's object manager, or null (no lot level, or it has none).
    EIObjectMan* ObjectManager() const;
    // The factory of a person's drawn character: the character instance, placed on the lot when there is a
    // lot level and filed in the person's presentation. The character goes with the person: the lot's
    // character list deletes it (the person's forget hook takes it out).
    EKin*       CreateCharacterInstance(Person* person);
    // A drawn character joins the lot level's engine level (its shadow with it) and its character list; false
    // without a character or a lot level. One listed already stays where it is.
    bool        PlaceCharacter(PersonKin* kin);
    static KinAnimControllerBase* CreateAnimController();   // every person's, through the maker
    // The owner's drawn balloon (made by its `Balloon`), null when it has none or no list exists.
    DrawnBalloon* FindBalloon(const WorldObjectImpl* owner) const;
    // On: the drawn-balloon list becomes the balloons' presentation and the drawn balloons get their services
    // (sprite table, scene instances, head points, drawn characters); off: both taken away.
    void        InstallBalloonPresentation(bool on);
    static void RequestCharacterData(ObjectType* type);
    static void ReleaseCharacterData(ObjectType* type);
    // Refreshes the drawn model of the first person of the type on the lot: 1 when there was one to refresh.
    static s32  RefreshTypeModel(ObjectType* type);
    // The object's drawn instance: a person's character instance, any other object's model that its
    // presentation shows (the one the lot's object manager made for it); null: none.
    static IKinInstance* GetObjectPresentation(WorldObjectImpl* object);
    // The drawn instance of the holder's object; with flag set only a character instance.
    static IKinInstance* GetHolderPresentation(WorldObject* holder, u32 flag);
    // Bit 1 or 2 of the definition's flag word (walls or floors): of the object, or of any object the
    // iteration visits from where it stands other than the given one.
    static bool IsObjectFlagged(const WorldObjectImpl* object);
    static bool AnyOtherObjectFlagged(ObjectIterator& iteration, const WorldObjectImpl* object);
    bool        ProjectWorldPoint(f32 x, f32 y, f32 z, f32* screenX, f32* screenY) const;
    u32         IsBuildBlocked() const { return 0; }
    void        RebuildLot();
    void        ReleaseLotGeometry(u32 flag);
    void        RebuildLotGeometry();
    void        ClampCameraOffsets();
    f32         GetFireCodeUsage(u32 refresh) const;
    s32         GetHouseholdFunds() const;
    void        SetHouseholdFunds(s32 value);
    const char* NameOfQuickDataRecord(const void* address) const;

    // ---- The game modes' words ----
    u32         GetCurrentModeWord() const { return mCurrentModeWord; }   // the id of the current game mode
    void        SetCurrentModeWord(u32 id) { mCurrentModeWord = id; }
    // A character is shown once its instance is initialised while this flag is set (it is from the start).
    u32         GetCharacterModeFlag() const { return mCharacterModeFlag; }
    void        SetCharacterModeFlag(u32 flag) { mCharacterModeFlag = flag; }
    u32         GetSelectedView() const { return mSelectedView; }
    void        SetSelectedView(u32 view) { mSelectedView = view; }
    // While set, the mode manager runs its debug hook (which does nothing) before each update.
    u32         GetDebugHookWord() const { return mDebugHookWord; }
    void        SetDebugHookWord(u32 word) { mDebugHookWord = word; }
    EPlayerRumble& GetRumble() { return mRumble; }                   // the players' controller rumble
    // Live play's words: the arrival camera is skipped, the player returns from create-a-character, story
    // intros may play, a story house's intro is due, a live-mode start is loading a house (the house
    // loader reads it), the intermission's dimming is off; and the view the in-game drawing is at.
    struct LiveWords {
        u32 skipArrival = 0;
        u32 returningFromCak = 0;
        u32 introAllowed = 0;
        u32 storyHouseIntro = 0;
        u32 liveModeLoading = 0;
        u32 fadeOff = 0;
        s32 currentView = 0;
        u8  characterTool[2] = {0, 0};   // each player had the character tool when the lot was left
        u32 liveModeLock = 0;            // while not 0 the character cursor may not hand over to direct control
    };
    LiveWords&  Live() { return mLive; }
    // The live-tool preference byte of player 0 or 1 (its `characterTool` byte): 1 gives the player the
    // character cursor at the next live start, 0 the direct control; the tools write it as they are left.
    // Other players read 0 and are not written.
    u8          GetLiveToolPreference(s32 player) const
    {
        return player == 0 || player == 1 ? mLive.characterTool[player] : 0;
    }
    void        SetLiveToolPreference(s32 player, u8 value)
    {
        if (player == 0 || player == 1)
            mLive.characterTool[player] = value;
    }
    // What the HUD reads of the game's exits and overlays: the catalogue-open word (9 while a catalogue or
    // inventory browses, 8 while a tool it started runs, 0 otherwise; the HUD ignores its input unless 0), the
    // three leave requests (a house change, with its flag and the house it goes to; a quit; a third), and the
    // lightweight flag nothing sets yet.
    struct LeaveWords {
        u32 catalogOpen = 0;
        u32 houseChangeRequest = 0;
        u32 houseChangeFlag = 0;
        s32 pendingHouse = 0;
        u32 quitRequest = 0;
        u32 thirdRequest = 0;
        u32 lightweight = 0;
        bool AnyLeave() const { return houseChangeRequest || quitRequest || thirdRequest; }
    };
    LeaveWords& Leave() { return mLeave; }
    const LeaveWords& Leave() const { return mLeave; }
    // Gives the renderer the scene's background colour (RGB 0..1) as its clear colour.
    static void SetBackgroundColour(const f32* rgb);
    // The clear colour outside live play: black, alpha 255, clearing on.
    static void SetBackgroundBlack();

    // ---- Fields the game flow and tests read ----
    SettingsBlock*  GetSettingsBlock() const { return mSettings; }
    JotViewer*      GetUIRoot() const { return mUIRoot; }
    ERQuickData*    GetUIText() const { return mUIText; }
    ERQuickData*    GetSpriteLookup() const { return mSpriteLookup; }
    CostumeTable*   GetCostumeTable() const { return mCostumes; }
    OptionRegistry* GetOptionRegistry() const { return mOptionRegistry; }
    DrawnBalloonList* GetBalloonList() const { return mBalloons; }
    CameraDirector* GetCameraDirector(s32 player) const;
    void            CreateCameraDirectors();   // each player's when missing (Start)
    void            DeleteCameraDirectors();   // both (Shutdown)
    // The directors' clocks and the receivers of their events (registry/gameregistry_director.cpp); off
    // takes them away when this registry installed them.
    void            InstallCameraDirectorServices(bool on);
    // The word a camera animation's event sets to -1.
    s32             GetCameraEventWord() const { return mCameraEventWord; }
    void            SetCameraEventWord(s32 value) { mCameraEventWord = value; }
    // Each player's lot view (interaction menu and lot camera): `SetUpPlayerLotViews` runs each player's
    // set-up (`PlayerLotView::Init`) when the players are set up for a game. The views live as long as the
    // game (a shutdown keeps them); `ReleasePlayerLotViews` frees both (tests that start afresh).
    PlayerLotView&  GetPlayerLotView(s32 player) { return mLotViews[player == 1 ? 1 : 0]; }
    void            SetUpPlayerLotViews();
    void            ReleasePlayerLotViews();
    EResource*      GetDefaultShader() const { return mGlobalShader; }   // null until Init found it
    ERFont*         GetUIFont() const { return mUIFont; }
    WantFearDatabase* GetWantsAndFears() const { return mWantsAndFears; }
    const f32*      GetLotOrigin() const { return mLotOrigin; }
    u32             GetFlowWord() const { return mFlowWord; }
    u32             GetLotWord() const { return mLotWord; }
    void            SetLotWord(u32 word) { mLotWord = word; }
    // The short-message switch: every in-game message box stays half a second (the message box reads it).
    u32             shortMessages = 0;
    // A 16-bit word the main menu clears each time it starts; nothing else reads or writes it.
    u16             menuStartWord = 0;
    ObjectRecordBlock* GetObjectRecordBlock() const { return sObjectRecords; }

    GameRegistry(const GameRegistry&) = delete;
    GameRegistry& operator=(const GameRegistry&) = delete;

private:
    void        InitUI();
    void        ShutdownUI();
    void        RegisterHooks();
    void        InstallLotLevelSources();
    static void InstallPlacementHooks();        // the free-placement flag, the reference point, menu closing
    // The loading screen's look-ups of this registry (registry/gameregistry_loading.cpp); off takes them
    // back when they are this registry's.
    void        InstallLoadingScreenServices(bool on);
    static void InstallRoomManagerHooks();      // the build sets (from the published registry), the footprint maker
    void        StepSelection(s32 player, s32 direction);
    bool        Qualifies(s32 player, WorldObjectImpl* member) const;

    u16             mCheatTable[kCheatTableWords] = {};
    u32             mCheatBits = 0;
    u32             mUIMilliseconds = 0;
    u32             mLotGeometryState = 0;
    f32             mLotOrigin[2] = {0.0f, 0.0f};
    JotViewer*      mUIRoot = nullptr;
    WorldObjectImpl* mSelections[3] = {};
    LotLevel*       mLotLevel = nullptr;
    void*           mCurrentCamera = nullptr;
    const u8*       BuildSetTable(BuildSet set) const;
    // Hands the floors and the wall pieces their pattern tables: the "FloorSet" and "WallSet" entries copied
    // into host words (empty tables without build sets).
    void            InstallPatternTables();
    // The first `words` words of each entry of a build set while they lie in the image; the entries read.
    u32             CopyBuildSetWords(BuildSet set, u32 words, std::vector<u32>& out) const;
    // Entry `index` of a build set while its first `words` words lie in the image; null otherwise.
    const u8*       BuildSetEntryWords(BuildSet set, u32 index, u32 words) const;
    std::vector<u32> mFloorPatternWords;
    std::vector<u32> mWallPatternWords;
    const u8*       mWallSet = nullptr;
    const u8*       mFloorSet = nullptr;
    const u8*       mFenceSet = nullptr;
    void*           mActivePlayerControl = nullptr;
    RegistryCameraWorld mCameraWorld{this};   // what the lot cameras read of the game, installed while alive
    RegistryInteractorWorld mInteractorWorld{this};   // what the interactor manager reads, installed while alive
    ERQuickData*    mUIText = nullptr;
    ERQuickData*    mSpriteLookup = nullptr;
    ERQuickData*    mBuildSets = nullptr;
    ERQuickData*    mSpriteLookup2 = nullptr;
    EResource*      mIngredients = nullptr;
    EResource*      mGlobalShader = nullptr;
    EResource*      mSecondShader = nullptr;
    EResource*      mFurtherShader = nullptr;
    ERFont*         mUIFont = nullptr;
    ERFont*         mUIFont2 = nullptr;
    DrawnBalloonList* mBalloons = nullptr;
    PlayerInputSlots* mControllerSlots = nullptr;
    OptionRegistry* mOptionRegistry = nullptr;
    CameraDirector* mCameraDirectors[kPlayers] = {};
    s32             mCameraEventWord = 0;
    PlayerLotView   mLotViews[kPlayers];
    WantFearDatabase* mWantsAndFears = nullptr;
    UITarget*       mQDTarget = nullptr;       // the framework's targets (ui/base/uiframework.h)
    UITarget*       mDBTarget = nullptr;
    UITarget*       mRootTarget = nullptr;
    UITarget*       mAudioTarget = nullptr;
    UITarget*       mAnalog = nullptr;
    UITarget*       mG2DTarget = nullptr;   // the dialog screen
    QuillDialogPrimitive* mDialogPrimitive = nullptr;
    UITarget* mScreenManager = nullptr;
    SettingsBlock*  mSettings = nullptr;
    GameOptions     mOptions;
    RegistryPlayWords mPlayWords;
    u32             mFlowWord = kInitialFlowWord;
    u32             mLotWord = 0;
    s32             mCurrentLot = -1;
    u32             mCurrentModeWord = 0;
    u32             mCharacterModeFlag = 1;
    u32             mSelectedView = 0;
    u32             mDebugHookWord = 0;
    EPlayerRumble   mRumble;
    LiveWords       mLive;
    LeaveWords      mLeave;
    u32             mFlowPair[2] = {};
    bool            mSimulatorStarted = false;   // Start brought the simulator up and Shutdown has not ended it
    CostumeTable*   mCostumes = nullptr;

    static ObjectRecordBlock* sObjectRecords;   // made once per program run
};

// The registry object, constructed before main, and the pointer simulation code reaches it through once
// Start has published it (null before).
extern GameRegistry  gTheGameRegistry;
extern GameRegistry* gGameRegistry;

// The published registry, else the one constructed before main (the texts are read from it).
inline const GameRegistry& CurrentGameRegistry() { return gGameRegistry ? *gGameRegistry : gTheGameRegistry; }

// Prints nothing: the release build's debug output.
void GameDebugPrintf(const char* format, ...);
