// The pixel pipeline's host threads: the graphics chip's work may run beside the console's one CPU. A draw's
// pixel work is split into tasks that touch disjoint pixels (bands of rows); the calling thread and the pool's
// threads take tasks until none is left, and the call returns when every task is done, so that a draw has
// taken effect when its GX call returns, as on one thread. The tasks never call the SDK or engine code.
#pragma once

#include "sdk_types.h"

// Runs task(index, context) for every index below `tasks`, on the pool and the calling thread; returns once
// all have run. With one thread (SubRasterThreads) they run on the calling thread in order.
void SubRasterParallel(u32 tasks, void (*task)(u32 index, void* context), void* context);

// Work the pool's threads take beside the calling thread while it goes on with other work (the queue of draws):
// `take(context)` does one piece of it and answers true, or answers false when no piece is free now. There is one
// such source. SubRasterOffer has the pool's threads (SubRasterThreads less the caller) take pieces until none is
// free, waking those that sleep; they then sleep until the next offer or band job. A pool thread may call `take`
// again at any later time (finding no piece free), so `context` lives as long as the process. The pieces never
// call the SDK or engine code.
void SubRasterOffer(bool (*take)(void* context), void* context);

// Takes pieces of the offered work (SubRasterOffer's `take` and `context`) on the calling thread until
// `finished(context)` answers true. While no piece is free and the pool's threads still work on theirs, the caller
// polls briefly, then sleeps until one of them ends a piece; the sleep counts in SubRasterWaitNanos.
void SubRasterFinishOffered(bool (*take)(void* context), bool (*finished)(void* context), void* context);

// The offered pieces the pool's threads have ended since the process started (the caller's own not counted).
u32 SubRasterPiecesTakenByPool();

// Nanoseconds the calling threads have slept waiting for the pool's threads to finish their tasks (a wait uses
// no CPU time of the waiting thread, but it is part of the time the pixel pipeline took).
u64 SubRasterWaitNanos();
