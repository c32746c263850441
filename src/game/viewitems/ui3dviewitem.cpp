// A UI 3D viewport's model item (see viewitems/ui3dviewitem.h).
#include "viewitems/ui3dviewitem.h"

#include <cmath>
#include <new>

#include "anim/e_animplayer.h"
#include "data/e_rcharacter.h"
#include "e_system.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_shaderpass.h"
#include "material/e_rshader.h"
#include "math/e_bound.h"
#include "memory/e_heap.h"
#include "model/e_rmodel.h"
#include "resource/e_resourcesets.h"
#include "scene/e_istaticmodel.h"
#include "threads/e_frameclock.h"

namespace {

// The model's box narrowed for framing: symmetric about the model's axis, 0.3 of its width and 0.66 of its
// depth, and its lower fifth in height.
void NarrowBox(EBoundBox& box)
{
    // Only v[0], v[1] and v[5] of the old box count. With v[0] = -10 the width runs from -3 to 3,
    // and with v[5] = 10 the height runs from 0 to 2.
    box.v[0] *= 0.3f;
    box.v[3] = -box.v[0];
    box.v[1] *= 0.66f;
    box.v[4] = -box.v[1];
    box.v[2] = 0.0f;
    box.v[5] *= 0.2f;
}

} // namespace

UI3DViewItem::UI3DViewItem()
{
    // The matrix is built in place in a block of the main heap aligned to 16 bytes, so the
    // destructor gives it back with Free and not with delete. It stays null when the block cannot
    // be had, and its users test for that.
    void* block = EHeap::GetMainHeap()->AllocAligned(sizeof(EMatrix4), 16);
    transform = block ? new (block) EMatrix4() : nullptr;
    if (transform)
        EMatrix4::SetIdentity(*transform);
    instance = new (std::nothrow) EIStaticModel();
}

UI3DViewItem::~UI3DViewItem()
{
    // The instance refers to the model, so it goes before the model is released.
    delete instance;
    instance = nullptr;
    // Gives back what Request took, and nothing if Request never ran. The ids and isStatic must
    // therefore not change after the request, or the releases would not match it.
    if (mRequested) {
        if (gModelSet.IsInitialised())
            gModelSet.ReleaseById(modelId);
        if (IsAnimated() && gAnimationSet.IsInitialised())
            gAnimationSet.ReleaseById(animationId);
    }
    if (player) {
        player->Clear();
        delete player;
        player = nullptr;
    }
    if (transform)
        EHeap::GetMainHeap()->Free(transform);
    transform = nullptr;
}

// ---- Loading ----------------------------------------------------------------------------------------------

bool UI3DViewItem::IsReady()
{
    // Found pointers are kept, so later calls look up only what is still lacking.
    if (!model && gModelSet.IsInitialised())
        model = static_cast<ERModel*>(gModelSet.FindById(modelId));
    if (!IsAnimated())
        return model != nullptr;
    if (!animation && gAnimationSet.IsInitialised())
        animation = gAnimationSet.FindById(animationId);
    return model != nullptr && animation != nullptr;
}

bool UI3DViewItem::Load()
{
    if (IsAnimated()) {
        if (!player)
            player = new (std::nothrow) EAnimPlayer();
        if (player) {
            player->SetCharacter(characterId, 1, 0);
            // Uses the model pointer that IsReady found. Without it the player gets a scale of 1.
            player->globalScale = model ? model->GetScale() : 1.0f;
        }
    }
    if (!instance)
        return false;
    instance->SetModel(modelId, nullptr, 0, nullptr);
    return instance->GetModel() != nullptr;
}

bool UI3DViewItem::Waits() const
{
    // A static item needs only its model id, an animated one all three.
    return modelId == 0 || (IsAnimated() && (animationId == 0 || characterId == 0));
}

void UI3DViewItem::Request()
{
    // The blocking requests hold the resources until the item goes; the look-ups of IsReady add nothing.
    mRequested = 1;
    if (gModelSet.IsInitialised())
        gModelSet.GetAndWait(modelId);
    if (IsAnimated() && gAnimationSet.IsInitialised())
        gAnimationSet.GetAndWait(animationId);
}

void UI3DViewItem::FinishLoading()
{
    Load();
    if (IsAnimated() && player) {
        // The track can start only now, after Load has given the player its character.
        player->StartTrack(kTrackMask, animationId, -1, nullptr, -1.0f);
        player->speed = 1.0f;
        player->postPose = nullptr;
        player->postPoseUser = this;
        player->SetTrackSpeedByMask(kCurrentTrack, 1.0f);
    }
    ComputeFraming();
}

void UI3DViewItem::ComputeFraming()
{
    if (!model)
        return;
    EMatrix4 identity;
    EMatrix4::SetIdentity(identity);
    EBoundBox box;
    // The bounds are taken with an identity matrix, so the scale and the placement are added by
    // hand below.
    model->GetBounds(identity, box);
    if (modelId == kNarrowedModel)
        NarrowBox(box);
    const f32 scale = model->GetScale();
    const f32 d[3] = {box.v[3] - box.v[0], box.v[4] - box.v[1], box.v[5] - box.v[2]};
    // Half the diagonal of the box: sides of 3, 4 and 12 have a diagonal of 13, which gives a
    // radius of 6.5 at scale 1.
    radius = 0.5f * std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) * scale;
    for (int i = 0; i < 3; ++i)
        centre[i] = 0.5f * (box.v[i] + box.v[3 + i]) * scale + (transform ? transform->At(3, i) : 0.0f);
}

// ---- Shader animation -------------------------------------------------------------------------------------

bool UI3DViewItem::HasAnimatedShader() const
{
    if (!instance)
        return false;
    // One animated pass in any group is enough.
    for (s32 i = 0; i < instance->GetGroupCount(); ++i)
        if (const ERShader* shader = instance->GetGroup(i).shader)
            if (const EShaderPass* pass = shader->GetPass(); pass && pass->GetState().IsAnimated())
                return true;
    return false;
}

void UI3DViewItem::SetAnimation(s32 id)
{
    // Stored first, so that a request that cannot be delivered yet is kept. While the item is in
    // kLoaded, Update tries it again on each step, and -1 marks that nothing is pending.
    pendingAnimation = id;
    if (!loaded || !HasAnimatedShader())
        return;
    // The instance's pass argument picks the animation its animated shaders play.
    instance->SetPassArgument(u32(id));
    pendingAnimation = -1;
}

// ---- Per frame --------------------------------------------------------------------------------------------

void UI3DViewItem::Update()
{
    if (Waits())
        return;
    // Each call handles one state. At best the first call requests, the second finishes loading,
    // the third sets loaded and sees start, and the fourth makes the item visible.
    switch (state) {
    case kCreated:
        Request();
        state = kWaiting;
        break;
    case kWaiting:
        if (IsReady()) {
            FinishLoading();
            state = kLoaded;
        }
        break;
    case kLoaded:
        // Must be set before the call below, since SetAnimation delivers nothing while it is 0.
        loaded = 1;
        if (pendingAnimation >= 0)
            SetAnimation(pendingAnimation);
        if (start)
            state = kPlaying;
        break;
    case kPlaying:
        Play();
        break;
    default:
        // Reached one step after Play set kFinished. IsShown turns false, but Draw tests only
        // visible and goes on drawing when called.
        finished = 1;
        break;
    }
}

void UI3DViewItem::Play()
{
    // Makes the turn independent of the frame rate: a frame time of 1/30 gives 2, so the item
    // turns by twice its spin.
    const f32 step = ESystem::sFrameTime * kFramesPerSecond;
    for (int i = 0; i < 3; ++i)
        rotation[i] += spin[i] * step;
    visible = 1;
    // A static item leaves here, so it keeps turning in kPlaying and never finishes.
    if (!IsAnimated() || !player || !transform)
        return;
    const EVector3 unit{1.0f, 1.0f, 1.0f};
    player->Update(nullptr, nullptr, unit);
    player->EvaluatePose(*transform, s32(EFrameClock::sFrameCount));
    if (!player->IsTrackFinished(kCurrentTrack))
        return;
    // Tested before replay, which is set by default, so holding wins when both are set. The track
    // is stopped and put just short of its end.
    if (holdAtEnd) {
        player->SetTrackSpeedByMask(kCurrentTrack, 0.0f);
        player->SetTrackFractionByMask(kCurrentTrack, true, kHoldFraction);
        state = kFinished;
    } else if (replay) {
        // The state stays kPlaying, so the animation goes on with the next step.
        player->SyncTrackTimes(kCurrentTrack);
    } else {
        state = kFinished;
    }
}

// ---- Drawing ----------------------------------------------------------------------------------------------

void UI3DViewItem::Draw(ERenderDevice* device)
{
    if (!visible || !device || !instance || !transform)
        return;
    if (IsAnimated() && player) {
        player->EvaluatePose(*transform, s32(EFrameClock::sFrameCount));
        const ERCharacter* character = player->GetCharacter();
        // A player without a character gives a count of 0.
        const u32 count = character ? character->bones.Count() : 0;
        if (model && model->IsSkinned())
            device->SetMatrixPalette(player->GetBoneMatrices(), count);
        else
            device->SetMatrices(player->GetBoneMatrices(), count);
        instance->DrawWithDevice(device, nullptr);
    } else if (!IsAnimated() && model) {
        EMatrix4 placed;
        // A static model has no bones, so its scale and the transform are joined into the one
        // matrix it is drawn with.
        EMatrix4::Multiply(placed, model->GetScaleMatrix(), *transform);
        device->SetMatrices(&placed, 1);
        instance->DrawWithDevice(device, nullptr);
    } else {
        // An animated item without a player, or a static one without a model, draws nothing and
        // leaves drawn unset.
        return;
    }
    drawn = 1;
}
