// The animations set's heap, and the marker list that animations keep in it.
//
// Every block of an animation (the object, its tracks, constants, curve bits, markers and events) comes from
// the heap of the "animations" set, so that purging that set's heap reclaims all of it. `EAnimationSetOf`
// names the set for the set-heap arrays.
//
// `PooledArray` is a growable array {data, count, capacity} of records {u32, u32, name}: an animation's
// timed markers. Its storage comes from the animations set's heap, 8-byte aligned. Resizing keeps the
// first records (their names copied by assignment), destroys the surplus and gives new records empty names;
// a resize that needs storage it cannot get leaves the array as it was and answers false. The names
// themselves are strings on MainHeap. Destroying the array destroys the names and frees the storage.
#pragma once

#include "resource/e_setheaparray.h"
#include "text/e_string.h"

EResourceSet* EAnimationSetOf();   // the "animations" set

struct EPooledRecord {
    u32     time = 0;    // a marker's time, milliseconds
    u32     word = 0;    // a marker's second word, stored for its users
    EString name;
};

class PooledArray : public ESetHeapArray<EPooledRecord, &EAnimationSetOf, 8> {};
