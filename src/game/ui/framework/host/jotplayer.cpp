// The player's own entry points behind the host's table (see ui/framework/host/jotplayer.h).
#include "ui/framework/host/jotplayer.h"

#include "Jot.h"
#include "JotActionInterpreter.h"
#include "memory/e_heap.h"

namespace {

void CreatePools(u32 generalChunk, u32 generalBlock, u32 valueChunk, u32 valueBlock)
{
    JotInitMemory(generalChunk, generalBlock, valueChunk, valueBlock);
}

// Scripts stop before the player's pools take the whole of JotHeap: an eighth of it stays for what the
// player itself needs to finish the frame and stop cleanly.
void Init(const JotInitParams* params)
{
    JotInit(params);
    if (EHeap* heap = EHeap::GetJotHeap()) {
        const u32 total = heap->GetSegmentTotal();
        JotSetMemoryCeiling(total - total / 8);
    }
}
void Shutdown() { JotShutdown(0); }

// The result buffer is the callers' (all of them pass null today); 256 bytes is the longest text a movie
// function's result is copied into.
constexpr u32 kResultBytes = 256;

void CallFunction(const char* name, char* result, const char* target, u32 count, const char* const* a)
{
    const u32 size = result ? kResultBytes : 0;
    switch (count) {
    case 0: JotCallFunction(name, result, size, target, 0); break;
    case 1: JotCallFunction(name, result, size, target, 1, a[0]); break;
    case 2: JotCallFunction(name, result, size, target, 2, a[0], a[1]); break;
    case 3: JotCallFunction(name, result, size, target, 3, a[0], a[1], a[2]); break;
    case 4: JotCallFunction(name, result, size, target, 4, a[0], a[1], a[2], a[3]); break;
    case 5: JotCallFunction(name, result, size, target, 5, a[0], a[1], a[2], a[3], a[4]); break;
    default: break;
    }
}

// A root movie says it is ready with push, getVariable ("extern") and setMember; the player runs them once
// their action handlers are in.
constexpr u8 kPush = 0x96;
constexpr u8 kGetVariable = 0x1C;
constexpr u8 kSetMember = 0x4F;

bool RunsReadySignal()
{
    return JotActionInterpreter::GetHandler(kPush) && JotActionInterpreter::GetHandler(kGetVariable) &&
           JotActionInterpreter::GetHandler(kSetMember);
}

} // namespace

JotPlayerEntries JotPlayerEntries::Player()
{
    JotPlayerEntries entries{};
    entries.createPools = CreatePools;
    entries.destroyPools = JotShutdownMemory;
    entries.init = Init;
    entries.shutdown = Shutdown;
    entries.loadMovie = JotLoadMovie;
    entries.fileLoaded = JotFileLoaded;
    entries.update = JotUpdate;
    entries.render = JotRender;
    entries.getMovieSize = JotGetMovieSize;
    entries.callFunction = CallFunction;
    entries.setXmlFactory = JotSetXmlProvider;
    entries.flushInput = JotClearInput;
    entries.runsReadySignal = RunsReadySignal;
    return entries;
}
