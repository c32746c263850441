// Critical sections on the host. The console excludes other threads and interrupt handlers from a short
// critical section by disabling interrupts. On the host an interrupt reaches the thread holding the CPU only
// at its OS calls, so a section that makes none runs alone whenever nothing waits to be delivered: disabling
// and restoring interrupts around it would then change nothing, and a hot path may leave them out.
#pragma once

// True when the calling thread holds the CPU outside an interrupt handler and no interrupt waits to be
// delivered (until its next OS call). Takes no lock.
bool SubCpuHeldQuietly();
