// A render list: recorded commands and the memory they point to.
//
// The list owns its scratch memory (data the commands point to: vertices, matrices, rectangles) and its
// command memory (4096-byte command blocks), both freed with the list. It keeps the textures its commands
// bind (prepared before the list is played) and the lists it calls that themselves hold resources or calls
// (prepared with it). A list is created by ERenderer::NewList and deleted by ERenderer::DeleteList; a render
// device fills it between BeginList and EndList, after which it is only read.
//
// This is the host stand-in until the renderer's own lists are built: the containers are plain vectors and
// preparing a texture does nothing, as on the console.
#pragma once

#include <vector>

#include "base/e_types.h"
#include "memory/e_arena.h"

class ETexture;

class ERenderList {
public:
    static constexpr u32 kScratchChunk = 4096;

    // Scratch memory comes in chunks of `scratchChunk` bytes (the console renderer's lists take 1024).
    explicit ERenderList(u32 kind, u32 scratchChunk = kScratchChunk);
    ~ERenderList() = default;

    void Prepare();                                  // every referenced resource, then every child list
    bool HasReferences() const { return !mResources.empty() || !mChildren.empty(); }

    EArena                   mScratch;
    EArena                   mCommands{4096};
    std::vector<ETexture*>   mResources;
    std::vector<ERenderList*> mChildren;
    u8*                      mFirstBlock = nullptr;
    u32                      mKind;
    u32                      mEnded = 0;
    u32                      mPrimitiveCount = 0;
    s32                      mPaletteNeed = 0;       // highest matrix index used + 1
    u32                      mPrepareCount = 0;      // times Prepare ran on this list

    ERenderList(const ERenderList&) = delete;
    ERenderList& operator=(const ERenderList&) = delete;
};
