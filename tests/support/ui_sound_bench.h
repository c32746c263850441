// UI sounds in tests. `RecordingAudioDevice` is the audio device with its sample calls recorded (what each
// voice was given, the parameters it was started with, when it was stopped). `SoundBench` puts a sound
// registry of its own (on such a device, with its sounds resident in a set of its own) in place of the
// game's for its lifetime.
#pragma once

#include <memory>
#include <vector>

#include "audio/e_audiodevice.h"
#include "resource_set_drain.h"
#include "resource_test_support.h"
#include "ui/framework/targets/uisoundregistry.h"

namespace uisoundtest {

class RecordingAudioDevice : public EAudioDevice {
public:
    struct Call {
        char              kind;   // 'n'ew, 'p'lay, 'u'pdate, 's'top, 'd'elete
        EAudioSample*     sample;
        u32               id;
        ESampleParameters parameters;
    };
    EAudioSample* NewSample() override
    {
        EAudioSample* sample = EAudioDevice::NewSample();
        calls.push_back({'n', sample, 0, {}});
        return sample;
    }
    void DeleteSample(EAudioSample* sample) override
    {
        calls.push_back({'d', sample, 0, {}});
        EAudioDevice::DeleteSample(sample);
    }
    void PlaySample(EAudioSample* sample, u32 id) override { calls.push_back({'p', sample, id, {}}); }
    void StopSample(EAudioSample* sample) override { calls.push_back({'s', sample, 0, {}}); }
    void UpdateSample(EAudioSample* sample, const ESampleParameters& p) override
    {
        calls.push_back({'u', sample, 0, p});
    }
    // The ids the voices were given, in order.
    std::vector<u32> Played() const
    {
        std::vector<u32> ids;
        for (const Call& call : calls)
            if (call.kind == 'p')
                ids.push_back(call.id);
        return ids;
    }
    std::vector<Call> calls;
};

class SoundBench {
public:
    explicit SoundBench(std::vector<u32> resident = {})
    {
        set.Init("ui_test_sounds");
        set.GetTable().Reserve(16);
        for (u32 id : resident)
            AddSound(id);
        registry = std::make_unique<UISoundRegistry>(&device, &set);
        previous = UISoundRegistry::Use(registry.get());
    }
    ~SoundBench()
    {
        UISoundRegistry::Use(previous);
        registry.reset();
        DestroyTableResources(set);
        set.Shutdown();
    }
    SoundBench(const SoundBench&) = delete;
    SoundBench& operator=(const SoundBench&) = delete;

    void AddSound(u32 id) { set.AddResource(new restest::RecordedResource(), id); }

    RecordingAudioDevice             device;
    restest::RecordingSet            set;
    std::unique_ptr<UISoundRegistry> registry;
    UISoundRegistry*                 previous = nullptr;
};

} // namespace uisoundtest
