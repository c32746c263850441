/*
 * Packs the position of a sound list or patch entry within an event into a 32-bit handle and
 * unpacks it again. ForList and ForEntry give a handle just for positions the event has. ListOf
 * and EntryOf test the shape first and the indices next, then point into the event's own arrays.
 */
#include "audio/soundscripthandles.h"

#include "base/e_endian.h"

namespace SoundScriptHandles {

namespace {
constexpr u32 kHandleBit = 0x80000000u;
constexpr u32 kEntryBit = 0x40000000u;
constexpr u32 kListShift = 16;
constexpr u32 kEntryMask = 0xFFFFu;
constexpr u32 kListMask = 0x3FFFu;
}   // namespace

u32 ForList(const ERSoundEvent& event, u32 list)
{
    // The kMaxLists test keeps the index within its 14 bits: 0x4000 shifted by 16 would set bit 30
    // and read as an entry handle.
    if (list >= event.lists.Count() || list >= kMaxLists)
        return kNone;
    return kHandleBit | (list << kListShift);
}

u32 ForEntry(const ERSoundEvent& event, u32 list, u32 entry)
{
    if (list >= event.lists.Count() || list >= kMaxLists)
        return kNone;
    if (entry >= event.lists[list].entries.Count() || entry >= kMaxEntries)
        return kNone;
    // List 2, entry 5 gives 0xC0020005.
    return kHandleBit | kEntryBit | (list << kListShift) | entry;
}

bool IsList(u32 value)
{
    // The low bits must be zero, so 0x80020005 is neither a list nor an entry handle.
    return (value & (kHandleBit | kEntryBit)) == kHandleBit && (value & kEntryMask) == 0;
}

bool IsEntry(u32 value) { return (value & (kHandleBit | kEntryBit)) == (kHandleBit | kEntryBit); }

u32 ListIndex(u32 handle) { return (handle >> kListShift) & kListMask; }

u32 EntryIndex(u32 handle) { return handle & kEntryMask; }

const ERSoundEvent::EntryList* ListOf(const ERSoundEvent& event, u32 handle)
{
    if (!IsList(handle) || ListIndex(handle) >= event.lists.Count())
        return nullptr;
    return &event.lists[ListIndex(handle)];
}

const ERSoundEvent::Entry* EntryOf(const ERSoundEvent& event, u32 handle)
{
    if (!IsEntry(handle) || ListIndex(handle) >= event.lists.Count())
        return nullptr;
    const ERSoundEvent::EntryList& list = event.lists[ListIndex(handle)];
    if (EntryIndex(handle) >= list.entries.Count())
        return nullptr;
    return &list.entries[EntryIndex(handle)];
}

u32 StreamIdOf(const ERSoundEvent::Entry& entry)
{
    return EBE::Read32(entry.bytes);
}

u32 SampleIdOf(const ERSoundEvent::Entry& entry)
{
    return EBE::Read32(entry.bytes + 4);
}

}   // namespace SoundScriptHandles
