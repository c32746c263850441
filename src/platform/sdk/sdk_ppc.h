// The processor's own instructions the engine calls as functions.
#pragma once

// Waits until the processor's earlier memory accesses are done: after vertex data rewritten in place has
// been flushed from the data cache. No effect on the host; counted for tests ("PPCSync").
void PPCSync();
