#include "stubs/e_stubtrace.h"

std::vector<std::string>& EStubTraceLog()
{
    static auto* log = new std::vector<std::string>;
    return *log;
}

void EStubTrace(const std::string& entry) { EStubTraceLog().push_back(entry); }
