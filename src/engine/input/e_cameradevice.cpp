/*
 * Keeps a table of opened cameras and forwards each operation on a handle to the installed driver.
 * The state is shared by the whole program: the driver pointer, the table and the two flags. A
 * driver has to be installed before Init, which starts it and makes the table. Open then ties a
 * free entry to a driver device, and Tick pulls frames from the driver and passes them to that
 * entry's callbacks. Suspending holds back Tick alone; the other calls still reach the driver.
 */
#include "input/e_cameradevice.h"

namespace {

// A slot is free while open is 0. The device field is the driver's index, which can differ from
// the slot number that callers hold as the handle.
struct CameraEntry {
    u32                 open = 0;
    u32                 lostReported = 0;
    s32                 device = -1;
    CameraFrameCallback frame = nullptr;
    CameraLostCallback  lost = nullptr;
};

CameraDriver* gDriver;
u32           gCapacity;
u32           gFrameRate;
u32           gOpenCount;
CameraEntry*  gTable;
u32           gInitialised;
u32           gSuspended;

// The open entry of a handle, or null.
CameraEntry* OpenEntry(s32 handle)
{
    if (!gInitialised || !gTable || handle < 0 || u32(handle) >= gCapacity || !gTable[handle].open)
        return nullptr;
    return &gTable[handle];
}

} // namespace

u32 CameraDevice::Init(u32 frameRate, u32 capacity, u32)
{
    // A repeated call changes nothing: the frame rate, the table and the handles of the first
    // successful Init stay in force.
    if (gInitialised)
        return gInitialised;
    gFrameRate = frameRate;
    gCapacity = capacity;
    // Start comes last in the test, so the driver is not started for a capacity of 0.
    if (gDriver && capacity > 0 && gDriver->Start(frameRate, capacity)) {
        gTable = new CameraEntry[capacity];
        gOpenCount = 0;
        gInitialised = 1;
    }
    if (!gInitialised)
        Shutdown();
    return gInitialised;
}

void CameraDevice::Shutdown()
{
    if (!gInitialised)
        return;
    // Open devices are closed first, while the table still holds their indices and the driver is
    // still running.
    for (u32 i = 0; i < gCapacity; ++i)
        if (gTable[i].open)
            gDriver->Close(gTable[i].device);
    delete[] gTable;
    gTable = nullptr;
    gOpenCount = 0;
    gDriver->Stop();
    gInitialised = 0;
}

s32 CameraDevice::GetCount()
{
    return gInitialised ? gDriver->Count() : 0;
}

u32 CameraDevice::IsPresent(s32 device)
{
    return gInitialised && device >= 0 && device < gDriver->Count() && gDriver->Present(device) ? 1u : 0u;
}

s32 CameraDevice::Open(s32 device, CameraFrameCallback frame, u32, u32, CameraLostCallback lost)
{
    if (!IsPresent(device))
        return kNoDevice;
    // The lowest free slot becomes the handle: with slots 0 and 2 in use, the result is 1. The
    // slot is found before the driver opens the device, so a full table leaves the driver
    // untouched.
    for (u32 i = 0; i < gCapacity; ++i) {
        CameraEntry& entry = gTable[i];
        if (entry.open)
            continue;
        if (!gDriver->Open(device))
            return kNoDevice;
        entry = CameraEntry{1, 0, device, frame, lost};
        ++gOpenCount;
        return s32(i);
    }
    return kNoDevice;
}

u32 CameraDevice::Close(s32 handle)
{
    // The slot is reset to its defaults, so a later Open can give out the same handle number
    // again.
    if (CameraEntry* entry = OpenEntry(handle)) {
        gDriver->Close(entry->device);
        *entry = CameraEntry{};
        --gOpenCount;
    }
    return 1;
}

void CameraDevice::Tick(f32 frameTime)
{
    if (gSuspended || !gInitialised)
        return;
    for (u32 i = 0; i < gCapacity; ++i) {
        CameraEntry& entry = gTable[i];
        if (!entry.open)
            continue;
        void* const frame = gDriver->Update(entry.device, frameTime);
        if (frame && entry.frame)
            entry.frame(frame);
        // A callback may have closed the entry.
        if (entry.open && !entry.lostReported && gDriver->Lost(entry.device)) {
            // Set before the callback runs, so a loss is reported once per opening, and a callback
            // that closes and reopens this slot leaves the new entry's flag clear.
            entry.lostReported = 1;
            if (entry.lost)
                entry.lost(u32(i), 0, 0, 0, 0, 0, 0, 0);
        }
    }
}

u32 CameraDevice::Suspend()
{
    // The answer tells a caller whether its own call did the suspending. The flag is separate from
    // Init and Shutdown, which leave it as it is.
    const u32 wasRunning = gSuspended ? 0u : 1u;
    gSuspended = 1;
    return wasRunning;
}

u32 CameraDevice::Resume()
{
    const u32 previous = gSuspended;
    gSuspended = 0;
    return previous;
}

void CameraDevice::StartStream(s32 handle)
{
    if (CameraEntry* entry = OpenEntry(handle))
        gDriver->StartStream(entry->device);
}

void CameraDevice::StopStream(s32 handle)
{
    if (CameraEntry* entry = OpenEntry(handle))
        gDriver->StopStream(entry->device);
}

void CameraDevice::AcquireFrame(s32 handle)
{
    if (CameraEntry* entry = OpenEntry(handle))
        gDriver->AcquireFrame(entry->device);
}

void CameraDevice::ReleaseFrame(s32 handle)
{
    if (CameraEntry* entry = OpenEntry(handle))
        gDriver->ReleaseFrame(entry->device);
}

void CameraDevice::SetParameter(s32 handle, u32 number, const CameraParameter& parameter)
{
    if (CameraEntry* entry = OpenEntry(handle))
        gDriver->SetParameter(entry->device, number, parameter);
}

CameraParameter CameraDevice::GetParameter(s32 handle)
{
    if (CameraEntry* entry = OpenEntry(handle))
        return gDriver->GetParameter(entry->device);
    return CameraParameter{};
}

void CameraDevice::ResetParameter(s32 handle, s32)
{
    if (CameraEntry* entry = OpenEntry(handle))
        gDriver->ResetParameter(entry->device);
}

u32 CameraDevice::IsLost(s32 handle)
{
    CameraEntry* entry = OpenEntry(handle);
    return entry && gDriver->Lost(entry->device) ? 1u : 0u;
}

void CameraDevice::Flush() {}

void CameraDevice::GetFrameSize(s32, u32* width, u32* height)
{
    if (width)
        *width = 0;
    if (height)
        *height = 0;
}

void CameraDevice::Poll(s32) {}

u32  CameraDevice::GetFrameRate() { return gFrameRate; }
u32  CameraDevice::GetCapacity() { return gCapacity; }
u32  CameraDevice::GetOpenCount() { return gOpenCount; }
bool CameraDevice::HasTable() { return gTable != nullptr; }
bool CameraDevice::IsInitialised() { return gInitialised != 0; }
bool CameraDevice::IsSuspended() { return gSuspended != 0; }

// Refused while initialised, because Shutdown must close and stop the same driver that Init
// started.
void CameraDevice::InstallDriver(CameraDriver* driver)
{
    if (!gInitialised)
        gDriver = driver;
}
