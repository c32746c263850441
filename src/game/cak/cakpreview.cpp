// The create-a-character preview (see cak/cakpreview.h).
#include "cak/cakdebugpanel.h"
#include "cak/cakpreview.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "anim/e_animplayer.h"
#include "body/kinimagemaker.h"
#include "body/kinmorphapplier.h"
#include "cak/cakdispatcher.h"
#include "cak/cakmode.h"
#include "cak/cakscreen.h"
#include "description/kindescription.h"
#include "description/kinparts.h"
#include "graphics/e_camera.h"
#include "graphics/e_rendercommand.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "input/e_controller.h"
#include "input/e_controllermanager.h"
#include "kin/kin.h"
#include "material/e_rtexture.h"
#include "math/e_matrix.h"
#include "model/e_rmodel.h"
#include "registry/gameoptions.h"
#include "resource/e_resourcesets.h"
#include "scene/e_istaticmodel.h"
#include "threads/e_frameclock.h"
#include "ui/base/uidb.h"

// Keeps the person being edited posed and on screen, and applies each edit to their body.
// CakPreview builds the body from the owner's description, starts its animations, draws it with a
// flattened shadow and holds a small portrait; CakPreviewScene adds stick turning, idle choice,
// event handling, picker lists and a debug page. An edit event alters the body and then renews the
// portrait. Update starts a pending animation or chooses the next idle and advances the player,
// whose pose Draw evaluates. PlayIdle, run from Rebuild, selects the idle table that later choices
// index.
static_assert(CakPreview::kMaleCharacter == EKin::kSkeletonRig1 && CakPreview::kFemaleCharacter == EKin::kSkeletonRig0,
              "the preview poses the person with the rigs of the people in the world");
static_assert(CakPreview::kShadowModel == EKin::kShadowModel, "and casts their shadow");

namespace {

constexpr f32 kPi = 3.141592f;
constexpr f32 kDegreesPerSecond = 45.0f;         // times 2x: 90 degrees a second at full deflection
constexpr u32 kIdleTrackMask = 1;
constexpr u32 kCurrentTrack = EAnimPlayer::kMainTrack;
constexpr s32 kPortraitSize = 32;
constexpr s32 kPortraitBits = 8;
constexpr s32 kDebugPages = 5;

bool In(u32 index, std::initializer_list<u32> set)
{
    for (u32 v : set)
        if (v == index)
            return true;
    return false;
}

// The four idle groups, as indexes into the idle tables. IndexOf gives -1 for an unknown
// animation, and the sign test keeps that out of every group. RunIdleMachine enters B, C and D
// through entries 9, 6 and 14 and leaves them through 13, 8 and 16.
bool InA(s32 i) { return i >= 0 && In(u32(i), {0, 1, 2}); }
bool InB(s32 i) { return i >= 0 && In(u32(i), {10, 11, 12, 24}); }
bool InC(s32 i) { return i >= 0 && In(u32(i), {7, 22, 23}); }
bool InD(s32 i) { return i >= 0 && In(u32(i), {15, 25}); }

u32 DefaultRandom() { return u32(std::rand()); }

} // namespace

// ---- Idle tables ------------------------------------------------------------------------------------------

// The game's idle animations by name id; the sample disc carries a still animation under each.
const u32 CakPreviewScene::kFemaleIdles[kIdleEntries] = {
    0x5A4D2F01, 0x5A4D2F02, 0x5A4D2F03, 0x5A4D2F04, 0x5A4D2F05, 0x5A4D2F06, 0x5A4D2F07, 0x5A4D2F08, 0x5A4D2F09,
    0x5A4D2F0A, 0x5A4D2F0B, 0x5A4D2F0C, 0x5A4D2F0D, 0x5A4D2F0E, 0x5A4D2F0F, 0x5A4D2F10, 0x5A4D2F11, 0x5A4D2F12,
    0x5A4D2F13, 0x5A4D2F14, 0x5A4D2F15, 0x5A4D2F16, 0x5A4D2F17, 0x5A4D2F18, 0x5A4D2F19, 0x5A4D2F1A, 0x5A4D2F1B,
    0x5A4D2F1C, 0x5A4D2F1D, 0x5A4D2F1E, 0x5A4D2F1F, 0x5A4D2F20, 0x5A4D2F21, 0x5A4D2F22, 0x5A4D2F23, 0x5A4D2F24,
};
// Entries pair with kFemaleIdles by position, because RemapBaseIdle carries an index from one
// table to the other and RunIdleMachine reasons in indexes alone: index 7 is 0x5A4D2F08 there and
// 0x6B5E3F08 here. Reordering one table means reordering both.
const u32 CakPreviewScene::kMaleIdles[kIdleEntries] = {
    0x6B5E3F01, 0x6B5E3F02, 0x6B5E3F03, 0x6B5E3F04, 0x6B5E3F05, 0x6B5E3F06, 0x6B5E3F07, 0x6B5E3F08, 0x6B5E3F09,
    0x6B5E3F0A, 0x6B5E3F0B, 0x6B5E3F0C, 0x6B5E3F0D, 0x6B5E3F0E, 0x6B5E3F0F, 0x6B5E3F10, 0x6B5E3F11, 0x6B5E3F12,
    0x6B5E3F13, 0x6B5E3F14, 0x6B5E3F15, 0x6B5E3F16, 0x6B5E3F17, 0x6B5E3F18, 0x6B5E3F19, 0x6B5E3F1A, 0x6B5E3F1B,
    0x6B5E3F1C, 0x6B5E3F1D, 0x6B5E3F1E, 0x6B5E3F1F, 0x6B5E3F20, 0x6B5E3F21, 0x6B5E3F22, 0x6B5E3F23, 0x6B5E3F24,
};

CakPreviewScene::UnlockFlagSource CakPreviewScene::sUnlockFlags = {nullptr, nullptr};
u32 (*CakPreviewScene::sRandom)() = &DefaultRandom;
// Static, so every preview shares the page. 0 hides the panel and 1 to kDebugPages select a page.
s32 CakPreviewScene::sDebugPage = 0;

// ---- The base ---------------------------------------------------------------------------------------------

CakPreview::CakPreview() : mPlayer(std::make_unique<EAnimPlayer>()) {}

// Passing null to SetPortrait drops the held portrait after a renderer sync. An animation still
// pending was requested by PlayAnimation but not yet started, so its request is given back here
// instead of in StartPendingAnimation.
CakPreview::~CakPreview()
{
    SetPortrait(nullptr);
    mShadow.Release();
    if (mPendingAnim)
        gAnimationSet.Unload(mPendingAnim, true);
    mPlayer.reset();
}

// Needs an owner with a screen, this slot's bit in the screen's shown mask, and a preview scene.
// Slot 2 tests bit 4, for example. Draw and Update use the owner and its scene unchecked after
// this returns true, so those tests must stay.
bool CakPreview::IsShown() const
{
    const CakScreen* screen = owner ? owner->GetModeOwner() : nullptr;
    return screen && (screen->GetShownPreviews() & (1u << (u32(slot) & 3))) && owner->GetPreviewScene();
}

// Full rebuild. The parts are built first, then given their settings, then the skin is composed
// and bound, and the morphs come last because they act on the models the earlier steps put in
// place.
void CakPreview::RebuildBody()
{
    if (!owner || !owner->GetDescription())
        return;
    Rebuild();
    mBody.ApplyAllPartSettings();
    RecomposeSkin();
    mBody.ApplyAllMorphs();
    mBody.ApplyFaceMorphs();
}

// Resets the player to the rig for the description's gender and builds the parts, but leaves
// settings, skin and morphs to the caller. The running animation is lost with Clear, so PlayIdle
// starts a new one once the character is set.
void CakPreview::Rebuild()
{
    KinDescription* kin = owner ? owner->GetDescription() : nullptr;
    if (!kin)
        return;
    UIDB::SetInt("CAK_gender", kin->isMale ? 1 : 0);
    mPlayer->Clear();
    mCharacterId = kin->isMale ? kMaleCharacter : kFemaleCharacter;
    mPlayer->SetCharacter(mCharacterId, kTrackLayout, 0);
    mPlayer->speed = kPlayerSpeed;
    mPlayer->globalScale = kPoseScale;
    EMatrix4 identity;
    EMatrix4::SetIdentity(identity);
    mPlayer->SetAnimating(true, identity);   // the preview's tracks advance with its updates
    // The shadow model is the same for both rigs, so it is requested once and kept across rebuilds
    // until the destructor releases it.
    if (!mShadow.IsHeld())
        mShadow.Request(gModelSet, kShadowModel);
    kin->bakedPages = 0;   // the editor always composites its pages
    mBody.BuildFromDescription(kin, 1);
    PlayIdle();
    char first[kNameBytes + 1], last[kNameBytes + 1];
    // Keeps the low byte of each 16-bit unit and stops at a zero unit, the end of the name field
    // or kNameBytes, whichever comes first. The output arrays have one byte more than kNameBytes,
    // so the terminator fits.
    auto narrow = [](const char16_t* in, char* out) {
        u32 i = 0;
        for (; i < kNameBytes && i < KinDescription::kNameUnits && in[i]; ++i)
            out[i] = char(in[i]);
        out[i] = 0;
    };
    narrow(kin->firstName, first);
    narrow(kin->lastName, last);
    // Room for two full names, the underscore and the terminator.
    char base[2 * kNameBytes + 2];
    std::snprintf(base, sizeof base, "%s_%s", first, last);
    mBody.CreatePages(base);
}

// The skin is set before the part textures are bound, so the parts pick up the new one.
void CakPreview::RecomposeSkin()
{
    mBody.SetSkinTexture();
    mBody.BindAllPartTextures();
}

// Starts a loaded animation at once. Otherwise it requests the load and remembers the id for
// StartPendingAnimation to poll. Only one request is kept: a newer one gives back the older, which
// then never plays.
void CakPreview::PlayAnimation(u32 animId)
{
    if (gAnimationSet.IsLoaded(animId)) {
        if (mPlayer->StartTrack(kIdleTrackMask, animId, -1, nullptr, -1.0f))
            mPlayer->SyncTrackTimes(kIdleTrackMask);
        return;
    }
    if (mPendingAnim)
        gAnimationSet.Unload(mPendingAnim, true);
    mPendingAnim = animId;
    gAnimationSet.GetAndWait(animId);
}

// Returns true only while the pending animation is still loading, which makes Update stop for that
// frame. Once loaded, it is started, the request from PlayAnimation is given back and the id is
// cleared, so the next call returns false straight away.
bool CakPreview::StartPendingAnimation()
{
    if (!mPendingAnim)
        return false;
    if (!gAnimationSet.IsLoaded(mPendingAnim))
        return true;
    if (mPlayer->StartTrack(kIdleTrackMask, mPendingAnim, -1, nullptr, -1.0f))
        mPlayer->SyncTrackTimes(kIdleTrackMask);
    gAnimationSet.Unload(mPendingAnim, true);
    mPendingAnim = 0;
    return false;
}

// Makes a picture from the body's current parts. Returns null without a description or when no
// image could be made; otherwise the caller owns the texture and must release it or hand it to
// SetPortrait.
ERTexture* CakPreview::RenderPortrait(s32 width, s32 height, s32 bits, u32 flag, u32 background)
{
    (void)flag;
    (void)background;   // every caller asks for neither
    KinDescription* kin = owner ? owner->GetDescription() : nullptr;
    if (!kin)
        return nullptr;
    KinImageMaker maker;
    maker.SetRigIndex(kin->isMale);
    maker.SetPartsFromBody(&mBody);
    maker.SetImageSize(u32(width), u32(height), u32(bits));
    ETexture* picture = maker.MakeImage();
    if (!picture)
        return nullptr;
    // The picture becomes a texture resource of its own, holding the one reference the caller takes.
    ERTexture* texture = new ERTexture();
    texture->SetPlatformTexture(picture);
    return texture;
}

void CakPreview::RenderPortraitFromParts(s32 argument)
{
    (void)argument;
    KinDescription* kin = owner ? owner->GetDescription() : nullptr;
    if (!kin)
        return;
    KinImageMaker maker;
    maker.SetRigIndex(kin->isMale);
    // Hands over the slots that hold a part, one by one; empty slots are left unset in the maker.
    for (u32 s = 0; s < kKinSlots; ++s)
        if (EIStaticModel* part = mBody.GetPart(s))
            maker.SetPart(s, part);
    maker.MakeCapturePortraits();
}

// Takes over the caller's reference without adding one, and releases the portrait held before.
// Passing the texture already held does nothing, so it is not released while still in use. Null
// just clears the portrait.
void CakPreview::SetPortrait(ERTexture* texture)
{
    if (texture == mPortrait)
        return;
    if (mPortrait) {
        if (gRenderer)
            gRenderer->Sync();   // the device may still draw it
        mPortrait->Release();
    }
    mPortrait = texture;
}

// On failure the previous portrait stays in place, since SetPortrait is reached only with a new
// texture.
bool CakPreview::MakePortrait(s32 width, s32 height, s32 bits)
{
    ERTexture* portrait = RenderPortrait(width, height, bits, 0, 0);
    if (!portrait)
        return false;
    SetPortrait(portrait);
    return true;
}

void CakPreview::DrawPortrait(ERenderDevice* device)
{
    if (!device || !mPortrait || !owner || !owner->GetDescription())
        return;
    device->SetTexture(mPortrait->GetPlatformTexture(), 0);
    // A rectangle 0.2 by 0.2 with its corner at (0.8, 0). V runs from 1 to 0 between the corners,
    // which flips the picture vertically. The texture is unbound afterwards so that later draws do
    // not pick it up.
    const f32 corner0[2] = {0.8f, 0.0f}, corner1[2] = {1.0f, 0.2f};
    const f32 uv0[2] = {0.0f, 1.0f}, uv1[2] = {1.0f, 0.0f};
    const f32 white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    device->DrawRect(corner0, corner1, uv0, uv1, white, 0.0f);
    device->SetTexture(nullptr, 0);
}

// This and the three lookups below return 0 while the body has no catalogue, so callers can ask
// before it is there.
u32 CakPreview::GetPartCount(u32 category) const
{
    return mBody.GetCatalogue() ? mBody.GetCatalogue()->GetPartCount(category) : 0;
}

u32 CakPreview::GetTattooCount(s32 region) const
{
    return mBody.GetCatalogue() ? mBody.GetCatalogue()->GetTattooCount(region) : 0;
}

u32 CakPreview::GetIcon(u32 category, s32 partIndex) const
{
    return mBody.GetCatalogue() ? mBody.GetCatalogue()->GetIcon(category, partIndex) : 0;
}

u32 CakPreview::GetTattooIcon(s32 region, s32 item) const
{
    return mBody.GetCatalogue() ? mBody.GetCatalogue()->GetTattooIcon(region, item) : 0;
}

// The base offers no entries and leaves both buffers untouched, so callers must go by the returned
// count. CakPreviewScene has its own version that fills them.
u32 CakPreview::ListParts(u32, u8*, u8*) const { return 0; }

u32 CakPreview::ListTattoos(s32, u8*, u8*) const { return 0; }

// Reads the translation from row 3 of the bone's matrix. Returns false and leaves the output
// unwritten for a null output, a player without a character, or a bone outside 0 to the bone count
// less one.
bool CakPreview::GetBonePosition(s32 bone, f32* out) const
{
    if (!out || !mPlayer->GetCharacter() || bone < 0 || u32(bone) >= mPlayer->GetBoneCount())
        return false;
    const EMatrix4& m = mPlayer->GetBoneMatrixRef(bone);
    out[0] = m.At(3, 0), out[1] = m.At(3, 1), out[2] = m.At(3, 2);
    return true;
}

// Flattens the model onto a plane of constant height. With translation in row 3, a point (x, y, z)
// becomes (x + s*z, y + s*z, lift), where s is kShadowShear: (1, 2, 3) lands at (1 + 3s, 2 + 3s,
// lift). Higher points slide further, which gives the slanted shadow.
void CakPreview::ShadowMatrix(EMatrix4& out)
{
    EMatrix4::SetIdentity(out);
    out.At(2, 0) = kShadowShear;
    out.At(2, 1) = kShadowShear;
    out.At(2, 2) = 0.0f;
    out.At(3, 2) = kShadowLift;
}

ERModel* CakPreview::GetShadowModel() { return EStorableCast<ERModel>(mShadow.Get()); }

void CakPreview::Draw(ERenderDevice* device)
{
    if (!device || !IsShown())
        return;
    const CakMode* mode = owner->GetPreviewScene();
    ELightBlock lights;
    mode->GetCurrentLights().ToLightBlock(&lights);
    device->SetLights(&lights);
    EMatrix4 world;
    // The player's turn is added to the spot's facing about the z axis, so stick turning never
    // alters the placement that Update reads from the scene.
    EAnimPlayer::ComposeTransform(EVector3{position[0], position[1], position[2]},
                                  EVector3{0.0f, 0.0f, facing + turn}, EVector3{scale[0], scale[1], scale[2]}, world);
    // Must come before DrawParts, which takes the bone matrices this call works out.
    mPlayer->EvaluatePose(world, s32(EFrameClock::sFrameCount));
    if (ERModel* shadow = GetShadowModel()) {
        if (EViewCamera* camera = ECamera::GetCurrentView()) {
            EMatrix4 flatten, view;
            ShadowMatrix(flatten);
            // The flattening goes in ahead of the camera's view, so the shadow can use the same
            // world matrix as the body. The plain view matrix is put back afterwards; otherwise
            // the body drawn next would be flattened too.
            EMatrix4::Multiply(view, flatten, camera->GetViewMatrix());
            device->SetViewMatrix(&view);
            device->SetWorldMatrix(&world);
            shadow->BindSubModelShaders(device);
            device->SetViewMatrix(&camera->GetViewMatrix());
        }
    }
    mBody.DrawParts(device, mPlayer->GetBoneMatrices(), mPlayer->GetBoneCount(), 1);
}

// ---- The editor's preview ---------------------------------------------------------------------------------

CakPreviewScene::CakPreviewScene() = default;

u32 CakPreviewScene::Random() { return sRandom ? sRandom() : DefaultRandom(); }

// Weighted choice: remainders 0 to 14 give the second, 15 to 29 the third and 30 to 99 the first,
// so 15, 15 and 70 in a hundred. A draw of 117 leaves 17 and gives the third.
u32 CakPreviewScene::PickOfThree(u32 first, u32 second, u32 third, u32 draw)
{
    const u32 r = draw % 100;
    return r < 15 ? second : r < 30 ? third : first;
}

// Searches both tables, so an id chosen before a change of gender still yields its index. Returns
// -1 for an id in neither.
s32 CakPreviewScene::IndexOf(u32 animId) const
{
    for (u32 i = 0; i < kIdleEntries; ++i)
        if (kFemaleIdles[i] == animId || kMaleIdles[i] == animId)
            return s32(i);
    return -1;
}

// Selects the table for the description's gender before playing entry 0. It does not touch
// mBaseIdle, which may still hold an id from the other table; RemapBaseIdle fixes that.
void CakPreviewScene::PlayIdle()
{
    const KinDescription* kin = owner ? owner->GetDescription() : nullptr;
    if (!kin)
        return;
    mIdleTable = kin->isMale ? kMaleIdles : kFemaleIdles;
    Play(0);
}

// Swaps the base idle for the entry at the same index in the current table: 0x5A4D2F08 is index 7
// and becomes 0x6B5E3F08 for a male. An id in neither table is left alone. Call it after PlayIdle
// has chosen the table.
void CakPreviewScene::RemapBaseIdle()
{
    const s32 index = IndexOf(mBaseIdle);
    if (index >= 0)
        mBaseIdle = mIdleTable[index];
}

// Only records the request; RunIdleMachine plays it if it reaches the reaction branch when the
// current animation ends. A value outside 0 to kReactions - 1 cancels a waiting reaction.
void CakPreviewScene::SetReaction(s32 reaction)
{
    if (reaction >= 0 && u32(reaction) < kReactions) {
        mReactionPending = 1;
        mReactionAnim = mIdleTable[kFirstReaction + u32(reaction)];
    } else {
        mReactionPending = 0;
        mReactionAnim = 0;
    }
}

// Chooses what follows the animation that just ended, from its index and that of mBaseIdle, the
// idle the focus asks for. When the two disagree, a transition is played first. If the focus moves
// from a B field to an ordinary one, a B idle ends, 13 plays, and when 13 ends the base is in A,
// so an A idle is picked.
void CakPreviewScene::RunIdleMachine(u32 endedAnim)
{
    const s32 cur = IndexOf(endedAnim);
    const s32 base = IndexOf(mBaseIdle);
    auto coin = [] { return (Random() & 1) == 0; };
    auto pickA = [&] {
        mBaseIdle = PickA(Random());
        PlayAnimation(mBaseIdle);
    };
    // Still in group B while the base is there: a recorded variation gives entry 24 half the time,
    // and otherwise PickB decides. Groups C and D below follow the same pattern with their own
    // variation flags and exits.
    if (InB(cur)) {
        if (InB(base))
            mVariation[0] && coin() ? Play(24) : PlayAnimation(PickB(Random()));
        else
            Play(13);
    } else if (InC(cur)) {
        if (InC(base))
            mVariation[1] && coin() ? Play((Random() & 1) ? 23 : 22) : Play(7);
        else
            Play(8);
    } else if (InD(cur)) {
        if (InD(base))
            mVariation[2] && coin() ? Play(25) : Play(15);
        else
            Play(16);
    } else if (!(cur >= 0 && In(u32(cur), {5, 8, 13, 16, 18})) && !InA(cur)) {
        // Entries that lead on to a fixed successor. The flourish runs 3, 4, 5, and the ways into
        // B, C and D go 9 to a B idle, 6 to 7 and 14 to 15. Anything else, including an unknown
        // animation, returns to group A and resets the base.
        switch (cur) {
        case 3: Play(4); break;
        case 9: PlayAnimation(PickB(Random())); break;
        case 6: Play(7); break;
        case 14: Play(15); break;
        case 4: Play(5); break;
        default: pickA(); break;
        }
    } else if (!InA(base)) {
        if (InB(base))
            Play(9);
        else if (base == 7)
            Play(6);
        else if (base == 15)
            Play(14);
    } else if (mReactionPending) {
        mBaseIdle = mReactionAnim;
        PlayAnimation(mReactionAnim);
    } else if (mFlourishAllowed && Random() % 20 == 0) {
        Play(3);
    } else {
        pickA();
    }
    // Cleared whichever branch ran, so a reaction or variation that could not be used at this
    // ending is dropped, not saved for a later one.
    mReactionPending = 0;
    mVariation[0] = mVariation[1] = mVariation[2] = 0;
}

// The mirror takes precedence over the genetics view. Otherwise each slot has its own spot from 3
// up: slot 1 stands at spot 4.
s32 CakPreviewScene::GetSpot() const
{
    const CakScreen* screen = owner ? owner->GetModeOwner() : nullptr;
    if (screen && screen->IsMirrorShown())
        return 2;
    if (screen && screen->IsGeneticsShown())
        return 0;
    return slot + 3;
}

void CakPreviewScene::Update(f32 frameTime)
{
    if (!IsShown())
        return;
    owner->GetPreviewScene()->GetSpot(GetSpot(), position, &facing);
    if (!mTurningDisabled) {
        const f32 x = CakMode::ReadEditingStick(owner, 0);
        if (x != 0.0f) {
            // Turn is held in radians but stepped in degrees. Full deflection for a thirtieth of a
            // second adds 2 * 1 * 45 / 30 = 3 degrees, so 359 becomes 362 and wraps to 2. A single
            // wrap is enough as long as one step stays below a full circle.
            f32 degrees = turn * 180.0f / kPi + 2.0f * x * kDegreesPerSecond * frameTime;
            if (degrees > 360.0f)
                degrees -= 360.0f;
            else if (degrees < 0.0f)
                degrees += 360.0f;
            turn = degrees * kPi / 180.0f;
        }
    }
    // While an animation loads, the rest is skipped: no new idle is chosen, which would replace
    // the pending one, and the player does not advance. Placement and turning above still work.
    if (StartPendingAnimation())
        return;
    // The current animation has played out: finished, or stopped. One started this frame has not begun yet.
    const EAnimTrack* current = mPlayer->GetTrack(kCurrentTrack);
    if (current && !(current->mask & EAnimTrack::kStarted) && (!current->IsActive() || current->finished))
        RunIdleMachine(current->animId);
    EVector3 root{0.0f, 0.0f, 0.0f}, rotation{0.0f, 0.0f, 0.0f};
    mPlayer->Update(&root, &rotation, EVector3{1.0f, 1.0f, 1.0f});
}

// ---- Events -----------------------------------------------------------------------------------------------

void CakPreviewScene::OnChangeFocus(const CakEventChangeFocus& event)
{
    const s32 focus = event.newFocus;
    // The back is shown on entering 33 or 34, and the front again on going from there to 31 or 32.
    // Moving between 33 and 34 keeps the player's own turning, as does leaving for any other
    // field: 34 to 5 to 31 changes nothing, because the last focus is then 5.
    const bool backTurned = mLastFocus == 33 || mLastFocus == 34;
    if ((focus == 33 || focus == 34) && !backTurned)
        turn = kPi;
    else if ((focus == 31 || focus == 32) && backTurned)
        turn = 0.0f;
    mLastFocus = focus;
    // Only the base idle changes here. The current animation plays to its end, and RunIdleMachine
    // then makes the transition to the group of entry 10, 7, 15 or 0.
    const u32 entry = focus == 0 || focus == 1 ? 10 : focus == 2 ? 7 : focus == 3 ? 15 : 0;
    mBaseIdle = mIdleTable[entry];
    const bool quiet = focus == 18 || focus == 19 || (focus >= 23 && focus <= 34) || (focus >= 37 && focus <= 47);
    mFlourishAllowed = quiet ? 0 : 1;
}

// The remap comes last because the rebuild, through PlayIdle, may have switched to the other
// gender's table.
void CakPreviewScene::OnInitKin(const CakEventInitKin&)
{
    if (!owner || !owner->GetDescription())
        return;
    RebuildBody();
    RemapBaseIdle();
}

// Rebuild runs only when the gender changed, since it also resets the player and its rig;
// otherwise the current animation carries on. The settings, skin and morphs are then reapplied in
// the same order as in RebuildBody.
void CakPreviewScene::OnResetKinDraw(const CakEventResetKinDraw& event)
{
    if (!owner || !owner->GetDescription())
        return;
    mBody.ReleaseParts();
    if (event.genderChanged)
        Rebuild();
    mBody.ApplyAllPartSettings();
    RecomposeSkin();
    mBody.ApplyAllMorphs();
    mBody.ApplyFaceMorphs();
    RemapBaseIdle();
}

// Renews the portrait after an edit, but only on a screen with a description editor.
void CakPreviewScene::AfterChange()
{
    const CakScreen* screen = owner ? owner->GetModeOwner() : nullptr;
    if (screen && screen->HasDescriptionEditor())
        MakePortrait(kPortraitSize, kPortraitSize, kPortraitBits);
}

// Applies one morph value to the current models. An unknown part returns without renewing the
// portrait, while a missing head model only skips the weights.
void CakPreviewScene::OnMorphKin(const CakEventMorphKin& event)
{
    if (!owner || !owner->GetDescription())
        return;
    if (gRenderer)
        gRenderer->Sync();   // the models must not be in use while their morphs change
    EIStaticModel* parts[kKinSlots];
    for (u32 s = 0; s < kKinSlots; ++s)
        parts[s] = mBody.GetPart(s);
    KinMorphApplier applier;
    applier.SetParts(parts);
    switch (event.part) {
    case 0:
    case 1:
    case 3:
        applier.ApplyBodyKind(event.part, event.value);
        break;
    case 2:
        applier.ApplyHead(event.value);
        break;
    case 4:
    case 5:
    case 6:
    case 7: {
        // Eyes, nose, lips and chin: three targets each of the head's model (eyes 0-2, lips 3-5, nose 6-8,
        // chin 9-11).
        static constexpr u32 kFirstTarget[4] = {0, 6, 3, 9};
        ERModel* head = parts[1] ? parts[1]->GetModel() : nullptr;
        if (!head)
            break;
        // Part 5 starts at target 6, so a targetA of 2 sets target 8. All three targets are zeroed
        // first, because at most two are set afterwards and an old weight would otherwise linger.
        // A target of -1 means that none is needed.
        const u32 first = kFirstTarget[event.part - 4];
        for (u32 i = 0; i < 3; ++i)
            head->SetMorphWeight(first + i, 0.0f);
        s32 targetA = -1, targetB = -1;
        f32 weightA = 0.0f, weightB = 0.0f;
        KinMorphApplier::FaceWeights(event.value, targetA, weightA, targetB, weightB);
        if (targetA >= 0)
            head->SetMorphWeight(first + u32(targetA), weightA);
        if (targetB >= 0)
            head->SetMorphWeight(first + u32(targetB), weightB);
        break;
    }
    default:
        return;
    }
    AfterChange();
}

// Handles only set changes to parts 0 to 41 and 45. An accepted part renews the portrait even if
// ApplyChange has no operation for it.
void CakPreviewScene::OnChangeKin(const CakEventChangeKin& event)
{
    KinDescription* kin = owner ? owner->GetDescription() : nullptr;
    if (!kin || event.changeType != kCakChangeSet)
        return;
    if (event.part < 0 || (event.part > 41 && event.part != 45))
        return;
    ApplyChange(event, *kin);
    AfterChange();
}

namespace {

// The body operations of the edit parts whose groups take (reload, recompose, remorph), in the order each part
// runs them; `maxIndex` bounds the new index a style part acts on (-1: any).
struct PartOperation {
    s32 part;
    void (KinBody::*apply)(u32, u32, u32);
    u8  reload, recompose, remorph;
    s32 maxIndex;
};
// A part may have several rows, which run in table order: part 0 updates the inner torso and then
// the sleeve. Part 27 acts on indexes up to 3 and part 32 up to 2. Parts whose operations take
// other arguments are handled by the switch in ApplyChange.
const PartOperation kPartOperations[] = {
    {0, &KinBody::ApplyInnerTorso, 1, 1, 1, -1},     {0, &KinBody::ApplyInnerSleeve, 1, 1, 1, -1},
    {1, &KinBody::ApplyInnerSleeve, 1, 1, 1, -1},    {2, &KinBody::ApplyInnerTorso, 0, 1, 0, -1},
    {2, &KinBody::ApplyInnerSleeve, 0, 1, 0, -1},    {16, &KinBody::ApplyShoes, 1, 1, 1, -1},
    {17, &KinBody::ApplyShoes, 0, 1, 0, -1},         {18, &KinBody::ApplyHair, 1, 1, 1, -1},
    {19, &KinBody::ApplyHair, 1, 0, 1, -1},          {20, &KinBody::ApplyHair, 0, 1, 0, -1},
    {21, &KinBody::ApplyHead, 1, 1, 1, -1},          {22, &KinBody::ApplyFacialFeature, 1, 1, 1, -1},
    {26, &KinBody::ApplyHat, 1, 1, 1, -1},           {27, &KinBody::ApplyHat, 1, 0, 1, 3},
    {28, &KinBody::ApplyHat, 0, 1, 0, -1},           {29, &KinBody::ApplyGlasses, 1, 1, 1, -1},
    {30, &KinBody::ApplyGlasses, 0, 1, 0, -1},       {31, &KinBody::ApplyArmAccessory, 1, 1, 1, -1},
    {32, &KinBody::ApplyArmAccessory, 1, 0, 1, 2},   {33, &KinBody::ApplyArmAccessory, 0, 1, 0, -1},
    {34, &KinBody::ApplyVestScarf, 1, 1, 1, -1},     {35, &KinBody::ApplyVestScarf, 0, 1, 0, -1},
    {36, &KinBody::ApplyNecklaceEarring, 1, 1, 1, -1}, {37, &KinBody::ApplyNecklaceEarring, 0, 1, 0, -1},
    {38, &KinBody::ApplyBelt, 1, 1, 1, -1},          {39, &KinBody::ApplyBelt, 1, 0, 1, -1},
    {40, &KinBody::ApplyBelt, 0, 1, 0, -1},
};

} // namespace

// Runs the matching table rows, then records idle variations, then handles the parts the table
// cannot express. The variation flags wait for RunIdleMachine, which uses or drops them when the
// current animation ends.
void CakPreviewScene::ApplyChange(const CakEventChangeKin& e, KinDescription& kin)
{
    KinBody& b = mBody;
    for (const PartOperation& op : kPartOperations)
        if (op.part == e.part && (op.maxIndex < 0 || e.newIndex <= op.maxIndex))
            (b.*op.apply)(op.reload, op.recompose, op.remorph);
    switch (e.part) {
    case 0:
    case 3:
    case 8: mVariation[0] = 1; break;   // a new layer: group B's variation
    case 13: mVariation[1] = 1; break;
    case 16: mVariation[2] = 1; break;
    default: break;
    }
    switch (e.part) {
    case 3: b.ApplyMidCollar(0), b.ApplyMidTorso(1, 1, 1, 1), b.ApplyMidSleeve(1, 1, 1, 1); break;
    case 4: b.ApplyMidTorso(1, 1, 1, 1); break;
    case 5: b.ApplyMidCollar(1); break;
    case 6: b.ApplyMidSleeve(1, 1, 1, 1); break;
    case 7: b.ApplyMidTorso(0, 1, 0, 0), b.ApplyMidSleeve(0, 1, 0, 0); break;
    case 8: b.ApplyOuterCollar(1, 1), b.ApplyOuterTorso(1, 1, 1, 1), b.ApplyOuterSleeve(1, 1, 1, 1); break;
    case 9: b.ApplyOuterTorso(1, 1, 1, 1); break;
    case 10: b.ApplyOuterCollar(1, 1); break;
    case 11: b.ApplyOuterSleeve(1, 1, 1, 1); break;
    case 12: b.ApplyOuterCollar(0, 1), b.ApplyOuterTorso(0, 1, 0, 0), b.ApplyOuterSleeve(0, 1, 0, 0); break;
    case 13:
    case 14: b.ApplyLowerBody(1, 1); break;
    case 15: b.ApplyLowerBody(0, 1); break;
    case 23:
    case 24:
    case 25: RecomposeSkin(); break;
    case 41:
        // The morph values are read after ApplyBodyTypeMorphs and posted as separate morph events
        // for torso, arms and legs. The skin is recomposed only when the change goes to or from
        // type 2: 1 to 2 does so, 1 to 3 does not.
        kin.ApplyBodyTypeMorphs();
        owner->Post(CakEventMorphKin(0, kin.morphTorso));
        owner->Post(CakEventMorphKin(1, kin.morphArms));
        owner->Post(CakEventMorphKin(3, kin.morphLegs));
        if ((e.oldIndex == 2) != (kin.bodyType == 2))
            RecomposeSkin();
        break;
    case 45:
        // Skin color 5 also affects the head, so crossing into or out of it posts a change of part
        // 21, whose table row runs ApplyHead. Going from 4 to 5 posts the first form and 5 to 3
        // the second; 2 to 3 only recomposes the skin.
        if (e.oldIndex != 5 && kin.skinColor == 5)
            owner->Post(CakEventChangeKin(21, kCakChangeSet, 1, kin.head));
        else if (e.oldIndex == 5 && kin.skinColor != 5)
            owner->Post(CakEventChangeKin(21, kCakChangeSet, 0, kin.head));
        RecomposeSkin();
        break;
    default: break;
    }
}

// ---- Picker lists -----------------------------------------------------------------------------------------

namespace {

// Part indexes are bytes: a list holds at most 256 entries.
constexpr u32 kMaxListed = 256;

// Writes the indexes of the listed items without gaps, with matching flags, and returns how many.
// With four items of which item 1 is hidden, the indexes are 0, 2, 3 and the result is 3. When
// everything is asked for, hidden items are included and all flags are 0. Each buffer needs room
// for the smaller of count and 256 entries.
template <typename UnlockId, typename Flags>
u32 ListShown(u32 count, bool everything, UnlockId unlockId, Flags flagsOf, u8* indexes, u8* flags)
{
    if (!indexes || !flags)
        return 0;
    u32 listed = 0;
    for (u32 i = 0; i < count && i < kMaxListed; ++i) {
        if (!everything && unlockId(s32(i)) == CakPreview::kHiddenUnlockId)
            continue;
        indexes[listed] = u8(i);
        flags[listed] = everything ? 0 : flagsOf(s32(i));
        ++listed;
    }
    return listed;
}

bool ClothingCatalogOn() { return gGameOptions && gGameOptions->enable_clothing_catalog != 0; }

} // namespace

// Fills both outputs even when it returns false, but the catalogue may then be null, so callers
// must stop on false.
bool CakPreviewScene::ListSource(const KinParts** catalogue, u32* male) const
{
    const KinDescription* kin = owner ? owner->GetDescription() : nullptr;
    *catalogue = mBody.GetCatalogue();
    *male = kin ? kin->isMale : 0;
    return *catalogue && kin;
}

u32 CakPreviewScene::ListParts(u32 category, u8* indexes, u8* flags) const
{
    const KinParts* c;
    u32 male;
    if (!ListSource(&c, &male))
        return 0;
    return ListShown(
        c->GetPartCount(category), ClothingCatalogOn(), [&](s32 i) { return c->GetUnlockId(category, i); },
        [&](s32 i) { return PartUnlockFlags(male, category, i); }, indexes, flags);
}

u32 CakPreviewScene::ListTattoos(s32 region, u8* indexes, u8* flags) const
{
    const KinParts* c;
    u32 male;
    if (!ListSource(&c, &male))
        return 0;
    return ListShown(
        c->GetTattooCount(region), ClothingCatalogOn(), [&](s32 i) { return c->GetTattooUnlockId(region, i); },
        [&](s32 i) { return TattooUnlockFlags(male, region, i); }, indexes, flags);
}

// ---- Developer page ---------------------------------------------------------------------------------------

void CakPreviewScene::DebugPageHeader(s32 page, char* out, u32 size)
{
    std::snprintf(out, size, "Page %d/%d (%s: next screen)", int(page), int(kDebugPages), "L1");
}

// Writes up to max lines of 64 characters and returns the number written; further lines are
// dropped. A page number outside 1 to 5 gives 0 lines.
u32 CakPreviewScene::DebugPageLines(s32 page, const KinDescription& k, const KinBody& body, char (*lines)[64], u32 max)
{
    u32 n = 0;
    auto line = [&](const char* format, auto... values) {
        if (n < max)
            std::snprintf(lines[n++], 64, format, values...);
    };
    auto part = [&](const char* label, s32 index, u32 slot) {
        // The format is built in two steps: the doubled percent signs survive the first, so "hat"
        // becomes "hat: %d (%s)", which line then fills in. Labels must therefore contain no
        // percent sign.
        char format[64];
        std::snprintf(format, sizeof format, "%s: %%d (%%s)", label);
        line(format, int(index), body.GetPartModelStatus(slot));
    };
    switch (page) {
    case 1:
        line("body type: %d", int(k.bodyType));
        part("glasses", k.glasses, 0);
        part("face", k.head, 1);
        part("hair top", k.hair, 2);
        part("hair bottom", k.hair, 3);
        part("hair accessory 1", k.hair, 4);
        part("hair accessory 2", k.hair, 5);
        part("hair accessory 3", k.hair, 6);
        part("hat", k.hat, 19);
        part("inner layer torso torso", k.innerLayerTorso, 7);
        part("inner layer torso sleeve", k.innerLayerTorso, 8);
        break;
    case 2:
        part("mid layer torso torso", k.midLayerTorso, 9);
        part("mid layer torso collar", k.midLayerTorso, 10);
        part("mid layer torso sleeve", k.midLayerTorso, 11);
        part("outer layer torso torso", k.outerLayerTorso, 12);
        part("outer layer torso collar", k.outerLayerTorso, 13);
        part("outer layer torso sleeve", k.outerLayerTorso, 14);
        part("lower body", k.lowerBody, 15);
        part("shoes shoe", k.shoes, 16);
        part("shoes boottop", k.shoes, 17);
        part("facial hair", k.facialFeature, 18);
        break;
    case 3:
        part("belt belt", k.belt, 22);
        line("belt texture: %d", int(k.belt));
        part("belt music player", k.belt, 23);
        part("belt earbuds", k.belt, 24);
        part("vest scarf", k.vestScarf, 25);
        part("arm accessory", k.armAccessory, 21);
        part("necklace/earring", k.necklaceEarring, 20);
        line("skin color: %d", int(k.skinColor));
        break;
    case 4:
        line("torso morph: %1.3f", double(k.morphTorso));
        line("arms morph: %1.3f", double(k.morphArms));
        line("legs morph: %1.3f", double(k.morphLegs));
        line("head morph: %1.3f", double(k.morphHead));
        line("eyes morph: %1.3f", double(k.morphEyes));
        line("nose morph: %1.3f", double(k.morphNose));
        line("lips morph: %1.3f", double(k.morphLips));
        line("chin morph: %1.3f", double(k.morphChin));
        break;
    case 5:
        line("arm tattoo: %d", int(k.tattoos[0]));
        line("torso tattoo: %d", int(k.tattoos[1]));
        line("lower body tattoo: %d", int(k.tattoos[2]));
        break;
    default: break;
    }
    return n;
}

void CakPreviewScene::DrawDebugPage(ERenderDevice* device)
{
    // The editing player's L1, on the port numbered by the editing player.
    const s32 player = owner ? owner->GetEditingPlayer() : 0;
    // Read before the test for page 0, since the same button opens the panel. Presses step 0, 1,
    // up to 5 and back to 0.
    if (EController* pad = EControllerManager::GetController(player))
        if (pad->IsPressedAny(kButtonL, kNoFocus))
            sDebugPage = sDebugPage >= kDebugPages ? 0 : sDebugPage + 1;
    if (sDebugPage == 0 || !device)
        return;
    const f32 corner0[2] = {0.3f, 0.25f}, corner1[2] = {1.0f, 0.85f};
    void* font = cakdebug::DrawPanel(device, corner0, corner1);
    if (!font)
        return;
    char header[64];
    DebugPageHeader(sDebugPage, header, sizeof header);
    cakdebug::DrawLine(font, device, header, 0.31f, 0.26f);
    const KinDescription* kin = owner ? owner->GetDescription() : nullptr;
    // The longest page, the first, has 11 lines, so 12 are enough; raise both the array and the
    // limit passed below if a page grows beyond that.
    char lines[12][64];
    u32 count = 0;
    if (kin) {
        count = DebugPageLines(sDebugPage, *kin, mBody, lines, 12);
    } else {
        std::snprintf(lines[0], 64, "No Kin description");
        count = 1;
    }
    // Lines sit 0.04 apart below the header: the first at 0.30 and the eleventh at 0.70, inside
    // the panel that ends at 0.85.
    for (u32 n = 0; n < count; ++n)
        cakdebug::DrawLine(font, device, lines[n], 0.31f, 0.26f + 0.04f * f32(n + 1));
}
