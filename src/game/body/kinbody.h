// The character body: up to 26 part models, one a body-part slot (`KinPartCategory`), chosen by a
// description against the body-parts catalogue, with the body's four page textures.
//
// The body owns its part instances and, through them, private copies of their models: a model it loads is
// taken out of the models set's table, so that its morphs touch no other body and a later load of the same
// id reads a fresh copy. Each copy belongs to its slot and goes with the part. The four pages are textures of
// the "textures" set registered under names made from a base name ("am_cul_<base>" ...), 8-bit palettised,
// 128 pixels an edge in game detail and 256 in high detail; the skin compositor paints them.
//
// A body is used by one thread at a time: the Resource Loader thread for the world's characters, the
// Application thread in the editor. The caller keeps the description alive while the body uses it.
#pragma once

#include "base/e_types.h"
#include "body/kinpartatlas.h"

class EIStaticModel;
struct EMatrix4;
class ERenderDevice;
class ERTexture;
class KinParts;
struct KinDescription;

// Where a part's texture coordinates land: its page and the rectangle's scale and offset in page units, and
// for parts with a material of another page (the scalp of hair, the hair of hats and facial features) that
// material's shader id, page, scale and offset.
struct KinTextureMapping {
    u32 page = 0;
    f32 scale[2] = { 1.0f, 1.0f };
    f32 offset[2] = { 0.0f, 0.0f };
    u32 alternateShader = 0;          // 0: none
    u32 alternatePage = 0;
    f32 alternateScale[2] = { 1.0f, 1.0f };
    f32 alternateOffset[2] = { 0.0f, 0.0f };

    void Map(f32 u, f32 v, f32& outU, f32& outV) const { outU = offset[0] + u * scale[0]; outV = offset[1] + v * scale[1]; }
};

class KinBody {
public:
    static constexpr u32 kFrozen = 0x04;      // part flags
    static constexpr u32 kBound = 0x08;
    static constexpr u32 kLoaded = 0x10;
    static constexpr u32 kNameBytes = 64;
    static constexpr u32 kPageFormat = 138;
    static constexpr u32 kPaletteEntries = 256;

    KinBody();
    ~KinBody();
    KinBody(const KinBody&) = delete;
    KinBody& operator=(const KinBody&) = delete;

    void BuildFromDescription(KinDescription* description, u32 highDetail);   // validates it in place
    void Reset();
    void SetDescription(KinDescription* description);   // null ignored
    void SetHighDetail(u32 highDetail);
    u32  UsesFullDetailAssets() const;                  // 0 when the editor shows game assets

    // The four pages, registered under the first free names of the base name (then base2 .. base99, after
    // one purge of the unused textures); a page whose name or texture cannot be had stays absent, with the
    // later ones.
    void CreatePages(const char* baseName);
    void ReleasePages();

    // The part groups: which slots a feature loads and drops, the morphs it applies (remorph) and the page it
    // repaints (recompose); cascade also rebuilds the layers under it. ApplyAllPartSettings runs them all
    // with reload alone.
    void ApplyAllPartSettings();
    void ApplyHead(u32 reload, u32 recompose, u32 remorph);
    void ApplyOuterCollar(u32 remorph, u32 recompose);
    void ApplyOuterTorso(u32 reload, u32 recompose, u32 remorph, u32 cascade);
    void ApplyOuterSleeve(u32 reload, u32 recompose, u32 remorph, u32 cascade);
    void ApplyMidCollar(u32 remorph);
    void ApplyMidTorso(u32 reload, u32 recompose, u32 remorph, u32 cascade);
    void ApplyMidSleeve(u32 reload, u32 recompose, u32 remorph, u32 cascade);
    void ApplyInnerTorso(u32 reload, u32 recompose, u32 remorph);
    void ApplyInnerSleeve(u32 reload, u32 recompose, u32 remorph);
    void ApplyLowerBody(u32 reload, u32 recompose);
    void ApplyShoes(u32 reload, u32 recompose, u32 remorph);
    void ApplyVestScarf(u32 reload, u32 recompose, u32 remorph);
    void ApplyHat(u32 reload, u32 recompose, u32 remorph);
    void ApplyHair(u32 reload, u32 recompose, u32 remorph);
    void ApplyArmAccessory(u32 reload, u32 recompose, u32 remorph);
    void ApplyBelt(u32 reload, u32 recompose, u32 remorph);
    void ApplyGlasses(u32 reload, u32 recompose, u32 remorph);
    void ApplyFacialFeature(u32 reload, u32 recompose, u32 remorph);
    void ApplyNecklaceEarring(u32 reload, u32 recompose, u32 remorph);

    // Loads the slot's part and welds its seams with the parts of the catalogue's neighbour list of the
    // slot, then remorphs, binds and repaints as asked. 1 when the slot changed.
    u32  LoadPart(u32 slot, u32 remorph, u32 recompose);
    // Closes the seam between two loaded, unfrozen parts (vertices within 0.001 meet).
    void WeldSeam(u32 a, u32 b);
    void ReleasePart(u32 slot);
    void ReleaseParts();

    // The mapping of a slot's texture coordinates, with the accessory-page exceptions of the description.
    KinTextureMapping GetTextureMapping(u32 slot) const;
    // Gives a loaded, unfrozen, unbound part its page textures by shader (the alternate material its
    // alternate page), moves its model's texture coordinates into the slot's rectangles (once in the copy's
    // life) and marks it bound.
    void BindPartTextures(u32 slot);
    void BindAllPartTextures();

    void SetSkinTexture();                 // paints the four pages
    void ComposePage(u32 page);

    void ApplyAllMorphs();
    void ApplyPartMorphs(u32 slot);
    // The face features through the head's morph-target models. The catalogue's record of a head carries no
    // target list yet, so ApplyFaceMorphs gives the head none; the list form takes one from the caller.
    void ApplyFaceMorphs();
    void ApplyFaceMorphs(const u32* targetIds, u32 count);
    void ApplyFaceMorphGroup(u32 firstIndex, const u32 ids[3], f32 value);
    // The twelve targets of a head's list (a list of 14 without its entries 9 and 10, else its first twelve
    // at most); absent ones are 0. The count used.
    static u32 SelectFaceTargets(const u32* list, u32 count, u32 out[12]);
    void FreezeMorphs();
    void FinishMorphs(u32 bake);
    void BakeMorphs(u32 includeHead);

    // Runs the morph steps of the parts, hands the skinning matrices to the device and draws the slots in
    // the draw order, skipping empty ones.
    void DrawParts(ERenderDevice* device, const EMatrix4* bones, u32 boneCount, u32 includeHead);
    void DrawPartsAlternate(ERenderDevice* device, const EMatrix4* bones, u32 boneCount, u32 includeHead);  // silhouettes
    // The drawing half of DrawParts (or, silhouettes, of DrawPartsAlternate) over any 26 slots' parts (a
    // portrait's copies): no morph steps.
    static void DrawPartList(ERenderDevice* device, EIStaticModel* const* parts, const EMatrix4* bones, u32 boneCount,
                             bool silhouette = false);
    const char* GetPartModelStatus(u32 slot) const;       // "N/A" with a model, else "no model"
    // Every part load is a blocking request: nothing is ever pending and nothing is left to cancel.
    u32  HasPendingLoads() const { return 0; }
    void CancelPendingLoads() {}

    EIStaticModel*        GetPart(u32 slot) const { return slot < kKinSlots ? mParts[slot] : nullptr; }
    u32                   GetPartFlags(u32 slot) const { return slot < kKinSlots ? mFlags[slot] : 0u; }
    ERTexture*            GetPage(u32 page) const { return page < kKinPages ? mPages[page] : nullptr; }
    const char*           GetPageName(u32 page) const { return page < kKinPages ? mPageNames[page] : ""; }
    u32                   GetHighDetail() const { return mHighDetail; }
    u32                   GetPageEdge() const { return kKinPageUnits * KinPageSizeFactor(mHighDetail); }
    const KinParts*       GetCatalogue() const { return mCatalogue; }

private:
    bool ShowsModel(u32 slot) const;
    bool HasPart(u32 slot) const { return slot < kKinSlots && mParts[slot] != nullptr; }
    void GroupMorphs(bool head, bool torso, bool arms, bool legs);
    bool OuterOnAccessoryPage() const;
    bool CollarOnAccessoryPage() const;
    u32  ModelIdFor(u32 slot) const;
    void ApplyMorphs(EIStaticModel* const* table, bool head, bool torso, bool arms, bool legs);
    static void RunMorphSteps(EIStaticModel* part);
    void DrawAll(ERenderDevice* device, const EMatrix4* bones, u32 boneCount, u32 includeHead, bool silhouette);

    u32             mFlags[kKinSlots] = {};
    EIStaticModel*  mParts[kKinSlots] = {};
    KinParts*       mCatalogue = nullptr;
    KinDescription* mDescription = nullptr;
    ERTexture*      mPages[kKinPages] = {};
    u32             mHighDetail = 1;
    char            mPageNames[kKinPages][kNameBytes] = {};
};
