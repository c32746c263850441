// The pre-game state: state 8 of the main game machine, pushed by the main menu to prepare a game.
//
// Its loading phase loads the default neighbourhood on the Background worker (numbered steps, one a frame).
// Its menu phase then sends the players to create-a-character (pushing 10 for player 1, 11 for player 2),
// to the player-name screen (changing to 9, free play) or into live play (changing to 13 behind a loading
// screen of kind 4), by the values the create-a-character states pop back: 2 when the characters were saved,
// 1 when create-a-character was left without saving. A pop of 1 from player 1 pops this state back to the
// menu with 1; from player 2 it gives player 2's person back to its household and sends player 1 again.
//
// In a two-player game player 2 plays a member of household 1 too: when player 2's reference does not
// resolve, the first member of household 2 joins household 1 for the game (`SetUpSecondPlayer`).
// Application thread only.
#pragma once

#include "states/gamestate.h"
#include "threads/e_timer.h"

class PreGameState : public GameState {
public:
    static constexpr s32 kId = 8;
    static constexpr s32 kGameKindStory = 3;
    static constexpr s32 kStartLot = 9;
    static constexpr s32 kLoadingScreenLive = 4;
    static constexpr s32 kLoadingScreenCak = 1;
    static constexpr s32 kLoadMusicMode = 3;
    static constexpr s32 kPendingMusicMode = 32;
    // Household 1's flag bits: its characters were made (the create-a-character state ran for player 1),
    // and player 2's person was borrowed into it.
    static constexpr u32 kFamilyCharactersMade = 0x10;
    static constexpr u32 kFamilyBorrowedGuest = 0x20;

    PreGameState() : GameState(kId) {}

    void Startup() override;
    void Update(f32 dt) override;

    // Player 2's person for a two-player game: false without a first-player household; otherwise makes sure
    // player 2's reference resolves (household 2's first member joins household 1 when it does not), records
    // the person in the neighbourhood and chooses household 1 for player 2. True exactly when a member
    // joined.
    static bool SetUpSecondPlayer();

    bool secondPlayerInCak = false;   // player 2 is (or was last) in create-a-character
    bool secondPlayerFirst = false;   // player 2 was sent before player 1
    bool enterLivePlay = false;
    bool loadingPhase = false;
    bool charactersNeeded = false;

private:
    void UpdateLoading();
    void UpdateMenu();
    void EnterLivePlay();
    // To create-a-character (11); `queueMusic` also sets the music queue's pending modes.
    void SendSecondPlayer(bool queueMusic);
    void SendFirstPlayer();           // to create-a-character (10)
    void OnPopped(s32 value);

    ETimerRecord mLoadTimer{};
};
