// The live-mode start: state 18 of the main game machine, pushed by the in-game mode on a lot that is not
// yet initialised, while the loading screen is up.
//
// It walks numbered steps, at most one a frame unless a step goes straight on into the next: it empties
// memory, loads the house's three preload data sets ("housepreNN", "housepreNNb", "housepreNNc", NN the
// registry's house number 1..16), has the Background worker create the lot level, load the house into it
// and build it, places the players, cameras and sounds, makes the HUD and pops itself with 0, leaving the
// in-game mode initialised. A wait for a load job sleeps 16 ms and reads the job flag; every wait is
// unbounded (the loading screen stays up). A quit request waits only for the running job, drops a held
// data set and pops with 0 at once. Application thread only.
#pragma once

#include "states/gamestate.h"

class WorldObjectImpl;

class LiveModeInitState : public GameState {
public:
    static constexpr s32 kId = 18;
    static constexpr s32 kLoadMusicMode = 3;
    static constexpr s32 kLiveMusicMode = 1;
    static constexpr s32 kPendingMusicMode = 32;
    static constexpr s32 kCardFlow = 2;
    static constexpr s32 kHouses = 16;
    static constexpr s32 kLastStoryLot = 12;       // lots up to 12 belong to a household
    static constexpr f32 kCountdownStart = 1200.0f;
    static constexpr u32 kNameCapacity = 16;

    LiveModeInitState() : GameState(kId) {}

    void Reset() override;
    void Update(f32 dt) override;

    // The preload data set's name for a house 1..16 and a suffix ("", "b" or "c"); false (out empty) for a
    // house outside 1..16 or a suffix that does not fit.
    static bool HousePreloadName(s32 house, const char* suffix, char (&out)[kNameCapacity]);
    // Player 1's person as live play starts: its drawn character is asked to rebuild its appearance and makes
    // the camera-capture pictures of its parts. Nothing for a null object or one without a character.
    static void RefreshPlayerCharacter(WorldObjectImpl* person);
    // Whether the held preload data set has arrived; clears the held id when it has.
    bool HeldPreloadArrived();

    u32 housePreloadId = 0;                        // the preload data set being loaded, 0 none

private:
    bool JobDone();                                // a job wait: 16 ms, then the job flag
    bool RequestPreload(const char* suffix);       // asks for the house's data set; false without a name
    bool UnloadArrivedPreload();                   // false while the held data set has not arrived
    bool RunStep();                                // true: go on with the next step in this frame
    void StartArrival();                           // step 27
    void Finish();                                 // step 29
};
