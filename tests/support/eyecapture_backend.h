// The camera-capture back end started and stopped over the slot shaders of eyecapture_slots.h as the camera
// tests run it (on heaps of the test arena).
#pragma once

#include "eyecapture_slots.h"
#include "heap_test_support.h"
#include "input/e_cameradevice.h"

namespace eyetest {

// The back end as a camera test starts it: the main and virtual-memory heaps, no camera driver, the shaders set
// (its reader installed) with the slot shaders, every slot empty, no filter or fun frame, the default settings.
// Answers the renderer's texture count before, which `StopBackEnd`'s caller compares after.
inline u32 StartBackEnd()
{
    heaptest::GiveMainHeap(16u << 20);
    heaptest::GiveHeap(EHeap::GetVMHeap(), 4u << 20);
    CameraDevice::Shutdown();
    CameraDevice::InstallDriver(nullptr);
    const u32 textures = gRenderer->GetTextureCount();
    ERShader::InstallReader();
    gShaderSet.Init("shaders");
    StartWithSlotShaders();
    ClearSlotModes();
    EyeCapture::SetFilter(-1);
    EyeCapture::SetFunFrame(-1);
    EyeCapture::RestoreDefaultSettings();
    return textures;
}

// Undoes `StartBackEnd`: the pictures closed, the slots emptied, the back end and the shaders set shut down.
inline void StopBackEnd()
{
    EyeCapture::Close();
    ClearSlotModes();
    EyeCapture::Shutdown();
    gShaderSet.PurgeAll();
    gShaderSet.Shutdown();
    CameraDevice::Shutdown();
    CameraDevice::InstallDriver(nullptr);
}

} // namespace eyetest
