// The character cursor of live mode (tool kind 1): the player moves a cursor over the lot with the main stick
// while the camera follows it; objects and people under the cursor light up; A opens the interaction menu of
// everything lit; Y brings the cursor back to the selected person (its second binding selects the next
// person first); Z hands over to the direct control. The cursor leaves a short trail of tile markers behind
// it and grows in between half a second and one and a half seconds after the tool is entered. The tool also
// keeps the selection marker over the selected person, and draws marker, trail and cursor through the cursor
// visuals.
//
// What it reads and changes of the game goes through `KinCursorWorld`. Application thread only.
#pragma once

#include "base/e_types.h"
#include "interactors/interactor.h"
#include "livetools/trailmarker.h"

class Beacon;

class KinInteractor : public Interactor {
public:
    static constexpr u32 kCursorModel = 0x13187659;
    static constexpr u32 kSoundMenuOpened = 0x374BDCEA;
    static constexpr u32 kSoundRefused = 0x3804219F;
    static constexpr s32 kTrailLength = 10;
    static constexpr f32 kShownLimit = 1000.0f;      // seconds counted after Enter, then held
    static constexpr f32 kNearPerson = 0.0625f;      // squared: within a quarter tile the cursor takes its height
    static constexpr f32 kDeepSleep = -30.0f;
    static constexpr f32 kNowhere[3] = {-1000.0f, -1000.0f, -1000.0f};
    static constexpr f32 kStartPoint[3] = {1.0f, 1.0f, 0.0f};   // without a marker

    enum CursorMode : s32 { kIdle = 0, kMoving = 1, kMenuOpen = 2 };

    KinInteractor() = default;

    void  AttachVisuals() override;
    void  DetachVisuals() override;
    void  Enter(const InteractorEnterParams& params) override;
    void  Exit() override;
    void  Update(f32 dt) override;
    void  UpdateHighlights(const std::vector<IKinInstance*>& models) override;
    void  OnCommandPressed(s32 command, f32 value) override;
    void  OnCommandReleased(s32 command) override;
    void  OnAnalog(s32 command, f32 value) override;
    void  ResetAxes() override;
    f32   GetCursorRadius() const override;
    bool  SubmitAction(const Action& action) override;
    void  QueueVisuals(CursorVisuals* visuals) override;
    void  DrawVisuals(CursorVisuals* visuals) override;

    // The cursor model's height factor: min(1, seconds since Enter - 0.5), never below 0.01.
    f32   GetCursorHeight() const;

    const TrailMarker& GetTrailMarker(s32 index) const { return trail[index]; }
    s32   GetTrailIndex() const { return trailIndex; }
    s32   GetCursorMode() const { return cursorMode; }
    f32   GetShownTime() const { return shownTime; }
    Beacon* GetMarker() const { return marker; }
    u32   IsAccept2Pressed() const { return accept2Pressed; }

private:
    void  JumpToPerson(const f32 point[3]);
    void  OpenInteractionMenu();
    void  PlaceRipple(const f32 point[3]);
    void  MoveOn(const f32 personPoint[3]);
    void  LeaveTile();
    void  UpdateMarker(const f32 personPoint[3]);

    TrailMarker trail[kTrailLength];
    s32   trailIndex = 0;
    f32   shownTime = 0.0f;
    u32   accept2Pressed = 0;
    u32   markerShown = 0;
    Beacon* marker = nullptr;
    f32   cursorHeightTarget = 0.0f;
    s32   cursorMode = kIdle;
    u32   emittersShown = 1;       // the last state given to the marker's emitters
};

// A new character cursor: what the game's interactor world makes for kind 1.
Interactor* MakeKinInteractor();
