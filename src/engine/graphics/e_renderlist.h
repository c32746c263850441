// A render list: the render context of a recorded pass, with the commands recorded into it.
//
// The context's frame arena holds the data the commands point to (vertices, matrices, rectangles), its
// object arena the 4096-byte command blocks; both are freed with the list. The context's texture list holds
// the textures its commands bind and its child list the lists it calls that themselves hold textures or
// calls; ending the pass (EndPass, when the list is released) ends theirs too. A list is created by
// ERenderer::NewList and deleted by ERenderer::DeleteList, from the "EDL" pool like every context; a render
// device fills it between BeginList and EndList, after which it is only read.
//
// Older callers knew the frame arena as the list's scratch memory, the object arena as its command memory,
// the texture list as its resources and EndPass as Prepare.
#pragma once

#include "base/e_types.h"
#include "graphics/e_rendercontext.h"

class ETexture;

class ERenderList : public ERenderPassContext {
public:
    static constexpr u32 kScratchChunk = 4096;

    // Arena chunks of `scratchChunk` bytes (the console renderer's lists take 1024).
    explicit ERenderList(u32 kind, u32 scratchChunk = kScratchChunk);
    ~ERenderList() override = default;

    bool HasReferences() const { return !mTextures.IsEmpty() || !mChildren.IsEmpty(); }
    void AddTexture(ETexture* texture) { mTextures.PushBack(reinterpret_cast<uintptr_t>(texture)); }
    void AddChild(ERenderList* list) { mChildren.PushBack(reinterpret_cast<uintptr_t>(static_cast<ERenderPassContext*>(list))); }

    u8*  mFirstBlock = nullptr;
    u32  mKind;
    u32  mEnded = 0;
    u32  mPrimitiveCount = 0;
    s32  mPaletteNeed = 0;       // highest matrix index used + 1
};
