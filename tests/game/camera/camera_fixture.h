// A lot camera test's world: what the camera reads of the director, the interactor, the selected person, the
// lot and the pad, set by the test; it records the registry writes the camera pair makes.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "camera/lotcamera.h"
#include "camera/lotcameraworld.h"
#include "threads/e_frameclock.h"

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
};

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedFrameTime = EFrameClock::sFrameTime;
        EFrameClock::sFrameTime = 1.0f / 60.0f;
        LotCameraWorld::Install(&world);
        savedRows[0] = LotCameraTuning::ForPlayer(0);
        savedRows[1] = LotCameraTuning::ForPlayer(1);
        savedCursor = CameraCursorTuning::Shared();
    }
    void TearDown() override
    {
        LotCameraWorld::Install(nullptr);
        EFrameClock::sFrameTime = savedFrameTime;
        LotCameraTuning::ForPlayer(0) = savedRows[0];
        LotCameraTuning::ForPlayer(1) = savedRows[1];
        CameraCursorTuning::Shared() = savedCursor;
    }

    // A camera as the player's lot view makes it: constructed, then its control reset.
    static void Prepare(LotCamera& camera) { camera.ResetControl(); }

    FakeCameraWorld world;
    f32             savedFrameTime = 0.0f;
    LotCameraTuning savedRows[2];       // the static rows as they were, serials included
    CameraCursorTuning savedCursor;
};
