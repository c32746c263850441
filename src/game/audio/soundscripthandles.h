// Script values that name a sound list or a patch entry of a sound event.
//
// Sound scripts copy, compare and pass sound lists and patch entries in their 32-bit registers like any other
// value. A register never holds an address: it holds a handle that names the list (and the entry) by index
// within the event the script runs for, and every use checks the handle against that event first, so a value
// a script made up names nothing.
//
// A handle has bit 31 set (read as signed it is negative, never 0); bit 30 tells an entry (1) from a list (0);
// bits 29..16 hold the list's index and bits 15..0 the entry's index (0 in a list handle). 0 is none.
#pragma once

#include "audio/e_rsoundevent.h"

namespace SoundScriptHandles {

constexpr u32 kNone = 0;
constexpr u32 kMaxLists = 1u << 14;     // lists a handle can name
constexpr u32 kMaxEntries = 1u << 16;   // entries of one list a handle can name

// The handle of list `list` of the event, or none when the event has no such list or it cannot be named.
u32 ForList(const ERSoundEvent& event, u32 list);
// The handle of entry `entry` of list `list`, or none when there is no such entry or it cannot be named.
u32 ForEntry(const ERSoundEvent& event, u32 list, u32 entry);

bool IsList(u32 value);                 // shaped as a list handle (not yet checked against an event)
bool IsEntry(u32 value);                // shaped as an entry handle (not yet checked against an event)
u32  ListIndex(u32 handle);             // the list a list or entry handle names
u32  EntryIndex(u32 handle);            // the entry an entry handle names

// The list a list handle names in the event; null for none, for an entry handle and for a list the event
// does not have.
const ERSoundEvent::EntryList* ListOf(const ERSoundEvent& event, u32 handle);
// The entry an entry handle names in the event; null for none, for a list handle and for an entry the event
// does not have.
const ERSoundEvent::Entry* EntryOf(const ERSoundEvent& event, u32 handle);

// A patch entry's two stored words (big-endian): the stream id, then the sample id (0: play the stream).
u32 StreamIdOf(const ERSoundEvent::Entry& entry);
u32 SampleIdOf(const ERSoundEvent::Entry& entry);

}   // namespace SoundScriptHandles
