// The render-callback registry (see ui/framework/targets/uirendercallbackregistry.h).
#include "ui/framework/targets/uirendercallbackregistry.h"

// Maps shape names to owned delegates through the shared pool: registering takes the delegate
// over, removing a group deletes its delegates before their nodes are freed, and invoking looks
// the name up and passes the call on.
UIRenderCallbackRegistry* UIRenderCallbackRegistry::Get()
{
    static UIRenderCallbackRegistry* registry = new UIRenderCallbackRegistry();
    return registry;
}

u32 UIRenderCallbackRegistry::Register(const char* shapeName, UIDelegate* delegate, const char* group)
{
    // The name is checked before Add, so a refused one uses up no node.
    Node* node = shapeName && !mPool.Peek(shapeName) ? mPool.Add() : nullptr;
    if (!node) {
        delete delegate;
        return 0;
    }
    node->name = shapeName;
    node->delegate = delegate;
    node->group = group;
    return 1;
}

u32 UIRenderCallbackRegistry::UnregisterGroup(const char* group)
{
    return mPool.RemoveGroup(group, [](Node* node) { delete node->delegate; });
}

void* UIRenderCallbackRegistry::Invoke(ERenderDevice* device, const char* shapeName, const UIRenderCallbackBlock* block)
{
    Node* node = mPool.Find(shapeName);
    // Register accepts a null delegate, so a found node may have nothing to call.
    if (!node || !node->delegate || !node->delegate->IsBound())
        return nullptr;
    return node->delegate->Call<void*, ERenderDevice*, const UIRenderCallbackBlock*>(device, block);
}
