// The shader registry (see ui/framework/targets/uishaderregistry.h).
#include "ui/framework/targets/uishaderregistry.h"

#include "io/e_storable.h"
#include "material/e_rshader.h"
#include "resource/e_resource.h"
#include "resource/e_resourceset.h"

namespace {

EResourceSet* Shaders() { return EGetResourceSet("shaders"); }

// The shader as a switch shader, or null for a plain one (or a resource of another kind).
ERShader* AsSwitch(EResource* shader)
{
    ERShader* asShader = shader ? EStorableCast<ERShader>(shader) : nullptr;
    return asShader && asShader->IsSwitch() ? asShader : nullptr;
}

u32 SelectVariant(ERShader* shader, u32 variant) { return shader->RequestSwitch(u8(variant & 0xFFu)) ? 1 : 0; }

} // namespace

UIShaderRegistry* UIShaderRegistry::Get()
{
    static UIShaderRegistry* registry = new UIShaderRegistry();
    return registry;
}

UIShaderRegistry::Node* UIShaderRegistry::Replace(const char* name)
{
    if (!name || mPool.Used() == kNodes)
        return nullptr;   // a full pool keeps even the name's old node
    if (Node* old = mPool.Peek(name)) {
        Release(old);
        mPool.Remove(old);
    }
    Node* node = mPool.Add();
    if (node)
        node->name = name;
    return node;
}

u32 UIShaderRegistry::RegisterById(const char* name, u32 shaderId, const char* group, u32 variant)
{
    Node* node = Replace(name);
    if (!node)
        return 0;
    node->shaderId = shaderId;
    node->variant = variant;
    node->group = group;
    // Asking the set for an id it neither lists nor holds would stop the game: such an entry waits.
    EResourceSet* shaders = Shaders();
    const bool asked = shaders && (shaders->Contains(shaderId) || shaders->IsLoaded(shaderId));
    if (asked)
        node->shader = shaders->Get(shaderId);
    node->pending = node->shader ? 0 : (asked ? kQueued : kMissing);
    return 1;
}

u32 UIShaderRegistry::RegisterResource(const char* name, EResource* shader, const char* group, u32 variant)
{
    if (!shader)
        return 0;
    Node* node = Replace(name);
    if (!node)
        return 0;
    shader->AddRef();
    node->shaderId = shader->GetId();
    node->variant = variant;
    node->group = group;
    node->shader = shader;
    return 1;
}

u32 UIShaderRegistry::Unregister(const char* name) { return mPool.RemoveName(name, &Release); }

u32 UIShaderRegistry::UnregisterGroup(const char* group) { return mPool.RemoveGroup(group, &Release); }

u32 UIShaderRegistry::GetShaderId(const char* name) const
{
    const Node* node = mPool.Peek(name);
    return node ? node->shaderId : 0;
}

const char* UIShaderRegistry::GetGroup(const char* name) const
{
    const Node* node = mPool.Peek(name);
    return node ? node->group : nullptr;
}

void UIShaderRegistry::Release(Node* node)
{
    if (node->shader)
        node->shader->Release();
    else if (node->pending == kQueued)
        if (EResourceSet* shaders = Shaders())
            shaders->ReleaseById(node->shaderId);   // the queued load's reference (or the load itself)
    node->shader = nullptr;
}

EResource* UIShaderRegistry::Find(const char* name)
{
    Node* node = mPool.Find(name);
    if (!node)
        return nullptr;
    EResourceSet* shaders = Shaders();
    if (node->pending || !node->shader) {
        // A late arrival: a queued load brought the registry's reference with it; a shader that came by
        // another road gets one now.
        EResource* shader = shaders ? shaders->FindById(node->shaderId) : nullptr;
        if (!shader)
            return nullptr;
        if (node->pending != kQueued)
            shader->AddRef();
        node->shader = shader;
        node->pending = 0;
        if (ERShader* variants = AsSwitch(shader)) {
            node->variantHandle = SelectVariant(variants, node->variant);
            node->variantShader = 1;
        }
    }
    ERShader* variants = AsSwitch(node->shader);
    if (!variants)
        return node->shader;
    const u8 wanted = u8(node->variant & 0xFFu);
    // The step completes a request whose case has arrived (the third word is the case a value-following
    // shader asks for: the node's own).
    variants->Update(0, 0, wanted, 0.0f);
    node->variantShader = (variants->GetFlags() & ERShader::kSwitchPending) != 0 ? 1 : 0;
    node->variantHandle = SelectVariant(variants, node->variant);
    if (!node->variantHandle)
        return nullptr;   // another case is still on its way, or the shader has no such case
    variants->Update(0, 0, wanted, 0.0f);
    return variants->GetCurrentCase() == wanted ? node->shader : nullptr;
}
