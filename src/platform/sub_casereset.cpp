// The substitute's reset between test cases: each module that keeps state from one case to the next
// registers its own reset, and SubResetForNextCase runs them, then drops the timed events and interrupts
// still waiting on the CPU.
#include "sdk_test.h"
#include "sub_internal.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<SubCaseReset>& Resets()
{
    static std::vector<SubCaseReset>* resets = SubHostNew<std::vector<SubCaseReset>>();   // built on first use
    return *resets;
}

} // namespace

bool SubAddCaseReset(SubCaseReset reset)
{
    SubHostSection host;
    std::vector<SubCaseReset>& resets = Resets();
    if (reset && std::find(resets.begin(), resets.end(), reset) == resets.end())
        resets.push_back(reset);
    return true;
}

void SubResetForNextCase()
{
    for (SubCaseReset reset : Resets())
        reset();
    SubDropTimedEvents();
}
