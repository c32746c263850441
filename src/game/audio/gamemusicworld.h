// What the music director is told of the running game: the movie state, the players' lot cameras, the
// simulation's mode, where an object stands and what it answers to a sound script, whether the live view
// shows its alternative view, whether the main game machine runs, a running save, and the sound controller's
// own pause and queue. The sound controller gives its director one of these.
//
// Two answers come through queries the application installs, because what they read lies above the audio
// (the main game machine) or in the console layer (a running save); without a query the game flow counts as
// started and no save as running. The players' control objects answer no queries yet: query 40 answers 0
// for both players, so every listener hears every owner in full. Application thread only.
#pragma once

#include "audio/musicdirectorworld.h"

class GameSoundController;

class GameMusicWorld : public MusicDirectorWorld {
public:
    explicit GameMusicWorld(GameSoundController* controller) : mController(controller) {}

    bool MoviePlayingNow() override;
    bool MoviePlayedLastFrame() override;
    u32  CameraCount() override;                  // the active players: 2 in a two-player game, else 1
    bool Camera(u32 player, SoundVec* eye, SoundVec* direction) override;
    u16  SimulationState() override;              // the simulation globals' mode; 0 without them
    bool ObjectPosition(s32 id, SoundVec* position) override;      // in tiles, on the ground (z 0)
    bool ObjectParameter(s32 id, s32 index, s32* value) override;  // the music query of that selector
    bool AlternativeView() override;
    bool GameFlowStarted() override;
    bool SaveInProgress() override;
    bool ControllerPaused() override;
    s32  LotScoreNumber() override;               // the current lot's number, -1 without one
    f32  TimeOfDay() override;                    // the simulation clock; 0 without it
    void CancelQueuedSounds() override;
    void RemoveQueuedOf(s32 owner) override;

    // The application's query whether the main game machine has a current state (null: none). Whether a
    // saved game is being loaded or written is the engine's background-card-work flag.
    static void SetGameFlowQuery(bool (*query)());

private:
    GameSoundController* mController;
};
