// Stand-in wants-and-fears service: made and ended, recorded.
#include "stubs/registry_wantsfears_stub.h"

#include "stubs/registry_ui_stub.h"

WantsAndFearsService::WantsAndFearsService() { RegistryStubTrace("new WantsAndFearsService"); }

WantsAndFearsService::~WantsAndFearsService() { RegistryStubTrace("delete WantsAndFearsService"); }
