/*
 * Assembles a figure from separate part models, one a slot, that share a few painted texture
 * pages. A description picks the models through the catalogue; LoadPart puts one into its slot,
 * welds it to its neighbours, applies morphs on request and binds it to its page, and the draw
 * calls evaluate the morphs before drawing. The part, flag and page arrays carry the state between
 * these steps. Pages must exist before parts are loaded, because a part is bound once even when
 * its page is absent. Freezing comes last: a frozen part is no longer welded, bound or given morph
 * targets until its slot gets a new model.
 */
#include "body/kinbody.h"

#include <cstring>
#include <new>

#include "body/kinmorphapplier.h"
#include "body/skincompositor.h"
#include "description/kindescription.h"
#include "description/kinparts.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "graphics/e_texture.h"
#include "material/e_rtexture.h"
#include "model/e_rmodel.h"
#include "resource/e_resourcesets.h"
#include "scene/e_istaticmodel.h"
#include "text/e_format.h"

namespace {

constexpr u32 kHeadSlot = 1;
constexpr u32 kShoesSlot = 16;
constexpr u32 kMaxNameSuffix = 99;
constexpr f32 kSeamTolerance = 0.001f;

// The parts a changed slot's morphs reach, and the kinds applied to them.
struct PartMorphRule {
    bool head, torso, arms, legs;
    u32  parts;   // a bit a slot
};

// Slots must stay below 32 to fit the mask. Bits({ 15, 17 }) gives 0x8000 | 0x20000 = 0x28000.
constexpr u32 Bits(std::initializer_list<u32> slots)
{
    u32 bits = 0;
    for (u32 s : slots)
        bits |= 1u << s;
    return bits;
}

// The mask can reach beyond the changed slot, since neighbouring parts must follow the same shape:
// a change in slot 15 applies torso and legs to twelve slots, one in slot 17 only legs to 15 and
// 17. Slot 16 has no case and gets an empty rule, in line with ApplyAllMorphs, which leaves it out
// too.
PartMorphRule PartMorphRuleOf(u32 slot)
{
    switch (slot) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 18: case 19: case 20:
        return { true, false, false, false, Bits({ 0, 1, 2, 3, 4, 5, 6, 18, 19, 20, 24 }) };
    case 7: case 9: case 12:
        return { true, true, false, false,
                 Bits({ 0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 12, 13, 15, 18, 19, 20, 22, 23, 24, 25 }) };
    case 10: case 13: case 22: case 23: case 24: case 25:
        return { false, true, false, false, Bits({ 7, 9, 10, 12, 13, 22, 23, 24, 25 }) };
    case 8: case 11: case 14: case 21:
        return { false, false, true, false, Bits({ 8, 11, 14, 21 }) };
    case 15:
        return { false, true, false, true, Bits({ 1, 7, 9, 10, 12, 13, 15, 17, 20, 22, 23, 24 }) };
    case 17:
        return { false, false, false, true, Bits({ 15, 17 }) };
    default:
        return { false, false, false, false, 0 };
    }
}

// Names are compared by their resource ids, the same key under which CreatePages registers its
// pages.
bool PageNameTaken(const char* name)
{
    return gTextureSet.GetTable().Find(EResourceNameToId(name)) != nullptr;
}

}   // namespace

KinBody::KinBody() = default;

KinBody::~KinBody() { Reset(); }

// Parts go before the pages they were bound to. The catalogue belongs to the body and is deleted;
// the description is only pointed at, so it is dropped without being freed.
void KinBody::Reset()
{
    CancelPendingLoads();
    ReleaseParts();
    ReleasePages();
    delete mCatalogue;
    mCatalogue = nullptr;
    mHighDetail = 1;
    mDescription = nullptr;
}

// The old body is cleared even when the new description is null. The catalogue is loaded for the
// gender before the description is validated against it. If the catalogue cannot be allocated, the
// description is still set, but ModelIdFor then answers 0 and LoadPart can only empty slots.
void KinBody::BuildFromDescription(KinDescription* description, u32 highDetail)
{
    Reset();
    if (description == nullptr)
        return;
    mCatalogue = new (std::nothrow) KinParts();
    if (mCatalogue != nullptr) {
        mCatalogue->Load(description->isMale);
        description->Validate(*mCatalogue);
    }
    SetHighDetail(highDetail);
    SetDescription(description);
}

// Null keeps the current description. The pointer is stored, not a copy, so the description must
// outlive its use here. Parts and pages already made stay as they are; the caller reloads and
// repaints what changed.
void KinBody::SetDescription(KinDescription* description)
{
    if (description == nullptr)
        return;
    mDescription = description;
    if (mCatalogue != nullptr)
        mCatalogue->Load(description->isMale);
}

void KinBody::SetHighDetail(u32 highDetail)
{
    mHighDetail = highDetail;
    // The catalogue's flag has the opposite sense: high detail 1 passes 0. Parts already loaded
    // keep their models.
    if (mCatalogue != nullptr)
        mCatalogue->SetGameAssets(highDetail != 0 ? 0u : 1u);
}

// The editor switch overrides the body's own detail setting, but only for the ids of baked pages
// and face targets; painting still goes by mHighDetail.
u32 KinBody::UsesFullDetailAssets() const { return KinGameAssetsInEditor() != 0 ? 0u : mHighDetail; }

// ---- Pages --------------------------------------------------------------------------------------------------

void KinBody::ReleasePages()
{
    // The loop variable refers to the array entry itself, so each entry is nulled and a second
    // call finds nothing to release.
    for (ERTexture*& page : mPages) {
        if (page != nullptr)
            page->Release();
        page = nullptr;
    }
}

// Any failure returns at once: pages made so far stay and the remaining entries are null, which
// ComposePage and BindPartTextures allow for.
void KinBody::CreatePages(const char* baseName)
{
    ReleasePages();
    if (mDescription == nullptr || gRenderer == nullptr)
        return;
    const char* base = baseName != nullptr ? baseName : "";
    const u32   edge = GetPageEdge();
    for (u32 p = 0; p < kKinPages; ++p) {
        char name[kNameBytes];
        mDescription->GetPageTextureName(s32(p), base, name, kNameBytes);
        // Each page looks for a free name by itself, so one page may carry a number while the next
        // keeps the plain base.
        if (PageNameTaken(name)) {
            bool found = false;
            // The first round tries the numbers 2 to 99; if all 98 names are taken, the texture
            // set is purged and the same numbers are tried once more.
            for (u32 round = 0; round < 2 && !found; ++round) {
                if (round == 1)
                    gTextureSet.PurgeAll();
                for (u32 n = 2; n <= kMaxNameSuffix && !found; ++n) {
                    char numbered[kNameBytes];
                    // The number is joined to the base, not to the finished page name: base "abc"
                    // is tried as "abc2", "abc3" and so on.
                    ESnprintf(numbered, kNameBytes, "%s%u", base, n);
                    mDescription->GetPageTextureName(s32(p), numbered, name, kNameBytes);
                    found = !PageNameTaken(name);
                }
            }
            if (!found)
                return;
        }
        // The name is kept in the body because the texture description points at it, while the
        // local buffer ends with this pass. ComposePage also derives the baked texture's id from
        // it.
        std::memcpy(mPageNames[p], name, kNameBytes);

        ETextureDesc desc;
        desc.width = u16(edge);
        desc.height = u16(edge);
        desc.format = u8(kPageFormat);
        desc.hasPalette = 1;
        desc.bitsPerTexel = 8;
        desc.paletteBits = 32;
        desc.paletteEntries = u16(kPaletteEntries);
        desc.name = mPageNames[p];
        ETexture* platform = gRenderer->CreateTexture(&desc);
        if (platform == nullptr)
            return;
        ERTexture* page = new ERTexture();   // from the set's memory; null when it is full
        if (page == nullptr) {
            // No resource object has taken over the platform texture yet, so it is destroyed by
            // hand after the renderer has synced.
            gRenderer->Sync();
            gRenderer->DestroyTexture(platform);
            return;
        }
        page->SetPlatformTexture(platform);
        // One byte a texel plus four bytes a palette entry; an edge of 128 gives 16384 bytes and
        // the palette.
        page->SetSize(edge * edge + kPaletteEntries * 4);
        // Once registered, the name counts as taken, so another body using the same base gets
        // numbered pages.
        gTextureSet.AddResource(page, EResourceNameToId(name));
        mPages[p] = page;
    }
}

void KinBody::SetSkinTexture()
{
    if (mDescription == nullptr)
        return;
    // The skin's data set (its base pages) is held while the pages are painted.
    EResource* skin = nullptr;
    // Baked pages are tried by copying, so the skin data is fetched only for a description without
    // them. The call waits until the data is there.
    if (mDescription->bakedPages == 0 && mCatalogue != nullptr && gDatasetSet.IsInitialised())
        skin = gDatasetSet.GetAndWait(mCatalogue->GetSkinTextureId(mDescription->skinColor, mDescription->bodyType));
    for (u32 p = 0; p < kKinPages; ++p)
        ComposePage(p);
    // Drops the reference taken above, now that the last page is painted.
    if (skin != nullptr)
        skin->Release();
}

void KinBody::ComposePage(u32 page)
{
    if (mDescription == nullptr || page >= kKinPages || mPages[page] == nullptr)
        return;
    SkinCompositor compositor;
    if (mDescription->bakedPages != 0) {
        const u32 id = KinGameTextureId(EResourceNameToId(mPageNames[page]), UsesFullDetailAssets());
        // Nonzero means the copy succeeded. On 0 the page is composed from the description
        // instead, so a failed copy does not end the painting.
        if (compositor.CopyBakedPage(mPages[page], id, mHighDetail) != 0)
            return;
    }
    compositor.Compose(mPages[page], page, mDescription, mHighDetail != 0 ? 0u : 1u);
}

// ---- Texture binding ----------------------------------------------------------------------------------------

namespace {

// The materials of another page, by the description's gender.
struct AlternateMaterial {
    u32          femaleShader, maleShader;
    KinAtlasRect rect;
};
constexpr AlternateMaterial kScalp = { 0x568CA34B, 0x75AD240F, { 0, 0, 0, 64, 64 } };
constexpr AlternateMaterial kHatHair = { 0x4CC81175, 0xB428EA82, { 2, 64, 0, 128, 64 } };

void ScaleAndOffset(const KinAtlasRect& rect, f32 scale[2], f32 offset[2])
{
    const f32 units = f32(kKinPageUnits);
    scale[0] = f32(rect.x1 - rect.x0) / units;
    scale[1] = f32(rect.y1 - rect.y0) / units;
    offset[0] = f32(rect.x0) / units;
    offset[1] = f32(rect.y0) / units;
}

}   // namespace

KinTextureMapping KinBody::GetTextureMapping(u32 slot) const
{
    KinTextureMapping mapping;
    KinAtlasRect      rect = KinPartAtlas(slot);
    // These two slots can move to the accessory page. The whole rectangle is replaced before its
    // page and scale are read, so both follow.
    if ((slot == 12 && OuterOnAccessoryPage()) || (slot == 13 && CollarOnAccessoryPage()))
        rect = KinAccessoryRect;
    mapping.page = rect.page;
    ScaleAndOffset(rect, mapping.scale, mapping.offset);
    // Slots 2 to 6 have scalp materials and slots 18 and 19 hat hair materials that sample another
    // rectangle than the rest of the part.
    const AlternateMaterial* alternate = (slot >= 2 && slot <= 6) ? &kScalp : (slot == 18 || slot == 19) ? &kHatHair : nullptr;
    if (alternate != nullptr) {
        // Without a description the female shader is chosen.
        const bool male = mDescription != nullptr && mDescription->isMale != 0;
        mapping.alternateShader = male ? alternate->maleShader : alternate->femaleShader;
        mapping.alternatePage = alternate->rect.page;
        ScaleAndOffset(alternate->rect, mapping.alternateScale, mapping.alternateOffset);
    }
    return mapping;
}

void KinBody::BindPartTextures(u32 slot)
{
    // The kBound test keeps the remap below from running twice on one model: with scale and offset
    // 0.25, a coordinate 0.5 would move to 0.375 and then wrongly on to 0.34375.
    if (slot >= kKinSlots || mParts[slot] == nullptr || (mFlags[slot] & (kFrozen | kBound)) != 0)
        return;
    const KinTextureMapping mapping = GetTextureMapping(slot);
    ERTexture* page = mPages[mapping.page];
    // A part bound to an absent page gets no texture.
    if (page != nullptr)
        mParts[slot]->SetTextureOnShaderClones(page, mapping.alternateShader,
                                               mapping.alternateShader ? mPages[mapping.alternatePage] : nullptr);
    // The part's coordinates move into its rectangles; the model is the slot's own copy, so this happens
    // once for it and touches no other body.
    if (ERModel* model = mParts[slot]->GetModel(); model != nullptr) {
        ETexcoordRemap remap;
        // Each remap array holds the two scales first, then the two offsets.
        remap.main[0] = mapping.scale[0];
        remap.main[1] = mapping.scale[1];
        remap.main[2] = mapping.offset[0];
        remap.main[3] = mapping.offset[1];
        remap.alternateShader = mapping.alternateShader;
        remap.alternate[0] = mapping.alternateScale[0];
        remap.alternate[1] = mapping.alternateScale[1];
        remap.alternate[2] = mapping.alternateOffset[0];
        remap.alternate[3] = mapping.alternateOffset[1];
        model->PrepareSubModels(remap);
    }
    // Set even if the page or model was null, so a later call does not try again; only a fresh
    // load of the slot clears it.
    mFlags[slot] |= kBound;
}

void KinBody::BindAllPartTextures()
{
    // Slots that are empty, bound or frozen are passed over, so only newly loaded parts are
    // affected.
    for (u32 slot = 0; slot < kKinSlots; ++slot)
        BindPartTextures(slot);
}

// ---- Parts --------------------------------------------------------------------------------------------------

bool KinBody::ShowsModel(u32 slot) const { return slot < kKinSlots && mParts[slot] && mParts[slot]->GetModel(); }

// 0 stands for no model, which LoadPart takes as a request to empty the slot.
u32 KinBody::ModelIdFor(u32 slot) const
{
    if (mCatalogue == nullptr || mDescription == nullptr)
        return 0;
    return mCatalogue->GetModel(slot, mDescription->GetPartIndex(slot), mDescription->GetPartStyle(slot));
}

// Answers 1 when the slot's content was changed or released, 0 when nothing happened.
u32 KinBody::LoadPart(u32 slot, u32 remorph, u32 recompose)
{
    if (slot >= kKinSlots)
        return 0;
    const u32 id = ModelIdFor(slot);
    // With the right model in place nothing runs, not even a requested remorph or repaint. A part
    // whose model is missing does not count as current, so loading it is tried again.
    if (mParts[slot] != nullptr && mParts[slot]->GetModel() != nullptr && mParts[slot]->GetModelId() == id)
        return 0;
    if (id == 0) {
        const bool had = mParts[slot] != nullptr;
        ReleasePart(slot);
        return had ? 1u : 0u;
    }

    // The old part is gone before the new one is allocated, so a failed allocation leaves the slot
    // empty and still reports a change.
    ReleasePart(slot);
    EIStaticModel* part = new (std::nothrow) EIStaticModel();
    if (part == nullptr)
        return 1;
    part->SetModel(id, nullptr, 0, nullptr);
    // The body's copy is its own: taken out of the set's table, a later load of the id reads a fresh one.
    // It stays with the set for its release, which the part makes once.
    if (ERModel* model = part->GetModel(); model != nullptr && gModelSet.GetTable().Find(id) == model)
        model->Unregister();
    mParts[slot] = part;
    // Assigned, not combined, so the new model starts unbound and unfrozen.
    mFlags[slot] = kLoaded;

    // The borders this part shares with its neighbours close over the vertices that nearly meet.
    u32 neighbours[KinParts::kDependentSlots];
    KinParts::GetDependentCategories(slot, neighbours, KinParts::kDependentSlots);
    // Entries that are not valid slots are skipped, and WeldSeam itself passes over neighbours not
    // loaded yet; those are welded when their own turn comes.
    for (u32 neighbour : neighbours)
        if (neighbour < kKinSlots)
            WeldSeam(slot, neighbour);

    // This also reaches the other slots in the changed slot's rule, not just the new part.
    if (remorph != 0)
        ApplyPartMorphs(slot);
    BindPartTextures(slot);
    if (recompose != 0) {
        // Only the page holding the slot's main rectangle is repainted.
        ComposePage(GetTextureMapping(slot).page);
    }
    return 1;
}

void KinBody::WeldSeam(u32 a, u32 b)
{
    // Both sides need a model, and neither may be frozen.
    if (!ShowsModel(a) || !ShowsModel(b) || ((mFlags[a] | mFlags[b]) & kFrozen) != 0)
        return;
    mParts[a]->GetModel()->WeldSeams(mParts[b]->GetModel(), kSeamTolerance);
}

void KinBody::ReleasePart(u32 slot)
{
    if (slot >= kKinSlots)
        return;
    EIStaticModel* part = mParts[slot];
    // Morph targets are taken off while the model still exists. A frozen part lost its targets in
    // FreezeMorphs.
    if (part != nullptr && (mFlags[slot] & kFrozen) == 0 && part->GetModel() != nullptr)
        part->GetModel()->RemoveAllMorphTargets(false);
    delete part;
    mParts[slot] = nullptr;
    // Clearing the flags lets the next part in this slot be bound and morphed.
    mFlags[slot] = 0;
}

void KinBody::ReleaseParts()
{
    for (u32 slot = 0; slot < kKinSlots; ++slot)
        ReleasePart(slot);
}

const char* KinBody::GetPartModelStatus(u32 slot) const { return ShowsModel(slot) ? "N/A" : "no model"; }

// ---- Morphs -------------------------------------------------------------------------------------------------

void KinBody::ApplyMorphs(EIStaticModel* const* table, bool head, bool torso, bool arms, bool legs)
{
    if (mDescription == nullptr)
        return;
    KinMorphApplier applier;
    applier.SetParts(table);
    if (head)
        applier.ApplyHead(mDescription->morphHead);
    if (torso)
        applier.ApplyBodyKind(KinMorphApplier::kTorso, mDescription->morphTorso);
    if (arms)
        applier.ApplyBodyKind(KinMorphApplier::kArms, mDescription->morphArms);
    if (legs)
        applier.ApplyBodyKind(KinMorphApplier::kLegs, mDescription->morphLegs);
}

void KinBody::ApplyPartMorphs(u32 slot)
{
    const PartMorphRule rule = PartMorphRuleOf(slot);
    // Entries left null mark slots the applier is not given: those outside the rule, frozen ones
    // and empty ones.
    EIStaticModel*      table[kKinSlots] = {};
    for (u32 s = 0; s < kKinSlots; ++s)
        if ((rule.parts >> s) & 1u && (mFlags[s] & kFrozen) == 0)
            table[s] = mParts[s];
    ApplyMorphs(table, rule.head, rule.torso, rule.arms, rule.legs);
}

void KinBody::ApplyAllMorphs()
{
    if (mDescription == nullptr)
        return;
    EIStaticModel* table[kKinSlots] = {};
    // The shoes slot stays null whatever it holds, as it takes no morphs.
    for (u32 s = 0; s < kKinSlots; ++s)
        if (s != kShoesSlot && (mFlags[s] & kFrozen) == 0)
            table[s] = mParts[s];
    KinMorphApplier applier;
    applier.SetParts(table);
    applier.ApplyBody(*mDescription);
}

// Accepts null and parts without a model, so the loops over all slots need no check of their own.
void KinBody::RunMorphSteps(EIStaticModel* part)
{
    ERModel* model = part != nullptr ? part->GetModel() : nullptr;
    if (model == nullptr)
        return;
    model->BeginMorph();
    model->ComputeMorph();
    model->UpdateMorphGroups();
    model->EndMorph();
}

// Gives up the morph data of each part that has morph groups. The current shape must be computed
// before this, as both callers do, because the targets and streams are gone afterwards. Parts
// without groups are not marked and can still be bound or welded.
void KinBody::FreezeMorphs()
{
    for (u32 s = 0; s < kKinSlots; ++s) {
        ERModel* model = mParts[s] != nullptr ? mParts[s]->GetModel() : nullptr;
        if (model == nullptr || model->GetMorphGroupCount() == 0)
            continue;
        mFlags[s] |= kFrozen;
        model->RemoveAllMorphTargets(true);
        model->FreeMorphStreams();
    }
}

void KinBody::FinishMorphs(u32 bake)
{
    // Without a head model nothing is evaluated or baked, whatever `bake` says.
    if (!ShowsModel(kHeadSlot))
        return;
    if ((mFlags[kHeadSlot] & kFrozen) == 0)
        RunMorphSteps(mParts[kHeadSlot]);
    if (bake == 0)
        return;
    // The head was evaluated above, so only the other slots are left before everything is frozen.
    for (u32 s = 0; s < kKinSlots; ++s)
        if (s != kHeadSlot)
            RunMorphSteps(mParts[s]);
    FreezeMorphs();
}

void KinBody::BakeMorphs(u32 includeHead)
{
    // A zero `includeHead` skips the whole bake, not just the head. A frozen head is taken as the
    // sign that the bake was done.
    if (includeHead == 0 || (mFlags[kHeadSlot] & kFrozen) != 0)
        return;
    for (u32 s = 0; s < kKinSlots; ++s)
        RunMorphSteps(mParts[s]);
    FreezeMorphs();
}

// ---- Drawing ------------------------------------------------------------------------------------------------

void KinBody::DrawParts(ERenderDevice* device, const EMatrix4* bones, u32 boneCount, u32 includeHead)
{
    DrawAll(device, bones, boneCount, includeHead, false);
}

void KinBody::DrawPartsAlternate(ERenderDevice* device, const EMatrix4* bones, u32 boneCount, u32 includeHead)
{
    DrawAll(device, bones, boneCount, includeHead, true);
}

void KinBody::DrawAll(ERenderDevice* device, const EMatrix4* bones, u32 boneCount, u32 includeHead, bool silhouette)
{
    if (device == nullptr)
        return;
    // Morphs are evaluated on every draw. `includeHead` decides only whether the head's steps run;
    // the list drawn below still contains the head.
    for (u32 s = 0; s < kKinSlots; ++s)
        if (s != kHeadSlot || includeHead != 0)
            RunMorphSteps(mParts[s]);
    DrawPartList(device, mParts, bones, boneCount, silhouette);
}

void KinBody::DrawPartList(ERenderDevice* device, EIStaticModel* const* parts, const EMatrix4* bones, u32 boneCount,
                           bool silhouette)
{
    if (device == nullptr || parts == nullptr)
        return;
    // The palette is set once and shared by all parts. Without bones the device keeps whatever
    // matrices it had.
    if (bones != nullptr && boneCount != 0)
        device->SetMatrixPalette(bones, boneCount);
    // Parts are drawn in the order of this table, not by slot number.
    for (u8 slot : kKinPartDrawOrder) {
        if (parts[slot] == nullptr)
            continue;
        if (silhouette)
            parts[slot]->DrawSilhouette(device, nullptr);
        else
            parts[slot]->DrawWithDevice(device, nullptr);
    }
}

// ---- Face morphs --------------------------------------------------------------------------------------------

u32 KinBody::SelectFaceTargets(const u32* list, u32 count, u32 out[12])
{
    // Unused entries stay 0, which ApplyFaceMorphGroup skips when it sees them as ids.
    for (u32 i = 0; i < 12; ++i)
        out[i] = 0;
    if (list == nullptr)
        return 0;
    // From a list of 14, entries 0 to 8 keep their places and 11, 12 and 13 move to 9, 10 and 11,
    // so each group of three stays together.
    if (count == 14) {
        // Entries 9 and 10 are not the face's.
        for (u32 i = 0, k = 0; i < 14; ++i)
            if (i != 9 && i != 10)
                out[k++] = list[i];
        return 12;
    }
    // Longer lists are cut and shorter ones keep their length: a count of 20 uses 12 entries, a
    // count of 5 uses 5.
    const u32 used = count < 12 ? count : 12;
    for (u32 i = 0; i < used; ++i)
        out[i] = list[i];
    return used;
}

void KinBody::ApplyFaceMorphs() { ApplyFaceMorphs(nullptr, 0); }

void KinBody::ApplyFaceMorphs(const u32* targetIds, u32 count)
{
    if (!ShowsModel(kHeadSlot) || (mFlags[kHeadSlot] & kFrozen) != 0 || mDescription == nullptr)
        return;
    ERModel* head = mParts[kHeadSlot]->GetModel();
    head->BeginMorph();
    u32 targets[12];
    // Without target ids no target is added; the head is just evaluated with those it already has.
    if (SelectFaceTargets(targetIds, count, targets) == 0) {
        head->UpdateMorphGroups();
        head->ComputeMorph();
        head->EndMorph();
        return;
    }
    // The ids are swapped for those of the current detail level before any group reads them.
    for (u32& id : targets)
        id = KinLodModelId(id, UsesFullDetailAssets());
    // Eyes 0-2, lips 3-5, nose 6-8, chin 9-11, taken in this order.
    const struct {
        u32 first;
        f32 value;
    } groups[4] = { { 0, mDescription->morphEyes }, { 9, mDescription->morphChin }, { 6, mDescription->morphNose },
                    { 3, mDescription->morphLips } };
    // A value of exactly 1 adds no targets for its group. The others pass the three ids that start
    // at their own index, so the chin gets targets 9 to 11.
    for (const auto& group : groups)
        if (group.value != 1.0f)
            ApplyFaceMorphGroup(group.first, targets + group.first, group.value);
    head->UpdateMorphGroups();
    head->ComputeMorph();
}

// Blends at most two of the group's three targets. The chosen number picks both the id and the
// head's morph slot: for the nose, first index 6, choice 1 takes ids[1] and fills slot 7.
void KinBody::ApplyFaceMorphGroup(u32 firstIndex, const u32 ids[3], f32 value)
{
    // All three morph slots of the group must fit in the model's range.
    if (!ShowsModel(kHeadSlot) || ids == nullptr || firstIndex + 3 > ERModel::kMorphSlots)
        return;
    ERModel* head = mParts[kHeadSlot]->GetModel();
    s32      chosen[2];
    f32      weights[2];
    KinMorphApplier::FaceWeights(value, chosen[0], weights[0], chosen[1], weights[1]);
    for (u32 i = 0; i < 2; ++i) {
        // A negative choice, a zero weight or a zero id means there is no target to add.
        if (chosen[i] < 0 || weights[i] == 0.0f || ids[chosen[i]] == 0)
            continue;
        const u32 index = firstIndex + u32(chosen[i]);
        // The model keeps the reference it took; the body holds none.
        if (head->AddMorphTargetById(ids[chosen[i]], index) != nullptr)
            head->SetMorphWeight(index, weights[i]);
    }
    head->ComputeMorph();
}
