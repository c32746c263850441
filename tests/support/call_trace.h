// A trace of the calls test doubles receive, so that a test can check their order. It keeps the latest
// entries only (a ring), so a long run does not grow it without bound. One per program.
#pragma once

#include <string>

#include "base/e_ring.h"

using CallTraceRing = ERing<std::string>;

inline CallTraceRing& CallTraceLog()
{
    static auto* log = new CallTraceRing;   // never destroyed: doubles may record during static destruction
    return *log;
}

inline void CallTrace(const std::string& entry) { CallTraceLog().push_back(entry); }
