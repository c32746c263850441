// The lot camera tests' fixture: a world double installed, the frame time at 1/60 s, the tuning rows and the
// shared cursor tuning restored after each case.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "camera/lotcamera.h"
#include "camera_world_double.h"
#include "threads/e_frameclock.h"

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
