#include "anim/e_ranim.h"

#include "base/e_endian.h"
#include "io/e_payloadreader.h"
#include "io/e_resourceheader.h"
#include "io/e_stream.h"
#include "resource/e_resourcesets.h"

E_STORABLE_DEFINE(ERAnim, EResource, 0)

namespace {

constexpr u32 kOldestVersion = 17;   // 17 and 18 share the layout
constexpr u32 kNewestVersion = 18;

// The least each stored record takes, for refusing a count before anything is sized by it.
constexpr u32 kTrackBytes  = EAnimNodeDataPos::kChannelCount * 4;
constexpr u32 kWordBytes   = 4;
constexpr u32 kMarkerBytes = 4 + 4 + 1;   // time, second word, the name's NUL
constexpr u32 kEventBytes  = 80;

// Playback settings before anything is read.
constexpr f32 kDefaultFramesPerSecond = 60.0f;
constexpr f32 kDefaultValueD          = 1.0f;
constexpr u32 kDefaultValueE          = 251;
constexpr u8  kDefaultByteF           = 3;
constexpr u8  kDefaultByteG           = 0;
constexpr u8  kDefaultByteH           = 1;
constexpr f32 kDefaultValuesJ[4]      = {0.0f, 0.0f, 0.5f, 0.08f};
constexpr f32 kDefaultValueK          = 0.01f;

EResource* ReadAnimation(EKindSet&, EStream* stream, u32, u32 id)
{
    ERAnim* anim = new ERAnim();
    if (!anim)
        return nullptr;
    anim->SetId(id);
    anim->ReadPayload(stream);
    return anim;
}

bool ReadFloats(EPayloadReader& in, f32* values, u32 n)
{
    for (u32 i = 0; i < n; ++i)
        if (!in.BEF32(values[i]))
            return false;
    return true;
}

// A NUL-terminated name inside the payload; false when the payload ends before the NUL.
bool ReadName(EPayloadReader& in, EString& name)
{
    char chunk[64];
    u32 used = 0;
    name.Clear();
    for (;;) {
        u8 c = 0;
        if (!in.U8(c))
            return false;
        if (c == 0 || used == sizeof(chunk) - 1) {
            chunk[used] = 0;
            name.Append(chunk);
            used = 0;
        }
        if (c == 0)
            return true;
        chunk[used++] = char(c);
    }
}

} // namespace

// ---- EAnimCurveBits -----------------------------------------------------------------------------------

EAnimCurveBits::~EAnimCurveBits() { Release(); }

u32* EAnimCurveBits::AllocWords(u32 bytes) { return static_cast<u32*>(gAnimationSet.Alloc(bytes, 8)); }

void EAnimCurveBits::FreeWords(u32* words) { gAnimationSet.Free(words); }

// ---- ERAnim -------------------------------------------------------------------------------------------

void* ERAnim::operator new(size_t size) noexcept { return gAnimationSet.Alloc(u32(size), 8); }

void ERAnim::operator delete(void* block) noexcept { gAnimationSet.Free(block); }

ERAnim::ERAnim()
    : duration(0), frameCount(0), vectorA{1.0f, 1.0f, 1.0f}, vectorB{1.0f, 1.0f, 1.0f}, wordC(0),
      framesPerSecond(kDefaultFramesPerSecond), valueD(kDefaultValueD), valueE(kDefaultValueE),
      byteF(kDefaultByteF), byteG(kDefaultByteG), byteH(kDefaultByteH),
      valuesJ{kDefaultValuesJ[0], kDefaultValuesJ[1], kDefaultValuesJ[2], kDefaultValuesJ[3]},
      valueK(kDefaultValueK)
{
}

// The members go in reverse order of declaration: events, markers (their names), curve bits, constants and
// tracks, each to the animations set's heap.
ERAnim::~ERAnim() {}

void ERAnim::InstallReader() { gAnimationSet.SetReader(&ReadAnimation); }

void ERAnim::Empty()
{
    events.DestroyAll();
    markers.DestroyAll();
    curveBits.Release();
    constants.DestroyAll();
    boneTracks.DestroyAll();
    duration = 0;
    frameCount = 0;
    for (u32 i = 0; i < 3; ++i)
        vectorA[i] = vectorB[i] = 1.0f;
    wordC = 0;
    framesPerSecond = kDefaultFramesPerSecond;
    valueD = kDefaultValueD;
    valueE = kDefaultValueE;
    byteF = kDefaultByteF;
    byteG = kDefaultByteG;
    byteH = kDefaultByteH;
    for (u32 i = 0; i < 4; ++i)
        valuesJ[i] = kDefaultValuesJ[i];
    valueK = kDefaultValueK;
}

void ERAnim::Reload(EStream* stream)
{
    if (stream)
        ReadPayload(stream);
}

u32 ERAnim::FramesToMilliseconds(u32 frameCount, f32 framesPerSecond)
{
    // Single precision, as the stored rate is; converting a quotient outside the integer range (a rate of
    // 0 gives infinity, 0 / 0 not a number) would be undefined, so it is clamped first.
    const f32 ms = f32(frameCount) / framesPerSecond * 1000.0f;
    if (!(ms > 0.0f))
        return 0;
    if (ms >= 2147483648.0f)
        return 0x7FFFFFFFu;
    return u32(ms);
}

bool ERAnim::ReadPayload(EStream* stream)
{
    if (!stream)
        return false;
    EResourceHeader header;
    bool withMarkers = true;
    if (!header.Read(*stream, ESignature("ANIM"), kOldestVersion, kNewestVersion)) {
        // The older layout without markers is tried once more, as version 17 alone.
        if (!header.Read(*stream, ESignature("ANIM"), kOldestVersion, kOldestVersion))
            return false;
        withMarkers = false;
    }
    SetSize(header.mPayloadSize);
    if (ReadBody(*stream, header.mPayloadSize, withMarkers))
        return true;
    Empty();
    return false;
}

bool ERAnim::ReadBody(EStream& stream, u32 size, bool withMarkers)
{
    EPayloadReader in(stream, size);
    // Whatever the outcome the stream ends up behind the payload, where reading it whole would leave it.
    struct SkipRest {
        EPayloadReader& in;
        ~SkipRest() { in.Skip(in.Left()); }
    } skipRest{in};

    u32 count = 0;
    if (!in.BE32(frameCount) || !ReadFloats(in, vectorA, 3) || !ReadFloats(in, vectorB, 3))
        return false;

    if (!in.BE32(count) || !in.Fits(count, kTrackBytes) || !boneTracks.Resize(count, count))
        return false;
    for (u32 t = 0; t < count; ++t)
        for (u32& word : boneTracks[t].words)
            if (!in.BE32(word))
                return false;

    if (!in.BE32(wordC))
        return false;
    if (!in.BE32(count) || !in.Fits(count, kWordBytes) || !constants.Resize(count, count))
        return false;
    for (u32 i = 0; i < count; ++i)
        if (!in.BE32(constants[i]))
            return false;

    // The curve bits: the words are read whole, then turned from the stored order into host words.
    u32 bitCount = 0;
    if (!in.BE32(bitCount))
        return false;
    const u64 wordCount = (u64(bitCount) + 31) / 32;
    curveBits.Clear();
    if (wordCount > in.Left() / kWordBytes || !curveBits.Resize(bitCount))
        return false;
    u32* words = curveBits.Words();
    if (wordCount && !in.Bytes(words, u32(wordCount) * kWordBytes))
        return false;
    for (u64 i = 0; i < wordCount; ++i)
        words[i] = EBE::Read32(&words[i]);

    if (!in.BEF32(framesPerSecond) || !in.BEF32(valueD) || !in.BE32(valueE) || !in.U8(byteH) ||
        !ReadFloats(in, valuesJ, 4) || !in.U8(byteF) || !in.U8(byteG))
        return false;

    if (withMarkers) {
        if (!in.BE32(count) || !in.Fits(count, kMarkerBytes) || !markers.Resize(count, count))
            return false;
        for (u32 i = 0; i < count; ++i)
            if (!in.BE32(markers[i].time) || !in.BE32(markers[i].word) || !ReadName(in, markers[i].name))
                return false;
    }

    if (!in.BE32(count) || !in.Fits(count, kEventBytes) || !events.Resize(count, count))
        return false;
    for (u32 i = 0; i < count; ++i) {
        EAnimEvent& event = events[i];
        u32 frame = 0;
        if (!in.Bytes(event.block, sizeof(event.block)) || !in.BE32(event.first) || !in.BE32(frame) ||
            !in.BE32(event.third) || !in.BE32(event.fourth))
            return false;
        event.frame = s32(frame);
    }

    duration = FramesToMilliseconds(frameCount, framesPerSecond);
    if (withMarkers && markers.Count() > 0) {
        const s32 last = s32(markers[markers.Count() - 1].time);
        if (s64(last) > s64(duration))
            duration = u32(last);
    }
    return true;
}
