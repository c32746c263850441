// The audio device over the substitute's voice library: start-up, sample sounds through the voice layer and
// a real sample set, stream records through the stream layer (reading the scratch disc's stream archive),
// and the drive-error handling.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "audio/e_audiodevice.h"
#include "base/e_endian.h"
#include "byte_builders.h"
#include "case_reset.h"
#include "dsp_adpcm_encoder.h"
#include "heap_test_support.h"
#include "resource/e_aramheap.h"
#include "sdk_ai.h"
#include "sdk_dvd.h"
#include "sdk_test.h"
#include "stream_test_support.h"

namespace audiodevice_test {

using streamtest::ByteStream;

// The initialiser does the work and the constant only gives it a place to run: the hook is handed
// over during static initialisation, before the cases start. The ARAM heap is reset through a
// static function, so its state would otherwise outlive the fixture that used it.
const bool kAramReset = casereset::AfterEachCase(&EAramHeap::ResetForTest);
// Wraps the setter in a function without arguments, the shape the hook takes. The flag belongs to
// the class and not to one device, so a case that clears it would leave the cases after it without
// audio.
void MakeAudioAvailable() { EAudioDevice::SetAudioAvailable(true); }
const bool kAvailableReset = casereset::AfterEachCase(&MakeAudioAvailable);

// A device whose stream entries the test gives: they lie in the scratch disc's stream archive, from offset
// 100 on, and the device finds them there without the "audiostreams" set.
class Device : public EAudioDevice {
public:
    // Shuts the device down while this class is still whole: a release made during the base
    // class's destructor would no longer reach the override below. The streams go last, because
    // the device was given plain pointers to them. Shutdown has often run before, from the fixture
    // or the case, so a second call has to be harmless.
    ~Device() override
    {
        Shutdown();
        for (ByteStream* stream : streams)
            delete stream;
    }
    // Appends an entry and publishes the whole archive anew, both as a stream and as the disc's
    // file, so an offset means the same place in either. The first entry starts at 100. With 1096
    // bytes it ends at 1195, and the next one starts at 1196.
    void AddStream(u32 id, std::vector<u8> entry)
    {
        // Rounds the end up to a multiple of 4 with filler: 100 stays 100, 101 becomes 104.
        archive.resize((archive.size() + 3) & ~size_t(3), 0xAA);
        const u32 first = u32(archive.size());
        archive.insert(archive.end(), entry.begin(), entry.end());
        // The second value is the entry's last byte, not one past it, hence the minus 1.
        entries[id] = {first, u32(archive.size()) - 1};
        // Earlier streams are kept until the destructor, since the device may still hold one that
        // it was given for an open entry.
        streams.push_back(new ByteStream(archive));
        disc.Put(EAudioStreamLayer::kArchive, archive);
        DVDInit();
    }
    // Lets a case set the countdown directly, without going through a drive error and its
    // recovery.
    void StartCountdown(s32 ms) { SetResumeCountdown(ms); }
    std::vector<u32> released;

protected:
    // Looks the id up in the test's own table. An unknown id returns false and leaves the outputs
    // untouched. A known one gets the newest stream, which covers every entry added so far, with
    // first and last as inclusive offsets into the archive.
    bool AcquireStreamEntry(u32 id, EStream** file, u32* first, u32* last) override
    {
        auto at = entries.find(id);
        if (at == entries.end())
            return false;
        *file = streams.back();
        *first = at->second.first;
        *last = at->second.second;
        return true;
    }
    // Keeps the ids in the order they were given back, so a case can check both that an entry was
    // released and that it happened once.
    void ReleaseStreamEntry(u32 id) override { released.push_back(id); }

public:
    streamtest::ScratchDisc          disc;
    // The filler in front keeps the first entry away from offset 0. A device that forgot to add
    // the entry's start would then report a data offset of 96 instead of 196.
    std::vector<u8>                  archive = std::vector<u8>(100, 0xAA);
    std::map<u32, std::pair<u32, u32>> entries;
    std::vector<ByteStream*>         streams;
};

// Copies the matching calls in log order, so the result outlives a later clearing of the log. The
// default voice of -2 matches any voice, which leaves -1 free to be asked for as a value of its
// own.
std::vector<SubAudioCall> CallsNamed(const char* name, s32 voice = -2)
{
    std::vector<SubAudioCall> found;
    for (const SubAudioCall& call : SubAudioCallLog())
        if (call.function == name && (voice == -2 || call.voice == voice))
            found.push_back(call);
    return found;
}

// Builds a 96-byte header followed by silent data. The word at offset 4 counts nibbles, two to a
// byte, so 4096 data bytes are written as 8192. The rate stands at offset 8 and all other header
// bytes stay zero.
std::vector<u8> StreamEntry(u32 dataBytes, u32 rate)
{
    std::vector<u8> entry(96 + dataBytes, 0);
    EBE::Write32(entry.data() + 4, dataBytes * 2);
    EBE::Write32(entry.data() + 8, rate);
    return entry;
}

// Puts a sample set of its own in the global the engine uses, and holds a device that is not yet
// initialised. Each case calls Init itself, because some must change the sound mode or the
// availability first.
class AudioDevice : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        heaptest::WithMainHeap::SetUp();
        previousSet = gSampleSet;
        samples.Init("samples");
        gSampleSet = &samples;
    }
    // The device goes first, since its sounds hold references to samples of the set. Only then are
    // the samples unloaded and the set shut down. The previous set is put back because the global
    // outlives this fixture.
    void TearDown() override
    {
        device.Shutdown();
        samples.UnloadAll();
        samples.Shutdown();
        gSampleSet = previousSet;
    }
    // A sample of the set, resident with one reference of its own.
    u32 AddSample(u32 id, u32 rate, bool loop)
    {
        std::vector<s16> sound;
        // A sawtooth from -10000 to 9500 that repeats every 40 samples. The arithmetic is unsigned
        // and wraps below zero; the cast to s16 brings the negative value back, so i = 0 gives
        // -10000.
        for (u32 i = 0; i < 700; ++i)
            sound.push_back(s16((i % 40) * 500 - 10000));
        const std::vector<u8> payload = dspadpcm::EncodePayload(sound, rate, loop);
        ByteStream stream(payload);
        samples.AddResource(samples.LoadResource(&stream, u32(payload.size()), id), id);
        return id;
    }
    ESampleSet  samples;
    ESampleSet* previousSet = nullptr;
    // Declared after the set, so it is destroyed before it.
    Device      device;
};

TEST_F(AudioDevice, InitStartsTheLibrariesOnceWithTheConsolesSoundMode)
{
    struct Case {
        u32 osMode;
        s64 mixMode;
    };
    for (const Case& c : {Case{OS_SOUND_MODE_STEREO, 3}, Case{OS_SOUND_MODE_MONO, 0}}) {
        // Each sound mode needs a device of its own, because Init acts only once on a device. The
        // mode, the counters and the log are all set before Init, so what is counted belongs to
        // this round alone.
        Device fresh;
        SubSetSoundMode(c.osMode);
        SubResetCallCounts();
        SubAudioClearCallLog();
        EXPECT_EQ(fresh.Init(), 1);
        EXPECT_EQ(SubGetCallCount("AIInit"), 1u);
        EXPECT_EQ(SubGetCallCount("AXInit"), 1u);
        EXPECT_EQ(SubGetCallCount("MIXInit"), 1u);
        ASSERT_EQ(CallsNamed("AXRegisterCallback").size(), 1u);
        EXPECT_EQ(CallsNamed("AXRegisterCallback")[0].args, std::vector<s64>{1});
        EXPECT_EQ(CallsNamed("AXSetMode")[0].args, std::vector<s64>{2});
        EXPECT_EQ(CallsNamed("MIXSetSoundMode")[0].args, std::vector<s64>{c.mixMode});
        EXPECT_EQ(CallsNamed("AXAcquireVoice").size(), EAudioVoiceLayer::kSlots + EAudioStreamLayer::kSlots)
            << "the voice layer's and the stream layer's: every voice of the library";
        EXPECT_TRUE(fresh.IsInitialised());
        // The log is emptied but the call counters are not. AIInit must therefore still stand at 1
        // after the second Init, while the log must stay empty.
        SubAudioClearCallLog();
        fresh.Init();
        EXPECT_EQ(SubGetCallCount("AIInit"), 1u) << "a second Init does nothing";
        EXPECT_TRUE(SubAudioCallLog().empty());
        fresh.Shutdown();
        EXPECT_FALSE(fresh.IsInitialised());
        EXPECT_EQ(CallsNamed("AXQuit").size(), 1u);
        EXPECT_EQ(CallsNamed("MIXQuit").size(), 1u);
    }
}

// Init still reports 1 though nothing was started, so callers need no special path. The sample is
// resident, which leaves the missing audio as the only reason for the missing handle. Started and
// finished are both set, so code waiting for the sound to end does not wait forever.
TEST_F(AudioDevice, WithAudioUnavailableSampleSoundsComeBackFinished)
{
    EAudioDevice::SetAudioAvailable(false);
    EXPECT_EQ(device.Init(), 1);
    EXPECT_FALSE(device.IsInitialised());
    EAudioSample* sound = device.NewSample();
    ASSERT_NE(sound, nullptr);
    device.PlaySample(sound, AddSample(0x31, 16000, false));
    EXPECT_EQ(sound->handle, -1);
    EXPECT_EQ(sound->started, 1u);
    EXPECT_EQ(sound->finished, 1u);
    EXPECT_FALSE(device.IsStreamPlaying());
    device.DeleteSample(sound);
}

TEST_F(AudioDevice, APlayedSampleReportsItsStateAndTakesItsGainsAsVolumeAndPan)
{
    device.Init();
    const u32 id = AddSample(0x40, 16000, true);
    EAudioSample* sound = device.NewSample();
    device.PlaySample(sound, id);
    ASSERT_EQ(sound->handle, 0);
    EXPECT_EQ(sound->finished, 0u);
    EXPECT_EQ(samples.FindById(id)->GetRefCount(), 2) << "the sound holds a reference";
    ESampleState state;
    device.GetSampleState(sound, &state);
    // 31 has the five lowest bits set. A sound without a voice gets a mask of 0 instead and its
    // other fields are not written, so the mask has to be read before the fields.
    EXPECT_EQ(state.mask, 31u);
    EXPECT_EQ(state.rate, 16000u);
    EXPECT_EQ(state.playing, 0u) << "started, not yet played";

    // The library's index of the voice, which the call log uses, is not the same thing as the
    // sound's handle in the voice layer.
    const s32 voice = s32(device.GetVoiceLayer().Voice(sound->handle)->index);
    struct Case {
        u32 flags;
        f32 left, right;
        s64 fader, pan;
    };
    // The fader follows the louder side: any pair with a gain of magnitude 1 gives 0, while 0.2 on
    // both sides gives -160. The pans fit 64 + 63 * (right - left), cut to an integer: 0.25 and
    // 1.0 give 64 + 47.25, so 111. A negative gain counts by its size, so -1.0 on the left is full
    // volume and pan 1.
    const Case cases[] = {{ESampleParameters::kStart | ESampleParameters::kVolume, 0.25f, 1.0f, 0, 111},
                          {ESampleParameters::kVolume, 0.2f, 0.2f, -160, 64},
                          {ESampleParameters::kVolume, 1.0f, 0.5f, 0, 32},
                          {ESampleParameters::kVolume, -1.0f, 0.0f, 0, 1}};
    for (const Case& c : cases) {
        SubAudioClearCallLog();
        ESampleParameters p;
        p.flags = c.flags;
        p.leftGain = c.left;
        p.rightGain = c.right;
        // Set in every round, but it counts only where the flags hold kStart, which is the first
        // round.
        p.start = 1;
        device.UpdateSample(sound, p);
        EXPECT_EQ(CallsNamed("MIXSetFader", voice).back().args, std::vector<s64>{c.fader}) << c.left << " " << c.right;
        EXPECT_EQ(CallsNamed("MIXSetPan", voice).back().args, std::vector<s64>{c.pan}) << c.left << " " << c.right;
    }
    device.GetSampleState(sound, &state);
    EXPECT_EQ(state.playing, 1u);
    // The state gives back the gain as it was set, sign included, although the mixer was sent its
    // magnitude.
    EXPECT_EQ(state.leftGain, -1.0f);
    EXPECT_EQ(AXGetVoiceState(device.GetVoiceLayer().Voice(sound->handle)), AX_PB_STATE_RUN);

    SubAudioClearCallLog();
    ESampleParameters pitch;
    pitch.flags = ESampleParameters::kPitch;
    pitch.pitch = 2.0f;
    device.UpdateSample(sound, pitch);
    // The ratio is pitch times the sample's rate over 32028.66, in 16.16 fixed point. Here that is
    // 32000 / 32028.66, about 0.9991, which becomes 65477. The cast to f32 before the scaling
    // matters, since a double could be cut to a different integer.
    EXPECT_EQ(CallsNamed("AXSetVoiceSrcRatio", voice)[0].args, std::vector<s64>{s64(f32(2.0 * 16000 / 32028.66) * 65536.0)});

    device.DeleteSample(sound);
    EXPECT_EQ(samples.FindById(id)->GetRefCount(), 1) << "deleting the sound gave its reference back";
    EXPECT_FALSE(device.GetVoiceLayer().IsTaken(0));
}

TEST_F(AudioDevice, ASoundWithoutAVoiceOrResourceIsLeftAlone)
{
    device.Init();
    EAudioSample* sound = device.NewSample();
    device.PlaySample(sound, 0x999);   // not resident
    EXPECT_EQ(sound->handle, -1);
    EXPECT_EQ(sound->finished, 1u);
    EXPECT_EQ(sound->started, 1u);
    SubAudioClearCallLog();
    ESampleState state;
    // A marker value: finding 77 again shows that the call wrote no rate for a sound without a
    // voice.
    state.rate = 77;
    device.GetSampleState(sound, &state);
    EXPECT_EQ(state.mask, 0u);
    EXPECT_EQ(state.rate, 77u);
    // Cleared by hand so that the finished mark cannot be what stops the update. The missing
    // handle alone has to keep all three requests away from the library.
    sound->finished = 0;
    ESampleParameters p;
    p.flags = ESampleParameters::kStart | ESampleParameters::kVolume | ESampleParameters::kPitch;
    p.start = 1;
    device.UpdateSample(sound, p);
    EXPECT_TRUE(SubAudioCallLog().empty());
    device.DeleteSample(sound);
}

TEST_F(AudioDevice, StreamVolumeAndPanGoToEveryOpenStream)
{
    device.Init();
    device.AddStream(0x77, StreamEntry(4096, 32000));
    EStreamParameters request;
    EAudioDevice::InitStreamParameters(&request, 0x77, 1);
    device.OpenStream(request);
    const EStreamRecord& record = device.GetStreamRecord(0);
    ASSERT_EQ(record.id, 0x77);
    EXPECT_EQ(record.handle, 0);
    // The entry starts at 100 and its header takes 96 bytes, so the data begins at 196. The 8192
    // nibbles of the header make 4096 bytes.
    EXPECT_EQ(record.dataOffset, 196u);
    EXPECT_EQ(record.channelBytes, 4096u);
    EXPECT_EQ(record.sampleRate, 32000u);
    // The request's parameter was 1. A parameter of 0 leaves the flags at 0, as the clamping case
    // below shows.
    EXPECT_EQ(record.flags, 0x8000);
    EXPECT_TRUE(device.IsStreamPlaying());
    EAudioStreamLayer& layer = device.GetStreamLayer();
    // Copied now because StopStream empties the record, while the checks after it still need the
    // layer's slot.
    const s32 handle = record.handle;
    EXPECT_EQ(layer.State(handle), u32(EAudioStreamLayer::kLoading));
    EXPECT_EQ(layer.VolumeOf(handle), 127);
    EXPECT_EQ(layer.PanOf(handle), 64) << "the centre";

    struct VolumeCase {
        f32 set, stored;
        s32 sent;
    };
    // The volume is clamped to 0..1 and then scaled by 127 and cut: 0.25 gives 31.75, so 31 is
    // sent.
    for (const VolumeCase& c : {VolumeCase{0.25f, 0.25f, 31}, VolumeCase{1.5f, 1.0f, 127}, VolumeCase{-1.0f, 0.0f, 0}}) {
        device.SetStreamVolume(c.set);
        EXPECT_EQ(device.GetStreamVolume(), c.stored);
        EXPECT_EQ(layer.VolumeOf(handle), c.sent);
    }
    struct PanCase {
        f32 set, stored;
        s32 sent;
    };
    // A pan beyond 1 or -1 is folded back and not clamped: 1.25 becomes 2 - 1.25 = 0.75, and -1.5
    // becomes -0.5. The values sent fit (pan + 1) * 63.5, cut to an integer: 0.75 gives 111 and
    // 0.0 gives 63, one below the 64 a new stream starts with.
    for (const PanCase& c : {PanCase{1.25f, 0.75f, 111}, PanCase{-1.5f, -0.5f, 31}, PanCase{1.5f, 0.5f, 95},
                             PanCase{-1.25f, -0.75f, 15}, PanCase{0.0f, 0.0f, 63}}) {
        SubAudioClearCallLog();
        device.SetStreamPan(c.set);
        EXPECT_EQ(device.GetStreamPan(), c.stored);
        EXPECT_EQ(layer.PanOf(handle), c.sent) << c.set;
        EXPECT_EQ(CallsNamed("MIXSetPan", s32(layer.Voice(handle)->index)).back().args, std::vector<s64>{c.sent});
    }
    // The record and the entry are given back at once, but the layer's slot is not. Its first read
    // is still under way, so the slot stays busy until the layer has been updated and the
    // simulated time has let the read finish.
    device.StopStream();
    EXPECT_EQ(device.GetStreamRecord(0).id, -1);
    EXPECT_EQ(device.released, std::vector<u32>{0x77});
    EXPECT_TRUE(layer.IsBusy(handle)) << "the slot stops at the next audio frame, once its read is done";
    layer.Update();
    SubAdvanceTime(OSMillisecondsToTicks(20));
    EXPECT_FALSE(layer.IsBusy(handle));
    EXPECT_FALSE(device.IsStreamPlaying());
}

TEST_F(AudioDevice, AStreamHeaderClaimingMoreThanItsEntryIsClampedToTheEntry)
{
    device.Init();
    std::vector<u8> entry = StreamEntry(1000, 32000);
    // Overwrites the nibble count with a claim of about 1 GB, while the entry still holds 1000
    // bytes after its header.
    EBE::Write32(entry.data() + 4, 0x7FFFFFFEu);
    device.AddStream(0x78, entry);
    device.AddStream(0x79, std::vector<u8>(60, 0));   // shorter than a header
    EStreamParameters request;
    EAudioDevice::InitStreamParameters(&request, 0x78, 0);
    device.OpenStream(request);
    EXPECT_EQ(device.GetStreamRecord(0).channelBytes, 992u) << "1000 bytes, rounded down to 32";
    EXPECT_EQ(device.GetStreamRecord(0).flags, 0);
    EAudioDevice::InitStreamParameters(&request, 0x79, 0);
    // Opening the second stream stops the first before the new one fails for want of a header.
    // That is why record 0 is empty afterwards and not still showing 0x78.
    device.OpenStream(request);
    EXPECT_EQ(device.GetStreamRecord(0).id, -1) << "no header: nothing opens";
    device.GetStreamLayer().Update();   // the first one's stop
    SubAdvanceTime(OSMillisecondsToTicks(20));
    EXPECT_FALSE(device.IsStreamPlaying());
    EAudioDevice::InitStreamParameters(&request, 0x7A, 0);
    device.OpenStream(request);
    EXPECT_EQ(device.GetStreamRecord(0).id, -1) << "not on the disc";
}

TEST_F(AudioDevice, WithFewerThanTwoFreeRecordsOpeningStopsTheStreamsAndOpensNothing)
{
    device.Init();
    device.AddStream(0x77, StreamEntry(4096, 32000));
    EStreamParameters request;
    EAudioDevice::InitStreamParameters(&request, 0x77, 0);
    // A start the layer refuses (the drive cannot open the archive) leaves its record taken without a handle.
    SubDvdHideFile(EAudioStreamLayer::kArchive, 1000);
    // One open fewer than there are records: records 0 to 62 are taken and only 63 stays free, one
    // short of the two that opening asks for.
    for (u32 i = 0; i + 1 < EAudioDevice::kStreamRecords; ++i)
        device.OpenStream(request);
    EXPECT_EQ(device.GetStreamRecord(62).id, 0x77);
    EXPECT_EQ(device.GetStreamRecord(62).handle, -1);
    EXPECT_EQ(device.GetStreamRecord(63).id, -1);
    // With the archive visible again, a refusal can no longer come from the drive. A DVDOpen count
    // of 0 then shows that the device gave up before trying.
    SubDvdHideFile(EAudioStreamLayer::kArchive, 0);
    SubResetCallCounts();
    device.OpenStream(request);
    EXPECT_EQ(device.GetStreamRecord(63).id, -1);
    EXPECT_EQ(SubGetCallCount("DVDOpen"), 0u) << "no stream was started";
}

// A plain function with globals, as the callback is a function pointer that is passed nothing but
// the error. The mask keeps the index within the eight entries while the count goes on rising, so
// a ninth report overwrites the first.
u32 gDriveErrors[8];
u32 gDriveErrorCount;
void CountDriveError(u32 inError) { gDriveErrors[gDriveErrorCount++ & 7] = inError; }

// Runs one drive error from start to end: the error pauses the running voice and the streams, the
// recovery resumes the voice at once, and the streams follow only when the countdown has run out
// and an update sees it.
TEST_F(AudioDevice, ADriveErrorPausesWhatPlaysAndRecoveryResumesItSamplesAtOnceStreamsLater)
{
    gDriveErrorCount = 0;
    device.Init();
    device.SetDriveErrorCallback(&CountDriveError);
    device.AddStream(0x77, StreamEntry(4096, 32000));
    EStreamParameters request;
    EAudioDevice::InitStreamParameters(&request, 0x77, 0);
    device.OpenStream(request);
    const u32 id = AddSample(0x41, 16000, true);
    EAudioSample* playing = device.NewSample();
    // Shares the sample with the first sound but is never sent a start. It has a voice that does
    // not run, and a recovery that restarted every voice would wrongly set it going.
    EAudioSample* idle = device.NewSample();
    device.PlaySample(playing, id);
    device.PlaySample(idle, id);
    ESampleParameters play;
    play.flags = ESampleParameters::kStart;
    play.start = 1;
    device.UpdateSample(playing, play);
    AXVPB* playingVoice = device.GetVoiceLayer().Voice(playing->handle);
    AXVPB* idleVoice = device.GetVoiceLayer().Voice(idle->handle);
    EXPECT_EQ(device.GetResumeCountdown(), -1) << "idle";

    // The device's updates take these in turn, one for each: the error, a state that changes
    // nothing, and the recovery.
    SubDvdScriptDriveStatus({DVD_STATE_WRONG_DISK, DVD_STATE_PAUSING, DVD_STATE_COVER_CLOSED});
    device.Update();
    EXPECT_TRUE(device.IsInDriveError());
    EXPECT_EQ(gDriveErrorCount, 1u);
    EXPECT_EQ(gDriveErrors[0], 1u);
    EXPECT_EQ(AXGetVoiceState(playingVoice), AX_PB_STATE_SILENT);
    EXPECT_TRUE(device.AreStreamsPaused());
    EXPECT_TRUE(device.GetStreamLayer().IsPaused(device.GetStreamRecord(0).handle));

    device.Update();   // pausing: nothing changes
    EXPECT_TRUE(device.IsInDriveError());
    EXPECT_EQ(gDriveErrorCount, 1u);

    SubAudioClearCallLog();
    device.Update();   // cover closed: recovered
    EXPECT_FALSE(device.IsInDriveError());
    EXPECT_EQ(gDriveErrorCount, 2u);
    EXPECT_EQ(gDriveErrors[1], 0u);
    EXPECT_EQ(AXGetVoiceState(playingVoice), AX_PB_STATE_RUN) << "the voice that played plays on";
    EXPECT_TRUE(CallsNamed("AXSetVoiceState", s32(idleVoice->index)).empty()) << "the other one stays as it was";
    EXPECT_EQ(device.GetResumeCountdown(), 5000);
    // 250 steps of 10 take the 5000 down to 2500. The update that follows must not resume the
    // streams early.
    for (u32 tick = 0; tick < 250; ++tick)
        device.LowerResumeCountdown(10);
    device.Update();
    EXPECT_EQ(device.GetResumeCountdown(), 2500);
    EXPECT_TRUE(device.AreStreamsPaused()) << "streams wait five seconds";
    // 2600 is taken from the 2500 left, more than there is, so the countdown has to stop at 0.
    // Lowering it only counts; the next update resumes the streams and sets it back to -1.
    for (u32 tick = 0; tick < 260; ++tick)
        device.LowerResumeCountdown(10);
    EXPECT_EQ(device.GetResumeCountdown(), 0) << "never below 0";
    device.Update();
    EXPECT_EQ(device.GetResumeCountdown(), -1);
    EXPECT_FALSE(device.AreStreamsPaused());
    EXPECT_FALSE(device.GetStreamLayer().IsPaused(device.GetStreamRecord(0).handle));
    device.DeleteSample(playing);
    device.DeleteSample(idle);
}

// Idle and run out are different values: -1 means that nothing waits and must not be lowered, 0
// means that the resume is due. From 15, steps of 10 give 5, then 0, and then 0 again. None of
// this needs an initialised device.
TEST_F(AudioDevice, TheCountdownIsLoweredOnlyWhileItRuns)
{
    device.LowerResumeCountdown(10);
    EXPECT_EQ(device.GetResumeCountdown(), -1);
    device.StartCountdown(15);
    device.LowerResumeCountdown(10);
    EXPECT_EQ(device.GetResumeCountdown(), 5);
    device.LowerResumeCountdown(10);
    EXPECT_EQ(device.GetResumeCountdown(), 0);
    device.LowerResumeCountdown(10);
    EXPECT_EQ(device.GetResumeCountdown(), 0);
}

TEST_F(AudioDevice, AFinishedStreamIsFreedByTheUpdate)
{
    device.Init();
    device.AddStream(0x77, StreamEntry(4096, 32000));
    EStreamParameters request;
    EAudioDevice::InitStreamParameters(&request, 0x77, 0);
    device.OpenStream(request);
    // A status without an error, so that the updates below deal only with the stream.
    SubDvdSetDriveStatus(DVD_STATE_END);
    device.Update();
    EXPECT_EQ(device.GetStreamRecord(0).id, 0x77);
    // Stops the stream in the layer and not through the device. StopStream would empty the record
    // at once, whereas here the device has to notice by itself, in Update, that the slot has
    // ended, and only then release the entry.
    EXPECT_TRUE(device.GetStreamLayer().Stop(device.GetStreamRecord(0).handle));
    device.GetStreamLayer().Update();
    device.Update();
    EXPECT_EQ(device.GetStreamRecord(0).id, 0x77) << "its first read is still in flight";
    SubAdvanceTime(OSMillisecondsToTicks(20));
    device.Update();
    EXPECT_EQ(device.GetStreamRecord(0).id, -1);
    EXPECT_EQ(device.released, std::vector<u32>{0x77});
}

TEST(AudioDeviceInstance, TheStaticDevicePublishesItselfAndStartsIdle)
{
    ASSERT_NE(gAudioDevice, nullptr);
    EXPECT_EQ(gAudioDevice->GetStreamVolume(), 1.0f);
    EXPECT_EQ(gAudioDevice->GetStreamPan(), 0.5f);
    EXPECT_EQ(gAudioDevice->GetResumeCountdown(), -1);
    // Every field starts as 9, so a field that InitStreamParameters failed to write would show up
    // in the checks.
    EStreamParameters record{9, 9, 9, 9, 9};
    EAudioDevice::InitStreamParameters(&record, 0x1234, 77);
    EXPECT_EQ(record.streamId, 0x1234u);
    EXPECT_EQ(record.reserved1, 0u);
    EXPECT_EQ(record.reserved2, -1);
    EXPECT_EQ(record.parameter, 77u);
    EXPECT_EQ(record.reserved4, 0u);
}

} // namespace audiodevice_test
