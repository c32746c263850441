// The parts of the UI framework's stand-in that the simulator calls as well as the game registry: the
// stand-in trace (see stubs/registry_ui_stub.h).
#include "stubs/e_stubtrace.h"
#include "stubs/registry_ui_stub.h"

void RegistryStubTrace(const std::string& entry) { EStubTrace(entry); }
