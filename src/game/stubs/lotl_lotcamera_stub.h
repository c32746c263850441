// Stand-in for the lot presentation's per-player lot camera, as the player's lot view makes and resets it
// and the interaction menu restores its control mode.
//
// The real camera comes with the lot presentation. It is constructed for a player index in memory that is
// 16-byte aligned and zeroed first (the camera's own fields rely on starting from zero). Until it comes, the
// camera keeps its player, how often it was reset, every event code it was asked to apply and every
// animation state it was switched to; each player's camera is reached through `ForPlayer`, which answers
// what a test put in `sPlayerCameras` (null: none); the person each camera follows is `sFollowedPersons`.
// Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"
#include "base/e_ring.h"
#include "graphics/e_camera.h"

class PersonInterface;

class LotCamera {
public:
    explicit LotCamera(u32 player) : player(player) {}
    void    Reset() { ++resets; }
    // Codes 0, 3 and 4 restore the control mode of the player's pad configuration, 8 sets mode 0, others
    // do nothing; the stand-in records the code.
    void    ApplyControlMode(s32 code) { appliedCodes.push_back(code); }
    // Switches the camera's animation state when its priority is not below the current one's; the stand-in
    // records the index.
    void    SetAnimState(s32 index) { animStates.push_back(index); }
    // Jumps to the player's selected person without a move.
    void    SnapToSelection() { ++snaps; }
    // Jumps onto the camera's target without a move.
    void    SnapToTarget() { ++targetSnaps; }
    // The view update the camera pair runs once a frame; `HasMoved` answers whether the last one moved the
    // view (the sound listener follows it). Stand-in: counts the updates and answers `moved`.
    void    UpdateView() { ++viewUpdates; }
    bool    HasMoved() const { return moved; }
    // The projection the lot is drawn with: the field of view (degrees, across the screen's height), the near
    // plane from the zoom and the far plane of the camera's tuning.
    f32     GetFieldOfView() const { return fieldOfView; }
    f32     GetAdjustedZoomFraction() const { return zoomFraction; }
    f32     GetFarPlane() const { return farPlane; }
    // Puts the zoom back to the tuning's start (arrival, change of lot). Stand-in: counted.
    void    ResetZoomTuning() { ++zoomTuningResets; }
    // Places the camera for the lot just loaded. Stand-in: counted.
    void    SetUpForLot() { ++setUps; }
    // Recomputes the engine view from the camera's place after drawing. Stand-in: counted.
    void    Refresh() { ++refreshes; }
    EViewCamera* GetView() { return &view; }
    static LotCamera* ForPlayer(s32 player) { return player == 0 || player == 1 ? sPlayerCameras[player] : nullptr; }
    // The person a player's lot camera follows (the camera pair keeps one for each player); null when none.
    static PersonInterface* GetFollowedPerson(s32 player)
    {
        return player == 0 || player == 1 ? sFollowedPersons[player] : nullptr;
    }

    // Stand-in only.
    u32     player;
    u32     resets = 0;
    u32     snaps = 0;
    u32     targetSnaps = 0;
    u32     viewUpdates = 0;
    bool    moved = false;
    bool    fullScreen = false;     // an arrival animation runs over the whole screen in a two-player game
    f32     fieldOfView = 45.0f;
    f32     zoomFraction = 1.0f;
    f32     farPlane = 1000.0f;
    u32     zoomTuningResets = 0;
    u32     setUps = 0;
    u32     refreshes = 0;
    EViewCamera view;               // the engine view the lot is drawn through
    ERing<s32> appliedCodes;
    ERing<s32> animStates;
    static inline LotCamera* sPlayerCameras[2] = {nullptr, nullptr};
    static inline PersonInterface* sFollowedPersons[2] = {nullptr, nullptr};
};

// The per-player camera pair: the lot cameras the lot view updates, player 1's at index 0 and player 2's at
// index 1 (null: none). The in-game mode registers the players' cameras in it each frame and has it update
// them; releasing the cursor tools forgets both. Stand-in: one pair, its cameras not owned; it counts its
// updates and releases. Application thread only.
class LotCameraPair {
public:
    static LotCameraPair* Instance()
    {
        static LotCameraPair pair;
        return &pair;
    }
    void       Set(s32 index, LotCamera* camera)
    {
        if (index == 0 || index == 1)
            cameras[index] = camera;
    }
    LotCamera* Get(s32 index) const { return index == 0 || index == 1 ? cameras[index] : nullptr; }
    // Updates the view of each camera it holds.
    void       Update()
    {
        ++updates;
        for (LotCamera* camera : cameras)
            if (camera)
                camera->UpdateView();
    }
    void       Release()
    {
        cameras[0] = cameras[1] = nullptr;
        ++releases;
    }

    // Stand-in only.
    void       Reset() { *this = LotCameraPair(); }
    LotCamera* cameras[2] = {nullptr, nullptr};
    u32        updates = 0;
    u32        releases = 0;
};
