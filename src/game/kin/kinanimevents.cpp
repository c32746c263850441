// The event cursors of the animation controller (see kin/kinanimevents.h).
#include "kin/kinanimevents.h"

#include <cmath>

namespace {

// Whole units of an advance, bounded so that a corrupt speed or frame time cannot overflow the cursor.
s32 WholeUnits(f32 value)
{
    if (!(value > 0.0f))
        return 0;
    return value >= 1.0e8f ? 100000000 : s32(value);
}

} // namespace

void KinEventCursors::StartMain()
{
    mainCursor = 0;
    remainder = 0.0f;
}

void KinEventCursors::Clear()
{
    mainCursor = fxCursor = 0;
    remainder = 0.0f;
}

void KinEventCursors::AdvanceMain(f32 advance, s32 length, bool loops, bool backwards, Fire fire, void* user)
{
    const f32 total = remainder + (std::isfinite(advance) ? advance : 0.0f);
    const s32 n = WholeUnits(total);
    remainder = total - f32(n);
    if (n <= 0)
        return;
    if (fire)
        fire(user, KinEventWindow{mainCursor, n, backwards});
    mainCursor += n;
    if (loops && length > 0 && mainCursor > length) {
        // The advance went past the end: the events from 0 up to the part past the end belong to the next
        // pass. An advance of more than a whole pass fires that pass's events once.
        const s32 past = (mainCursor - length) % length;
        mainCursor = past;
        if (past > 0 && fire)
            fire(user, KinEventWindow{0, past, backwards});
    }
}

void KinEventCursors::AdvanceFx(f32 advance, bool backwards, Fire fire, void* user)
{
    const s32 n = WholeUnits(advance);
    if (n <= 0)
        return;
    if (fire)
        fire(user, KinEventWindow{fxCursor, n, backwards});
    fxCursor += n;
}
