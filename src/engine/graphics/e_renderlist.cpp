// Render lists (see e_renderlist.h).
#include "graphics/e_renderlist.h"

// Builds a list on its context and stops compilation should it outgrow its pool block.
static_assert(sizeof(ERenderList) <= ERenderPassContext::kPoolBlockBytes, "a list fits an \"EDL\" block");

ERenderList::ERenderList(u32 kind, u32 scratchChunk) : ERenderPassContext(scratchChunk), mKind(kind) {}
