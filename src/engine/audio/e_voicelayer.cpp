// The voice layer: sample channels on the voice library's voices.
#include "audio/e_voicelayer.h"

#include <cmath>

#include "audio/e_sampleset.h"
#include "resource/e_aramheap.h"
#include "sdk_ai.h"
#include "sdk_os.h"

namespace {

constexpr f64 kVoiceOutputRate = 32028.66;
constexpr s32 kVoiceLayerSilence = -904;

// Interrupts off from the outermost entry to its exit: the audio frame callback reaches the same slots.
s32  sVoiceGuardDepth;
// The interrupt state found by the outermost guard. A nested guard finds interrupts already off;
// saving that state would leave them off for good.
BOOL sVoiceGuardLevel;

struct VoiceGuard {
    VoiceGuard()
    {
        // Interrupts go off before the depth is touched, because code running in an interrupt may
        // use the same counter.
        const BOOL level = OSDisableInterrupts();
        if (sVoiceGuardDepth++ == 0)
            sVoiceGuardLevel = level;
    }
    ~VoiceGuard()
    {
        if (--sVoiceGuardDepth == 0)
            OSRestoreInterrupts(sVoiceGuardLevel);
    }
};

} // namespace

// Maps 0..127 to a fader level. Volumes up to 12 fall under the 0.1 threshold and give -904. Above
// it the logarithm is quartered, the shift rounding down: 127 gives 0, 64 gives -269 and then -68,
// 13 gives -224.
s32 EAudioVoiceLayer::VolumeToFader(u32 volume)
{
    const f64 x = f64(volume) / 127.0;
    if (x <= 0.1)
        return kVoiceLayerSilence;
    const s32 d = s32(904.0 * std::log10(x));
    return d < -903 ? d : (d >> 2);
}

// Expects -1 to 1 and gives 1 to 127 with 64 as the centre; nothing is clamped here.
u8 EAudioVoiceLayer::PanByte(f32 pan) { return u8(s32(pan * 63.0f + 64.0f)); }

// The resampling step as 16.16 fixed point: 65536 would be one source sample for each output
// sample. 32000 Hz gives 65477, slightly under one.
u32 EAudioVoiceLayer::RatioFor(u32 sampleRate) { return u32(f64(sampleRate) / kVoiceOutputRate * 65536.0); }

// Handles are slot indices. The null for anything out of range lets callers pass on the -1 of a
// failed Start without harm.
EAudioVoiceLayer::Slot* EAudioVoiceLayer::At(s32 handle)
{
    return handle >= 0 && handle < s32(kSlots) ? &mSlots[handle] : nullptr;
}

const EAudioVoiceLayer::Slot* EAudioVoiceLayer::At(s32 handle) const
{
    return handle >= 0 && handle < s32(kSlots) ? &mSlots[handle] : nullptr;
}

// Fills the table with muted voices that wait for Play. `this` goes along as the voice's user
// context, from which OnVoiceDropped finds the layer again. A slot that gets no voice keeps a null
// pointer, which the methods driving voices check for.
void EAudioVoiceLayer::Create()
{
    VoiceGuard guard;
    for (Slot& slot : mSlots) {
        slot = Slot();
        slot.voice = AXAcquireVoice(kVoicePriority, &OnVoiceDropped, this);
        if (!slot.voice)
            continue;
        MIXInitChannel(slot.voice, 0, 0, -904, -904, 64, 127, 0);
        MIXMute(slot.voice);
    }
}

void EAudioVoiceLayer::Destroy()
{
    VoiceGuard guard;
    for (Slot& slot : mSlots) {
        if (slot.voice) {
            // The mixer channel hangs on the voice, so it is released while the voice is still
            // owned.
            MIXReleaseChannel(slot.voice);
            AXFreeVoice(slot.voice);
        }
        slot = Slot();
    }
}

// The voice library calls this when it takes a voice back for another user. The voice is no longer
// the layer's to free, so only the mixer channel is released; clearing the pointer keeps later
// calls away from it.
void EAudioVoiceLayer::OnVoiceDropped(AXVPB* voice)
{
    auto* layer = static_cast<EAudioVoiceLayer*>(voice->userContext);
    if (!layer)
        return;
    for (Slot& slot : layer->mSlots)
        if (slot.voice == voice) {
            MIXReleaseChannel(voice);
            slot.voice = nullptr;
        }
}

// Only records the settings; the voice is not touched until Program loads them. Volume is capped
// at 127, the top of VolumeToFader's scale. The flags are replaced whole, so nothing of the slot's
// previous use survives, and the link is cleared.
void EAudioVoiceLayer::Take(Slot& slot, const EDspAdpcmHeader& header, u32 aram, u8 pan, u32 volume, bool looped)
{
    slot.taken = true;
    slot.header = header;
    slot.aramStart = aram;
    slot.nibbles = header.nibbleCount;
    slot.link = -1;
    slot.flags = looped ? kLooped : 0;
    slot.volume = u8(volume > 127 ? 127 : volume);
    slot.pan = pan;
}

// Reserves one slot for a mono sample, panned to the centre, or two for a stereo one, panned hard
// left and right. The result is the first slot's index, and its partner is reached through `link`.
// Nothing sounds until Play.
s32 EAudioVoiceLayer::Start(const ERSample* sample, u32 volume)
{
    if (!sample)
        return -1;
    VoiceGuard guard;
    s32 first = -1;
    for (u32 i = 0; i < kSlots; ++i)
        if (!mSlots[i].taken) {
            first = s32(i);
            break;
        }
    if (first < 0)
        return -1;
    Slot& a = mSlots[first];
    a.flags &= ~(kPlaying | kPaused);
    if (!sample->hasSecond) {
        Take(a, sample->header1, sample->aram1, 64, volume, sample->loop);
        return first;
    }
    s32 second = -1;
    // Every slot below `first` was found taken, so the search goes on from the one after it.
    for (u32 i = u32(first) + 1; i < kSlots; ++i)
        if (!mSlots[i].taken) {
            second = s32(i);
            break;
        }
    if (second < 0)
        return -1;   // the first slot was never taken: it stays free
    Slot& b = mSlots[second];
    Take(a, sample->header1, sample->aram1, 0, volume, sample->loop);
    Take(b, sample->header2, sample->aram2, 127, volume, sample->loop);
    // Linked only after both Take calls, since each of them resets `link` to -1.
    a.link = second;
    b.link = first;
    return first;
}

// Loads a stopped voice with everything the slot recorded, from the sample's beginning. Any pitch
// or fader level set directly on the voice before is replaced.
void EAudioVoiceLayer::Program(Slot& slot)
{
    AXVPB* voice = slot.voice;
    MIXSetFader(voice, VolumeToFader(slot.volume));
    MIXSetPan(voice, slot.pan);
    const bool looped = (slot.flags & kLooped) != 0;
    AXPBADDR addr;
    addr.loopFlag = looped ? 1 : 0;
    addr.format = 0;
    // Voice addresses count 4-bit nibbles, hence the doubling, and the 2 skips the first frame's
    // header byte. The end is inclusive: 1000 nibbles at ARAM 0x4000 run from 0x8002 to 0x83E7.
    addr.currentAddress = slot.aramStart * 2 + 2;
    addr.endAddress = slot.aramStart * 2 + slot.nibbles - 1;
    // A one-shot voice runs on in the silence block once its frames are done.
    addr.loopAddress = looped ? addr.currentAddress : EAramHeap::GetBase() * 2 + 2;
    AXPBADPCM adpcm;
    for (u32 i = 0; i < 16; ++i)
        adpcm.coefficients[i] = slot.header.coefficients[i];
    adpcm.gain = slot.header.gain;
    adpcm.predScale = slot.header.predScale;
    adpcm.history1 = slot.header.history1;
    adpcm.history2 = slot.header.history2;
    const u32 ratio = RatioFor(slot.header.Rate());
    // The ratio is split into its whole and fractional halves. The zeros clear the position
    // fraction and the resampler's history, so nothing of an earlier sound carries over.
    AXPBSRC src = {u16(ratio >> 16), u16(ratio), 0, {0, 0, 0, 0}};
    AXSetVoiceType(voice, AX_PB_TYPE_NORMAL);
    AXSetVoiceAddr(voice, &addr);
    AXSetVoiceAdpcm(voice, &adpcm);
    AXSetVoiceSrcType(voice, AX_SRC_TYPE_LINEAR);
    AXSetVoiceSrc(voice, &src);
}

// Starts a slot and its partner, or resumes them if they were already playing. A null sample keeps
// the loop setting from Start. The loop flags are settled first because Program reads them.
void EAudioVoiceLayer::Play(s32 handle, const ERSample* sample)
{
    VoiceGuard guard;
    Slot* slot = At(handle);
    if (!slot || !slot->voice || !slot->taken)
        return;
    Slot* pair[2] = {slot, slot->link >= 0 ? At(slot->link) : nullptr};
    const bool looped = sample ? sample->loop : (slot->flags & kLooped) != 0;
    for (Slot* s : pair)
        if (s)
            s->flags = looped ? (s->flags | kLooped) : (s->flags & ~kLooped);
    // Pause leaves kPlaying set, so a paused sound comes this way and continues from its position
    // instead of being programmed afresh.
    if (slot->flags & kPlaying) {
        for (Slot* s : pair)
            if (s && s->voice) {
                AXSetVoiceState(s->voice, AX_PB_STATE_RUN);
                s->flags &= ~kPaused;
            }
        return;
    }
    for (Slot* s : pair)
        if (s && s->voice) {
            Program(*s);
            AXSetVoiceState(s->voice, AX_PB_STATE_RUN);
            MIXUnMute(s->voice);
            s->flags = (s->flags | kPlaying) & ~kPaused;
        }
}

// kPlaying stays set so that Play can resume, and kPaused makes Update pass the slot over. A slot
// that has not been started only gets the flag, which Play clears.
void EAudioVoiceLayer::Pause(s32 handle)
{
    VoiceGuard guard;
    Slot* slot = At(handle);
    if (!slot || !slot->voice)
        return;
    Slot* pair[2] = {slot, slot->link >= 0 ? At(slot->link) : nullptr};
    const bool playing = (slot->flags & kPlaying) != 0;
    for (Slot* s : pair)
        if (s && s->voice) {
            if (playing)
                AXSetVoiceState(s->voice, AX_PB_STATE_SILENT);
            s->flags |= kPaused;
        }
}

void EAudioVoiceLayer::Stop(s32 handle)
{
    VoiceGuard guard;
    Slot* slot = At(handle);
    if (!slot || !slot->voice)
        return;
    // The partner is looked up before the loop below clears the links.
    Slot* pair[2] = {slot, slot->link >= 0 ? At(slot->link) : nullptr};
    for (Slot* s : pair)
        if (s && s->taken) {
            if (s->voice) {
                AXSetVoiceState(s->voice, AX_PB_STATE_SILENT);
                MIXMute(s->voice);
            }
            s->flags &= ~kPlaying;
            s->taken = false;
            s->link = -1;
        }
}

// Also true while paused. A one-shot sound counts as playing until Update notices that it has
// ended.
bool EAudioVoiceLayer::IsPlaying(s32 handle) const
{
    const Slot* slot = At(handle);
    return slot && slot->voice && (slot->flags & kPlaying) != 0;
}

// A ratio of 1 plays at the sample's own rate; 2 on a 16000 Hz sample gives about 0.999 source
// samples per output sample. Call it after Play, because Program sets the ratio anew.
void EAudioVoiceLayer::SetPitch(s32 handle, f32 ratio)
{
    VoiceGuard guard;
    Slot* slot = At(handle);
    if (!slot || !slot->voice)
        return;
    AXSetVoiceSrcRatio(slot->voice, f32(f64(ratio) * f64(slot->header.Rate()) / kVoiceOutputRate));
}

// Takes 0 to 1 and truncates, so 0.5 is stored as 63. Storing the byte lets Program apply it again
// on the next start.
void EAudioVoiceLayer::SetVolume(s32 handle, f32 volume)
{
    VoiceGuard guard;
    Slot* slot = At(handle);
    if (!slot || !slot->voice)
        return;
    slot->volume = u8(s32(volume * 127.0f));
    MIXSetFader(slot->voice, VolumeToFader(slot->volume));
}

void EAudioVoiceLayer::SetSecondVolume(s32 handle, f32 volume)
{
    VoiceGuard guard;
    Slot* slot = At(handle);
    // The link is itself a valid handle, and the guard nests inside SetVolume. Mono sounds have no
    // link and are left alone.
    if (slot && slot->voice && slot->link >= 0)
        SetVolume(slot->link, volume);
}

void EAudioVoiceLayer::SetPan(s32 handle, f32 pan)
{
    VoiceGuard guard;
    Slot* slot = At(handle);
    if (!slot || !slot->voice)
        return;
    slot->pan = PanByte(pan);
    MIXSetPan(slot->voice, slot->pan);
}

void EAudioVoiceLayer::SetFader(s32 handle, s32 level)
{
    VoiceGuard guard;
    Slot* slot = At(handle);
    // Scales -10000..0 to -904..0, so -5000 becomes -452; multiplying first keeps the integer
    // division from losing small levels. The level is not stored in the slot, so the next Program
    // returns to the slot's volume.
    if (slot && slot->voice)
        MIXSetFader(slot->voice, level * 904 / 10000);
}

void EAudioVoiceLayer::SetSecondFader(s32 handle, s32 level)
{
    VoiceGuard guard;
    Slot* slot = At(handle);
    if (slot && slot->voice && slot->link >= 0)
        SetFader(slot->link, level);
}

void EAudioVoiceLayer::Update()
{
    VoiceGuard guard;
    for (Slot& slot : mSlots) {
        if (!slot.taken || !slot.voice)
            continue;
        // Passes only slots that are playing, not paused and not looped; a looped voice never
        // leaves its frames.
        if ((slot.flags & (kPlaying | kPaused | kLooped)) != kPlaying)
            continue;
        // A one-shot voice past its frames has moved to the silence block, below every sample's frames.
        if (AXGetVoiceCurrentAddr(slot.voice) / 2 < slot.aramStart) {
            // Without this the voice would go on running in the silence block. Clearing kPlaying
            // makes the next Play start from the beginning, while the slot stays taken until Stop.
            AXSetVoiceState(slot.voice, AX_PB_STATE_SILENT);
            slot.flags &= ~kPlaying;
            MIXMute(slot.voice);
        }
    }
}

bool EAudioVoiceLayer::IsTaken(s32 handle) const
{
    const Slot* slot = At(handle);
    return slot && slot->taken;
}

// 0 for a bad handle looks the same as an idle slot; IsTaken tells them apart only for taken
// slots.
u32 EAudioVoiceLayer::Flags(s32 handle) const
{
    const Slot* slot = At(handle);
    return slot ? slot->flags : 0;
}

u8 EAudioVoiceLayer::VolumeByte(s32 handle) const
{
    const Slot* slot = At(handle);
    return slot ? slot->volume : 0;
}

u8 EAudioVoiceLayer::PanByteOf(s32 handle) const
{
    const Slot* slot = At(handle);
    return slot ? slot->pan : 0;
}

AXVPB* EAudioVoiceLayer::Voice(s32 handle) const
{
    const Slot* slot = At(handle);
    return slot ? slot->voice : nullptr;
}

s32 EAudioVoiceLayer::Linked(s32 handle) const
{
    const Slot* slot = At(handle);
    return slot ? slot->link : -1;
}

// A stereo sample needs two slots, so with a count of 1 Start still refuses it.
u32 EAudioVoiceLayer::FreeSlots() const
{
    u32 count = 0;
    for (const Slot& slot : mSlots)
        if (!slot.taken)
            ++count;
    return count;
}
