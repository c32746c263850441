// Stand-in in-game screens (see stubs/modes_screens_stub.h).
#include "stubs/modes_screens_stub.h"
