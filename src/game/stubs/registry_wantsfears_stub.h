// The wants-and-fears service that the game registry creates at game start and deletes at shutdown: the one
// stand-in the neighbours use (stubs/nbr_wantfear_stub.h) until the people work brings the real service.
#pragma once

#include "stubs/nbr_wantfear_stub.h"
