// The stand-ins' call trace (see stubs/wm_trace_stub.h).
#include "stubs/wm_trace_stub.h"

namespace WorldStandIns {

ERing<std::string> sTrace;
void (*sObserver)(const std::string& call) = nullptr;

void Record(const std::string& call)
{
    sTrace.push_back(call);
    if (sObserver)
        sObserver(call);
}

void Reset()
{
    sTrace.clear();
    sObserver = nullptr;
}

} // namespace WorldStandIns
