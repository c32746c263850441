#include "io/e_memorycard.h"

// Set by the console's card manager when it is constructed.
EMemoryCard* gMemoryCard;
