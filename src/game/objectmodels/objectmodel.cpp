// Object model instances: class records, graphic states, the per-frame update, culling and drawing (see
// objectmodel.h).
#include "objectmodels/objectmodel.h"

#include "camera/cameradirector.h"
#include "objectmodels/effectattachments.h"
#include "graphics/e_camera.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_shaderpass.h"
#include "graphics/e_submodelshader.h"
#include "lot/lotlevel.h"
#include "material/e_rshader.h"
#include "model/e_rmodel.h"
#include "scene/e_level.h"
#include "scene/e_light.h"
#include "scene/e_ordertable.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/world/objectmodule.h"

// Registered in this order; the highlight colours are filled by the same static initialisation.
E_STORABLE_DEFINE(IKinsObjectModel, IKinInstance, 0)
E_STORABLE_DEFINE(IKinsWallObjectModel, IKinsObjectModel, 0)
E_STORABLE_DEFINE(IKinsMultiTileObjectModel, IKinsObjectModel, 0)
E_STORABLE_DEFINE(IKinsCounterTopObject, IKinsObjectModel, 0)
E_STORABLE_DEFINE(IShrubObject, IKinsObjectModel, 0)

f32 IKinsObjectModel::sHighlightColour[2][3] = {{1.0f, 1.0f, 0.65f}, {1.1f, 0.65f, 0.65f}};
ObjectEffectFactory IKinsObjectModel::sEffectFactory = &ObjectEffectAttachmentSet::Build;
u32 (*IKinsObjectModel::sHighlightOff)() = nullptr;
const PreparedData* IKinsObjectModel::sGraphicsImage = nullptr;

IKinsObjectModel::IKinsObjectModel() { flags |= kInstanceFlags; }

void IKinsObjectModel::SetEffectFactory(ObjectEffectFactory factory)
{
    sEffectFactory = factory ? factory : &ObjectEffectAttachmentSet::Build;
}

IKinsObjectModel::~IKinsObjectModel()
{
    // A camera shot framed on this model follows its matrix and its model's frame nodes: both go now.
    CameraDirector::LetGoOf(static_cast<const IKinInstance*>(this));
    // The lot's level is preferred over the instance's own because BuildEffectSet makes the same
    // choice: what was put into the lot's level must be taken out of that level, even when this
    // model never joined it.
    ReleaseLevelResources(lotLevel ? lotLevel->GetLevel() : level);
    for (u32 i = 0; i < mAttachedCount; ++i) {
        // Attached instances belong to this model, but each may stand in a level of its own or in
        // none. It leaves that level before the delete, otherwise the level would keep a pointer
        // to freed memory.
        if (mAttached[i]->level)
            mAttached[i]->level->RemoveInstance(mAttached[i]);
        delete mAttached[i];
        mAttached[i] = nullptr;
    }
    mAttachedCount = 0;
    DestroyEffectSets();
    ReleasePrimitiveAnimation();
}

// ---- Attaching and the attached instances -----------------------------------------------------------------

void IKinsObjectModel::AttachToObject(WorldObjectImpl* object, LotLevel* lot)
{
    // Both pointers are stored even when one is null. Nothing is then placed or bound, and
    // RefreshModel does nothing until both are set.
    kinOwner = object;
    lotLevel = lot;
    if (!kinOwner || !lotLevel)
        return;
    // Remembers whether a model was bound before the first placement. If so, that placement
    // already counted and the second one below is left out. NotifyMoved is virtual, so subclasses
    // place themselves in their own way here.
    const bool placed = model != nullptr;
    NotifyMoved();
    RefreshGraphic();
    // Placement needs a bound model: the first one, bound by the refresh, is placed now.
    if (!placed && model)
        NotifyMoved();
}

bool IKinsObjectModel::AddAttached(IKinsObjectModel* model)
{
    // Ownership passes to this model only when the answer is true. For a null pointer or a fifth
    // instance the answer is false, and the caller still owns what it passed.
    if (!model || mAttachedCount >= kMaxAttached)
        return false;
    mAttached[mAttachedCount++] = model;
    return true;
}

void IKinsObjectModel::AddSubInstancesToLevel(ERLevel* to)
{
    for (u32 i = 0; to && i < mAttachedCount; ++i)
        to->AddInstance(mAttached[i]);
}

void IKinsObjectModel::RemoveSubInstancesFromLevel(ERLevel* from)
{
    for (u32 i = 0; from && i < mAttachedCount; ++i) {
        IKinsObjectModel* attached = mAttached[i];
        from->RemoveInstance(attached);
        if (EInstance* shadow = attached->GetShadowInstance())
            from->RemoveInstance(shadow);
        attached->DetachAttachments(from);   // its lights off the light grid's list as they leave
    }
}

void IKinsObjectModel::DetachAttachments(ERLevel* from)
{
    for (u32 side = 0; from && side < kAttachments; ++side)
        if (EInstance* light = GetAttachment(side)) {
            from->UnlinkInstance(light);   // off the light grid's list before it leaves
            from->RemoveInstance(light);
        }
}

EIPortalPointLight* IKinsObjectModel::GetPortalLight(u32 side) const
{
    // The downcast is unchecked, so nothing but a portal light may be put into an attachment slot
    // of an object model.
    return static_cast<EIPortalPointLight*>(GetAttachment(side));
}

void IKinsObjectModel::SetPortalLight(u32 side, EIPortalPointLight* light) { SetAttachment(side, light); }

void IKinsObjectModel::PropagateDisplayFlags()
{
    for (u32 i = 0; i < mAttachedCount; ++i)
        mAttached[i]->SetCursorFlags(GetCursorFlags());
}

void IKinsObjectModel::ReleaseLevelResources(ERLevel* from)
{
    // Must come before the deletes: it reads the attachment slots to take the lights out of the
    // level. Every pointer is cleared after its delete here, so a second call finds nothing left
    // to free. With a null level the lights are only destroyed.
    DetachAttachments(from);
    for (u32 side = 0; side < kAttachments; ++side) {
        delete GetPortalLight(side);
        SetPortalLight(side, nullptr);
    }
    if (mObjectLight) {
        if (from) {
            from->UnlinkInstance(mObjectLight);
            from->RemoveInstance(mObjectLight);
        }
        delete mObjectLight;
        mObjectLight = nullptr;
    }
    DestroyModelLights(from);
    // SetupSkinning can make the model its own shadow instance. Deleting it then would destroy
    // this object from inside its own method, so only a separate instance is removed and deleted,
    // while the pointer is cleared in both cases.
    if (mShadowInstance && mShadowInstance != this) {
        if (from)
            from->RemoveInstance(mShadowInstance);
        delete mShadowInstance;
    }
    mShadowInstance = nullptr;
    DestroyEffectSets();
    ReleasePrimitiveAnimation();
}

void IKinsObjectModel::SetupSkinning()
{
    mShadowInstance = nullptr;
    if (!model || !kinOwner || !GetGraphics().IsPresent())
        return;
    // The categories whose models may be skinned.
    constexpr s16 kSkinnable[] = {kCategoryFurniture, kCategorySkinned, kCategoryWallDraw, 15};
    const s16 category = kinOwner->GetCategory();
    bool skinnable = false;
    for (s16 c : kSkinnable)
        skinnable = skinnable || c == category;
    if (!skinnable)
        return;
    // One opaque group is enough, so the loop stops at the first. A model whose groups all carry a
    // not-opaque bit keeps no pose source and no shadow instance.
    bool opaque = false;
    for (s32 i = 0; i < table.count && !opaque; ++i)
        opaque = (table.entries[i].passFlags & EStaticGroupTable::kNotOpaque) == 0;
    if (!opaque)
        return;
    // Draw takes the bone matrices from this pointer, and only while animationState is nonzero.
    // Left null, the model is drawn rigidly with its draw matrix.
    poseSource = &animPlayer;
    mShadowInstance = this;
    flags |= kRoomListed;
}

IKinsObjectModel* IKinsObjectModel::ModelOf(WorldObjectImpl* object)
{
    IKinInstance* instance = object ? object->GetPresentationInstance() : nullptr;
    return instance ? EStorableCast<IKinsObjectModel>(instance) : nullptr;
}

// ---- Graphic states ---------------------------------------------------------------------------------------

ObjectGraphics IKinsObjectModel::GetGraphics() const { return GraphicsOf(kinOwner); }

ObjectGraphics IKinsObjectModel::GraphicsOf(const WorldObjectImpl* object)
{
    if (!object)
        return ObjectGraphics();
    // An installed image wins over the database, so graphic data can be read with no database
    // present. With neither, the answer is an empty record.
    if (sGraphicsImage)
        return ObjectGraphics::Of(*sGraphicsImage, object->GetDefinitionData());
    if (!gObjectDatabase)
        return ObjectGraphics();
    return ObjectGraphics::Of(gObjectDatabase->GetPrepared(), object->GetDefinitionData());
}

const u8* IKinsObjectModel::FindGraphicState(s32 number) const
{
    const ObjectGraphics graphics = GetGraphics();
    const u32 count = graphics.GetStateCount();
    if (count == 0)
        return nullptr;
    // Example with three records: if the first key is -1, number 2 gives index 2, while number 7
    // is out of range and ends at 0. If the keys are 10, 20 and 30, number 20 gives index 1, and
    // number 25 matches none and stays at 0.
    s32 index = 0;
    if (GraphicStateRecord::Read(graphics.GetState(0)).key == -1) {
        index = number;
    } else {
        for (u32 i = 0; i < count; ++i) {
            if (GraphicStateRecord::Read(graphics.GetState(i)).key == number) {
                index = s32(i);
                break;
            }
        }
    }
    // The sign is tested first because a negative index cast to unsigned would become a huge
    // value. After this the index is valid, as an empty record list has already returned.
    if (index < 0 || u32(index) >= count)
        index = 0;
    return graphics.GetState(u32(index));
}

void IKinsObjectModel::SetModelId(u32 id)
{
    // The frame nodes of the model shown until now may go with it.
    if (model && model->GetId() != id)
        CameraDirector::LetGoOf(static_cast<const IKinInstance*>(this));
    // The mode matters in Draw, which skips a model with a nonzero draw mode while sWallMode is 2.
    const u32 drawMode = kinOwner && kinOwner->GetCategory() == kCategoryWallDraw ? 1 : 0;
    SetModel(id, kinOwner, drawMode, nullptr);
}

void IKinsObjectModel::RefreshGraphic()
{
    if (!kinOwner)
        return;
    const s32 number = kinOwner->GetObjectData(kFieldGraphic);
    // graphic starts at -1, so the first refresh of an ordinary number passes this test. Later
    // calls with an unchanged number cost only the comparison.
    if (number == graphic)
        return;
    const u8* record = FindGraphicState(number);
    // Without a record, graphic keeps its old value, so a later call tries again.
    if (!record)
        return;
    const GraphicStateRecord state = GraphicStateRecord::Read(record);
    graphic = number;
    primitiveDone = 0;
    // Bound before the lights are made, since the model lights come from the bound model.
    // ApplyState binds again below, finds the same id and returns at once.
    BindStateModel(state);
    if (const u32 skeleton = GetGraphics().GetSkeleton())
        animPlayer.SetCharacter(skeleton, 1, 0);
    CreateModelLights();
    CreateObjectLight();
    if (mObjectLight)
        ApplyLightState(state);
    // False because the light state was applied just above, to the light that has only now been
    // made sure of.
    ApplyState(state, false);
    EvaluateRootPose();
}

void IKinsObjectModel::RefreshModel()
{
    if (!kinOwner || !lotLevel)
        return;
    // Resetting the number defeats the early return in RefreshGraphic, so the state is applied
    // again even when the owner's graphic has not changed.
    graphic = -1;
    RefreshGraphic();
    NotifyMoved();
}

void IKinsObjectModel::BindStateModel(const GraphicStateRecord& state)
{
    if (state.modelId == currentModelId)
        return;
    // The id is stored even when it is 0, while the model stays bound. Going from 500 to 0 and
    // back to 500 therefore calls SetModelId(500) again, but the camera keeps its shot because the
    // bound model already has that id.
    currentModelId = state.modelId;
    if (state.modelId != 0)
        SetModelId(state.modelId);
}

void IKinsObjectModel::ApplyState(const GraphicStateRecord& state, bool withLight)
{
    BindStateModel(state);
    ApplyEffectsId(state.effectsId);
    ApplyAnimationForState(state, false);
    if (state.shaderId != 0 && state.shaderId != shaderId) {
        shaderId = state.shaderId;
        shaderTarget = state.shaderTarget;
        ApplyShaderOverride();
    }
    if (withLight && mObjectLight)
        ApplyLightState(state);
}

void IKinsObjectModel::ApplyEffectsId(u32 id)
{
    if (!kinOwner || kinOwner->GetObjectData(kFieldHidden) != 0 || id == effectsId)
        return;
    // Stored before the rebuild because BuildEffectSet reads the id from this field. The old sets
    // go first, so the new one takes slot 0. Id 0 leaves the model without effects.
    effectsId = id;
    DestroyEffectSets();
    BuildEffectSet();
}

void IKinsObjectModel::BuildEffectSet()
{
    if (effectsId == 0 || !sEffectFactory || mEffectCount >= kMaxEffectSets)
        return;
    ERLevel* to = lotLevel ? lotLevel->GetLevel() : level;
    // A null answer leaves the count unchanged, so the filled slots stay contiguous from 0 and the
    // other loops need no null test.
    if (ObjectEffectSet* set = sEffectFactory(effectsId, drawMatrix, to)) {
        mEffectIds[mEffectCount] = effectsId;
        mEffects[mEffectCount++] = set;
    }
}

void IKinsObjectModel::DestroyEffectSets()
{
    for (u32 i = 0; i < mEffectCount; ++i) {
        delete mEffects[i];
        mEffects[i] = nullptr;
        mEffectIds[i] = 0;
    }
    mEffectCount = 0;
}

void IKinsObjectModel::ApplyShaderOverride()
{
    // The static model holds the override's reference in the group it replaces.
    if (model && shaderId != 0)
        ReplaceGroupShader(shaderTarget, shaderId);
}

// ---- The per-frame update ---------------------------------------------------------------------------------

void IKinsObjectModel::Update()
{
    // A counter insert is skipped whole: no graphic, effects or holder are read from its owner
    // here.
    if ((stateFlags & kCounterInsert) || !kinOwner)
        return;
    direction = kinOwner->GetObjectData(kFieldDirection);
    // A skinned object's shadow keeps the matrix it had before this frame's pose.
    const bool skinned = kinOwner->GetCategory() == kCategorySkinned;
    EMatrix4 shadowMatrix;
    if (skinned && mShadowInstance)
        mShadowInstance->GetMatrix(shadowMatrix);

    // A container that follows a person: this model stands where the container's model is.
    if (WorldObjectImpl* container = kinOwner->GetContainer()) {
        IKinsObjectModel* containerModel = ModelOf(container);
        WorldObjectImpl* outer = container->GetContainer();
        // Applies to a chain of three: a person holds the container, and the container holds this
        // object. Only elements 12 to 14, the translation, are replaced by the container's
        // holderPosition; the turn and scale stay those of placementMatrix.
        if (containerModel && (containerModel->GetCursorFlags() & kDisplayLifted) && outer && outer->IsPerson()) {
            EMatrix4 matrix = placementMatrix;
            for (u32 i = 0; i < 3; ++i)
                matrix.m[12 + i] = containerModel->holderPosition[i];
            SetMatrix(matrix);
        }
    }

    const s32 number = kinOwner->GetObjectData(kFieldGraphic);
    const u8* record = FindGraphicState(number);
    const GraphicStateRecord state = GraphicStateRecord::Read(record);
    if (number == graphic) {
        // An owner that changed restarts the animation of its state.
        const bool restart = record && state.animationId != 0 && kinOwner->TakeChanged();
        if (record)
            ApplyAnimationForState(state, restart);
    } else {
        if (record)
            ApplyState(state, true);
        // Unlike in RefreshGraphic, the number is stored even without a record, so the same number
        // counts as unchanged next frame.
        graphic = number;
    }

    const bool hidden = kinOwner->GetObjectData(kFieldHidden) != 0;
    // Hiding a model with one set raises the flag and destroys the set, but effectsId is kept.
    // While it stays hidden nothing more happens. Once shown again, the flag is cleared and the
    // set is rebuilt from that id. A state with an animation does not rebuild here, and the flag
    // stays raised.
    if (mEffectCount == 0) {
        if ((stateFlags & kEffectsSuppressed) && !hidden && state.animationId == 0) {
            stateFlags &= ~kEffectsSuppressed;
            BuildEffectSet();
        }
    } else if (!(stateFlags & kEffectsSuppressed) && hidden) {
        stateFlags |= kEffectsSuppressed;
        DestroyEffectSets();
    }

    UpdateHighlightTimers();
    if (GetCursorFlags() & kDisplayLifted)
        FollowHolder();
    if (skinned)
        UpdateSkinnedBounds(mShadowInstance ? &shadowMatrix : nullptr);
}

// ---- Culling and drawing ----------------------------------------------------------------------------------

u32 IKinsObjectModel::IsOwnerHidden(u32 context)
{
    // Only the low 16 bits of the context are the object id, read as signed: 0x0005 gives 5 and
    // 0xFFFF gives -1. When no module or object is found, the owner counts as not hidden.
    WorldObjectImpl* owner = gObjectModule ? gObjectModule->GetObjectById(s32(s16(context))) : nullptr;
    return owner && owner->GetObjectData(kFieldHidden) != 0 ? 1u : 0u;
}

s32 IKinsObjectModel::IsCulled(const EViewCamera* camera)
{
    const s32 answer = EIStaticModel::IsCulled(camera);
    if (answer & kCulled)
        return answer;
    if (!model || (kinOwner && kinOwner->GetObjectData(kFieldHidden) != 0) || Query() != 0)
        return kCulled;
    // The base class's answer is passed on whole, so any other bits it set reach the caller.
    return answer;
}

void IKinsObjectModel::Draw(ERenderContext* context)
{
    if (!model || !context || !context->device)
        return;
    if (GetDrawMode() != 0 && sWallMode == 2)
        return;
    const f32 alpha = GetViewAlpha();
    // Skinned while an animation state is set: the groups draw with the pose's bone matrices (evaluated under
    // the draw matrix before drawing), otherwise with the draw matrix.
    const bool posed = poseSource && animationState != 0;
    // Set on every draw, also to null and 0, so that bone matrices from an earlier posed draw are
    // not used once the animation has stopped.
    SetBonePalette(posed ? poseSource->GetBoneMatrices() : nullptr, posed ? poseSource->GetBoneCount() : 0);
    // A group that joins two rooms is lit by the second set.
    // Groups on a bone the animation hides are skipped.
    for (s32 i = 0; i < table.count; ++i)
        if (!IsGroupHidden(i))
            DrawGroup(context, i, &lights[(table.entries[i].passFlags & EStaticGroupTable::kJoinsRooms) ? 1 : 0], alpha);
    // The early returns above skip this part too: with no model bound, or with wall drawing off,
    // the effect sets are not updated by this call.
    f32 sphere[4];
    GetBoundingSphere(sphere);
    for (u32 i = 0; i < mEffectCount; ++i)
        mEffects[i]->Update(animPlayer, drawMatrix, sphere, alpha);
}
