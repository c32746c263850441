// Game code's flow requests as the tests of their callers see them: a recorder put in the framework's road of
// flow requests (the root dispatcher's write, ui/base/uiframework.h) that writes "UIRequestFlowChange <flow>"
// into the call trace and hands the request on to the road it replaced (the real root dispatcher, when
// the test installed it, or nothing). No test framework here.
#pragma once

#include <cstring>
#include <string>

#include "call_trace.h"
#include "ui/base/uiframework.h"

namespace uiflowtest {

using RootWrite = void (*)(const char* name, const char* value);

inline RootWrite& Forward()
{
    static RootWrite forward = nullptr;
    return forward;
}

inline void RecordFlowRequest(const char* name, const char* value)
{
    if (name && std::strcmp(name, "flowGoto") == 0)
        CallTrace(std::string("UIRequestFlowChange ") + (value ? value : ""));
    if (Forward())
        Forward()(name, value);
}

inline void TraceFlowRequests()
{
    UIFramework& hooks = UIFrameworkHooks();
    if (hooks.setRootVariable == &RecordFlowRequest)
        return;
    Forward() = hooks.setRootVariable;
    hooks.setRootVariable = &RecordFlowRequest;
}

inline void StopTracingFlowRequests()
{
    UIFramework& hooks = UIFrameworkHooks();
    if (hooks.setRootVariable == &RecordFlowRequest)
        hooks.setRootVariable = Forward();
    Forward() = nullptr;
}

}   // namespace uiflowtest
