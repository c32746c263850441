// Which host processors the substitute's host threads run on. The console's OS threads take turns on its one
// CPU (never two at once), so they share one host processor: a hand-over of the CPU then wakes a thread on the
// processor the giver runs on, instead of a sleeping processor of its own. The pixel pipeline's threads and
// the substitute's other helpers take the processors left, so that a band job never waits behind the CPU.
// Nothing is pinned when the process may run on one processor only, or when the host refuses.
#pragma once

#include <vector>

// How a set of allowed processors is shared: `console` is the one the console's threads take (-1: none
// pinned), `others` what the other host threads take (every allowed one when nothing is pinned).
struct SubCoreSplit {
    int              console = -1;
    std::vector<int> others;
};

// Splits `allowed` (ascending, no repeats): with two or more, the console takes `preferred` when allowed (the
// processor it runs on at the start), else the first, and the others keep the rest; with one or none, nothing
// is pinned.
SubCoreSplit SubSplitCores(const std::vector<int>& allowed, int preferred);

// Pins the calling host thread, one of the console's OS threads, to the console's processor.
void SubPinConsoleThread();

// Pins the calling host thread, a helper of the substitute's (the pixel pipeline's, the clock's watch, the
// window's events), to the processors the console leaves.
void SubPinHelperThread();

// The processors the calling host thread may run on now, ascending (empty when the host does not say).
std::vector<int> SubThreadCores();

// The processors the process may run on as it was started, ascending (empty when the host does not say): what
// the substitute's host threads share, so `taskset -c 4,5 game` has two whatever the host has.
std::vector<int> SubProcessCores();
unsigned         SubProcessCoreCount();   // how many (allocates nothing: the pixel pipeline asks every draw)
