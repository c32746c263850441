// The extra-state object of a neighbour record: 20 streamable bytes that the record gets from this factory
// when it is made and owns, every byte 0 when made. Application thread only.
#pragma once

#include <new>

#include "base/e_types.h"

struct ExtraStateObject {
    static constexpr u32 kBytes = 20;
    u8 bytes[kBytes];

    // A new object, every byte 0; null when the memory cannot be had.
    static ExtraStateObject* Create() { return new (std::nothrow) ExtraStateObject{}; }
    static void Destroy(ExtraStateObject* state) { delete state; }
};
static_assert(sizeof(ExtraStateObject) == ExtraStateObject::kBytes, "the extra state is 20 bytes");
