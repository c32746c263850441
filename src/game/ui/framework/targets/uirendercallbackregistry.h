// The game's drawing hooks that movies name: a callback shape draws the callback registered under its name.
//
// A pool of 32 nodes (see uiregistrypool.h), each: the shape name, an owned copy of the delegate (deleted
// when the node goes) and the group (the name of the target that registered it). One registry, made on first
// use and kept until the program ends. Application thread only.
#pragma once

#include "base/e_types.h"
#include "ui/base/uidelegate.h"
#include "ui/framework/targets/uiregistrypool.h"

class ERenderDevice;

// What a callback shape hands its callback: its corners after the shape's 2D matrix (x, y, z each) and the
// clamped colour multiply and add (r, g, b, a each).
struct UIRenderCallbackBlock {
    const f32* topLeft;
    const f32* bottomRight;
    const f32* colourMultiply;
    const f32* colourAdd;
};

class UIRenderCallbackRegistry {
public:
    static constexpr u32 kNodes = 32;
    // The delegates' signature.
    using Callback = void* (ERenderDevice* device, const UIRenderCallbackBlock* block);

    static UIRenderCallbackRegistry* Get();   // made on first use

    // Takes the heap copy `delegate`: 1, or 0 (the copy deleted) when the pool is empty or the name is taken.
    u32   Register(const char* shapeName, UIDelegate* delegate, const char* group);
    u32   UnregisterGroup(const char* group);   // the number removed
    u32   Contains(const char* shapeName) const { return mPool.Peek(shapeName) ? 1 : 0; }
    // What the callback of the name answers; null when none is registered.
    void* Invoke(ERenderDevice* device, const char* shapeName, const UIRenderCallbackBlock* block);
    u32   Count() const { return mPool.Used(); }

private:
    struct Node {
        Node*       prev;
        Node*       next;
        const char* name;
        UIDelegate* delegate;
        const char* group;
    };
    UIRegistryPool<Node, kNodes> mPool;
};
