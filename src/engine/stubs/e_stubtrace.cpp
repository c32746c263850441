/*
 * Keeps one shared trace log, built on first use and never destroyed.
 */
#include "stubs/e_stubtrace.h"

EStubTraceRing& EStubTraceLog()
{
    static auto* log = new EStubTraceRing;
    return *log;
}

void EStubTrace(const std::string& entry) { EStubTraceLog().push_back(entry); }
