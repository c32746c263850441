// The events of an animation as the characters and the object models read them, and which of them fall
// into a window of animation time.
//
// An animation's markers (engine anim/e_ranim.h) are its events: the marker's time in milliseconds, its
// second word as the event type, its name as the event's text (a name, or a number written out). A sound
// event (type 5) fires 150 ms before its time, never before 0, so that the sound has started when the
// motion it belongs to is seen.
//
// A window of `count` units starting at `from` (a negative count reaches to the end of the animation):
//   forwards  the events are visited in table order; one fires when from <= t and t < from + count;
//   backwards the animation runs from its end (length L): the events are visited in reverse table order,
//             and one fires when t <= L - from and t > L - from - count.
// A person's animation controller fires both ways; an object model's animation only forwards. The visit
// sees each event that fires with the time it fired at. Nothing here reads outside the marker table.
#pragma once

#include "anim/e_pooledarray.h"
#include "base/e_types.h"

namespace AnimEventWindow {

constexpr s32 kTypeSound = 5;
constexpr s64 kSoundLeadMs = 150;

// The time at which a marker fires: its own, less the sound lead for a sound event, never below 0.
inline s64 FireTime(const EPooledRecord& marker)
{
    const s64 time = s64(marker.time);
    if (s32(marker.word) != kTypeSound)
        return time;
    return time > kSoundLeadMs ? time - kSoundLeadMs : 0;
}

// Whether an event at fire time t falls into the window.
inline bool InWindow(s64 t, s64 from, s64 count, bool backwards, s64 length)
{
    if (!backwards)
        return from <= t && (count < 0 || t < from + count);
    return t <= length - from && (count < 0 || t > length - from - count);
}

// Calls visit(marker, t) for each marker in the window, in the window's order.
template <class Visit>
void ForEach(const PooledArray& markers, s32 from, s32 count, bool backwards, s32 length, Visit&& visit)
{
    const u32 n = markers.Count();
    for (u32 k = 0; k < n; ++k) {
        const EPooledRecord& marker = markers[backwards ? n - 1 - k : k];
        const s64 t = FireTime(marker);
        if (InWindow(t, from, count, backwards, length))
            visit(marker, t);
    }
}

// The marker's text: its name, or "" when it has none.
inline const char* Text(const EPooledRecord& marker) { return marker.name.CStr() ? marker.name.CStr() : ""; }

} // namespace AnimEventWindow
