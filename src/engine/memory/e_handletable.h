// The handle table's engine-facing operations: started with the video rate, stopped with the resource
// sets, ticked every frame, and told when a full-motion movie plays.
#pragma once

#include "base/e_types.h"

class EHandleTable {
public:
    static void Start(s32 rate, u32 flag);   // stores both; the table stays stopped
    static void Stop();                      // releases the entries when started
    static void Tick(f32 dt);                // per-frame hook: nothing to do
    static void SetMovieMode();
    static void ClearMovieMode();

    static s32  GetRate();
    static u32  GetFlag();
    static bool IsStarted();
    static bool IsMovieMode();
};
