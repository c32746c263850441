// Stand-in for the extra-state object of the world data: the 20-byte streamable state that every simulation
// object and every neighbour record gets from its factory and owns.
//
// Until the world data describes what it holds and how it streams, the object is 20 bytes, all 0 when made,
// and the factory counts what it makes and destroys. Application thread only.
#pragma once

#include <new>

#include "base/e_types.h"

struct ExtraStateObject {
    static constexpr u32 kBytes = 20;
    u8 bytes[kBytes];

    // A new object, every byte 0; null when the memory cannot be had.
    static ExtraStateObject* Create()
    {
        ExtraStateObject* state = new (std::nothrow) ExtraStateObject{};
        if (state)
            ++sMade;
        return state;
    }
    static void Destroy(ExtraStateObject* state)
    {
        if (!state)
            return;
        ++sDestroyed;
        delete state;
    }

    // Stand-in only: how many the factory made and destroyed.
    static inline u32 sMade = 0;
    static inline u32 sDestroyed = 0;
};
static_assert(sizeof(ExtraStateObject) == ExtraStateObject::kBytes, "the extra state is 20 bytes");
