// The stream layer: music read from the disc half a ring at a time and played from ARAM.
#include "audio/e_audiostreamlayer.h"

#include <cstring>
#include <initializer_list>
#include <new>

#include "audio/e_voicelayer.h"
#include "memory/e_heap.h"
#include "resource/e_aramheap.h"
#include "sdk_ai.h"
#include "sdk_os.h"

namespace {

// Streams ADPCM data from disc through a main-memory buffer into an ARAM ring that a looping voice
// plays. A start goes from Begin to the disc read, OnReadDone, Program, the ARAM copy and
// OnFirstHalfCopied, which runs the voice; from then on Update follows the voice and ReadNextHalf
// refills the half it has left. The slot's state records the step reached, and linked slots wait
// for each other before programming and before running. Callbacks carry a number looked up in a
// shared table, so a late completion finds no layer instead of a stale pointer. Create must
// register the layer before a start can succeed.
constexpr s32 kStreamSilence = -904;
// With the table full, Create leaves mId at 0 and TakeSlot then refuses every start.
constexpr u32 kMaxLayers = 16;
// The main-memory block of a slot: the buffer, then its disc file's record (kept with the buffer, so that a
// read still in flight when the layer goes writes into memory that stays).
constexpr u32 kFileRecordOffset = EAudioStreamLayer::kBufferBytes;
// Rounded up to 32 bytes: with a 60-byte record, 82304 + 60 + 31 = 82395, which masks down to
// 82368.
constexpr u32 kSlotBlockBytes = (kFileRecordOffset + u32(sizeof(DVDFileInfo)) + 31) & ~31u;

EAudioStreamLayer* sStreamLayers[kMaxLayers];
// Starts at 1 because 0 means a layer that is not registered.
u32                sNextStreamLayerId = 1;

// Interrupts off from the outermost entry to its exit: the frame callback and the disc and ARAM callbacks
// reach the same slots.
s32  sStreamGuardDepth;
BOOL sStreamGuardLevel;

struct StreamGuard {
    StreamGuard()
    {
        const BOOL level = OSDisableInterrupts();
        // Only the outermost guard keeps the level it found; a nested one sees interrupts already
        // off, and saving that would leave them off for good.
        if (sStreamGuardDepth++ == 0)
            sStreamGuardLevel = level;
    }
    ~StreamGuard()
    {
        if (--sStreamGuardDepth == 0)
            OSRestoreInterrupts(sStreamGuardLevel);
    }
};

u32 StreamMin(u32 a, u32 b) { return a < b ? a : b; }

} // namespace

EAudioStreamLayer::EAudioStreamLayer() = default;

EAudioStreamLayer::~EAudioStreamLayer()
{
    // The voices and buffers go with Destroy; a layer destroyed without it only stops answering callbacks.
    // No guard: the program's own layer goes at exit, when the console may be gone already.
    for (EAudioStreamLayer*& layer : sStreamLayers)
        if (layer == this)
            layer = nullptr;
}

// Layer 3, slot 1 gives 3 * 2 + 1 = 7; LayerOf gets back 7 / 2 = 3 and 7 % 2 = 1.
u32 EAudioStreamLayer::Token(const Slot& slot) const { return mId * kSlots + u32(&slot - mSlots); }

// Compares only numbers from the table, so a token of a destroyed layer is harmless to look up. On
// null, *slot is left as it was.
EAudioStreamLayer* EAudioStreamLayer::LayerOf(u32 token, Slot** slot)
{
    const u32 id = token / kSlots;
    if (id == 0)
        return nullptr;
    for (EAudioStreamLayer* layer : sStreamLayers)
        if (layer && layer->mId == id) {
            *slot = &layer->mSlots[token % kSlots];
            return layer;
        }
    return nullptr;
}

// ---- Life --------------------------------------------------------------------------------------------

void EAudioStreamLayer::Create()
{
    StreamGuard guard;
    // A second Create comes after the console's audio was started again: what the first made is gone with
    // it (voices, ARAM), but the main-memory blocks are still ours.
    for (Slot& slot : mSlots)
        if (slot.buffer && !slot.reading && EHeap::GetMainHeap())
            EHeap::GetMainHeap()->Free(slot.buffer);
    for (EAudioStreamLayer*& layer : sStreamLayers)
        if (layer == this)
            layer = nullptr;
    mId = 0;
    for (EAudioStreamLayer*& layer : sStreamLayers)
        if (!layer) {
            layer = this;
            // A fresh number on each Create: completions of work begun before it carry the old
            // number and are dropped.
            mId = sNextStreamLayerId++;
            break;
        }
    for (Slot& slot : mSlots) {
        slot = Slot();
        // A slot without a voice can still be taken, since TakeSlot asks only for the buffer and
        // the ring; Update ends such a stream once it counts as playing.
        slot.voice = AXAcquireVoice(kVoicePriority, &VoiceDropped, this);
        if (slot.voice)
            MIXInitChannel(slot.voice, 0, 0, kStreamSilence, kStreamSilence, slot.pan, 127, 0);
        const u32 aram = EAramHeap::Alloc(kBufferBytes);
        // A failed allocation becomes 0, which TakeSlot reads as no ring.
        slot.aram = aram == 0xFFFFFFFFu ? 0 : aram;
        EHeap* heap = EHeap::GetMainHeap();
        // Disc reads need a destination aligned to 32 bytes.
        slot.buffer = heap ? static_cast<u8*>(heap->AllocAligned(kSlotBlockBytes, 32)) : nullptr;
        if (slot.buffer) {
            std::memset(slot.buffer, 0, kSlotBlockBytes);
            slot.file = new (slot.buffer + kFileRecordOffset) DVDFileInfo();
        }
    }
}

void EAudioStreamLayer::Destroy()
{
    StreamGuard guard;
    for (Slot& slot : mSlots) {
        if (slot.voice) {
            // The voice is stopped first, then its mixer channel goes, and the voice itself last,
            // as the channel belongs to it.
            AXSetVoiceState(slot.voice, AX_PB_STATE_STOP);
            MIXReleaseChannel(slot.voice);
            AXFreeVoice(slot.voice);
        }
        if (slot.fileOpen)
            DVDClose(slot.file);
        // A read in flight still lands in the block: it stays, and its completion finds no layer.
        if (slot.buffer && !slot.reading && EHeap::GetMainHeap())
            EHeap::GetMainHeap()->Free(slot.buffer);
        slot = Slot();
    }
    for (EAudioStreamLayer*& layer : sStreamLayers)
        if (layer == this)
            layer = nullptr;
    mId = 0;
}

// AX calls this when it takes the voice away for another request. Only the pointer is cleared; the
// slot keeps its state, and Update later stops a playing one.
void EAudioStreamLayer::VoiceDropped(AXVPB* voice)
{
    auto* layer = static_cast<EAudioStreamLayer*>(voice->userContext);
    if (!layer)
        return;
    for (Slot& slot : layer->mSlots)
        if (slot.voice == voice) {
            MIXReleaseChannel(voice);
            slot.voice = nullptr;
        }
}

// ---- Slots -------------------------------------------------------------------------------------------

EAudioStreamLayer::Slot* EAudioStreamLayer::Find(s32 handle)
{
    // -1 is what free slots and failed starts hold, so it must not match anything.
    if (handle == -1)
        return nullptr;
    for (Slot& slot : mSlots)
        if (slot.state != kFree && slot.handle == handle)
            return &slot;
    return nullptr;
}

const EAudioStreamLayer::Slot* EAudioStreamLayer::Find(s32 handle) const
{
    return const_cast<EAudioStreamLayer*>(this)->Find(handle);
}

EAudioStreamLayer::Slot* EAudioStreamLayer::TakeSlot(Slot* except)
{
    if (mId == 0)
        return nullptr;
    for (Slot& slot : mSlots) {
        if (&slot == except || slot.state != kFree || !slot.buffer || !slot.aram)
            continue;
        s32 handle;
        // Skips -1 and handles still in use, so a counter that comes round again cannot give two
        // live slots the same handle.
        do {
            handle = mNextHandle++;
        } while (handle == -1 || Find(handle));
        slot.handle = handle;
        // Reserves the slot before anything is loaded, so the next TakeSlot passes it by.
        slot.state = kTaken;
        slot.link = -1;
        return &slot;
    }
    return nullptr;
}

void EAudioStreamLayer::FreeSlot(Slot& slot)
{
    // The partner's link goes too, or it would later test and program a slot that may hold another
    // stream.
    if (slot.link >= 0)
        mSlots[slot.link].link = -1;
    // Voice, ring and buffer stay with the slot for the next stream.
    slot.state = kFree;
    slot.handle = -1;
    slot.link = -1;
    slot.stopping = false;
    slot.stopRequested = false;
    slot.paused = false;
}

// The meeting point of a pair: the first channel to reach a state gets false, the second gets true
// and acts for both. A slot without a partner answers for itself.
bool EAudioStreamLayer::LinkedAllIn(const Slot& slot, u32 state) const
{
    return slot.state == state && (slot.link < 0 || mSlots[slot.link].state == state);
}

// On false the file is closed but the slot is still taken; the caller has to free it.
bool EAudioStreamLayer::Begin(Slot& slot, const EStreamRecord& record, u32 volume, u32 pan, const char* archive)
{
    slot.header = record.header;
    slot.dataOffset = record.dataOffset;
    slot.sampleRate = record.sampleRate;
    slot.loop = (record.flags & kLoopFlag) != 0;
    slot.endGrace = true;
    slot.stopping = false;
    slot.stopRequested = false;
    slot.paused = false;
    slot.volume = u8(StreamMin(volume, 127));
    slot.pan = u8(StreamMin(pan, 127));
    // The first half is being read now, so the first refill goes to the upper half.
    slot.toggle = 1;
    // Counted as a full half even when the channel is shorter; ReadNextHalf allows for that.
    slot.bytesRead = kHalfBytes;
    // Disc reads take lengths in multiples of 32, so 100 bytes would count as 96.
    slot.total = record.channelBytes & ~31u;
    *slot.file = DVDFileInfo();
    if (!DVDOpen(archive, slot.file))
        return false;
    slot.fileOpen = true;
    slot.file->cb.userData = reinterpret_cast<void*>(uintptr_t(Token(slot)));
    // A channel of 9,984 bytes reads just those and the other 31,168 bytes of the half are zeroed,
    // so nothing of an earlier stream is heard.
    const u32 first = StreamMin(slot.total, kHalfBytes);
    std::memset(slot.buffer + first, 0, kHalfBytes - first);
    // Both are set before the read is issued: ReadDone drops a completion unless reading is set,
    // and OnReadDone goes on to Program only from kLoading.
    slot.state = kLoading;
    slot.reading = true;
    if (!DVDReadAsync(slot.file, slot.buffer, s32(first), s32(slot.dataOffset), &ReadDone)) {
        slot.reading = false;
        DVDClose(slot.file);
        slot.fileOpen = false;
        return false;
    }
    return true;
}

s32 EAudioStreamLayer::StartMono(EStreamRecord* record, u32 volume, u32 pan)
{
    if (!record)
        return -1;
    StreamGuard guard;
    Slot* slot = TakeSlot(nullptr);
    if (slot && !Begin(*slot, *record, volume, pan, kArchive)) {
        FreeSlot(*slot);
        slot = nullptr;
    }
    // A failed start overwrites the record's earlier handle with -1.
    record->handle = slot ? slot->handle : -1;
    return record->handle;
}

void EAudioStreamLayer::StartStereo(EStreamRecord* left, EStreamRecord* right, u32 volume, s32 handles[2])
{
    handles[0] = handles[1] = -1;
    if (!left || !right)
        return;
    StreamGuard guard;
    Slot* a = TakeSlot(nullptr);
    Slot* b = a ? TakeSlot(a) : nullptr;
    // Both slots or none: a single free one is given back.
    if (!b) {
        if (a)
            FreeSlot(*a);
        return;
    }
    // Linked before either read begins, so that each completion sees the partner and waits for it.
    a->link = s32(b - mSlots);
    b->link = s32(a - mSlots);
    // Both channels open the archive by its full path, as the mono start does.
    const bool begun = Begin(*a, *left, volume, 0, kArchive) && Begin(*b, *right, volume, 127, kArchive);
    if (!begun) {
        // If the left channel is already reading when the right fails, its slot cannot be freed
        // yet: StopSlot marks it and OnReadDone frees it. The right one is freed here.
        for (Slot* s : {a, b}) {
            if (s->state == kFree)
                continue;
            StopSlot(*s);
            if (s->state != kFree && !s->reading)
                FreeSlot(*s);
        }
        return;
    }
    left->handle = handles[0] = a->handle;
    right->handle = handles[1] = b->handle;
}

// ---- The disc and ARAM -------------------------------------------------------------------------------

void EAudioStreamLayer::ReadDone(s32 result, DVDFileInfo* file)
{
    StreamGuard guard;
    Slot* slot = nullptr;
    EAudioStreamLayer* layer = file ? LayerOf(u32(reinterpret_cast<uintptr_t>(file->cb.userData)), &slot) : nullptr;
    // Counts only if the record is still the slot's own and the slot is waiting for a read.
    if (layer && slot->file == file && slot->reading)
        layer->OnReadDone(*slot, result);
}

void EAudioStreamLayer::OnReadDone(Slot& slot, s32 result)
{
    slot.reading = false;
    // The stop that StopSlot had to put off is finished here, and the data just read is dropped.
    if (slot.stopRequested) {
        DVDClose(slot.file);
        slot.fileOpen = false;
        FreeSlot(slot);
        return;
    }
    // ReadNextHalf also comes this way with -1 when a read could not be issued.
    if (result < 0 || DVDGetCommandBlockStatus(&slot.file->cb) != DVD_STATE_END) {
        // The voice loops by itself, so it must be stopped before the slot is freed or it would go
        // on repeating the ring.
        if (slot.state == kPlaying && slot.voice) {
            MIXMute(slot.voice);
            AXSetVoiceState(slot.voice, AX_PB_STATE_STOP);
        }
        DVDClose(slot.file);
        slot.fileOpen = false;
        FreeSlot(slot);
        return;
    }
    if (slot.state == kPlaying) {
        // The toggle has already moved on: the half just filled is the other one.
        const u32 offset = slot.toggle == 0 ? kHalfBytes : 0;
        // After filling the upper half the toggle is 0, which picks offset 41152 again. No
        // callback is given, as no state waits for this copy.
        EAramHeap::WriteAsync(slot.buffer + offset, slot.aram + offset, kHalfBytes, nullptr, 0);
        return;
    }
    if (slot.state != kLoading)
        return;
    slot.state = kLoadedWaiting;
    // The channel that finishes loading last programs both.
    if (!LinkedAllIn(slot, kLoadedWaiting))
        return;
    if (slot.link >= 0)
        Program(mSlots[slot.link]);
    Program(slot);
}

void EAudioStreamLayer::Program(Slot& slot)
{
    slot.paused = false;
    // Two nibbles past the middle, so the first Update sees a smaller position, takes it for a
    // wrap and asks for the upper half at once. With the ring at 4096, the voice starts at 8194
    // and last is 90498.
    slot.last = slot.aram * 2 + 2 + kBufferBytes;
    if (AXVPB* voice = slot.voice) {
        MIXSetFader(voice, kStreamSilence);
        MIXSetPan(voice, slot.pan);
        AXPBADDR addr;
        addr.loopFlag = 1;
        addr.format = 0;
        // ADPCM addresses count nibbles, two to a byte; the extra 2 skips the header byte of the
        // first frame.
        addr.currentAddress = slot.aram * 2 + 2;
        addr.loopAddress = addr.currentAddress;
        // The end address is the last nibble itself: for a ring at 4096, 86400 * 2 - 1 = 172799.
        addr.endAddress = (slot.aram + kBufferBytes) * 2 - 1;
        AXPBADPCM adpcm;
        for (u32 i = 0; i < 16; ++i)
            adpcm.coefficients[i] = slot.header.coefficients[i];
        adpcm.gain = slot.header.gain;
        adpcm.predScale = slot.header.predScale;
        adpcm.history1 = slot.header.history1;
        adpcm.history2 = slot.header.history2;
        const u32 ratio = EAudioVoiceLayer::RatioFor(slot.sampleRate);
        // The ratio is split into its upper and lower 16 bits: 0x00018000 becomes 1 and 0x8000.
        const AXPBSRC src = {u16(ratio >> 16), u16(ratio), 0, {0, 0, 0, 0}};
        // A stream voice carries its decoder history over the loop point, as the data after the
        // wrap continues the data before it.
        AXSetVoiceType(voice, AX_PB_TYPE_STREAM);
        AXSetVoiceAddr(voice, &addr);
        AXSetVoiceAdpcm(voice, &adpcm);
        AXSetVoiceSrcType(voice, AX_SRC_TYPE_4TAP_16K);
        AXSetVoiceSrc(voice, &src);
    }
    // Last: with every ARAM slot busy the copy is made at once and its callback runs before this returns.
    EAramHeap::WriteAsync(slot.buffer, slot.aram, kHalfBytes, &CopyDone, Token(slot));
}

void EAudioStreamLayer::CopyDone(u32 token)
{
    StreamGuard guard;
    Slot* slot = nullptr;
    if (EAudioStreamLayer* layer = LayerOf(token, &slot))
        layer->OnFirstHalfCopied(*slot);
}

void EAudioStreamLayer::OnFirstHalfCopied(Slot& slot)
{
    // A slot stopped meanwhile is free already (or stopping): nothing starts.
    if (slot.state != kLoadedWaiting || slot.stopping)
        return;
    slot.state = kCopiedWaiting;
    // Neither voice runs until both rings hold their first half, so the pair starts together.
    if (!LinkedAllIn(slot, kCopiedWaiting))
        return;
    Slot* pair[2] = {slot.link >= 0 ? &mSlots[slot.link] : nullptr, &slot};
    for (Slot* s : pair) {
        if (!s)
            continue;
        // Set even for a paused slot, because Resume only runs the voice of a playing one.
        s->state = kPlaying;
        // Both channels of a pair take their fader from the volume byte (the partner would otherwise stay
        // at the silence its programming gave it).
        if (!s->paused && s->voice) {
            // Takes back the silence that Stop put on the input; Program resets only the fader.
            MIXSetInput(s->voice, 0);
            ApplyVolume(*s);
            AXSetVoiceState(s->voice, AX_PB_STATE_RUN);
        }
    }
}

// ---- Per frame ---------------------------------------------------------------------------------------

void EAudioStreamLayer::Update()
{
    StreamGuard guard;
    const u32 half = kBufferSamples / 2;
    for (Slot& slot : mSlots) {
        // During a pause or a read, last stays untouched, so a boundary crossed meanwhile is still
        // noticed afterwards.
        const bool playing = slot.state == kPlaying && !slot.paused && !slot.reading;
        if (!slot.stopping && !playing)
            continue;
        // Tested ahead of playing, so that a slot that is paused or still loading can be stopped
        // too.
        if (slot.stopping) {
            StopSlot(slot);
            continue;
        }
        if (!slot.voice) {
            // The voice library took the voice: nothing moves any more, so nothing would ever end the stream.
            StopSlot(slot);
            continue;
        }
        const u32 p = AXGetVoiceCurrentAddr(slot.voice);
        // Half the ring in nibbles is the same number as the whole ring in bytes: for a ring at
        // 4096, 8192 + 82304 = 90496.
        const u32 middle = slot.aram * 2 + kBufferBytes;
        // With that ring, going from 172000 to 9000 is a wrap and from 90000 to 90600 a crossing.
        // The two cannot both hold, since a crossing means the position grew.
        const u32 wrapped = p < slot.last ? half : 0;
        const u32 crossed = (p >= middle && slot.last < middle) ? half : 0;
        slot.last = p;
        if (wrapped + crossed >= half)
            ReadNextHalf(slot);
    }
}

void EAudioStreamLayer::ReadNextHalf(Slot& slot)
{
    const u32 offset = slot.toggle ? kHalfBytes : 0;
    u8* half = slot.buffer + offset;
    // A channel shorter than the first half has "read" more than it holds: what remains is then 0.
    const u32 remaining = slot.total > slot.bytesRead ? slot.total - slot.bytesRead : 0;
    // A channel of 100,000 bytes reads 41152, 41152 and then 17696, with 23456 zeros behind the
    // last part.
    const u32 n = StreamMin(kHalfBytes, remaining);
    std::memset(half + n, 0, kHalfBytes - n);
    // Flipped before the read is issued, because OnReadDone works out the filled half from the new
    // value.
    slot.toggle ^= 1;
    if (n > 0) {
        const u32 at = slot.dataOffset + slot.bytesRead;
        slot.bytesRead += n;
        slot.reading = true;
        if (!DVDReadAsync(slot.file, half, s32(n), s32(at), &ReadDone)) {
            slot.reading = false;
            // Takes the same path as a failed read: voice stopped, file closed, slot freed.
            OnReadDone(slot, -1);
        }
        return;
    }
    // No data left: the zeroed half goes straight to the ring without a disc read.
    EAramHeap::WriteAsync(half, slot.aram + offset, kHalfBytes, nullptr, 0);
    if (slot.loop) {
        slot.bytesRead = 0;   // the half after this silent one starts the entry again
    } else if (slot.endGrace) {
        slot.endGrace = false;   // what is buffered plays out
    } else {
        // The second empty half: the voice has by now left the half with the last data.
        StopSlot(slot);
    }
}

void EAudioStreamLayer::StopSlot(Slot& slot)
{
    if (slot.state == kFree || slot.stopRequested)
        return;
    if (slot.voice) {
        MIXSetFader(slot.voice, kStreamSilence);
        AXSetVoiceState(slot.voice, AX_PB_STATE_STOP);
    }
    // The disc is still writing into the buffer, so the file and the slot are kept until
    // OnReadDone. The voice is already silent.
    if (slot.reading) {
        slot.stopRequested = true;
        return;
    }
    if (slot.fileOpen) {
        DVDClose(slot.file);
        slot.fileOpen = false;
    }
    FreeSlot(slot);
}

// ---- Control -----------------------------------------------------------------------------------------

void EAudioStreamLayer::ApplyVolume(Slot& slot)
{
    if (slot.voice)
        MIXSetFader(slot.voice, EAudioVoiceLayer::VolumeToFader(slot.volume));
}

void EAudioStreamLayer::Pause(s32 handle)
{
    StreamGuard guard;
    Slot* slot = Find(handle);
    if (!slot)
        return;
    // Unlike Stop, this reaches only the slot of this handle, not its partner.
    slot->paused = true;
    if (slot->voice) {
        AXSetVoiceState(slot->voice, AX_PB_STATE_STOP);
        MIXSetFader(slot->voice, kStreamSilence);
    }
}

void EAudioStreamLayer::Resume(s32 handle)
{
    StreamGuard guard;
    Slot* slot = Find(handle);
    if (!slot)
        return;
    slot->paused = false;
    // A slot still loading starts once its first half is in ARAM; a stopping one stays silent.
    if (slot->state == kPlaying && !slot->stopping && slot->voice) {
        // Pause left the fader at silence, so it is restored before the voice runs.
        ApplyVolume(*slot);
        AXSetVoiceState(slot->voice, AX_PB_STATE_RUN);
    }
}

bool EAudioStreamLayer::Stop(s32 handle)
{
    StreamGuard guard;
    Slot* slot = Find(handle);
    if (!slot)
        return false;
    // Stopping either handle stops the pair.
    Slot* pair[2] = {slot, slot->link >= 0 ? &mSlots[slot->link] : nullptr};
    for (Slot* s : pair) {
        if (!s || s->state == kFree)
            continue;
        // Only marks the slot; the next Update does the real stop, and until then the handle is
        // still found.
        s->stopping = true;
        if (s->voice) {
            MIXSetFader(s->voice, kStreamSilence);
            MIXSetInput(s->voice, kStreamSilence);
        }
    }
    return true;
}

void EAudioStreamLayer::SetVolume(s32 handle, u32 volume)
{
    StreamGuard guard;
    Slot* slot = Find(handle);
    if (!slot)
        return;
    slot->volume = u8(StreamMin(volume, 127));
    // Otherwise the value is just stored, and OnFirstHalfCopied or Resume applies it. A stopping
    // slot must stay silent.
    if (LinkedAllIn(*slot, kPlaying) && !slot->stopping && !slot->paused)
        ApplyVolume(*slot);
}

void EAudioStreamLayer::SetPan(s32 handle, u32 pan)
{
    StreamGuard guard;
    Slot* slot = Find(handle);
    if (!slot)
        return;
    slot->pan = u8(StreamMin(pan, 127));
    if (slot->voice)
        MIXSetPan(slot->voice, slot->pan);
}

bool EAudioStreamLayer::IsBusy(s32 handle) const { return Find(handle) != nullptr; }

// A slot whose stop still waits for a read counts as busy.
bool EAudioStreamLayer::AnyBusy() const
{
    for (const Slot& slot : mSlots)
        if (slot.state != kFree)
            return true;
    return false;
}

u32 EAudioStreamLayer::State(s32 handle) const
{
    const Slot* slot = Find(handle);
    return slot ? slot->state : kFree;
}

bool EAudioStreamLayer::IsPaused(s32 handle) const
{
    const Slot* slot = Find(handle);
    return slot && slot->paused;
}

u8 EAudioStreamLayer::VolumeOf(s32 handle) const
{
    const Slot* slot = Find(handle);
    // 0 stands for an unknown handle as well as for a volume of 0.
    return slot ? slot->volume : 0;
}

u8 EAudioStreamLayer::PanOf(s32 handle) const
{
    const Slot* slot = Find(handle);
    return slot ? slot->pan : 0;
}

AXVPB* EAudioStreamLayer::Voice(s32 handle) const
{
    const Slot* slot = Find(handle);
    return slot ? slot->voice : nullptr;
}

// Takes a slot index, not a handle; 0 also means the slot has no ring.
u32 EAudioStreamLayer::AramStart(u32 slot) const { return slot < kSlots ? mSlots[slot].aram : 0; }

u32 EAudioStreamLayer::BytesRead(s32 handle) const
{
    const Slot* slot = Find(handle);
    // Starts at 41152 even for a shorter channel, and goes back to 0 when a looping stream starts
    // over.
    return slot ? slot->bytesRead : 0;
}
