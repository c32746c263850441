// Stand-in tree contexts and interpreter words (see stubs/world_treeobject_stub.h).
#include "stubs/world_treeobject_stub.h"

u32 TreeInterruptFlag = 0;
u32 DialogPrimitiveMode = 0;
