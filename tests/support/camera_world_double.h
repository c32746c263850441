// A lot camera's world for tests: what the camera reads of the director, the interactor, the selected
// person, the lot and the pad, set by the test; it records the registry writes the camera pair makes.
// `ScopedCameraWorld` installs one for a scope and puts back the world installed before it. Header only: a
// test program that includes it links the camera library.
#pragma once

#include <vector>

#include "camera/lotcameraworld.h"

struct FakeCameraWorld : LotCameraWorld {
    u32          directorState[2] = {0, 0};
    bool         interactor = false;
    f32          cursorX = 0.0f, cursorY = 0.0f;
    bool         busy = false;
    bool         direct = false;
    bool         havePerson = false;
    CameraPerson person;
    s32          lotWidth = 64, lotHeight = 64;
    bool         paused = false, inPlay = true, blocked = false, secondActive = false;
    bool         invert = false;
    f32          stickX = 0.0f, stickY = 0.0f;
    int          controls[2] = {0, 0};
    void*        activeControl = nullptr;
    std::vector<void*> controlsSet;
    std::vector<f32> yawsShared;
    u32          fadeOuts = 0;
    mutable u32  fontAsks = 0;   // DebugFont calls

    u32  DirectorState(s32 player) const override { return directorState[player & 1]; }
    bool HasInteractor(s32) const override { return interactor; }
    bool GetCursor(s32, f32* x, f32* y) const override
    {
        *x = cursorX;
        *y = cursorY;
        return interactor;
    }
    void SetCursor(s32, f32 x, f32 y) override { cursorX = x; cursorY = y; }
    bool InteractorBusy(s32) const override { return busy; }
    bool InteractorIsDirect(s32) const override { return direct; }
    bool InteractorIsDirectOrSocial(s32) const override { return direct; }
    bool GetPerson(s32, CameraPerson* out) const override
    {
        if (havePerson)
            *out = person;
        return havePerson;
    }
    bool PersonTile(s32, f32* x, f32* y) const override
    {
        *x = person.tileX;
        *y = person.tileY;
        return havePerson;
    }
    void LotSize(s32* w, s32* h) const override { *w = lotWidth; *h = lotHeight; }
    bool Paused() const override { return paused; }
    bool InPlay() const override { return inPlay; }
    bool AnimationStatesBlocked() const override { return blocked; }
    bool SecondPlayerActive() const override { return secondActive; }
    bool InvertTurn(s32, bool) const override { return invert; }
    f32  RightStickX(s32, u32) const override { return stickX; }
    f32  RightStickY(s32, u32) const override { return stickY; }
    // Control objects: player 0's is controls[0], player 1's controls[1].
    void* ActivePlayerControl() const override { return activeControl; }
    void  RestoreActivePlayerControl(void* c) override { activeControl = c; controlsSet.push_back(c); }
    void  MakePlayerControlActive(s32 player) override
    {
        activeControl = &controls[player & 1];
        controlsSet.push_back(activeControl);
    }
    void SetSharedCameraYaw(f32 yaw) override { yawsShared.push_back(yaw); }
    void FadeOutCloseUpEffect(s32) override { ++fadeOuts; }
    ERFont* DebugFont() const override
    {
        ++fontAsks;
        return nullptr;
    }
};

class ScopedCameraWorld : public FakeCameraWorld {
public:
    ScopedCameraWorld() : mPrevious(LotCameraWorld::Get()) { LotCameraWorld::Install(this); }
    ~ScopedCameraWorld() override { LotCameraWorld::Install(mPrevious); }
    ScopedCameraWorld(const ScopedCameraWorld&) = delete;
    ScopedCameraWorld& operator=(const ScopedCameraWorld&) = delete;

private:
    LotCameraWorld* mPrevious;
};
