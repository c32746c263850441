// A trace of the calls the stand-in services receive, so that start-up order can be checked.
#pragma once

#include <string>
#include <vector>

void                      EStubTrace(const std::string& entry);
std::vector<std::string>& EStubTraceLog();
