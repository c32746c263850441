/*
 * Holds the fixed tables that place and order the part textures, and derives asset ids and page
 * scale from the detail level and one editor option. The option is asked for through the hook on
 * each call, so a change shows at the next one.
 */
#include "body/kinpartatlas.h"

#include "description/kindescription.h"
#include "text/e_crc.h"

namespace {

constexpr KinAtlasRect kAtlas[kKinSlots] = {
    { 2, 0, 32, 32, 64 },    { 0, 0, 0, 64, 64 },     { 2, 64, 0, 128, 64 },   { 2, 64, 0, 128, 64 },
    { 2, 64, 0, 128, 64 },   { 2, 64, 0, 128, 64 },   { 2, 64, 0, 128, 64 },   { 1, 0, 0, 128, 128 },
    { 0, 0, 64, 128, 128 },  { 1, 0, 0, 128, 128 },   { 1, 0, 0, 128, 128 },   { 0, 0, 64, 128, 128 },
    { 1, 0, 0, 128, 128 },   { 1, 0, 0, 128, 128 },   { 0, 0, 64, 128, 128 },  { 3, 0, 0, 128, 128 },
    { 0, 64, 0, 128, 64 },   { 0, 64, 0, 128, 64 },   { 0, 0, 0, 64, 64 },     { 2, 0, 64, 64, 128 },
    { 2, 32, 32, 64, 64 },   { 2, 0, 0, 32, 32 },     { 2, 32, 0, 64, 32 },    { 2, 32, 0, 64, 32 },
    { 2, 32, 0, 64, 32 },    { 2, 64, 64, 128, 128 },
};

u32 WithSuffix(u32 id, u32 fullDetail, const char* suffix)
{
    if (id == 0)
        return 0;
    if (KinGameAssetsInEditor() == 0 && fullDetail != 0)
        return id;
    // The id is the starting value of the CRC, so the suffix extends the hashed name without its
    // text being needed.
    return ECrc32::OfIdentifier(suffix, id);
}

}   // namespace

// Each slot appears once. Slots 8, 11 and 14 share one rectangle, as do 2 to 6, so this order
// decides which lands on top.
const u8 kKinPartDrawOrder[kKinSlots] = { 1, 8, 11, 14, 16, 17, 15, 7, 9, 10, 12, 13, 18,
                                          20, 21, 22, 23, 24, 25, 0, 19, 2, 3, 4, 5, 6 };
const char* const kKinPageNames[kKinPages] = { "ul", "ur", "ll", "lr" };

const KinAtlasRect& KinPartAtlas(u32 slot) { return kAtlas[slot < kKinSlots ? slot : 0]; }

u32 KinGameAssetsInEditor()
{
    const auto option = GetKinDescriptionHooks().gameAssetsInEditor;
    return option != nullptr ? option() : 0u;
}

u32 KinPageSizeFactor(u32 highDetail) { return highDetail != 0 && KinGameAssetsInEditor() == 0 ? 2u : 1u; }

u32 KinLodModelId(u32 id, u32 fullDetail) { return WithSuffix(id, fullDetail, "_LOD"); }
u32 KinGameTextureId(u32 id, u32 fullDetail) { return WithSuffix(id, fullDetail, "_GAME"); }
