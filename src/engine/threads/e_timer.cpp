#include "threads/e_timer.h"

// Set by the console timer when it is constructed.
ETimer* gTimer;
