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

constexpr s32 kMixSilence = -904;

struct MixChannel {
    s32  input = 0, auxA = kMixSilence, auxB = kMixSilence, pan = 64, span = 127, fader = 0;
    bool mute = false;
    u32  mode = 0;
};

struct Voice {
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
    MixChannel      pending, active;
};

struct AxState {
    AxState()
    {
        for (u32 i = 0; i < AX_MAX_VOICES; ++i)
            voices[i].vpb.index = i;
    }
    Voice          voices[AX_MAX_VOICES];
    AXUserCallback callback = nullptr;
    bool           started = false;
    bool           mixerStarted = false;
    u32            mode = AX_MODE_STEREO;
    u32            mixMode = MIX_SOUND_MODE_STEREO;
    std::vector<SubAudioCall>* log = nullptr;
};

AxState gAx;

void ResetVoice(Voice& v, u32 index)
{
    v = Voice();
    v.vpb.index = index;
}

void LogCall(const char* function, const AXVPB* voice, std::initializer_list<s64> args)
{
    if (!SubRecordingCalls())
        return;
    SubHostSection host;
    if (!gAx.log)
        gAx.log = new std::vector<SubAudioCall>();
    gAx.log->push_back({function, voice ? s32(voice->index) : -1, std::vector<s64>(args)});
}

Voice* Of(const AXVPB* voice)
{
    if (!voice || voice->index >= AX_MAX_VOICES || &gAx.voices[voice->index].vpb != voice)
        return nullptr;
    return &gAx.voices[voice->index];
}

// ARAM as the voices read it: a byte outside ARAM reads as 0 rather than stopping the console.
const u8* gAramSeen;   // ARAM's bytes from its base address on

u8 AramByte(u32 byteAddress)
{
    if (byteAddress < ARGetBaseAddress() || byteAddress >= ARGetSize())
        return 0;
    if (!gAramSeen)
        gAramSeen = SubAramBytes(ARGetBaseAddress(), ARGetSize() - ARGetBaseAddress());
    return gAramSeen[byteAddress - ARGetBaseAddress()];
}

s16 Clamp16(s64 value) { return s16(value < -32768 ? -32768 : (value > 32767 ? 32767 : value)); }

// One sample at the voice's address; the address moves on, across a frame header, or to the loop address
// past the end (a one-shot voice is then drained).
s16 DecodeOne(Voice& v)
{
    u32 a = v.addr.currentAddress;
    if ((a & 15) == 0) {
        v.adpcm.predScale = AramByte(a / 2);
        a += 2;
    }
    const u8  byte = AramByte(a / 2);
    s32       n = (a & 1) ? (byte & 15) : (byte >> 4);
    if (n >= 8)
        n -= 16;
    const u32 predictor = (v.adpcm.predScale >> 4) & 7;
    const u32 scale = v.adpcm.predScale & 15;
    const s64 c1 = v.adpcm.coefficients[predictor * 2];
    const s64 c2 = v.adpcm.coefficients[predictor * 2 + 1];
    const s64 scaled = s64(n) * (s64(1) << scale) * 2048;
    const s16 s = Clamp16((scaled + c1 * v.adpcm.history1 + c2 * v.adpcm.history2 + 1024) >> 11);
    v.adpcm.history2 = v.adpcm.history1;
    v.adpcm.history1 = s;
    if (a == v.addr.endAddress) {
        a = v.addr.loopAddress;
        // A loop start just past a frame header takes that frame's predictor and scale.
        if ((a & 15) == 2)
            v.adpcm.predScale = AramByte((a - 2) / 2);
        if (!v.addr.loopFlag)
            v.drained = true;
    } else {
        ++a;
    }
    v.addr.currentAddress = a;
    return s;
}

void TakeNext(Voice& v)
{
    v.current = v.next;
    v.currentValid = v.nextValid;
    if (v.drained) {
        v.next = 0;
        v.nextValid = false;
    } else {
        v.next = DecodeOne(v);
        v.nextValid = true;
    }
}

// The gains a channel gives its voice on the left and the right.
void ChannelGains(const MixChannel& c, u32 mode, f64* left, f64* right)
{
    const s32 level = c.input + c.fader;
    if (c.mute || level <= kMixSilence) {
        *left = *right = 0.0;
        return;
    }
    const f64 gain = level == 0 ? 1.0 : std::pow(10.0, f64(level) / 200.0);
    if (mode == MIX_SOUND_MODE_MONO) {
        *left = *right = gain;
        return;
    }
    const s32 pan = c.pan < 0 ? 0 : (c.pan > 127 ? 127 : c.pan);
    if (pan == 0) {
        *left = gain;
        *right = 0.0;
    } else if (pan == 127) {
        *left = 0.0;
        *right = gain;
    } else {
        const f64 angle = f64(pan) / 127.0 * (M_PI / 2.0);
        *left = gain * std::cos(angle);
        *right = gain * std::sin(angle);
    }
}

// A gain as a 32.32 fixed-point factor: the product of a sample and the gain, rounded to nearest, is then
// (sample x factor + 2^31) >> 32, which differs from the rounded product in double only where the product lies
// within a few millionths of a half.
s64 GainFactor(f64 gain) { return s64(gain * 4294967296.0 + 0.5); }

s32 Scaled(s64 factor, s32 sample) { return s32((s64(sample) * factor + (s64(1) << 31)) >> 32); }

void MixVoice(Voice& v, s32* sums)
{
    f64 leftGain, rightGain;
    ChannelGains(v.active, gAx.mixMode, &leftGain, &rightGain);
    const s64 left = GainFactor(leftGain), right = GainFactor(rightGain);
    const bool interpolate = v.srcType == AX_SRC_TYPE_LINEAR || v.srcType == AX_SRC_TYPE_4TAP_16K
                          || v.srcType == AX_SRC_TYPE_4TAP_8K || v.srcType == AX_SRC_TYPE_4TAP_12K;
    if (!v.primed) {
        v.drained = false;
        v.nextValid = false;
        TakeNext(v);
        TakeNext(v);
        v.primed = true;
    }
    for (u32 i = 0; i < AX_FRAME_SAMPLES; ++i) {
        if (!v.currentValid) {
            v.state = AX_PB_STATE_STOP;
            return;
        }
        s32 sample = v.current;
        if (interpolate && v.phase)
            sample += s32((s64(s32(v.next) - s32(v.current)) * s64(v.phase)) >> 16);
        sums[i * 2] += Scaled(left, sample);
        sums[i * 2 + 1] += Scaled(right, sample);
        u32 position = v.phase + (interpolate ? v.ratio : 0x10000);
        while (position >= 0x10000) {
            position -= 0x10000;
            TakeNext(v);
        }
        v.phase = position;
    }
    if (!v.currentValid)
        v.state = AX_PB_STATE_STOP;
}

void ResetAx()
{
    for (u32 i = 0; i < AX_MAX_VOICES; ++i)
        ResetVoice(gAx.voices[i], i);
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
    std::memset(out, 0, AX_FRAME_SAMPLES * 2 * sizeof(s16));
    if (!gAx.started)
        return;
    if (gAx.callback)
        gAx.callback();
    if (!gAx.started)   // the callback quit the library
        return;
    s32 sums[AX_FRAME_SAMPLES * 2] = {};
    for (Voice& v : gAx.voices)
        if (v.vpb.priority && v.state == AX_PB_STATE_RUN && v.hasChannel && gAx.mixerStarted)
            MixVoice(v, sums);
    for (u32 i = 0; i < AX_FRAME_SAMPLES * 2; ++i)
        out[i] = Clamp16(sums[i]);
}

void SubAxStart() { gAx.started = true; }

// ---- AX ------------------------------------------------------------------------------------------------

void AXQuit()
{
    LogCall("AXQuit", nullptr, {});
    for (u32 i = 0; i < AX_MAX_VOICES; ++i)
        ResetVoice(gAx.voices[i], i);
    gAx.callback = nullptr;
    gAx.started = false;
}

void AXSetMode(u32 mode)
{
    LogCall("AXSetMode", nullptr, {mode});
    gAx.mode = mode;
}

u32 AXGetMode() { return gAx.mode; }

AXUserCallback AXRegisterCallback(AXUserCallback callback)
{
    LogCall("AXRegisterCallback", nullptr, {callback ? 1 : 0});
    AXUserCallback previous = gAx.callback;
    gAx.callback = callback;
    return previous;
}

AXVPB* AXAcquireVoice(u32 priority, AXVoiceCallback dropped, void* userContext)
{
    LogCall("AXAcquireVoice", nullptr, {priority});
    if (priority == 0 || priority > AX_PRIORITY_MAX)
        return nullptr;
    Voice* chosen = nullptr;
    for (Voice& v : gAx.voices)
        if (v.vpb.priority == 0) {
            chosen = &v;
            break;
        }
    if (!chosen) {
        for (Voice& v : gAx.voices)
            if (v.vpb.priority < priority && (!chosen || v.vpb.priority < chosen->vpb.priority))
                chosen = &v;
        if (!chosen)
            return nullptr;
        if (chosen->dropped)
            chosen->dropped(&chosen->vpb);
    }
    ResetVoice(*chosen, chosen->vpb.index);
    chosen->vpb.priority = priority;
    chosen->vpb.userContext = userContext;
    chosen->dropped = dropped;
    return &chosen->vpb;
}

void AXFreeVoice(AXVPB* voice)
{
    LogCall("AXFreeVoice", voice, {});
    if (Voice* v = Of(voice))
        ResetVoice(*v, v->vpb.index);
}

void AXSetVoiceState(AXVPB* voice, u16 state)
{
    LogCall("AXSetVoiceState", voice, {state});
    if (Voice* v = Of(voice))
        v->state = state;
}

void AXSetVoiceType(AXVPB* voice, u16 type)
{
    LogCall("AXSetVoiceType", voice, {type});
    if (Voice* v = Of(voice))
        v->type = type;
}

void AXSetVoiceAddr(AXVPB* voice, const AXPBADDR* addr)
{
    LogCall("AXSetVoiceAddr", voice,
            {addr->loopFlag, addr->format, addr->loopAddress, addr->endAddress, addr->currentAddress});
    if (Voice* v = Of(voice)) {
        v->addr = *addr;
        v->primed = false;
    }
}

void AXSetVoiceAdpcm(AXVPB* voice, const AXPBADPCM* adpcm)
{
    LogCall("AXSetVoiceAdpcm", voice, {adpcm->predScale, adpcm->history1, adpcm->history2, adpcm->gain});
    if (Voice* v = Of(voice)) {
        v->adpcm = *adpcm;
        v->primed = false;
    }
}

void AXSetVoiceSrcType(AXVPB* voice, u32 type)
{
    LogCall("AXSetVoiceSrcType", voice, {type});
    if (Voice* v = Of(voice))
        v->srcType = type;
}

void AXSetVoiceSrc(AXVPB* voice, const AXPBSRC* src)
{
    LogCall("AXSetVoiceSrc", voice, {src->ratioHi, src->ratioLo});
    if (Voice* v = Of(voice)) {
        v->ratio = (u32(src->ratioHi) << 16) | src->ratioLo;
        v->phase = src->currentAddressFrac;
        v->primed = false;
    }
}

void AXSetVoiceSrcRatio(AXVPB* voice, f32 ratio)
{
    const u32 fixed = ratio <= 0.0f ? 0 : (ratio >= 65535.0f ? 0xFFFFFFFFu : u32(f64(ratio) * 65536.0));
    LogCall("AXSetVoiceSrcRatio", voice, {fixed});
    if (Voice* v = Of(voice))
        v->ratio = fixed;
}

u32 AXGetVoiceCurrentAddr(const AXVPB* voice)
{
    const Voice* v = Of(voice);
    return v ? v->addr.currentAddress : 0;
}

u16 AXGetVoiceState(const AXVPB* voice)
{
    const Voice* v = Of(voice);
    return v ? v->state : AX_PB_STATE_STOP;
}

// ---- MIX -----------------------------------------------------------------------------------------------

void MIXInit()
{
    SubCountCall("MIXInit");
    LogCall("MIXInit", nullptr, {});
    gAx.mixerStarted = true;
}

void MIXQuit()
{
    LogCall("MIXQuit", nullptr, {});
    gAx.mixerStarted = false;
    for (Voice& v : gAx.voices)
        v.hasChannel = false;
}

void MIXSetSoundMode(u32 mode)
{
    LogCall("MIXSetSoundMode", nullptr, {mode});
    gAx.mixMode = mode;
}

u32 MIXGetSoundMode() { return gAx.mixMode; }

void MIXInitChannel(AXVPB* voice, u32 mode, int input, int auxA, int auxB, int pan, int span, int fader)
{
    LogCall("MIXInitChannel", voice, {mode, input, auxA, auxB, pan, span, fader});
    if (Voice* v = Of(voice)) {
        v->pending = MixChannel{input, auxA, auxB, pan, span, fader, false, mode};
        v->active = v->pending;
        v->hasChannel = true;
    }
}

void MIXReleaseChannel(AXVPB* voice)
{
    LogCall("MIXReleaseChannel", voice, {});
    if (Voice* v = Of(voice))
        v->hasChannel = false;
}

void MIXSetInput(AXVPB* voice, int input)
{
    LogCall("MIXSetInput", voice, {input});
    if (Voice* v = Of(voice))
        v->pending.input = input;
}

void MIXSetPan(AXVPB* voice, int pan)
{
    LogCall("MIXSetPan", voice, {pan});
    if (Voice* v = Of(voice))
        v->pending.pan = pan;
}

void MIXSetFader(AXVPB* voice, int fader)
{
    LogCall("MIXSetFader", voice, {fader});
    if (Voice* v = Of(voice))
        v->pending.fader = fader;
}

void MIXMute(AXVPB* voice)
{
    LogCall("MIXMute", voice, {});
    if (Voice* v = Of(voice))
        v->pending.mute = true;
}

void MIXUnMute(AXVPB* voice)
{
    LogCall("MIXUnMute", voice, {});
    if (Voice* v = Of(voice))
        v->pending.mute = false;
}

void MIXUpdateSettings()
{
    LogCall("MIXUpdateSettings", nullptr, {});
    for (Voice& v : gAx.voices)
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
    Voice& v = gAx.voices[index];
    if (v.dropped)
        v.dropped(&v.vpb);
    ResetVoice(v, index);
}

void SubAxMixFrame(s16* out) { SubAxRunFrame(out); }
