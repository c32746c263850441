// Stand-in rain effect (see stubs/lot_rain_stub.h).
#include "stubs/lot_rain_stub.h"

u32 gRaining = 0;
