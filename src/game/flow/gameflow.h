// The game flow object: the state of the game's flow that the game states, the front-end screens and the
// in-game screens share, and the operations many states use.
//
// It keeps the copyright line's fade, the controller-loss tracking of both players with the per-frame
// controller and disc gate of the main game machine, the screens the flow owns, the active player, and the
// shared helpers (clearing the screen colour, finishing a load, the inventory UI variables, the text-boundary
// overlay). The words that the simulator, the registry and the game modes read sit in records of their own
// lower layers (gGameFlowFlags, gGameFlow's shared words): this object writes them there. One object for the
// whole run (`GameFlow::Get`). Application thread only.
#pragma once

#include <memory>

#include "base/e_types.h"
#include "modes/uiswitches.h"
#include "ui/cak/cakshell.h"

class EResource;
class ERenderDevice;
class GameModeManager;

// What the flow reads of the start-up settings the application owns: the default neighbourhood file, the
// lot number given at start-up, the language code and the localised title shader; and what the front end
// changes there: the lot, the neighbourhood file, and which players' controllers the application watches
// for (a watched player without a port takes the first free controller that asks). The application
// installs it; without it there is no file, lot 9, language code 1 and the English title shader, and the
// changes are dropped.
struct FlowStartSettings {
    const char* (*neighborhoodFile)() = nullptr;
    s32         (*lotNumber)() = nullptr;
    s32         (*languageCode)() = nullptr;
    u32         (*titleShader)() = nullptr;
    void        (*setLotNumber)(s32 lot) = nullptr;
    void        (*setNeighborhoodFile)(const char* name) = nullptr;
    void        (*requireController)(s32 player, bool required) = nullptr;
};

// A player's selected family member: the household, the member's position in it, its person and neighbour.
struct FlowPlayerRecord {
    s32 family = 0;
    s32 member = 0;
    u32 personId = 0;
    s32 neighborId = 0;
};

// One of the four person records of the create-a-character data, filled from a person of the neighbourhood.
struct CakPersonRecord {
    u32 personId = 0;        // 0: empty
    s32 neighborId = 0;
    s32 family = 0;          // the person's household number, 0 when it has none
    s32 member = -1;         // its position in that household, -1 when it has none
};

// The create-a-character data the flow points to: four person records, the ids they were filled from, the
// household number they came from, and the resource each record's screen holds while create-a-character
// runs (one reference each, given back when create-a-character ends).
struct CakData {
    static constexpr s32 kRecords = 4;
    CakPersonRecord records[kRecords];
    u32 personIds[kRecords] = {0, 0, 0, 0};
    s32 household = 0;
    EResource* resources[kRecords] = {nullptr, nullptr, nullptr, nullptr};
};

// The durations of the default neighbourhood's load, in seconds of the play timer; ok false when a step failed.
struct NeighborhoodLoadTimes {
    bool        ok = false;
    f32         load = 0.0f;
    f32         save = 0.0f;
    const char* problem = nullptr;   // when not ok: what went wrong, as a clause ("it cannot be opened")
};

// A screen object the flow holds for the states (main menu, dialogs, pause and handheld screens); the slot
// owns it.
class FlowScreen {
public:
    virtual ~FlowScreen() = default;
};

// The main menu's screen as the main-menu state sees it: made by the front end (`GameFlow::SetMainMenuMaker`),
// told the outcome of the load dialog it opened (true: accepted, which moves it on to the number of players;
// false: cancelled), and asked for its load-or-new choice (2 a new game) by the card-select screen.
class FlowMainMenu : public FlowScreen {
public:
    virtual void ResetMenuState(bool reset) = 0;
    virtual s32  GetMainMenuChoice() const = 0;
};

// The free-play screen as the player-name state sees it: made by the front end (`GameFlow::SetFreePlayMaker`)
// when free play starts, its screen closed while create-a-character runs over it and opened again when
// create-a-character comes back (`dropUnfinished`: it came back without saving, so a family made for it and
// still empty goes again).
class FlowFreePlayScreen : public FlowScreen {
public:
    virtual void CloseScreen() = 0;
    virtual void Resume(bool dropUnfinished) = 0;
};

// The 3-D overlay object the application draws over the world while the frame's draw flag is set. Before
// live play is entered directly the overlay gets a preparation pass and is deleted once that is done; an
// overlay with nothing to prepare is ready at once.
class FlowOverlay : public FlowScreen {
public:
    virtual void Draw(ERenderDevice* device) = 0;
    virtual void StartPreparation() {}
    virtual bool IsPrepared() const { return true; }
};


class GameFlow {
public:
    // Copyright fade flags.
    static constexpr u32 kFadingIn  = 1;
    static constexpr u32 kFadingOut = 2;
    static constexpr u32 kShown     = 4;
    static constexpr u32 kHidden    = 8;
    static constexpr f32 kLongestFadeStep = 1.0f / 30.0f;    // the fade's frame time is capped here
    static constexpr f32 kCopyrightX = 0.5f;
    static constexpr f32 kCopyrightY = 0.875f;
    static constexpr f32 kCopyrightSize = 12.0f;
    static constexpr const char* kCopyrightKey = "copyright_string";

    // The safe area the text-boundary overlay leaves clear, and its colour.
    static constexpr f32 kSafeLeft = 0.035f, kSafeRight = 0.965f, kSafeTop = 0.04f, kSafeBottom = 0.95f;
    static constexpr f32 kBoundaryColour[4] = {1.0f, 0.0f, 0.0f, 0.33f};

    static GameFlow& Get();

    // ---- Controller and disc gate ----------------------------------------------------------------------
    // Follows controller loss of both players (a lost player takes the first other port with input), then
    // answers whether the machines may advance: false while the drive reports no disc, an open cover, a
    // wrong disc or a fatal error.
    bool ControllerAndDiscGate();
    static bool DriveAllowsFlow(s32 driveStatus);
    bool ControllerPresent(s32 player) const;    // an assigned port and no loss
    bool IsControllerLost(s32 player) const { return player == 0 || player == 1 ? mLost[player] : false; }

    // ---- Copyright line --------------------------------------------------------------------------------
    void StartCopyrightFadeIn();
    void StartCopyrightFadeOut();
    void UpdateCopyright(f32 dt);
    void DrawCopyright(ERenderDevice* device) const;
    u32  GetCopyrightFlags() const { return mCopyrightFlags; }
    f32  GetCopyrightAlpha() const { return mCopyrightAlpha; }
    f32  GetCopyrightShownAt() const { return mCopyrightShownAt; }   // flow clock when the fade in ended

    // The flow's per-frame update (after the root machines): the flow clock and the copyright fade.
    void Update(f32 dt);
    f32  GetClock() const { return mClock; }

    // ---- Shared operations -----------------------------------------------------------------------------
    // The text-boundary overlay: with the option "display_text_boundaries" on, four red rectangles cover
    // the borders outside the safe area.
    static void DrawTextBoundaries(ERenderDevice* device);
    static void ClearColourBlack();
    static void ClampCameraOffsets();
    static void FinishLoading(bool finish);      // UI switches on and the loading screen hidden
    // Opens the inventory screen (modes 0..13; 11 its lot variant, 12 and 13 the ingredient screen for one
    // portion or a group meal) for player 0 or 1: the screens' UI variables, and for the ingredient screen its
    // level limit and the flow "MixIngredients". False for other values, which set nothing. Behaviour trees
    // reach it through call 39 of the generic person call (`InstallInventoryScreens`).
    static bool SetInventoryVariables(s32 player, s32 mode, s32 lot, s32 levelLimit);
    static void InstallInventoryScreens();
    static void SetMusicMode(s32 mode);          // nothing without the sound controller
    static void SetPendingMusicModes(s32 mode);  // both of the music director's pending modes
    static constexpr s32 kSecondPlayer = 1;      // the second player's index
    static constexpr s32 kFirstHousehold = 1;    // the household number the players' first family has
    void EnterInGameMode();                      // mode 1 of the application's mode manager
    void SetTwoPlayerGame(bool on);
    // The player whose catalogue is open (-1 none), the flow's active player, kept in the lower record the
    // HUD's panels read (`gGameFlow`): the setter answers the previous value and records -1 for anything
    // outside -1..1.
    static s32 SetCatalogPlayer(s32 player);
    static s32 GetCatalogPlayer();
    void SetModeManager(GameModeManager* modes);   // also published to the in-game state

    // ---- Neighbourhood and players (flow/gameflow_players.cpp) -----------------------------------------
    void SetStartSettings(const FlowStartSettings& settings) { mStart = settings; }
    const char* GetDefaultNeighborhoodFile() const;
    s32  GetStartLotNumber() const;
    s32  GetLanguageCode() const { return mStart.languageCode ? mStart.languageCode() : 1; }
    u32  GetTitleShaderId() const { return mStart.titleShader ? mStart.titleShader() : kEnglishTitleShader; }
    static constexpr u32 kEnglishTitleShader = 0x41A71754u;
    void SetStartLotNumber(s32 lot) const;   // nothing without the application's settings
    void SetDefaultNeighborhoodFile(const char* name) const;   // nothing without the application's settings
    void SetControllerRequired(s32 player, bool required) const;   // the same
    // Hands the load jobs the default-neighbourhood load of this object.
    static void InstallLoadJobs();
    // Hands the memory-card flows the quit-to-menu request and the record of a card flow that gave up.
    static void InstallMemCardFlow();
    s32  cardGaveUpSlot = 0;                 // the card slot of the card flow that gave up
    u32  cardGaveUpBits = 0;                 // 1: the first saved slot state was 2; 2: the second was
    // Reads the default neighbourhood file, copies it into the card cache, loads the neighbourhood from it,
    // marks story mode or free play and clears the story lot, and saves it back into the cache.
    NeighborhoodLoadTimes LoadDefaultNeighborhood();
    bool ReloadNeighborhood();               // loaded again from the file; story mode marked again
    // The neighbourhood file just loaded from a memory card is handed to the neighbourhood object (the
    // card load's job, on the Background worker). False when there is no neighbourhood or it refused it.
    static bool ApplyLoadedNeighborhood();
    // Fills create-a-character record `record` (0..3) from the person with that id or, for a negative id,
    // from the member at position `record` of the family chosen for the player in "PlayerNumber". False when
    // nothing was found (the record is emptied).
    bool SetCakPerson(s32 personId, s32 record);
    bool SetCakFamily(s32 household);        // the records from that household's members; false: no household
    // Chooses the lot from player 1's family, records both players' persons and finds player 2 a port.
    void SetUpPlayers();
    void ResetPlayers();
    void ReleaseNeighborhoodSelection();     // no current lot, no current family
    // The create-a-character data the records are filled into: the flow's own unless another is given (null:
    // the flow's own again).
    void SetCakData(CakData* data) { mCak = data ? data : &mOwnCak; }
    CakData* GetCakData() const { return mCak; }
    // ---- Create-a-character's household (flow/gameflow_cak.cpp) --------------------------------------
    // The record the create-a-character screen commits into, beside the create-a-character data.
    HouseholdCreationRecord& GetHouseholdRecord() { return mHousehold; }
    // True when at least one slot is used and the household was made from the record; true also when no
    // slot is used (nothing done).
    static bool CreateHousehold(GameFlow& flow);
    // The committed slot applied to the existing person `personId`.
    static void UpdateExistingPerson(GameFlow& flow, u32 personId, u32 playerHousehold, s32 slot, s32 playerIndex);
    // Hands the create-a-character screen the record and the shell's operations.
    static void InstallCakScreen();
    s32  cakMode = 0;                        // the create-a-character mode the screen stored at construction
    s32  housePreview = -1;                  // the house whose preload resources are asked for, -1 none
    u32  householdsCreated = 0;              // households made from the record
    u32  personUpdates = 0;                  // committed slots applied to existing persons
    const FlowPlayerRecord& GetPlayerRecord(s32 player) const { return mPlayers[player == 1 ? 1 : 0]; }
    void SetPlayerPerson(s32 player, u32 personId) { mPlayers[player == 1 ? 1 : 0].personId = personId; }
    s32  loadChoice = 0;                     // the front end's load choice
    s32  newCharacters = 0;                  // 1 while a new game's characters are still to be made
    u32  gameStarting = 0;                   // the front end started a game (1)
    u32  newGame = 0;                        // the game started is a new one (1), not a loaded one
    s32  chosenFamily = 0;                   // the family number free play chose for the players (0: none)

    // The active player, the one whose catalogue is open (the catalogue player below): -1, 0 or 1; anything
    // else stores -1. Answers the previous value.
    s32  SetActivePlayer(s32 player);
    s32  GetActivePlayer() const { return GetCatalogPlayer(); }

    // ---- Screens the flow holds ------------------------------------------------------------------------
    // The front end installs the maker of the main menu's screen; without one the menu has no screen.
    using MainMenuMaker = std::unique_ptr<FlowMainMenu> (*)();
    static void SetMainMenuMaker(MainMenuMaker maker);
    static std::unique_ptr<FlowMainMenu> MakeMainMenu();   // null without a maker
    // The same for the free-play screen.
    using FreePlayMaker = std::unique_ptr<FlowFreePlayScreen> (*)();
    static void SetFreePlayMaker(FreePlayMaker maker);
    static std::unique_ptr<FlowFreePlayScreen> MakeFreePlayScreen();   // null without a maker

    std::unique_ptr<FlowOverlay> overlay;
    std::unique_ptr<FlowMainMenu> mainMenuScreen;
    std::unique_ptr<FlowScreen>  pauseScreen;
    std::unique_ptr<FlowScreen>  handheldScreen;

    static constexpr s32 kMenuGameKind = 1;   // no kind chosen yet: the main menu is up
    s32  gameKind = 0;                   // 1 main menu, 3 story, 4 free play (read only by log labels)
    bool menuLeft = false;               // the main menu handed over to a dialog or a later state
    bool freePlayAvailable = false;      // free play is offered from the start (an option)
    u32  authorMode = 0;                 // a development game for the houses' authors (the main menu clears it)

    void Reset();                        // everything as at program start; the screens deleted

private:
    void TrackController(s32 player);

    u32  mCopyrightFlags = 0;
    f32  mCopyrightAlpha = 0.0f;
    f32  mCopyrightShownAt = 0.0f;
    f32  mClock = 0.0f;
    bool mLost[2] = {false, false};
    u32  mCheckWord = 0;
    GameModeManager* mModes = nullptr;
    FlowStartSettings mStart;
    FlowPlayerRecord  mPlayers[2];
    CakData           mOwnCak;
    CakData*          mCak = &mOwnCak;
    HouseholdCreationRecord mHousehold;
};
