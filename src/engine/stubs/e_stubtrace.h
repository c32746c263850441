// A trace of the calls the stand-in services receive, so that start-up order can be checked. It keeps the
// latest entries only (a ring), so a long run does not grow it without bound.
#pragma once

#include <string>

#include "base/e_ring.h"

using EStubTraceRing = ERing<std::string>;

void            EStubTrace(const std::string& entry);
EStubTraceRing& EStubTraceLog();
