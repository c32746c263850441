// The console's audio device.
#include "audio/e_audiodevice.h"

#include <new>

#include "io/e_stream.h"
#include "resource/e_resourcesets.h"
#include "sdk_ai.h"
#include "sdk_dvd.h"
#include "sdk_os.h"

namespace {

EAudioDevice  sAudioDeviceInstance(true);
EAudioDevice* sFrameDevice;   // the device whose Init registered the audio frame callback

// The sample mutex and the stream mutex, held for a scope.
struct AudioDeviceLock {
    explicit AudioDeviceLock(EMutex& mutex) : held(mutex) { held.Lock(-1); }
    ~AudioDeviceLock() { held.Unlock(); }
    EMutex& held;
};

f32 AudioClamp01(f32 v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
f32 GainMagnitude(f32 v) { return v < 0.0f ? -v : v; }

} // namespace

// Has no initialiser on purpose of order: it is zeroed before constructors run, so the pointer
// stored by the static device's constructor above stays in place.
EAudioDevice* gAudioDevice;
bool          EAudioDevice::sAudioAvailable = true;

EAudioDevice::EAudioDevice(bool publish)
{
    if (publish)
        gAudioDevice = this;
}

EAudioDevice::~EAudioDevice()
{
    // Each pointer is cleared only if it still names this device, so destroying an unpublished
    // test device leaves the published one reachable.
    if (sFrameDevice == this)
        sFrameDevice = nullptr;
    if (gAudioDevice == this)
        gAudioDevice = nullptr;
}

void EAudioDevice::InitStreamParameters(EStreamParameters* record, u32 streamId, u32 parameter)
{
    record->streamId = streamId;
    record->reserved1 = 0;
    record->reserved2 = -1;
    record->parameter = parameter;
    record->reserved4 = 0;
}

// ---- Life --------------------------------------------------------------------------------------------

int EAudioDevice::Init()
{
    // Audio output that is no longer started (a test's console put back as a fresh one has it) takes the
    // device's voices with it: the device starts again. On the console it stays started once started.
    if (!sAudioAvailable || (mInitialised && AICheckInit()))
        return 1;
    AIInit(nullptr);
    AXInit();
    MIXInit();
    // Set before the callback is registered, so that the first audio frame already finds its
    // device.
    sFrameDevice = this;
    AXRegisterCallback(&OnAudioFrame);
    AXSetMode(AX_MODE_DPL2);
    // Every console setting other than mono gets the DPL2 mix, matching the AX mode set above.
    MIXSetSoundMode(OSGetSoundMode() != OS_SOUND_MODE_MONO ? MIX_SOUND_MODE_DPL2 : MIX_SOUND_MODE_MONO);
    mVoices.Create();
    mStreams.Create();
    // Handles from an earlier start mean nothing to the newly created layers, so both tables go
    // back to free entries (id or handle -1).
    for (EStreamRecord& record : mStreamRecords)
        record = EStreamRecord();
    for (SampleEntry& entry : mSampleTable)
        entry = SampleEntry();
    mStreamsPaused = false;
    mInitialised = true;
    return 1;
}

void EAudioDevice::Shutdown()
{
    if (!mInitialised)
        return;
    mStreams.Destroy();
    AXRegisterCallback(nullptr);
    if (sFrameDevice == this)
        sFrameDevice = nullptr;
    // The voices go once the frame callback is off, so no frame updates them while they are
    // destroyed, and before the mixer and AX, which they run on.
    mVoices.Destroy();
    MIXQuit();
    AXQuit();
    mInitialised = false;
}

void EAudioDevice::OnAudioFrame()
{
    // AX passes the callback no context, so the device comes from the file's static pointer; null
    // means there is nothing to run.
    EAudioDevice* device = sFrameDevice;
    if (!sAudioAvailable || !device)
        return;
    MIXUpdateSettings();
    device->mStreams.Update();
    device->mVoices.Update();
}

// ---- The drive and the countdown ---------------------------------------------------------------------

void EAudioDevice::LowerResumeCountdown(s32 ms)
{
    // A failed exchange reloads `now`, so a value stored meanwhile by Update is respected: if it
    // became -1 the loop ends and the countdown stays idle. Lowering by 10 takes 5000 to 4990 and
    // 4 to 0.
    s32 now = mResumeCountdownMs.load();
    while (now > 0) {
        const s32 lowered = now > ms ? now - ms : 0;
        if (mResumeCountdownMs.compare_exchange_weak(now, lowered))
            return;
    }
}

void EAudioDevice::Update()
{
    if (!sAudioAvailable || !mInitialised)
        return;
    const s32 status = DVDGetDriveStatus();
    const bool error = status == DVD_STATE_NO_DISK || status == DVD_STATE_COVER_OPEN
                    || status == DVD_STATE_WRONG_DISK || status == DVD_STATE_RETRY;
    // These states say nothing either way: an error in progress stays in progress, and none
    // begins. A status in neither list ends the error.
    const bool unchanged = status == DVD_STATE_END || status == DVD_STATE_WAITING || status == DVD_STATE_PAUSING;
    if (!unchanged) {
        bool pauseStreams = false;
        DriveErrorCallback tell = nullptr;
        bool told = false;
        {
            AudioDeviceLock lock(mSampleMutex);
            // mInDriveError makes both branches act on the change only, so a lasting error does
            // not overwrite wasPlaying with the paused state on the next pass.
            if (error && !mInDriveError) {
                // The error came back while the streams were still waiting to resume: the
                // countdown is cancelled so that they do not start during the error. The next
                // recovery starts it afresh.
                if (mPausedByDriveError)
                    mResumeCountdownMs.store(-1);
                for (SampleEntry& entry : mSampleTable)
                    if (entry.handle >= 0) {
                        // Asked before the pause; afterwards a sound the game had paused itself
                        // could not be told from one paused here.
                        entry.wasPlaying = mVoices.IsPlaying(entry.handle);
                        mVoices.Pause(entry.handle);
                    }
                // Streams the game had already paused are not claimed, so recovery leaves them
                // paused.
                if (!mStreamsPaused) {
                    mPausedByDriveError = true;
                    pauseStreams = true;
                }
                tell = mDriveErrorCallback;
                told = true;
                mInDriveError = true;
            } else if (!error && mInDriveError) {
                mInDriveError = false;
                tell = mDriveErrorCallback;
                told = true;
                for (SampleEntry& entry : mSampleTable)
                    if (entry.handle >= 0 && entry.wasPlaying) {
                        mVoices.Play(entry.handle, entry.sample);
                        entry.wasPlaying = false;
                    }
                if (mPausedByDriveError)
                    mResumeCountdownMs.store(kResumeAfterMs);
            }
        }
        // Done after the sample mutex is released: PauseStreams takes the stream mutex, so the two
        // are not nested here, and the game's callback runs with neither held.
        if (pauseStreams)
            PauseStreams();
        if (told && tell)
            tell(mInDriveError ? 1 : 0);
    }
    s32 reached = 0;
    // Swapping 0 for -1 succeeds once per countdown, so the streams resume once. A positive value
    // is still running and -1 is idle; both fail the exchange.
    if (mResumeCountdownMs.compare_exchange_strong(reached, -1)) {
        {
            AudioDeviceLock lock(mSampleMutex);
            mPausedByDriveError = false;
        }
        ResumeStreams();
    }
    AudioDeviceLock lock(mStreamMutex);
    for (EStreamRecord& record : mStreamRecords) {
        // A record without a handle has nothing to ask the stream layer about and is passed over.
        if (record.id == -1 || record.handle == -1 || mStreams.IsBusy(record.handle))
            continue;
        // A finished stream goes with every record of its handle (the second channel of a stereo one).
        const s32 handle = record.handle;
        // The inner loop also frees `record` itself, which resets its handle; the comparison
        // therefore uses the copy taken above.
        for (EStreamRecord& other : mStreamRecords)
            if (other.id != -1 && other.handle == handle)
                FreeStreamRecord(other);
    }
}

// ---- Streams -----------------------------------------------------------------------------------------

void EAudioDevice::FreeStreamRecord(EStreamRecord& record)
{
    // The caller holds the stream mutex. The id is needed to return the stream's reference, so
    // this comes before the reset.
    if (record.id != -1)
        ReleaseStreamEntry(u32(record.id));
    record = EStreamRecord();
}

bool EAudioDevice::AcquireStreamEntry(u32 id, EStream** file, u32* first, u32* last)
{
    // A stream the disc does not list opens nothing (asking for it would end a run whose disc lacks it). The
    // resource only records where the entry lies in the archive: it is waited for, so that the header can be
    // read now.
    if (!gAudioStreamSet.Contains(id))
        return false;
    EResource* resource = gAudioStreamSet.GetAndWait(id);
    if (!resource)
        return false;
    ERAudioStream* entry = EStorableCast<ERAudioStream>(resource);
    if (!entry) {
        // A resource of another type is no use here, but GetAndWait gave a reference on it that
        // has to go back.
        gAudioStreamSet.Release(resource, true);
        return false;
    }
    *file = entry->GetStream();
    *first = entry->GetStart();
    *last = entry->GetLast();
    // The reference is kept on success and belongs to the caller. The three outputs are written
    // only on this path.
    return true;
}

// Works from the id because that is what OpenStream keeps in the record.
void EAudioDevice::ReleaseStreamEntry(u32 id) { gAudioStreamSet.Unload(id, true); }

void EAudioDevice::OpenStream(const EStreamParameters& parameters)
{
    if (!sAudioAvailable || !mInitialised)
        return;
    // Comes before the search, so the records of the stopped streams count as free.
    StopStream();
    s32 first = -1, second = -1;
    {
        AudioDeviceLock lock(mStreamMutex);
        for (u32 i = 0; i < kStreamRecords; ++i)
            if (mStreamRecords[i].id == -1) {
                if (first < 0) {
                    first = s32(i);
                } else {
                    second = s32(i);
                    break;
                }
            }
    }
    // A stream opens only when two records are free, although just the first is filled below.
    if (second < 0)
        return;
    EStream* file = nullptr;
    u32 entryFirst = 0, entryLast = 0;
    // Called without the stream mutex, because it can wait for the resource to load and Update
    // needs that mutex on every pass.
    const bool found = AcquireStreamEntry(parameters.streamId, &file, &entryFirst, &entryLast);
    {
        AudioDeviceLock lock(mStreamMutex);
        EStreamRecord& record = mStreamRecords[first];
        record = EStreamRecord();
        record.id = s32(parameters.streamId);
        u8 bytes[EDspAdpcmHeader::kBytes];
        // The last byte is inclusive: an entry from 100 to 195 holds 96 bytes. An entry that was
        // not found, or whose end lies before its start, counts as empty and fails the next test.
        const u32 entryBytes = found && entryLast >= entryFirst ? entryLast - entryFirst + 1 : 0;
        // The entry must hold data beyond its header, and both the seek and the full header read
        // must succeed, before the header is decoded.
        if (found && file && entryBytes > EDspAdpcmHeader::kBytes && file->Seek(s32(entryFirst), 0) == entryFirst
            && file->Read(bytes, sizeof bytes) == sizeof bytes) {
            EReadDspAdpcmHeader(bytes, &record.header);
            record.file = file;
            record.dataOffset = entryFirst + EDspAdpcmHeader::kBytes;
            // A header claiming more than its entry holds would stream the next entry: at most the entry's
            // bytes after the header.
            u32 channel = record.header.DataBytes();
            if (channel > entryBytes - EDspAdpcmHeader::kBytes)
                channel = entryBytes - EDspAdpcmHeader::kBytes;
            // Rounded down to whole 32-byte blocks: 100 bytes become 96.
            record.channelBytes = channel & ~31u;
            record.sampleRate = record.header.Rate();
            record.flags = (parameters.parameter & 1) ? 0x8000 : 0;
            record.handle = -1;
            mStreams.StartMono(&record, 127, 64);
        } else {
            // Only a found entry carries a reference; one that cannot be played gives it back
            // before the record is freed.
            if (found)
                ReleaseStreamEntry(parameters.streamId);
            record = EStreamRecord();
        }
    }
    mStreamsPaused = false;
    // Sends the stored volume again, since SendStreamVolume reaches only records that have a
    // handle and the new one had none before.
    SetStreamVolume(mStreamVolume);
}

void EAudioDevice::StopStream()
{
    AudioDeviceLock lock(mStreamMutex);
    for (EStreamRecord& record : mStreamRecords) {
        if (record.id == -1 || record.handle == -1)
            continue;
        if (mStreams.Stop(record.handle))
            ReleaseStreamEntry(u32(record.id));
        record = EStreamRecord();
    }
}

void EAudioDevice::PauseStreams()
{
    // Set even when no stream is open; the drive-error code reads it to tell whether the streams
    // were paused already.
    mStreamsPaused = true;
    AudioDeviceLock lock(mStreamMutex);
    for (EStreamRecord& record : mStreamRecords)
        if (record.id != -1 && record.handle != -1)
            mStreams.Pause(record.handle);
}

void EAudioDevice::ResumeStreams()
{
    mStreamsPaused = false;
    AudioDeviceLock lock(mStreamMutex);
    for (EStreamRecord& record : mStreamRecords)
        if (record.id != -1 && record.handle != -1)
            mStreams.Resume(record.handle);
}

void EAudioDevice::SendStreamVolume()
{
    AudioDeviceLock lock(mStreamMutex);
    for (EStreamRecord& record : mStreamRecords)
        if (record.id != -1 && record.handle != -1)
            mStreams.SetVolume(record.handle, u32(s32(mStreamVolume * 127.0f)));
}

void EAudioDevice::SendStreamPan()
{
    AudioDeviceLock lock(mStreamMutex);
    // Maps -1..1 to 0..127 with truncation: -1 gives 0, 0 gives 63, 0.5 gives 95 and 1 gives 127.
    for (EStreamRecord& record : mStreamRecords)
        if (record.id != -1 && record.handle != -1)
            mStreams.SetPan(record.handle, u32(s32(mStreamPan * 63.5f + 63.5f)) & 0xFF);
}

void EAudioDevice::SetStreamVolume(f32 volume)
{
    mStreamVolume = AudioClamp01(volume);
    SendStreamVolume();
}

f32 EAudioDevice::GetStreamVolume() { return mStreamVolume; }

bool EAudioDevice::AdjustStreamVolume(f32 delta)
{
    const f32 wanted = mStreamVolume + delta;
    mStreamVolume = AudioClamp01(wanted);
    // Compares with the unclamped sum: 0.75 + 0.5 is stored as 1 and gives true, 0.25 + 0.5 is
    // stored as 0.75 and gives false.
    return mStreamVolume != wanted;
}

void EAudioDevice::SetStreamPan(f32 pan)
{
    // Reflects at the limit: 1.25 becomes 0.75 and -1.5 becomes -0.5. It folds once, so the result
    // lies in -1..1 for inputs from -3 to 3.
    if (pan > 1.0f)
        pan = 2.0f - pan;
    else if (pan < -1.0f)
        pan = -2.0f - pan;
    mStreamPan = pan;
    SendStreamPan();
}

f32 EAudioDevice::GetStreamPan() { return mStreamPan; }

bool EAudioDevice::IsStreamPlaying()
{
    return sAudioAvailable && mStreams.AnyBusy() && !mStreamsPaused;
}

// ---- Sample sounds -----------------------------------------------------------------------------------

EAudioSample* EAudioDevice::NewSample() { return new (std::nothrow) EAudioSample(); }

void EAudioDevice::DeleteSample(EAudioSample* sample)
{
    if (!sample)
        return;
    // Gives back the voice and the sample reference, which are reachable only through this
    // object's fields.
    StopSample(sample);
    delete sample;
}

void EAudioDevice::PlaySample(EAudioSample* sound, u32 sampleId)
{
    if (!sound)
        return;
    // Without audio the sound is reported as started and finished at once, so code waiting for its
    // end does not wait for a voice that never existed.
    if (!sAudioAvailable || !mInitialised) {
        sound->handle = -1;
        sound->started = 1;
        sound->finished = 1;
        return;
    }
    // Starting a sound again first drops its old voice and reference. This precedes the lock below
    // because StopSample takes the same mutex.
    if (sound->handle != -1)
        StopSample(sound);
    AudioDeviceLock lock(mSampleMutex);
    // Only a resident sample plays: the game asks for its banks ahead (ESampleSet::RequestBank).
    EResource* resource = nullptr;
    if (sampleId && gSampleSet)
        gSampleSet->LookupAndRef(sampleId, &resource);
    ERSample* sample = resource ? EStorableCast<ERSample>(resource) : nullptr;
    sound->handle = sample ? mVoices.Start(sample, 127) : -1;
    if (sound->handle != -1) {
        sound->sample = sample;
        // The table is what Update walks on a drive error. When it is full the sound still plays,
        // but is not paused and resumed with the others.
        for (SampleEntry& entry : mSampleTable)
            if (entry.handle == -1) {
                entry = SampleEntry{sound->handle, sample, false};
                break;
            }
    } else if (resource) {
        // Nothing plays it: the reference is not kept.
        gSampleSet->Release(resource, true);
    }
    // Without a voice the sound counts as finished, and UpdateSample then ignores it.
    sound->finished = sound->handle == -1 ? 1 : 0;
    sound->started = 1;
}

void EAudioDevice::StopSample(EAudioSample* sound)
{
    if (!sound)
        return;
    AudioDeviceLock lock(mSampleMutex);
    if (sound->handle == -1)
        return;
    // The voice stops before its reference is released, so the sample is not given up while it is
    // still being played.
    mVoices.Stop(sound->handle);
    if (sound->sample && gSampleSet)
        gSampleSet->Release(sound->sample, true);
    // Entries are matched by handle, so they are cleared before the sound's own handle is reset to
    // -1.
    for (SampleEntry& entry : mSampleTable)
        if (entry.handle == sound->handle)
            entry = SampleEntry();
    sound->sample = nullptr;
    sound->handle = -1;
}

void EAudioDevice::GetSampleState(EAudioSample* sound, ESampleState* state)
{
    // Without a voice `state` is left untouched, so the caller's initial values, including a mask
    // of 0, show that nothing was filled in.
    if (!sound || !state || sound->handle == -1 || !sound->sample)
        return;
    state->mask = ESampleState::kAll;
    state->rate = sound->sample->header1.sampleRate;
    state->playing = mVoices.IsPlaying(sound->handle) ? 1 : 0;
    // Gains and pitch are the values UpdateSample last stored, not read back from the voice.
    state->leftGain = sound->parameters.leftGain;
    state->rightGain = sound->parameters.rightGain;
    state->pitch = sound->parameters.pitch;
}

void EAudioDevice::UpdateSample(EAudioSample* sound, const ESampleParameters& p)
{
    if (!sound || sound->finished || sound->handle == -1 || !sound->sample)
        return;
    if (p.flags & ESampleParameters::kStart) {
        if (p.start)
            mVoices.Play(sound->handle, sound->sample);
        else
            mVoices.Pause(sound->handle);
    }
    if (p.flags & ESampleParameters::kPitch) {
        sound->parameters.pitch = p.pitch;
        mVoices.SetPitch(sound->handle, p.pitch);
    }
    if (p.flags & ESampleParameters::kVolume) {
        // The voice gets magnitudes only, while the signed gains are stored below for
        // GetSampleState.
        const f32 l = GainMagnitude(p.leftGain), r = GainMagnitude(p.rightGain);
        const f32 volume = l > r ? l : r;
        // The louder side sets the volume and the ratio sets the pan, negative to the left: gains
        // 0.8 and 0.4 give volume 0.8 and pan -0.5, gains 0.2 and 0.8 give 0.8 and 0.75. The
        // divisor is the larger gain, and equal gains, both zero included, take the centre without
        // dividing.
        const f32 pan = r > l ? 1.0f - l / r : (l > r ? r / l - 1.0f : 0.0f);
        sound->parameters.leftGain = p.leftGain;
        sound->parameters.rightGain = p.rightGain;
        mVoices.SetVolume(sound->handle, volume);
        mVoices.SetPan(sound->handle, pan);
    }
}

void EAudioDevice::SetSampleFader(EAudioSample* sound, const s32 levels[2])
{
    if (!sound || sound->handle == -1)
        return;
    // Both levels go straight to the voice layer and are not kept in the sound's parameters.
    mVoices.SetFader(sound->handle, levels[0]);
    mVoices.SetSecondFader(sound->handle, levels[1]);
}
