// A camera driver for tests: one device that is present, opens, records every call and delivers the frame
// a test hands it at the next tick (on the Application thread, as the device expects). Installed with
// `FakeCameraDriver::Installed`, which takes it out again at the end of the scope.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "input/e_cameradevice.h"

class FakeCameraDriver : public CameraDriver {
public:
    bool  starts = true;
    s32   devices = 1;
    bool  opens = true;
    bool  lost = false;
    void* nextFrame = nullptr;        // delivered by the next Update, then cleared
    CameraParameter parameter{0, -1.0f};
    std::vector<std::string> calls;   // "Start 60 1", "Update 0 0.016667", "SetParameter 8 0.4" ...
    std::vector<f32>         ticks;

    bool Start(u32 rate, u32 capacity) override
    {
        calls.push_back("Start " + std::to_string(rate) + " " + std::to_string(capacity));
        return starts;
    }
    void  Stop() override { calls.push_back("Stop"); }
    s32   Count() override { return devices; }
    bool  Present(s32 device) override { return device >= 0 && device < devices; }
    bool  Open(s32 device) override
    {
        calls.push_back("Open " + std::to_string(device));
        return opens;
    }
    void  Close(s32 device) override { calls.push_back("Close " + std::to_string(device)); }
    void* Update(s32, f32 frameTime) override
    {
        ticks.push_back(frameTime);
        void* frame = nextFrame;
        nextFrame = nullptr;
        return frame;
    }
    bool Lost(s32) override { return lost; }
    void StartStream(s32) override { calls.push_back("StartStream"); }
    void StopStream(s32) override { calls.push_back("StopStream"); }
    void AcquireFrame(s32) override { calls.push_back("AcquireFrame"); }
    void ReleaseFrame(s32) override { calls.push_back("ReleaseFrame"); }
    void SetParameter(s32, u32 number, const CameraParameter& p) override
    {
        parameter = p;
        char text[48];
        std::snprintf(text, sizeof text, "SetParameter %u %g", number, double(p.value));
        calls.push_back(text);
    }
    CameraParameter GetParameter(s32) override { return parameter; }
    void ResetParameter(s32) override
    {
        parameter.value = -1.0f;
        calls.push_back("ResetParameter");
    }

    // Installs the driver and starts the device for the scope's life; shuts it down and uninstalls after.
    class Installed {
    public:
        explicit Installed(FakeCameraDriver& driver, u32 rate = 60)
        {
            CameraDevice::Shutdown();
            CameraDevice::InstallDriver(&driver);
            CameraDevice::Init(rate, 1, 0);
        }
        ~Installed()
        {
            CameraDevice::Shutdown();
            CameraDevice::InstallDriver(nullptr);
        }
        Installed(const Installed&) = delete;
        Installed& operator=(const Installed&) = delete;
    };
};
