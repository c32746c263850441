// The background-card-work flag (see io/e_cardwork.h).
#include "io/e_cardwork.h"

std::atomic<u32> gBackgroundCardWork{0};
