// The music side of the director: the mode's music streams and their fades, the effect volumes and their
// fade-out, and the loop that plays while a lot loads.
#include <cstdio>

#include "audio/e_audiodevice.h"
#include "audio/e_sampleset.h"
#include "audio/musicdirector.h"
#include "math/e_random.h"
#include "registry/settingsblock.h"

namespace musicqueue_cpp {

// 10 is the top of the option scale: PlayTrack divides the music option by 10, so 10 gives a gain
// of 1.0.
struct Options {
    s32 effects = 10;
    s32 music = 10;
    s32 voice = 10;
    s32 ambience = 10;
};

// Reads the settings afresh on each call, so a changed option is seen at the next update; without
// a settings block the defaults stand.
Options CurrentOptions()
{
    Options o;
    if (const SettingsBlock* s = SettingsBlock::GetCurrent()) {
        o.effects = s->GetEffectsVolume();
        o.music = s->GetMusicVolume();
        o.voice = s->GetVoiceVolume();
        o.ambience = s->GetAmbienceVolume();
    }
    return o;
}

// Both rates are 1024ths of full volume taken off per Update: from full, 48 reaches zero on the
// 22nd update and 30 on the 35th.
constexpr s32 kLoopFadeRate = 48;
constexpr s32 kSixToOneFadeRate = 30;
constexpr f32 kRandomTrackScale = 0.65f;

}   // namespace musicqueue_cpp

using namespace musicqueue_cpp;

// Mode 2 plays index 0; modes 4 and 6 make their first pick from indices 1 to 3.
const char* const MusicQueue::kTrackNames[kTrackCount] = {
    "music_48_title_track", "music_24_bbcas1", "music_24_bbcas2", "music_24_bbcas3"};

void MusicQueue::SetMode(s32 mode)
{
    if (mode == mMode)
        return;
    const s32 previous = mMode;
    mMode = mode;
    // A fade still running when one of these modes is entered is cut short and the stream stopped
    // at once.
    if ((mode == 1 || mode == kLoadingMode || mode == kSilentMode) && mStreamFade) {
        mStreamFade = false;
        if (gAudioDevice)
            gAudioDevice->StopStream();
    }
    if (previous == 6 && mode == 1 && !mStreamFade)
        StartStreamFade(kSixToOneFadeRate);
}

void MusicQueue::StartStreamFade(s32 rate)
{
    mStreamFade = true;
    mStreamRate = rate;
}

void MusicQueue::StartEffectsFade(s32 rate)
{
    mEffectsFade = true;
    mEffectsRate = rate;
}

// A controller pause freezes fades, volumes, the loop and track starts together, except in mode 6.
// Effect volumes are stepped before the loading loop, so a loop starting now takes its gain from
// this update's category 1 volume.
void MusicQueue::Update()
{
    MusicDirectorWorld& world = mDirector->GetWorld();
    if (!world.GameFlowStarted() || (world.ControllerPaused() && mMode != 6))
        return;
    UpdateStreamVolume();
    UpdateEffectVolumes();
    UpdateLoadingLoop();
    UpdateStreams();
}

void MusicQueue::UpdateStreamVolume()
{
    if (!gAudioDevice || !gAudioDevice->IsStreamPlaying())
        return;
    // The fade returns before the option volume is looked at, which would otherwise undo its
    // steps. At rate 48 a volume of 1.0 becomes about 0.953 after one update.
    if (mStreamFade) {
        const f32 volume = gAudioDevice->GetStreamVolume() - f32(mStreamRate) / 1024.0f;
        if (volume <= 0.0f) {
            mStreamFade = false;
            gAudioDevice->StopStream();
        } else {
            gAudioDevice->SetStreamVolume(volume);
        }
        return;
    }
    SoundCategory* music = mDirector->GetEngine()->GetCategory(2);
    const s32 wanted = MusicDirector::OptionVolume(CurrentOptions().music);
    // Category 2's volume doubles as the record of the option last applied, so the stream is
    // touched here when the option changes and not on each update.
    if (music->GetVolume() != wanted) {
        music->SetVolume(wanted);
        f32 volume = f32(wanted) / 1024.0f;
        if (mMode == 4)
            volume *= kRandomTrackScale;
        gAudioDevice->SetStreamVolume(volume);
    }
}

void MusicQueue::UpdateEffectVolumes()
{
    SoundEngine* engine = mDirector->GetEngine();
    s32 effects = engine->GetCategory(1)->GetVolume();
    s32 voice = engine->GetCategory(3)->GetVolume();
    s32 ambience = mDirector->GetAmbientVolume();
    bool postStop = false;
    // Steps down from the stored volumes, holding each at 0, and ends once all three are there.
    // With the flag cleared, the next update goes back to the option volumes.
    if (mEffectsFade) {
        effects = std::max(effects - mEffectsRate, 0);
        voice = std::max(voice - mEffectsRate, 0);
        ambience = std::max(ambience - mEffectsRate, 0);
        if (effects == 0 && voice == 0 && ambience == 0) {
            mEffectsFade = false;
            postStop = true;
        }
    } else {
        const Options o = CurrentOptions();
        effects = MusicDirector::OptionVolume(o.effects);
        voice = MusicDirector::OptionVolume(o.voice);
        ambience = MusicDirector::OptionVolume(o.ambience);
    }
    // SetVolume walks the run list to refresh voices, so an unchanged value is not written again.
    if (engine->GetCategory(1)->GetVolume() != effects)
        engine->GetCategory(1)->SetVolume(effects);
    if (engine->GetCategory(3)->GetVolume() != voice)
        engine->GetCategory(3)->SetVolume(voice);
    mDirector->SetAmbientVolume(ambience);
    if (postStop)
        mDirector->PostEvent(20, 0, 0, nullptr, 0.0f);
}

void MusicQueue::UpdateLoadingLoop()
{
    MusicDirectorWorld& world = mDirector->GetWorld();
    const bool movie = world.MoviePlayingNow() || world.MoviePlayedLastFrame();
    if (mMode != kLoadingMode || movie || !gAudioDevice) {
        StopLoop();
        return;
    }
    // A null mLoop means the loop has not been set up yet. If NewSample gives nothing, the whole
    // block is tried again next update.
    if (!mLoop) {
        if (gAudioDevice->IsStreamPlaying()) {
            StartStreamFade(kLoopFadeRate);
            StartEffectsFade(kLoopFadeRate);
        }
        mLoop = gAudioDevice->NewSample();
        if (!mLoop)
            return;
        const s32 score = world.LotScoreNumber();
        const char* base = (score == 3 || score == 12) ? "load_loop_elevator" : "load_loop";
        char name[32];
        // A random value of 47 gives 47 / 4 = 11, then 11 % 10 + 1 = 2, hence "load_loop2". The
        // longest name, "load_loop_elevator10", takes 21 of the 32 bytes.
        std::snprintf(name, sizeof name, "%s%d", base, s32(ECLibRand() / 4 % 10 + 1));
        mLoopNameId = EResourceNameToId(name);
        mLoopPlaying = false;
        mLoopResource = gSampleSet ? gSampleSet->GetAsync(mLoopNameId, nullptr, 0) : nullptr;
    }
    if (!mLoopResource && gSampleSet)
        mLoopResource = gSampleSet->FindById(mLoopNameId);   // the queued load's reference is ours
    // Runs once per loop, when the resource has arrived. The gain is read at that moment, and
    // later changes of category 1 are not passed on to the sample.
    if (mLoopResource && !mLoopPlaying) {
        gAudioDevice->PlaySample(mLoop, mLoopNameId);
        ESampleParameters parameters;
        parameters.flags = ESampleParameters::kVolume | ESampleParameters::kStart;
        const f32 gain = f32(mDirector->GetEngine()->GetCategory(1)->GetVolume()) / 1024.0f;
        parameters.leftGain = gain;
        parameters.rightGain = gain;
        parameters.start = 1;
        gAudioDevice->UpdateSample(mLoop, parameters);
        mLoopPlaying = true;
    }
}

// Called on each update outside loading, so it must be harmless to repeat: the cleared fields
// leave a second call nothing to do. The sample is stopped and deleted before its resource is
// released.
void MusicQueue::StopLoop()
{
    if (mLoop && gAudioDevice) {
        gAudioDevice->StopSample(mLoop);
        gAudioDevice->DeleteSample(mLoop);
    }
    mLoop = nullptr;
    mLoopPlaying = false;
    if (mLoopNameId != 0 && gSampleSet) {
        if (mLoopResource || gSampleSet->FindById(mLoopNameId))
            gSampleSet->ReleaseById(mLoopNameId);
    }
    mLoopResource = nullptr;
    mLoopNameId = 0;
}

void MusicQueue::UpdateStreams()
{
    if (!gAudioDevice)
        return;
    if (mMode == kSilentMode || mDirector->GetWorld().SaveInProgress()) {
        if (gAudioDevice->IsStreamPlaying())
            gAudioDevice->StopStream();
        return;
    }
    // A playing stream blocks a new one, so the next track starts on the first update that finds
    // the last one ended.
    if (CurrentOptions().music == 0 || gAudioDevice->IsStreamPlaying())
        return;
    if (mMode == 2) {
        PlayTrack(0, 1.0f);
    } else if (mMode == 4 || mMode == 6) {
        if (mRandomTrack == 0) {
            // Splits 0..95 into thirds: 0 to 31 gives track 1, 32 to 63 track 2, and 64 to 95
            // track 3.
            mRandomTrack = 1 + (ECLibRand() % 96) / 32;
        } else if (++mRandomTrack > 2) {
            mRandomTrack = 1;
        }
        PlayTrack(mRandomTrack, 1.0f);
    }
}

void MusicQueue::PlayTrack(u32 index, f32 gain)
{
    // Drops a fade left from an earlier stream, which would otherwise start lowering the new one
    // at the next update.
    mStreamFade = false;
    EStreamParameters parameters;
    EAudioDevice::InitStreamParameters(&parameters, EResourceNameToId(kTrackNames[index]), 0);
    gAudioDevice->OpenStream(parameters);
    gAudioDevice->SetStreamVolume(gain * f32(CurrentOptions().music) / 10.0f);
}
