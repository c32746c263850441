// No audio device, and no sample set, exists until the audio system creates them. Until then the device's
// base operations answer as a device with nothing behind it.
#include "audio/e_audiodevice.h"

EAudioDevice* gAudioDevice;
ESampleSet*   gSampleSet;

void EAudioDevice::InitStreamParameters(EStreamParameters* record, u32 streamId, u32 parameter)
{
    record->streamId = streamId;
    record->reserved1 = 0;
    record->reserved2 = -1;
    record->parameter = parameter;
    record->reserved4 = 0;
}

void EAudioDevice::OpenStream(const EStreamParameters&) {}
void EAudioDevice::StopStream() {}
void EAudioDevice::PauseStreams() {}
void EAudioDevice::ResumeStreams() {}

bool EAudioDevice::IsStreamPlaying()
{
    return false;
}

void EAudioDevice::SetStreamVolume(f32 volume)
{
    mStreamVolume = volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume);
}

f32 EAudioDevice::GetStreamVolume()
{
    return mStreamVolume;
}

void EAudioDevice::SetStreamPan(f32 pan)
{
    if (pan > 1.0f)
        pan = 2.0f - pan;
    else if (pan < -1.0f)
        pan = -2.0f - pan;
    mStreamPan = pan;
}

EAudioSample* EAudioDevice::NewSample()
{
    return nullptr;
}

void EAudioDevice::PlaySample(EAudioSample*, u32) {}
void EAudioDevice::UpdateSample(EAudioSample*, const ESampleParameters&) {}

void EAudioDevice::GetSampleState(EAudioSample*, ESampleState* state)
{
    state->playing = 0;
}

void EAudioDevice::StopSample(EAudioSample*) {}

void EAudioDevice::DeleteSample(EAudioSample* sample)
{
    delete sample;
}

void ESampleSet::RequestBank(u32 id)
{
    Get(id);
}

void ESampleSet::UnloadBank(u32 id)
{
    // One release a reference the bank has now; a release that a queued load takes instead, or that a set
    // not initialised ignores, cannot make the walk run on.
    EResource* bank = FindById(id);
    const u32  references = bank ? bank->GetRefCount() : 0;
    for (u32 i = 0; i < references; ++i)
        Unload(id, false);
}
