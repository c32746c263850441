/*
 * Copies a fixed table of shader ids and smallest sizes into one heap-allocated set, takes a
 * reference on each shader that is listed or already loaded, and answers queries by index. Shader
 * pointers are found on first request instead of at start-up, and a flag per icon lets the
 * shutdown give back exactly the references taken.
 */
#include "ui/framework/registries/uiinlineiconset.h"

#include "resource/e_resourceset.h"

namespace {

struct IconEntry {
    u32 shaderId;
    f32 minSize;
};

// Ids may repeat: entries 7, 9 and 10 share 0x943CD197, so Init takes a reference for each of the
// three and Shutdown gives back as many.
constexpr IconEntry kIconTable[UIInlineIconSet::kIcons] = {
    {0x875049C1u, 28.0f}, {0x1E59187Bu, 20.0f}, {0x31327DCFu, 28.0f}, {0x6021089Au, 28.0f},
    {0x81F45D63u, 28.0f}, {0xD6BE9E96u, 50.0f}, {0xE33BE101u, 28.0f}, {0x943CD197u, 28.0f},
    {0x0D35802Du, 28.0f}, {0x943CD197u, 28.0f}, {0x943CD197u, 28.0f}, {0xF9E1357Cu, 28.0f},
    {0x03EE081Fu, 28.0f}, {0x0D35802Du, 28.0f},
};

struct IconSet {
    struct Icon {
        u32        shaderId;
        EResource* shader;
        f32        minSize;
        bool       held;   // the set's reference taken at Init
    };
    Icon icons[UIInlineIconSet::kIcons];
    bool loaded;
};

IconSet* gSet = nullptr;

EResourceSet* Shaders() { return EGetResourceSet("shaders"); }

} // namespace

namespace UIInlineIconSet {

void Init()
{
    // A second set would lose the first one together with the record of its references.
    if (gSet)
        return;
    gSet = new IconSet{};
    for (u32 i = 0; i < kIcons; ++i)
        gSet->icons[i] = {kIconTable[i].shaderId, nullptr, kIconTable[i].minSize, false};
    // A shader the disc does not list stays absent (asking for it would stop the game): its icon is not
    // drawn.
    if (EResourceSet* shaders = Shaders())
        for (IconSet::Icon& icon : gSet->icons)
            if (shaders->Contains(icon.shaderId) || shaders->IsLoaded(icon.shaderId)) {
                shaders->Get(icon.shaderId);   // the set's reference, given back at the shutdown
                icon.held = true;
            }
    gSet->loaded = true;
}

void Shutdown()
{
    if (!gSet)
        return;
    if (EResourceSet* shaders = Shaders())
        for (const IconSet::Icon& icon : gSet->icons)
            if (icon.held)
                shaders->ReleaseById(icon.shaderId);
    gSet->loaded = false;
    delete gSet;
    gSet = nullptr;
}

bool Exists() { return gSet != nullptr; }

EResource* GetIconTexture(u32 index)
{
    if (!gSet || index >= kIcons)
        return nullptr;
    IconSet::Icon& icon = gSet->icons[index];
    // A failed lookup leaves the pointer null, so the next request searches again; once found, the
    // shader is returned without a search.
    if (!icon.shader)
        if (EResourceSet* shaders = Shaders())
            icon.shader = shaders->FindById(icon.shaderId);
    return icon.shader;
}

f32 GetIconMinSize(u32 index) { return gSet && index < kIcons ? gSet->icons[index].minSize : 0.0f; }
u32 GetIconShaderId(u32 index) { return gSet && index < kIcons ? gSet->icons[index].shaderId : 0; }

} // namespace UIInlineIconSet
