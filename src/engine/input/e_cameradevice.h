// The camera device: the thin layer between the game and a camera accessory's driver. It enumerates
// cameras, opens one by index, hands its frames to a frame callback, reports a lost (unplugged) device
// through a second callback, sets the exposure, and stands still while a full-motion movie plays.
//
// This console has no camera driver: with none installed the device reports no camera, every Open answers
// -1 and Init keeps nothing. Tests install a driver (`CameraDriver`) before Init; the program never does.
//
// Handles index the device's handle table (`capacity` entries, made by Init); -1 is no device. Every
// operation that takes a handle does nothing for a handle that is not open and answers what it would
// answer without a device. The System calls Init while it sets up its heaps, Shutdown when it shuts down,
// Tick in every frame begin with the nominal frame time, and Suspend / Resume around full-motion movies.
//
// Frames: 320 x 240 pixels of 16-bit RGB5A3 in the graphics processor's tile order, 15 rows of 20 tiles of
// 16 x 16 pixels, 512 bytes a tile, tile (column c, row r) at byte r x 10240 + c x 512. A frame belongs to
// the driver until AcquireFrame and goes back with ReleaseFrame.
//
// Application thread only: a driver whose frames arrive on another thread hands them over in its Update.
#pragma once

#include "base/e_types.h"

// Parameter records of SetParameter and GetParameter: the exposure is parameter 8, its value -1 automatic.
struct CameraParameter {
    u32 word = 0;
    f32 value = -1.0f;
};

typedef void (*CameraFrameCallback)(void* frame);
typedef void (*CameraLostCallback)(u32 a, u32 b, u32 c, u32 d, u32 e, u32 f, u32 g, u32 h);

// What a camera driver gives the device, by device index (0..Count-1).
class CameraDriver {
public:
    virtual ~CameraDriver() = default;
    virtual bool  Start(u32 frameRate, u32 capacity) = 0;   // false: the driver cannot run
    virtual void  Stop() = 0;
    virtual s32   Count() = 0;
    virtual bool  Present(s32 device) = 0;
    virtual bool  Open(s32 device) = 0;
    virtual void  Close(s32 device) = 0;
    virtual void* Update(s32 device, f32 frameTime) = 0;    // a frame delivered this tick, or null
    virtual bool  Lost(s32 device) = 0;
    virtual void  StartStream(s32 device) = 0;
    virtual void  StopStream(s32 device) = 0;
    virtual void  AcquireFrame(s32 device) = 0;
    virtual void  ReleaseFrame(s32 device) = 0;
    virtual void  SetParameter(s32 device, u32 number, const CameraParameter& parameter) = 0;
    virtual CameraParameter GetParameter(s32 device) = 0;
    virtual void  ResetParameter(s32 device) = 0;
};

class CameraDevice {
public:
    static constexpr s32 kNoDevice = -1;
    static constexpr u32 kExposure = 8;

    static u32  Init(u32 frameRate, u32 capacity, u32 flags);   // the initialised flag (0 without a driver)
    static void Shutdown();
    static s32  GetCount();
    static u32  IsPresent(s32 device);
    static s32  Open(s32 device, CameraFrameCallback frame, u32 one, u32 zero, CameraLostCallback lost);
    static u32  Close(s32 handle);                                // 1
    static void Tick(f32 frameTime);                              // nothing while suspended
    static u32  Suspend();                                        // 1 when it was not suspended
    static u32  Resume();                                         // the previous flag
    static void StartStream(s32 handle);
    static void StopStream(s32 handle);
    static void AcquireFrame(s32 handle);
    static void ReleaseFrame(s32 handle);
    static void SetParameter(s32 handle, u32 number, const CameraParameter& parameter);
    static CameraParameter GetParameter(s32 handle);              // value -1 without a device
    static void ResetParameter(s32 handle, s32 which);
    static u32  IsLost(s32 handle);
    static void Flush();                                          // nothing to flush
    static void GetFrameSize(s32 handle, u32* width, u32* height);   // both 0
    static void Poll(s32 handle);

    // What the device keeps, for tests and diagnostics.
    static u32  GetFrameRate();
    static u32  GetCapacity();
    static u32  GetOpenCount();
    static bool HasTable();
    static bool IsInitialised();
    static bool IsSuspended();

    // The driver the next Init starts; null (the program's state) is no driver. Not while initialised.
    static void InstallDriver(CameraDriver* driver);
};
