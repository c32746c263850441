// The create-a-character states of the main game machine: one base and four entries, each pushed above the
// state that opens create-a-character and popping itself when it ends.
//
//   10 PreGameCreateCharacterState      player 1's person, from the pre-game state
//   11 PreGameCreateCharacterPadState   player 2's person, from the pre-game state (claims a controller)
//   12 PlayerNameCreateCharacterState   the first player's household, from the player-name state
//   14 InGameCreateCharacterState       the person in "CAK_neighborID", from live play
//
// The base loads the "createakin" data set and the create-a-character screen behind the loading screen the
// pushing state put up (numbered load steps, one a frame unless a step goes straight on), then turns the
// menu results the screens' movies post into one of two exit flags: exit 2 (the characters were saved: the
// memory-card dialog reported success, or a state pushed above popped 2) and exit 1 (free play, a back-out or
// a quit). A result that waits for the screen to close stays unacknowledged and is handled again next frame.
// Each entry's exit check pops it: 10 and 11 at once, 12 and 14 once a loading screen (kinds 2 and 4) is
// fully shown. No exit pops while a quit waits for its loading screen.
//
// States 10 and 11 start with nothing of the base's start-up (the pre-game state below them has done it).
// Every entry's Shutdown puts the shaders back on their first texture set and gives back the resources the
// create-a-character records hold, so nothing of create-a-character outlives the state. Application thread
// only.
#pragma once

#include "states/gamestate.h"

class CreateAKinBaseState : public GameState {
public:
    // Menu results the base handles.
    static constexpr s32 kResultFreeplay = 2;
    static constexpr s32 kResultOpenScreen = 3;      // any "CAK_" flow
    static constexpr s32 kResultKeyboard = 7;
    static constexpr s32 kResultMemCard = 8;         // the memory-card outcome is in "MEM_result"
    static constexpr s32 kResultSlotSelect = 23;
    static constexpr s32 kResultBackOutP1 = 50;
    static constexpr s32 kResultBackOutP2 = 51;

    static constexpr const char* kDataSet = "createakin";
    static constexpr u32 kBackOutMovie = 0xBA2F3A39;  // of the "flashes" set
    static constexpr s32 kLastLoadStep = 8;
    static constexpr s32 kHouses = 16;
    static constexpr s32 kBackOutMusicMode = 2;
    static constexpr s32 kPendingMusicMode = 32;
    static constexpr s32 kMemSourceCak = 2;

    explicit CreateAKinBaseState(s32 stateId) : GameState(stateId) {}

    void Startup() override;
    void Shutdown() override;
    void Reset() override;
    void Update(f32 dt) override;
    void Draw(ERenderDevice* device) override;   // the create-a-character screen's 3D part

    // Closes the screen (once) and, when it has closed, ends create-a-character with exit 1.
    void BackOut();
    // Takes and at once gives back every reference of the back-out's UI movie, so that it is not kept.
    static void DropBackOutMovie();

    s32 loading = 0;      // 1 while the load steps run
    s32 leaving = 0;      // 1 while a quit waits for the loading screen
    s32 exit2 = 0;
    s32 exit1 = 0;

protected:
    // An exit flag that counts: set, and no quit waiting.
    bool ExitPending() const { return leaving == 0 && (exit2 != 0 || exit1 != 0); }
    s32  ExitValue() const { return exit2 != 0 ? 2 : 1; }
    // Exit check of the entries that pop at once.
    void PopOnExit();
    // Exit check of the entries that fade a loading screen of `kind` in first; `enterLivePlay` makes the
    // in-game mode current before the pop.
    void PopBehindLoadingScreen(s32 kind, bool enterLivePlay);

private:
    bool RunLoadStep();           // true: the next step runs in the same frame
    void HandleMenuResult();
    // Asks the screen to close (once); true when it has closed (or there is none).
    bool CloseScreen();
    void DeleteScreens();         // the create-a-character screen and the memory-card select dialog
};

class PreGameCreateCharacterState : public CreateAKinBaseState {
public:
    static constexpr s32 kId = 10;
    PreGameCreateCharacterState() : CreateAKinBaseState(kId) {}
    void Startup() override {}    // the pre-game state has prepared the heaps and the copier already
    void Reset() override;
    void Update(f32 dt) override;
};

class PreGameCreateCharacterPadState : public CreateAKinBaseState {
public:
    static constexpr s32 kId = 11;
    PreGameCreateCharacterPadState() : CreateAKinBaseState(kId) {}
    void Startup() override;      // claims the second controller (nothing else, as state 10)
    void Shutdown() override;     // releases it
    void Reset() override;
    void Update(f32 dt) override;

    // Tells the application that player 2 needs a controller (it claims a free one while set); installed by
    // the application, nothing without it.
    static inline void (*sRequireController)(s32 player, bool required) = nullptr;
};

class PlayerNameCreateCharacterState : public CreateAKinBaseState {
public:
    static constexpr s32 kId = 12;
    static constexpr s32 kLoadingScreenKind = 2;
    PlayerNameCreateCharacterState() : CreateAKinBaseState(kId) {}
    void Reset() override;
    void Update(f32 dt) override;
};

class InGameCreateCharacterState : public CreateAKinBaseState {
public:
    static constexpr s32 kId = 14;
    static constexpr s32 kLoadingScreenKind = 4;
    InGameCreateCharacterState() : CreateAKinBaseState(kId) {}
    void Reset() override;
    void Update(f32 dt) override;
};
