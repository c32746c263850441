// Look-ups in tables sorted ascending by a key: the id-sorted tables of the object data (slot tables, entry
// tables, interaction and constant tables) and lists of objects by id.
//
// The search halves the range, compares the key with the middle entry's key, and ends with a one-entry range
// that it compares once more: one comparison a halving and one at the end, whatever the key. An empty range
// finds nothing. Among equal keys it finds the last. Pure functions of their arguments.
#pragma once

#include "base/e_types.h"

// The index of the entry whose key equals `key` among `count` entries sorted ascending, where `keyAt(i)` is
// the key of entry i; -1 when there is none.
template <typename Key, typename KeyAt>
s64 FindSortedIndex(u64 count, const Key& key, KeyAt keyAt)
{
    if (count == 0)
        return -1;
    u64 low = 0, high = count;
    while (high - low > 1) {
        const u64 middle = low + (high - low) / 2;
        if (key < keyAt(middle))
            high = middle;
        else
            low = middle;
    }
    return keyAt(low) == key ? s64(low) : -1;
}

// The entry of [begin, end) whose key (`keyOf(entry)`) equals `key`, or null.
template <typename Entry, typename Key, typename KeyOf>
Entry* FindSorted(Entry* begin, Entry* end, const Key& key, KeyOf keyOf)
{
    if (!begin || !end || end <= begin)
        return nullptr;
    const s64 at = FindSortedIndex(u64(end - begin), key, [&](u64 index) { return keyOf(begin[index]); });
    return at < 0 ? nullptr : begin + at;
}
