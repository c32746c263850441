#include "case_reset.h"

#include <algorithm>
#include <vector>

namespace casereset {
namespace {

std::vector<Reset>& Resets()
{
    static std::vector<Reset> resets;   // built on first use: headers register during static start-up
    return resets;
}

} // namespace

bool AfterEachCase(Reset reset)
{
    std::vector<Reset>& resets = Resets();
    if (reset && std::find(resets.begin(), resets.end(), reset) == resets.end())
        resets.push_back(reset);
    return true;
}

void RunAll()
{
    // Newest first, as destructors run: a helper built on another (the loader on the file system) registers
    // after it and is taken down before it.
    const std::vector<Reset>& resets = Resets();
    for (auto it = resets.rbegin(); it != resets.rend(); ++it)
        (*it)();
}

} // namespace casereset
