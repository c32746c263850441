// The pixel pipeline's host threads: the graphics chip's work may run beside the console's one CPU. A draw's
// pixel work is split into tasks that touch disjoint pixels (bands of rows); the calling thread and the pool's
// threads take tasks until none is left, and the call returns when every task is done, so that a draw has
// taken effect when its GX call returns, as on one thread. The tasks never call the SDK or engine code.
#pragma once

#include "sdk_types.h"

// Runs task(index, context) for every index below `tasks`, on the pool and the calling thread; returns once
// all have run. With one thread (SubRasterThreads) they run on the calling thread in order.
void SubRasterParallel(u32 tasks, void (*task)(u32 index, void* context), void* context);

// Nanoseconds the calling threads have slept waiting for the pool's threads to finish their tasks (a wait uses
// no CPU time of the waiting thread, but it is part of the time the pixel pipeline took).
u64 SubRasterWaitNanos();
