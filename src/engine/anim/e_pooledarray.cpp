/*
 * Lets array templates reach the global animation set through a function address.
 */
#include "anim/e_pooledarray.h"

#include "resource/e_resourcesets.h"

EResourceSet* EAnimationSetOf() { return &gAnimationSet; }
