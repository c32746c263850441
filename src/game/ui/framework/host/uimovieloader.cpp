// Movie loading, shape geometry and bitmaps (see ui/framework/host/uimovieloader.h).
#include "ui/framework/host/uimovieloader.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "data/e_bigfile.h"
#include "data/e_rflash.h"
#include "graphics/e_materialstate.h"
#include "graphics/e_renderer.h"
#include "graphics/e_texture.h"
#include "material/e_rtexture.h"
#include "resource/e_resourceloader.h"
#include "resource/e_resourcesets.h"
#include "sdk_memory.h"
#include "text/e_log.h"
#include "ui/framework/host/jotviewer.h"

namespace {

UIMovieLoader::Slot        gLoadSlots[UIMovieLoader::kSlots];
UIMovieLoader::BitmapEntry gBitmapEntries[UIMovieLoader::kBitmapEntries];
bool                       gBitmapEntriesReady;

// The root movie hears of every load through this function, with the name as the script gave it.
constexpr const char* kLoadCompleteFunction = "handleSWFLoadComplete";
constexpr const char* kRootTarget = "_level0";

void PrepareBitmapEntries()
{
    if (gBitmapEntriesReady)
        return;
    for (UIMovieLoader::BitmapEntry& e : gBitmapEntries)
        e = {0.0f, 0.0f, -1, nullptr, nullptr};
    gBitmapEntriesReady = true;
}

UIMovieLoader::Slot* SlotOf(u32 handle)
{
    if (handle == 0 || handle > UIMovieLoader::kSlots || !gLoadSlots[handle - 1].inUse)
        return nullptr;
    return &gLoadSlots[handle - 1];
}

// The part of the name after its last '/' or '\'.
const char* MovieBaseName(const char* name)
{
    const char* base = name;
    for (const char* c = name; *c; ++c)
        if (*c == '/' || *c == '\\')
            base = c + 1;
    return base;
}

// A package entry's data and its size in the directory; null when absent or left out.
void* PackageFile(const EFlashPackage& package, const std::string& name, u32* size)
{
    u32 index = 0;
    *size = 0;
    if (!BigFileFind(package.GetDirectory(), name.c_str(), &index, nullptr, size))
        return nullptr;
    void* data = package.GetEntryAt(index);
    if (!data)
        *size = 0;
    return data;
}

void ReleaseSlot(UIMovieLoader::Slot& slot)
{
    UIShapeGeometry::Destroy(slot.geometry);
    delete slot.package;   // its textures released, its files freed: the image and constants lived in it
    slot.inUse = 0;
    slot.package = nullptr;
    slot.geometry = nullptr;
    slot.movieImage = nullptr;
    std::vector<UIMovieLoader::CharacterEntry>().swap(slot.characterIndex);
}

// The player's record goes back to it with no files, which drops the reference the host was given.
void RefuseRequest(JotLoadedFile* file, const char* name, const char* why)
{
    ELog("UI: the movie %s is not loaded: %s\n", name, why);
    const JotPlayerEntries& player = JotViewer::GetPlayerEntries();
    if (player.fileLoaded)
        player.fileLoaded(file, nullptr, 0, nullptr, 0, 0);
}

UIMovieLoader::CharacterEntry* IndexEntry(UIMovieLoader::Slot& slot, u32 character)
{
    if (character >= UIShapeGeometry::kCharacterLimit)
        return nullptr;
    if (slot.characterIndex.size() <= character)
        slot.characterIndex.resize(character + 1, {UIMovieLoader::kNone, nullptr, 0});
    return &slot.characterIndex[character];
}

// Reads the movie's geometry and enters every shape in the character index.
void LoadShapeGeometry(UIMovieLoader::Slot& slot, const std::string& base)
{
    u32 size = 0;
    const u8* bytes = static_cast<const u8*>(PackageFile(*slot.package, base + ".geo", &size));
    slot.geometry = UIShapeGeometry::Read(bytes, size, base.c_str());
    if (!slot.geometry)
        return;
    slot.characterIndex.reserve(slot.geometry->HighestCharacter() + 1);
    for (u32 s = 0; s < slot.geometry->ShapeCount(); ++s) {
        UIShapeRecord* shape = slot.geometry->Shape(s);
        if (UIMovieLoader::CharacterEntry* entry = IndexEntry(slot, shape->character))
            *entry = {UIMovieLoader::kShape, shape, 0};
    }
}

// Entry 0 when free, else the first free one.
s32 TakeBitmapEntry()
{
    PrepareBitmapEntries();
    for (u32 e = 0; e < UIMovieLoader::kBitmapEntries; ++e)
        if (gBitmapEntries[e].id == -1) {
            gBitmapEntries[e].id = 1;
            return s32(e);
        }
    return -1;
}

void FillBitmapEntry(UIMovieLoader::BitmapEntry& entry, const EFlashPackage& package, u32 bitmap)
{
    char name[16];
    std::snprintf(name, sizeof(name), "%03u.tgq", bitmap);
    entry.texture = package.GetBitmap(name, nullptr, nullptr);
    ETexture* platform = entry.texture ? entry.texture->GetPlatformTexture() : nullptr;
    entry.width = platform ? f32(platform->GetDesc().width) : 0.0f;
    entry.height = platform ? f32(platform->GetDesc().height) : 0.0f;
    if (!entry.texture)
        ELog("UI: the movie's bitmap %s is missing\n", name);
    // The UI sets no lights: a lit material would draw the bitmap black. Its stage blends by the texels' alpha.
    EMaterialState description;
    description.TextureCount = 1;
    description.MaterialFlags &= ~EMaterialState::kLit;
    description.Stages[0].BlendFlags |= EShaderStage::kBlend;
    description.Stages[0].StateFlags = 0;
    description.Stages[0].Texture = platform;
    entry.material = gRenderer ? gRenderer->CreateShaderPass(&description) : nullptr;
}

} // namespace

// ---- Requests and release -----------------------------------------------------------------------------

void UIMovieLoader::OnLoadMovieRequest(const char* name, JotLoadedFile* file)
{
    const JotPlayerEntries& player = JotViewer::GetPlayerEntries();
    if (player.flushInput)
        player.flushInput();   // keys queued before the load are dropped
    char requested[kNameBytes] = {};
    std::snprintf(requested, sizeof(requested), "%s", name ? name : "");

    Slot* slot = nullptr;
    for (Slot& s : gLoadSlots)
        if (!s.inUse) {
            slot = &s;
            break;
        }
    if (!slot)
        return RefuseRequest(file, requested, "all 48 load slots are in use");

    // Only the base name's CRC reaches the "flashes" set: a script's name is never a path.
    const std::string base = MovieBaseName(requested);
    const u32 id = EResourceNameToId(base.c_str());
    // The package must be in hand when the request returns. A movie the disc lists that no data set has
    // brought in yet (a screen's own movie, asked for as the screen opens) is loaded now, so that the first
    // request is served; a name the disc does not list is refused below.
    EResource* resource = gResourceLoader && gFlashSet.Contains(id) ? gFlashSet.GetAndWait(id)
                                                                      : gFlashSet.GetAsync(id, nullptr, 0);
    ERFlash*   flash = resource ? EStorableCast<ERFlash>(resource) : nullptr;
    EFlashPackage* package = flash ? flash->DetachPackage() : nullptr;
    // A resource that gave up its package is out of its set's table: it must not wait on the purge list,
    // whose purge would then remove the id of a later copy of the movie from the table.
    if (resource && package)
        gFlashSet.Release(resource, false);
    else if (resource)
        resource->Release();
    if (!package)
        return RefuseRequest(file, requested, "its package is not loaded");
    u32 imageSize = 0;
    u32 constSize = 0;
    void* image = PackageFile(*package, base + ".jot", &imageSize);
    void* constants = PackageFile(*package, base + ".const", &constSize);
    if (!image || !constants) {
        delete package;
        return RefuseRequest(file, requested, "its package lacks the .jot or the .const file");
    }

    slot->inUse = 1;
    slot->package = package;
    slot->movieImage = image;
    LoadShapeGeometry(*slot, base);
    const u32 handle = u32(slot - gLoadSlots) + 1;
    if (player.fileLoaded)
        player.fileLoaded(file, image, imageSize, static_cast<JotConstFile*>(constants), constSize, handle);
    if (player.callFunction) {
        const char* args[1] = {requested};
        player.callFunction(kLoadCompleteFunction, nullptr, kRootTarget, 1, args);
    }
}

void UIMovieLoader::OnReleaseFile(u32 handle)
{
    if (Slot* slot = SlotOf(handle))
        ReleaseSlot(*slot);
}

void UIMovieLoader::ReleaseAll()
{
    for (Slot& slot : gLoadSlots)
        if (slot.inUse)
            ReleaseSlot(slot);
    if (gBitmapEntriesReady)
        for (u32 e = 0; e < kBitmapEntries; ++e)
            if (gBitmapEntries[e].id != -1)
                ReleaseBitmap(e);
}

// ---- Bitmaps ------------------------------------------------------------------------------------------

u32 UIMovieLoader::LoadBitmap(u32 handle, s32 character)
{
    Slot* slot = SlotOf(handle);
    if (!slot || character < 0)
        return kNoBitmap;
    // A movie with bitmaps and no geometry has no pairs: every character stands for its own bitmap.
    const UIBitmapPair* pair = slot->geometry ? slot->geometry->FindPair(u32(character)) : nullptr;
    const u32 bitmap = pair ? pair->bitmap : u32(character);
    s32* cached = pair ? slot->geometry->CacheFor(bitmap) : nullptr;
    if (cached && *cached != -1)
        return u32(*cached);
    const s32 entry = TakeBitmapEntry();
    if (entry < 0) {
        ELog("UI: all %u bitmap entries are in use; bitmap %u is not loaded\n", kBitmapEntries, bitmap);
        return kNoBitmap;
    }
    FillBitmapEntry(gBitmapEntries[entry], *slot->package, bitmap);
    if (cached)
        *cached = entry;
    return u32(entry);
}

void UIMovieLoader::ReleaseBitmap(u32 entry)
{
    if (entry >= kBitmapEntries || !gBitmapEntriesReady || gBitmapEntries[entry].id == -1)
        return;
    BitmapEntry& e = gBitmapEntries[entry];
    if (e.material && gRenderer)
        gRenderer->DestroyShaderPass(e.material);
    if (e.texture)
        e.texture->Release();
    e = {0.0f, 0.0f, -1, nullptr, nullptr};
    // A cache word left naming the freed entry would hand it out again after it is reused or gone.
    for (Slot& slot : gLoadSlots)
        if (slot.inUse && slot.geometry)
            slot.geometry->ForgetEntry(s32(entry));
}

void UIMovieLoader::LinkBitmap(u32 handle, s32 character, u32 entry)
{
    Slot* slot = SlotOf(handle);
    CharacterEntry* index = slot && character >= 0 ? IndexEntry(*slot, u32(character)) : nullptr;
    if (!index)
        return;
    *index = {kBitmap, nullptr, entry};
    if (!slot->geometry)
        return;
    // Characters that share a cached entry are linked together.
    for (u32 s = 0; s < slot->geometry->ShapeCount(); ++s) {
        UIShapeRecord* shape = slot->geometry->Shape(s);
        for (u32 i = 0; i < shape->itemCount; ++i) {
            UIShapeItem& item = shape->items[i];
            if (!item.IsBitmap() || item.bitmapCharacter >= slot->characterIndex.size())
                continue;
            const CharacterEntry& named = slot->characterIndex[item.bitmapCharacter];
            if (named.kind == kBitmap && named.entry == entry)
                item.linkedEntry = entry;
        }
    }
}

// ---- Shapes and look-ups ------------------------------------------------------------------------------

UIShapeRecord* UIMovieLoader::FindShape(u32 handle, s32 character)
{
    Slot* slot = SlotOf(handle);
    if (!slot || character < 0 || u32(character) >= slot->characterIndex.size())
        return nullptr;
    const CharacterEntry& entry = slot->characterIndex[u32(character)];
    return entry.kind == kShape ? entry.shape : nullptr;
}

u32 UIMovieLoader::GetShapeGeometry(u32 handle, s32 character) { return ToAddr32(FindShape(handle, character)); }

const UIMovieLoader::Slot* UIMovieLoader::GetSlot(u32 handle) { return SlotOf(handle); }

const UIMovieLoader::BitmapEntry* UIMovieLoader::GetBitmap(u32 entry)
{
    PrepareBitmapEntries();
    return entry < kBitmapEntries ? &gBitmapEntries[entry] : nullptr;
}

u32 UIMovieLoader::SlotsInUse()
{
    u32 n = 0;
    for (const Slot& slot : gLoadSlots)
        n += slot.inUse;
    return n;
}

u32 UIMovieLoader::BitmapsInUse()
{
    PrepareBitmapEntries();
    u32 n = 0;
    for (const BitmapEntry& e : gBitmapEntries)
        n += e.id != -1;
    return n;
}
