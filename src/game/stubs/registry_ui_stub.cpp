// Stand-in UI framework: records what the game registry makes and loads.
#include "stubs/registry_ui_stub.h"
