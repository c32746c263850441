// The UI sound registry (see ui/framework/targets/uisoundregistry.h).
#include "ui/framework/targets/uisoundregistry.h"

#include "audio/e_audiodevice.h"
#include "audio/e_sampleset.h"
#include "registry/gameoptions.h"
#include "registry/settingsblock.h"
#include "resource/e_resourceset.h"

namespace {

// The game's sound option: UI sounds play while it is on (and while no options are registered).
bool SoundsOn() { return gGameOptions ? gGameOptions->enable_sound != 0 : true; }

// The settings' effects volume as a gain: 0..10 gives 0.0..1.0; 10 without settings.
f32 EffectsGain()
{
    const SettingsBlock* settings = SettingsBlock::GetCurrent();
    return 1.0f * (f32(settings ? settings->GetEffectsVolume() : 10) / 10.0f);
}

} // namespace

namespace {
UISoundRegistry* gInUse = nullptr;
} // namespace

UISoundRegistry* UISoundRegistry::Get()
{
    if (gInUse)
        return gInUse;
    static UISoundRegistry* registry = new UISoundRegistry(gAudioDevice);
    return registry;
}

UISoundRegistry* UISoundRegistry::Use(UISoundRegistry* registry)
{
    UISoundRegistry* previous = gInUse;
    gInUse = registry;
    return previous;
}

UISoundRegistry::UISoundRegistry(EAudioDevice* device, EResourceSet* sounds) : mDevice(device), mSounds(sounds)
{
    if (mDevice)
        for (Voice& voice : mVoices)
            voice.handle = mDevice->NewSample();
}

UISoundRegistry::~UISoundRegistry()
{
    for (Voice& voice : mVoices) {
        Drop(voice);
        if (mDevice && voice.handle)
            mDevice->DeleteSample(voice.handle);
        voice.handle = nullptr;
    }
}

EResourceSet* UISoundRegistry::Sounds() const { return mSounds ? mSounds : gSampleSet; }

u32 UISoundRegistry::Register(const char* name, u32 soundId, const char* group)
{
    if (!name || mPool.Used() == kNodes)
        return 0;   // a full pool keeps even the name's old node
    if (Node* old = mPool.Peek(name))
        mPool.Remove(old);
    Node* node = mPool.Add();
    if (!node)
        return 0;
    node->name = name;
    node->soundId = soundId;
    node->group = group;
    return 1;
}

u32 UISoundRegistry::UnregisterGroup(const char* group)
{
    return mPool.RemoveGroup(group, [](Node*) {});
}

u32 UISoundRegistry::Find(const char* name)
{
    const Node* node = mPool.Find(name);
    return node ? node->soundId : 0;
}

// Gives back the voice's sound (the reference the play asked for) and forgets it.
void UISoundRegistry::Drop(Voice& voice)
{
    if (voice.pendingId)
        if (EResourceSet* sounds = Sounds())
            sounds->ReleaseById(voice.pendingId);
    voice.pendingId = 0;
    voice.sound = nullptr;
}

void UISoundRegistry::Start(Voice& voice)
{
    if (!voice.pendingId || voice.sound || !voice.handle)
        return;
    EResourceSet* sounds = Sounds();
    EResource*    sound = sounds ? sounds->FindById(voice.pendingId) : nullptr;
    if (!sound)
        return;   // still loading: a later frame starts it
    voice.sound = sound;
    voice.left = voice.right = EffectsGain();
    if (!mDevice)
        return;
    mDevice->PlaySample(voice.handle, voice.pendingId);
    ESampleParameters parameters;
    parameters.flags = ESampleParameters::kVolume | ESampleParameters::kPitch | ESampleParameters::kStart;
    parameters.leftGain = voice.left;
    parameters.rightGain = voice.right;
    parameters.pitch = 1.0f;
    parameters.start = 1;
    mDevice->UpdateSample(voice.handle, parameters);
}

void UISoundRegistry::Play(u32 soundId)
{
    if (!SoundsOn())
        return;
    Voice& voice = mVoices[mNext];
    if (!voice.handle)
        return;
    Drop(voice);
    voice.pendingId = soundId;
    // Asking the set for a sound it neither lists nor holds would stop the game: such a sound never starts.
    if (EResourceSet* sounds = Sounds(); sounds && soundId && (sounds->Contains(soundId) || sounds->IsLoaded(soundId)))
        sounds->Get(soundId);
    else
        voice.pendingId = 0;
    Start(voice);
    // The voice the next play takes falls silent now, one play ahead.
    mNext = (mNext + 1) % kVoices;
    Voice& following = mVoices[mNext];
    if (following.pendingId) {
        Drop(following);
        if (mDevice && following.handle)
            mDevice->StopSample(following.handle);
    }
}

void UISoundRegistry::UpdateVoices()
{
    for (Voice& voice : mVoices)
        Start(voice);
}
