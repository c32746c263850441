// The voice library (AX) and its mixer library (MIX): 64 voice records that decode DSP-ADPCM from ARAM,
// convert its rate and mix it through one mixer channel each into the 5 ms frames the AI plays.
//
// Everything here runs on the emulated CPU (console threads and interrupt handlers take turns), so the
// records need no host lock; the log and the capture allocate from the host (SubHostSection).
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "sdk_ai.h"
#include "sdk_ar.h"
#include "sdk_test.h"
#include "sub_audio_internal.h"
#include "sub_internal.h"

namespace {

// Mixes up to AX_MAX_VOICES voices into one stereo frame per call. The setters log their call and
// change a voice record; SubAxRunFrame then runs the user callback, decodes each running voice
// from ARAM two samples ahead, interpolates between them, applies the channel gains and adds the
// result to shared sums that are clamped last. A voice is heard only while it is acquired, in the
// run state and holding a mixer channel, with both libraries started. Channel changes wait in a
// pending copy until MIXUpdateSettings, while new addresses or decoder data make the voice decode
// its sample pair afresh.
constexpr s32 kAxMixSilence = -904;

// Levels are in tenths of a decibel. Only input, fader, pan and mute shape the output; the aux
// levels, span and mode are stored without being read by the mixing.
struct AxMixChannel {
    s32  input = 0, auxA = kAxMixSilence, auxB = kAxMixSilence, pan = 64, span = 127, fader = 0;
    bool mute = false;
    u32  mode = 0;
};

struct AxVoice {
    AXVPB           vpb{};
    AXVoiceCallback dropped = nullptr;
    u16             state = AX_PB_STATE_STOP;
    u16             type = AX_PB_TYPE_NORMAL;
    AXPBADDR        addr{};
    AXPBADPCM       adpcm{};
    u32             srcType = AX_SRC_TYPE_NONE;
    u32             ratio = 0x10000;     // 16.16
    u32             phase = 0;           // fraction of the way from `current` to `next`, 16 bits
    // The two decoded samples the converter interpolates between; a sample past the end of a one-shot
    // voice is not valid and ends it.
    s16             current = 0, next = 0;
    bool            currentValid = false, nextValid = false;
    bool            primed = false;      // current and next hold samples of the present position
    bool            drained = false;     // the decoder passed the end of a one-shot voice
    bool            hasChannel = false;
    // The setters write `pending` and the mixer reads `active`, so several changes can take effect
    // together.
    AxMixChannel      pending, active;
};

struct AxState {
    AxState()
    {
        // AxVoiceOf finds a record through its index, so the indices must be right before the
        // first voice is handed out.
        for (u32 i = 0; i < AX_MAX_VOICES; ++i)
            voices[i].vpb.index = i;
    }
    AxVoice          voices[AX_MAX_VOICES];
    AXUserCallback callback = nullptr;
    bool           started = false;
    bool           mixerStarted = false;
    u32            mode = AX_MODE_STEREO;
    u32            mixMode = MIX_SOUND_MODE_STEREO;
    std::vector<SubAudioCall>* log = nullptr;
};

AxState gAx;

// The assignment wipes the index too. It is passed by value, so a caller may hand in the voice's
// own index and still get it back.
void AxResetVoice(AxVoice& v, u32 index)
{
    v = AxVoice();
    v.vpb.index = index;
}

void AxLogCall(const char* function, const AXVPB* voice, std::initializer_list<s64> args)
{
    if (!SubRecordingCalls())
        return;
    SubHostSection host;
    if (!gAx.log)
        gAx.log = new std::vector<SubAudioCall>();
    gAx.log->push_back({function, voice ? s32(voice->index) : -1, std::vector<s64>(args)});
}

// Both the index and the address must match, so a copied or foreign AXVPB gives null and the
// setters then change nothing.
AxVoice* AxVoiceOf(const AXVPB* voice)
{
    if (!voice || voice->index >= AX_MAX_VOICES || &gAx.voices[voice->index].vpb != voice)
        return nullptr;
    return &gAx.voices[voice->index];
}

// ARAM as the voices read it: a byte outside ARAM reads as 0 rather than stopping the console.
const u8* gAxAramSeen;   // ARAM's bytes from its base address on

u8 AxAramByte(u32 byteAddress)
{
    if (byteAddress < ARGetBaseAddress() || byteAddress >= ARGetSize())
        return 0;
    // The pointer can be kept for the whole run, because ARAM is allocated once and a case reset
    // leaves it in place.
    if (!gAxAramSeen)
        gAxAramSeen = SubAramBytes(ARGetBaseAddress(), ARGetSize() - ARGetBaseAddress());
    return gAxAramSeen[byteAddress - ARGetBaseAddress()];
}

s16 AxClamp16(s64 value) { return s16(value < -32768 ? -32768 : (value > 32767 ? 32767 : value)); }

// One sample at the voice's address; the address moves on, across a frame header, or to the loop address
// past the end (a one-shot voice is then drained).
s16 AxDecodeOne(AxVoice& v)
{
    // Addresses count 4-bit nibbles. A frame is 16 nibbles: two of header, then 14 samples.
    // Address 0x8000 reads its header from byte 0x4000, then takes its first sample from nibble
    // 0x8002, the high half of byte 0x4001.
    u32 a = v.addr.currentAddress;
    if ((a & 15) == 0) {
        v.adpcm.predScale = AxAramByte(a / 2);
        a += 2;
    }
    const u8  byte = AxAramByte(a / 2);
    s32       n = (a & 1) ? (byte & 15) : (byte >> 4);
    // The nibble is signed: 8 to 15 stand for -8 to -1.
    if (n >= 8)
        n -= 16;
    // A header byte of 0x23 selects coefficient pair 2, entries 4 and 5, and scale 3, which
    // multiplies the nibble by 8.
    const u32 predictor = (v.adpcm.predScale >> 4) & 7;
    const u32 scale = v.adpcm.predScale & 15;
    const s64 c1 = v.adpcm.coefficients[predictor * 2];
    const s64 c2 = v.adpcm.coefficients[predictor * 2 + 1];
    // The factor 2048 matches the 11 fraction bits of the coefficients, and adding 1024 rounds
    // before the shift. With no history, nibble 3 at scale 2 gives 24576, then 25600 >> 11 = 12.
    // The sum can exceed 32 bits, hence s64.
    const s64 scaled = s64(n) * (s64(1) << scale) * 2048;
    const s16 s = AxClamp16((scaled + c1 * v.adpcm.history1 + c2 * v.adpcm.history2 + 1024) >> 11);
    v.adpcm.history2 = v.adpcm.history1;
    v.adpcm.history1 = s;
    // The end address is inclusive: its sample has been decoded by now. The history is not
    // reloaded at the loop, so prediction carries on from the last samples.
    if (a == v.addr.endAddress) {
        a = v.addr.loopAddress;
        // A loop start just past a frame header takes that frame's predictor and scale.
        if ((a & 15) == 2)
            v.adpcm.predScale = AxAramByte((a - 2) / 2);
        if (!v.addr.loopFlag)
            v.drained = true;
    } else {
        ++a;
    }
    v.addr.currentAddress = a;
    return s;
}

// After the decoder drains, the last sample still moves into `current` while `next` becomes
// invalid; one more call makes `current` invalid, which ends the voice.
void AxTakeNext(AxVoice& v)
{
    v.current = v.next;
    v.currentValid = v.nextValid;
    if (v.drained) {
        v.next = 0;
        v.nextValid = false;
    } else {
        v.next = AxDecodeOne(v);
        v.nextValid = true;
    }
}

// The gains a channel gives its voice on the left and the right.
void AxChannelGains(const AxMixChannel& c, u32 mode, f64* left, f64* right)
{
    const s32 level = c.input + c.fader;
    if (c.mute || level <= kAxMixSilence) {
        *left = *right = 0.0;
        return;
    }
    // A level of -60 is -6 dB, a gain of about 0.501. Input and fader are added first, so together
    // they can reach silence.
    const f64 gain = level == 0 ? 1.0 : std::pow(10.0, f64(level) / 200.0);
    if (mode == MIX_SOUND_MODE_MONO) {
        *left = *right = gain;
        return;
    }
    const s32 pan = c.pan < 0 ? 0 : (c.pan > 127 ? 127 : c.pan);
    // The extremes are set directly because the cosine of a rounded pi/2 is not exactly zero and
    // would leak into the silent side.
    if (pan == 0) {
        *left = gain;
        *right = 0.0;
    } else if (pan == 127) {
        *left = 0.0;
        *right = gain;
    } else {
        // The squares of both gains add up to the same power at every pan. The default pan of 64
        // gives about 0.703 left and 0.711 right.
        const f64 angle = f64(pan) / 127.0 * (M_PI / 2.0);
        *left = gain * std::cos(angle);
        *right = gain * std::sin(angle);
    }
}

// A gain as a 32.32 fixed-point factor: the product of a sample and the gain, rounded to nearest, is then
// (sample x factor + 2^31) >> 32, which differs from the rounded product in double only where the product lies
// within a few millionths of a half.
s64 AxGainFactor(f64 gain) { return s64(gain * 4294967296.0 + 0.5); }

// Halves round upwards: at gain 0.5, sample 3 becomes 2 and sample -3 becomes -1.
s32 AxScaled(s64 factor, s32 sample) { return s32((s64(sample) * factor + (s64(1) << 31)) >> 32); }

void AxMixVoice(AxVoice& v, s32* sums)
{
    f64 leftGain, rightGain;
    AxChannelGains(v.active, gAx.mixMode, &leftGain, &rightGain);
    const s64 left = AxGainFactor(leftGain), right = AxGainFactor(rightGain);
    // The 4-tap types are treated as linear interpolation; every other type ignores the ratio and
    // takes one source sample per output sample.
    const bool interpolate = v.srcType == AX_SRC_TYPE_LINEAR || v.srcType == AX_SRC_TYPE_4TAP_16K
                          || v.srcType == AX_SRC_TYPE_4TAP_8K || v.srcType == AX_SRC_TYPE_4TAP_12K;
    // The first take fills `next`, the second moves it to `current` and decodes its successor.
    // Clearing `drained` first lets a finished voice play again from a new address.
    if (!v.primed) {
        v.drained = false;
        v.nextValid = false;
        AxTakeNext(v);
        AxTakeNext(v);
        v.primed = true;
    }
    for (u32 i = 0; i < AX_FRAME_SAMPLES; ++i) {
        // Samples already added stay in the sums; the voice is silent for the rest of the frame.
        if (!v.currentValid) {
            v.state = AX_PB_STATE_STOP;
            return;
        }
        s32 sample = v.current;
        // Halfway, at phase 0x8000, 100 and 300 give 200. After the last sample of a one-shot
        // voice `next` is 0, so the output slides towards zero.
        if (interpolate && v.phase)
            sample += s32((s64(s32(v.next) - s32(v.current)) * s64(v.phase)) >> 16);
        sums[i * 2] += AxScaled(left, sample);
        sums[i * 2 + 1] += AxScaled(right, sample);
        // At ratio 0x18000, phase 0 advances one sample and leaves phase 0x8000; the next step
        // reaches 0x20000, advances two and leaves 0.
        u32 position = v.phase + (interpolate ? v.ratio : 0x10000);
        while (position >= 0x10000) {
            position -= 0x10000;
            AxTakeNext(v);
        }
        v.phase = position;
    }
    // Catches a voice that ran out exactly at the end of the frame, so its state reads as stopped
    // now and not a frame later.
    if (!v.currentValid)
        v.state = AX_PB_STATE_STOP;
}

void ResetAx()
{
    for (u32 i = 0; i < AX_MAX_VOICES; ++i)
        AxResetVoice(gAx.voices[i], i);
    gAx.callback = nullptr;
    gAx.started = false;
    gAx.mixerStarted = false;
    gAx.mode = AX_MODE_STEREO;
    gAx.mixMode = MIX_SOUND_MODE_STEREO;
    if (gAx.log) {
        SubHostSection host;
        gAx.log->clear();
    }
}

const bool kResetAxAdded = SubAddCaseReset(&ResetAx);

} // namespace

// ---- The frame ---------------------------------------------------------------------------------------

void SubAxRunFrame(s16* out)
{
    // Cleared first so that both early returns leave silence.
    std::memset(out, 0, AX_FRAME_SAMPLES * 2 * sizeof(s16));
    if (!gAx.started)
        return;
    // The callback runs before mixing, so what it sets is heard in this same frame.
    if (gAx.callback)
        gAx.callback();
    if (!gAx.started)   // the callback quit the library
        return;
    s32 sums[AX_FRAME_SAMPLES * 2] = {};
    // A voice skipped here does not advance; it continues from the same position once it qualifies
    // again.
    for (AxVoice& v : gAx.voices)
        if (v.vpb.priority && v.state == AX_PB_STATE_RUN && v.hasChannel && gAx.mixerStarted)
            AxMixVoice(v, sums);
    // Clamping only the finished sums lets loud voices of opposite sign cancel without distortion.
    for (u32 i = 0; i < AX_FRAME_SAMPLES * 2; ++i)
        out[i] = AxClamp16(sums[i]);
}

void SubAxStart() { gAx.started = true; }

// ---- AX ------------------------------------------------------------------------------------------------

void AXQuit()
{
    AxLogCall("AXQuit", nullptr, {});
    // Voices are reset without their dropped callbacks being called. The mixer's started flag and
    // sound mode stay as they were.
    for (u32 i = 0; i < AX_MAX_VOICES; ++i)
        AxResetVoice(gAx.voices[i], i);
    gAx.callback = nullptr;
    gAx.started = false;
}

void AXSetMode(u32 mode)
{
    AxLogCall("AXSetMode", nullptr, {mode});
    gAx.mode = mode;
}

u32 AXGetMode() { return gAx.mode; }

AXUserCallback AXRegisterCallback(AXUserCallback callback)
{
    AxLogCall("AXRegisterCallback", nullptr, {callback ? 1 : 0});
    AXUserCallback previous = gAx.callback;
    gAx.callback = callback;
    return previous;
}

AXVPB* AXAcquireVoice(u32 priority, AXVoiceCallback dropped, void* userContext)
{
    AxLogCall("AXAcquireVoice", nullptr, {priority});
    // Priority 0 marks a free record, so it cannot be requested.
    if (priority == 0 || priority > AX_PRIORITY_MAX)
        return nullptr;
    AxVoice* chosen = nullptr;
    for (AxVoice& v : gAx.voices)
        if (v.vpb.priority == 0) {
            chosen = &v;
            break;
        }
    if (!chosen) {
        // Only a strictly lower priority is displaced, and the lowest index wins a tie: a request
        // at 5 facing 3s in records 10 and 20 takes record 10.
        for (AxVoice& v : gAx.voices)
            if (v.vpb.priority < priority && (!chosen || v.vpb.priority < chosen->vpb.priority))
                chosen = &v;
        if (!chosen)
            return nullptr;
        // The callback must run before the reset, while the old owner's context is still in the
        // record.
        if (chosen->dropped)
            chosen->dropped(&chosen->vpb);
    }
    AxResetVoice(*chosen, chosen->vpb.index);
    chosen->vpb.priority = priority;
    chosen->vpb.userContext = userContext;
    chosen->dropped = dropped;
    return &chosen->vpb;
}

void AXFreeVoice(AXVPB* voice)
{
    AxLogCall("AXFreeVoice", voice, {});
    if (AxVoice* v = AxVoiceOf(voice))
        AxResetVoice(*v, v->vpb.index);
}

void AXSetVoiceState(AXVPB* voice, u16 state)
{
    AxLogCall("AXSetVoiceState", voice, {state});
    // Running a stopped voice resumes where it was. One that played to its end stops again in the
    // next frame unless its address, decoder data or source settings are set anew.
    if (AxVoice* v = AxVoiceOf(voice))
        v->state = state;
}

void AXSetVoiceType(AXVPB* voice, u16 type)
{
    AxLogCall("AXSetVoiceType", voice, {type});
    if (AxVoice* v = AxVoiceOf(voice))
        v->type = type;
}

void AXSetVoiceAddr(AXVPB* voice, const AXPBADDR* addr)
{
    AxLogCall("AXSetVoiceAddr", voice,
            {addr->loopFlag, addr->format, addr->loopAddress, addr->endAddress, addr->currentAddress});
    if (AxVoice* v = AxVoiceOf(voice)) {
        v->addr = *addr;
        // The decoded pair belongs to the old position, so the next frame must decode it again.
        v->primed = false;
    }
}

void AXSetVoiceAdpcm(AXVPB* voice, const AXPBADPCM* adpcm)
{
    AxLogCall("AXSetVoiceAdpcm", voice, {adpcm->predScale, adpcm->history1, adpcm->history2, adpcm->gain});
    if (AxVoice* v = AxVoiceOf(voice)) {
        v->adpcm = *adpcm;
        v->primed = false;
    }
}

void AXSetVoiceSrcType(AXVPB* voice, u32 type)
{
    AxLogCall("AXSetVoiceSrcType", voice, {type});
    if (AxVoice* v = AxVoiceOf(voice))
        v->srcType = type;
}

void AXSetVoiceSrc(AXVPB* voice, const AXPBSRC* src)
{
    AxLogCall("AXSetVoiceSrc", voice, {src->ratioHi, src->ratioLo});
    if (AxVoice* v = AxVoiceOf(voice)) {
        // High word 1 and low word 0x8000 make 0x18000, or 1.5 source samples per output sample.
        v->ratio = (u32(src->ratioHi) << 16) | src->ratioLo;
        v->phase = src->currentAddressFrac;
        v->primed = false;
    }
}

void AXSetVoiceSrcRatio(AXVPB* voice, f32 ratio)
{
    // Limits the ratio before the cast, since converting an out-of-range float to u32 is
    // undefined. The phase and decoded pair are kept, so pitch can change during playback.
    const u32 fixed = ratio <= 0.0f ? 0 : (ratio >= 65535.0f ? 0xFFFFFFFFu : u32(f64(ratio) * 65536.0));
    AxLogCall("AXSetVoiceSrcRatio", voice, {fixed});
    if (AxVoice* v = AxVoiceOf(voice))
        v->ratio = fixed;
}

// Reports the decoder's position in nibbles, which is ahead of the sample being heard.
u32 AXGetVoiceCurrentAddr(const AXVPB* voice)
{
    const AxVoice* v = AxVoiceOf(voice);
    return v ? v->addr.currentAddress : 0;
}

u16 AXGetVoiceState(const AXVPB* voice)
{
    const AxVoice* v = AxVoiceOf(voice);
    return v ? v->state : AX_PB_STATE_STOP;
}

// ---- MIX -----------------------------------------------------------------------------------------------

void MIXInit()
{
    SubCountCall("MIXInit");
    AxLogCall("MIXInit", nullptr, {});
    gAx.mixerStarted = true;
}

void MIXQuit()
{
    AxLogCall("MIXQuit", nullptr, {});
    gAx.mixerStarted = false;
    // Starting the mixer again does not bring channels back; each voice needs MIXInitChannel once
    // more.
    for (AxVoice& v : gAx.voices)
        v.hasChannel = false;
}

void MIXSetSoundMode(u32 mode)
{
    AxLogCall("MIXSetSoundMode", nullptr, {mode});
    gAx.mixMode = mode;
}

u32 MIXGetSoundMode() { return gAx.mixMode; }

void MIXInitChannel(AXVPB* voice, u32 mode, int input, int auxA, int auxB, int pan, int span, int fader)
{
    AxLogCall("MIXInitChannel", voice, {mode, input, auxA, auxB, pan, span, fader});
    if (AxVoice* v = AxVoiceOf(voice)) {
        v->pending = AxMixChannel{input, auxA, auxB, pan, span, fader, false, mode};
        // Filling both copies makes a new channel audible without waiting for MIXUpdateSettings.
        v->active = v->pending;
        v->hasChannel = true;
    }
}

void MIXReleaseChannel(AXVPB* voice)
{
    AxLogCall("MIXReleaseChannel", voice, {});
    if (AxVoice* v = AxVoiceOf(voice))
        v->hasChannel = false;
}

void MIXSetInput(AXVPB* voice, int input)
{
    AxLogCall("MIXSetInput", voice, {input});
    if (AxVoice* v = AxVoiceOf(voice))
        v->pending.input = input;
}

void MIXSetPan(AXVPB* voice, int pan)
{
    AxLogCall("MIXSetPan", voice, {pan});
    if (AxVoice* v = AxVoiceOf(voice))
        v->pending.pan = pan;
}

void MIXSetFader(AXVPB* voice, int fader)
{
    AxLogCall("MIXSetFader", voice, {fader});
    if (AxVoice* v = AxVoiceOf(voice))
        v->pending.fader = fader;
}

void MIXMute(AXVPB* voice)
{
    AxLogCall("MIXMute", voice, {});
    // The levels are left alone, so unmuting restores them after the next update.
    if (AxVoice* v = AxVoiceOf(voice))
        v->pending.mute = true;
}

void MIXUnMute(AXVPB* voice)
{
    AxLogCall("MIXUnMute", voice, {});
    if (AxVoice* v = AxVoiceOf(voice))
        v->pending.mute = false;
}

void MIXUpdateSettings()
{
    AxLogCall("MIXUpdateSettings", nullptr, {});
    for (AxVoice& v : gAx.voices)
        v.active = v.pending;
}

// ---- Test hooks ----------------------------------------------------------------------------------------

std::vector<SubAudioCall> SubAudioCallLog()
{
    SubHostSection host;
    return gAx.log ? *gAx.log : std::vector<SubAudioCall>();
}

void SubAudioClearCallLog()
{
    SubHostSection host;
    if (gAx.log)
        gAx.log->clear();
}

void SubAxDropVoice(u32 index)
{
    if (index >= AX_MAX_VOICES || gAx.voices[index].vpb.priority == 0)
        return;
    AxVoice& v = gAx.voices[index];
    // Same order as when AXAcquireVoice displaces a voice: the owner is told first, then the
    // record is reset.
    if (v.dropped)
        v.dropped(&v.vpb);
    AxResetVoice(v, index);
}

// This is a real frame: it calls the user callback and moves the voices on.
void SubAxMixFrame(s16* out) { SubAxRunFrame(out); }
