// Stand-in for the Resource Loader (the loader work replaces it).
//
// The real loader owns the disc index and a thread that executes load requests from a queue. This
// stand-in has neither: every request runs at once on the calling thread, as a request made on the loader
// thread itself would, so the caller always counts as the loader thread and nothing is ever queued
// (nothing to cancel, nothing pending). Without an index, a load without a stream asks the set's Create
// with no stream, which answers null unless the set can make the resource from nothing.
//
// It keeps the list of registered sets (by their previous and next links) so that sets can be found by
// name, and the start, stop, pause and resume operations the System calls.
#pragma once

#include "e_types.h"

class EResource;
class EResourceSet;
class EStream;

class EResourceLoader {
public:
    int  Start();
    void Stop();
    void Pause();
    void Resume();
    void FrameHook() {}
    bool IsPaused() const { return mPaused; }

    bool       IsLoaderThread() const { return true; }
    EResource* RequestLoad(EResourceSet* set, u32 id, EStream* stream, u32 position, u32 size, bool wait);
    bool       CancelPendingLoad(EResourceSet*, u32) { return false; }
    void       RequestUnload(EResourceSet* set, u32 id);
    bool       IsLoadPending(EResourceSet*, u32) const { return false; }
    const u8*  RegisterSet(EResourceSet* set);         // the set's index table: none here
    void       UnregisterSet(EResourceSet* set);
    EResourceSet* FindSet(const char* name);           // registered set, name compared without case
    EResource* LoadResource(EResourceSet* set, u32 id, EStream* stream, u32 position, u32 size);

private:
    bool          mPaused = false;
    EResourceSet* mFirstSet = nullptr;
    EResourceSet* mLastSet = nullptr;
};

extern EResourceLoader* gResourceLoader;
