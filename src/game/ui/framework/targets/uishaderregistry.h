// The shaders that movies name: a custom shape shows the shader registered under its name.
//
// A pool of 400 nodes (see uiregistrypool.h), each: the name (kept by pointer), the shader's id in the
// "shaders" set, the variant (its low byte is the case of a switch shader to show), the group (the name of
// the target that registered it, or "GlobalShaders"), the shader and the registry's reference on it, and the
// state of a lookup still pending and of a variant still loading. One registry, made on first use and kept
// until the program ends. Application thread only.
//
// Variants are the cases of the engine's switch shaders: selecting the node's variant requests that case
// (`ERShader::RequestSwitch`, which asks the shaders set for the case's shader without waiting), the variant
// is resident once no request is pending, and the shader is shown only while its current case is the
// node's (the low byte of the variant). A plain shader has no variants and is shown as it is.
#pragma once

#include "base/e_types.h"
#include "ui/framework/targets/uiregistrypool.h"

class EResource;
class EResourceSet;
class ERShader;

class UIShaderRegistry {
public:
    static constexpr u32 kNodes = 400;

    static UIShaderRegistry* Get();   // made on first use

    // 1, or 0 when the pool is empty. The shader is loaded at once when the set lists or holds it; else
    // the entry waits (pending) and `Find` looks again each time.
    u32 RegisterById(const char* name, u32 shaderId, const char* group, u32 variant);
    // 1, or 0 when the shader is null or the pool is empty; the registry adds its own reference.
    u32 RegisterResource(const char* name, EResource* shader, const char* group, u32 variant);
    u32 Unregister(const char* name);           // 1 when something was removed
    u32 UnregisterGroup(const char* group);     // the number removed
    u32 Contains(const char* name) const { return mPool.Peek(name) ? 1 : 0; }
    // The shader ready to draw, or null (not registered, not resident, or its variant not yet current).
    EResource* Find(const char* name);
    u32        Count() const { return mPool.Used(); }
    u32        GetShaderId(const char* name) const;   // 0 when not registered
    const char* GetGroup(const char* name) const;     // null when not registered

private:
    struct Node {
        Node*       prev;
        Node*       next;
        const char* name;
        u32         shaderId;
        u32         variant;
        const char* group;
        EResource*  shader;            // the registry's reference
        u32         pending;           // the shader was not there at registration: kQueued or kMissing
        u32         variantShader;     // a switch shader whose variant is not yet resident
        u32         variantHandle;     // nonzero once the shader accepted the variant
    };
    static constexpr u32 kQueued = 1;    // its load was asked for: the load's reference is the registry's
    static constexpr u32 kMissing = 2;   // the set does not list it: nothing was asked for
    Node*       Replace(const char* name);
    static void Release(Node* node);

    UIRegistryPool<Node, kNodes> mPool;
};
