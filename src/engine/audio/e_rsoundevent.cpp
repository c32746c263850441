#include "audio/e_rsoundevent.h"

#include "io/e_payloadreader.h"
#include "io/e_resourceheader.h"
#include "io/e_stream.h"
#include "resource/e_resourcesets.h"

E_STORABLE_DEFINE(ERSoundEvent, EResource, 1)
E_STORABLE_DEFINE(ERSoundTrackData, EResource, 1)

EResourceSet* ESoundEventSetOf() { return &gSoundEventSet; }

// ---- ERSoundEvent --------------------------------------------------------------------------------------

void* ERSoundEvent::operator new(size_t size) noexcept { return gSoundEventSet.Alloc(u32(size), 8); }

void ERSoundEvent::operator delete(void* block) noexcept { gSoundEventSet.Free(block); }

ERSoundEvent::EntryList& ERSoundEvent::EntryList::operator=(const EntryList& other)
{
    if (this != &other && entries.Resize(other.entries.Count()))
        for (u32 i = 0; i < other.entries.Count(); ++i)
            entries[i] = other.entries[i];
    return *this;
}

// The fields a payload with script flag 0 does not reach stay 0.
ERSoundEvent::ERSoundEvent() : eventNumber(0), settingsA{}, settingsB(0), settingsC{}, soundtrack(nullptr) {}

ERSoundEvent::~ERSoundEvent()
{
    ReleaseSoundtrack();
    lists.DestroyAll();
}

void ERSoundEvent::InstallReaders()
{
    gSoundEventSet.SetReader(&EReadPayloadKind<ERSoundEvent>);
    gSoundTrackDataSet.SetReader(&EReadPayloadKind<ERSoundTrackData>);
}

void ERSoundEvent::ReleaseSoundtrack()
{
    if (soundtrack) {
        soundtrack->Release();
        soundtrack = nullptr;
    }
}

void ERSoundEvent::Reload(EStream* stream)
{
    if (stream)
        ReadPayload(stream);
}

bool ERSoundEvent::ReadPayload(EStream* stream)
{
    if (!stream)
        return false;
    EResourceHeader header;
    if (!header.Read(*stream, ESignature("SEVT"), 1, 1))
        return false;
    SetSize(header.mPayloadSize);
    EPayloadReader in(*stream, header.mPayloadSize);

    u8 scriptFlag = 0;
    if (!in.U8(eventNumber) || !in.U8(scriptFlag))
        return false;
    if (scriptFlag == 0)
        return true;
    u8 skipped;
    if (!in.Bytes(settingsA, 3) || !in.U8(skipped) || !in.BE16(settingsB) || !in.Bytes(settingsC, 7))
        return false;

    // Every list takes at least its 4-byte count, every entry 8 bytes: a count that cannot fit in what is
    // left of the payload is refused before anything is sized by it.
    u32 listCount = 0;
    if (!in.BE32(listCount) || !in.Fits(listCount, 4) || !lists.Resize(listCount))
        return false;
    for (u32 i = 0; i < listCount; ++i) {
        u32 entryCount = 0;
        if (!in.BE32(entryCount) || !in.Fits(entryCount, 8) || !lists[i].entries.Resize(entryCount))
            return false;
        if (entryCount && !in.Bytes(lists[i].entries.Data(), entryCount * 8))
            return false;
    }

    u32 soundtrackId = 0;
    if (!in.BE32(soundtrackId))
        return false;
    // A reload replaces the soundtrack: the reference to the old one goes back.
    ReleaseSoundtrack();
    EResource* track = gSoundTrackDataSet.GetAndWait(soundtrackId);
    soundtrack = EStorableCast<ERSoundTrackData>(track);
    if (track && !soundtrack)
        track->Release();   // not a soundtrack
    return true;
}

// ---- ERSoundTrackData ----------------------------------------------------------------------------------

u8 ERSoundTrackData::RemapOperand(u8 operand)
{
    if (operand == 50)
        return 11;
    if (operand == 55)
        return 6;
    return operand;
}

u32 ERSoundTrackData::RemapInstruction(u32 word)
{
    // How many operand bytes, from the first, name sound channels that are renumbered.
    int operands = 0;
    switch (s8(word >> 24)) {
    case 4: case 5: case 9: case 14: case 39: case 51: case 68: case 69:
    case 83: case 84: case 85: case 86: case 87: case 88:
        operands = 1;
        break;
    case 6: case 16: case 17: case 18: case 19: case 20: case 75: case 77: case 89:
        operands = 2;
        break;
    case 24: case 72:
        operands = 3;
        break;
    default:
        break;
    }
    for (int i = 1; i <= operands; ++i) {
        const int shift = 24 - 8 * i;
        const u8 operand = RemapOperand(u8(word >> shift));
        word = (word & ~(0xFFu << shift)) | (u32(operand) << shift);
    }
    return word;
}

bool ERSoundTrackData::ReadPayload(EStream* stream)
{
    if (!stream)
        return false;
    EResourceHeader header;
    if (!header.Read(*stream, ESignature("STRD"), 1, 1))
        return false;
    SetSize(header.mPayloadSize);
    EPayloadReader in(*stream, header.mPayloadSize);
    // Only whole words are read: a payload that is not a multiple of 4 leaves its last bytes unread
    // (reading all of them would write past the words).
    const u32 count = in.Left() / 4;
    if (header.mPayloadSize / 4 > count || !words.Resize(count))
        return false;
    for (u32 i = 0; i < count; ++i) {
        u32 word = 0;
        if (!in.BE32(word))
            return false;
        words[i] = RemapInstruction(word);
    }
    return true;
}
