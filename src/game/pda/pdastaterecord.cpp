// The handheld's per-player save record (see pdastaterecord.h).
#include "pda/pdastaterecord.h"

#include <cstring>

#include "base/e_endian.h"
#include "memory/e_heap.h"
#include "pda/pdalists.h"
#include "ui/base/uidb.h"

namespace PDAStateRecord {
namespace {

// Carries the handheld's state between its live owners (UI variables and PdaLists) and the save's
// fixed-size entries. On saving, WriteChunk fills a temporary buffer, from live state through Sync
// for entry 0 and from the kept read buffer for the others, and OnChunkDone frees it. On loading,
// ReadChunk only stores the bytes; nothing reaches the players until ApplyLoaded runs Sync over
// the first buffer. Init must come first, since without the read buffers loaded bytes are dropped.
u8* sReadBuffers[kEntryCount] = {};
u8* sWriteBuffer = nullptr;

const char* const kRingtoneNames[PdaLists::kPlayers] = {"P1RingtoneSample", "P2RingtoneSample"};
const char* const kSkinNames[PdaLists::kPlayers]     = {"PDA_skin", "PDA_skinP2"};

// The entry 0..3 of a tag of the row; kEntryCount for any other tag.
u32 EntryOf(u32 tag)
{
    // 'Uix3' is 0x55697833, two above the first tag, so it gives entry 2; 'Uix5' gives a
    // difference of 4 and is turned away.
    return tag >= kFirstTag && tag - kFirstTag < kEntryCount ? tag - kFirstTag : kEntryCount;
}

void* Allocate(u32 bytes)
{
    EHeap* heap = EHeap::GetMainHeap();
    return heap ? heap->Alloc(bytes, 0) : nullptr;
}

void Release(u8*& buffer)
{
    if (buffer)
        if (EHeap* heap = EHeap::GetMainHeap())
            heap->Free(buffer);
    // Cleared through the reference, so a second call on the same buffer does nothing.
    buffer = nullptr;
}

// One field of the record: stored from `value`, or loaded into it (the default under reset, the record not
// read).
void SyncWord(u8* word, s32 mode, s32 reset, u32& value, u32 defaultValue)
{
    if (mode == kStore)
        ELE::Write32(word, value);
    else
        value = reset ? defaultValue : ELE::Read32(word);
}

// No offset is added to a null record: a reset load passes null on to SyncWord, which then takes
// the default without reading the word.
u8* WordAt(u8* record, u32 offset) { return record ? record + offset : nullptr; }

} // namespace

void Init()
{
    for (u8*& buffer : sReadBuffers) {
        Release(buffer);
        buffer = static_cast<u8*>(Allocate(kRecordSize));
        if (buffer)
            std::memset(buffer, 0, kRecordSize);
    }
}

void WriteChunk(u32 tag, NghUserDataInfo& out)
{
    // Cleared first, so an unknown tag or a failed allocation hands back size 0 and no data.
    out = NghUserDataInfo{0, nullptr};
    const u32 entry = EntryOf(tag);
    if (entry == kEntryCount)
        return;
    Release(sWriteBuffer);
    sWriteBuffer = static_cast<u8*>(Allocate(kRecordSize));
    if (!sWriteBuffer)
        return;
    // Sync fills only the first 144 bytes, and an entry without a read buffer fills none, so the
    // rest has to be zeroed here.
    std::memset(sWriteBuffer, 0, kRecordSize);
    if (entry == 0)
        Sync(0, sWriteBuffer, kStore, 0);
    else if (sReadBuffers[entry])
        std::memcpy(sWriteBuffer, sReadBuffers[entry], kRecordSize);
    out = NghUserDataInfo{kRecordSize, sWriteBuffer};
}

void ReadChunk(u32 tag, NghUserDataInfo& in)
{
    const u32 entry = EntryOf(tag);
    if (entry == kEntryCount || !sReadBuffers[entry] || !in.data)
        return;
    // What was read may be any size: never more than the buffer takes.
    std::memcpy(sReadBuffers[entry], in.data, in.size < kRecordSize ? in.size : kRecordSize);
}

void OnChunkDone(u32, NghUserDataInfo& info)
{
    Release(sWriteBuffer);
    info = NghUserDataInfo{0, nullptr};
}

void ApplyLoaded()
{
    if (!sReadBuffers[0])
        return;
    Sync(0, sReadBuffers[0], kLoad, 0);
    Sync(1, sReadBuffers[0], kLoad, 0);
}

void Sync(s32 player, u8* record, s32 mode, s32 reset)
{
    // A reset load reads nothing, so it needs no record.
    const bool resetLoad = mode != kStore && reset;
    if ((!record && !resetLoad) || player < 0 || player >= PdaLists::kPlayers)
        return;
    u32 ringtone = u32(UIDB::GetInt(kRingtoneNames[player]));
    SyncWord(WordAt(record, kRingtoneOffset), mode, reset, ringtone, u32(kDefaultRingtone));
    u32 skin = u32(UIDB::GetInt(kSkinNames[player]));
    SyncWord(WordAt(record, kSkinOffset), mode, reset, skin, 0);
    if (mode != kStore) {
        UIDB::SetInt(kRingtoneNames[player], s32(ringtone));
        UIDB::SetInt(kSkinNames[player], s32(skin));
    }
    // Slot 19 sits at 8 + 4 * 19 = 84 and ends at 88, just where the first-use words begin; the
    // last of those ends at 144. Changing either count moves the saved layout.
    for (s32 slot = 0; slot < PdaLists::kMessageSlots; ++slot) {
        u32 entry = PdaLists::GetMessage(player, slot);
        SyncWord(WordAt(record, kMessagesOffset + 4 * u32(slot)), mode, reset, entry, 0);
        if (mode != kStore)
            PdaLists::SetMessage(player, slot, u16(entry));
    }
    for (s32 application = 0; application < PdaLists::kApplications; ++application) {
        u32 seen = PdaLists::GetFirstUseSeen(player, application);
        SyncWord(WordAt(record, kFirstUseOffset + 4 * u32(application)), mode, reset, seen, 0);
        if (mode != kStore)
            PdaLists::SetFirstUseSeen(player, application, u8(seen));
    }
}

NghUserDataHandler Handler() { return NghUserDataHandler{kRowTag, &WriteChunk, &ReadChunk, &OnChunkDone}; }

u8* ReadBuffer(u32 index) { return index < kEntryCount ? sReadBuffers[index] : nullptr; }

} // namespace PDAStateRecord
