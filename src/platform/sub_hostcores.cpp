// The console's processor and the helpers' (see sub_hostcores.h), worked out once from the processors the
// process was started with.
#include "sub_hostcores.h"

#include <algorithm>
#include <pthread.h>
#include <sched.h>

#include "sub_internal.h"

namespace {

std::vector<int> CoresOf(const cpu_set_t& set)
{
    std::vector<int> cores;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &set))
            cores.push_back(c);
    return cores;
}

void Pin(const std::vector<int>& cores)
{
    if (cores.empty())
        return;
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const int c : cores)
        CPU_SET(c, &set);
    // A refusal (a container's policy) leaves the thread where the host puts it: slower hand-overs, no fault.
    pthread_setaffinity_np(pthread_self(), sizeof set, &set);
}

// The split of the processors the process started with, taken by the first thread that asks (the console's
// first, at the start); it never changes after.
const SubCoreSplit& Split()
{
    static const SubCoreSplit* split = [] {
        SubHostSection host;
        const int   preferred = sched_getcpu();
        return SubHostNew<SubCoreSplit>(SubSplitCores(SubThreadCores(), preferred));
    }();
    return *split;
}

} // namespace

SubCoreSplit SubSplitCores(const std::vector<int>& allowed, int preferred)
{
    SubCoreSplit split;
    if (allowed.size() < 2) {
        split.others = allowed;
        return split;
    }
    split.console = allowed.front();
    for (const int c : allowed)
        if (c == preferred)
            split.console = c;
    for (const int c : allowed)
        if (c != split.console)
            split.others.push_back(c);
    return split;
}

void SubPinConsoleThread()
{
    const SubCoreSplit& split = Split();
    if (split.console >= 0)
        Pin({split.console});
}

void SubPinHelperThread()
{
    const SubCoreSplit& split = Split();
    if (split.console >= 0)
        Pin(split.others);
}

std::vector<int> SubProcessCores()
{
    // The split holds every processor of the start: the console's and the others'.
    const SubCoreSplit& split = Split();
    std::vector<int> cores = split.others;
    if (split.console >= 0)
        cores.insert(std::upper_bound(cores.begin(), cores.end(), split.console), split.console);
    return cores;
}

unsigned SubProcessCoreCount()
{
    const SubCoreSplit& split = Split();
    return unsigned(split.others.size()) + (split.console >= 0 ? 1u : 0u);
}

std::vector<int> SubThreadCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (pthread_getaffinity_np(pthread_self(), sizeof set, &set) != 0)
        return {};
    return CoresOf(set);
}
