// Streaming a list through the Recon stream, one routine for loading, saving and measuring.
//
// The element count goes as one 32-bit word; a load then grows the list with value-initialised elements or
// shrinks it to the count, and every element is streamed in order with the element's own routine.
//
// A stored count is checked before the list is resized: a load whose count is more than the bytes left
// could hold, at the least size an element takes (`minElementBytes`; an element that streams nothing counts
// as one byte), ends short (the stream's error set, `ReconLimits::FailShort`) and leaves the list as it was.
// Application thread, like the stream.
#pragma once

#include <vector>

#include "base/e_types.h"
#include "simulator/core/recon.h"
#include "simulator/core/reconlimits.h"

// False when a load met a count the stream cannot hold (the stream's error is then set).
template <typename T, typename StreamElement>
bool StreamList(Recon& recon, std::vector<T>& list, u32 minElementBytes, StreamElement streamElement)
{
    u32 count = u32(list.size());
    recon.StreamWords(&count, 1);
    if (recon.GetMode() == Recon::kLoad) {
        const u64 bits = ReconLimits::BitsLeft(recon);
        const u64 most = bits / (8 * u64(minElementBytes ? minElementBytes : 1));
        if (recon.GetError() != 0 || count > most) {
            ReconLimits::FailShort(recon);
            return false;
        }
        list.resize(count);
    }
    for (T& element : list)
        streamElement(recon, element);
    return true;
}
