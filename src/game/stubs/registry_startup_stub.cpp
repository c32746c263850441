// Stand-in for the service the registry's start runs that is not built yet: its call recorded.
#include "stubs/registry_startup_stub.h"

#include "stubs/e_stubtrace.h"

void ResetPrimitiveProfiling() { EStubTrace("ResetPrimitiveProfiling"); }
