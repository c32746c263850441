// A person's draw and its record routines (see kindraw.h).
#include "kin/kindraw.h"

#include "body/kinbody.h"
#include "e_system.h"
#include "graphics/e_rendercommand.h"
#include "graphics/e_renderdevice.h"
#include "kin/kin.h"
#include "kin/kinanimcontroller.h"
#include "kin/kindrawrules.h"
#include "marker/beacontuning.h"
#include "model/e_rmodel.h"
#include "scene/e_level.h"
#include "scene/e_lightgrid.h"
#include "simulator/people/person.h"

namespace {

// The censor record keeps a pointer to this point, so it must outlive the draw call. A local array
// would not.
constexpr f32 kFarPoint[3] = {KinDrawing::kFarAway, KinDrawing::kFarAway, KinDrawing::kFarAway};

EKin* KinOf(const EOrderRecord* record)
{
    // The record holds a const pointer, but FillRecords stored a non-const person there, so the
    // cast only gives back the access it had.
    return record ? const_cast<EKin*>(static_cast<const EKin*>(record->object)) : nullptr;
}

// Every routine leaves the context sending its matrix, lights, pass and shader again for the next entry: the
// body's parts apply their own passes on the device, so a model drawn next with the pass the context last
// applied would otherwise skip applying it and draw in the state the body left.
void ClearContextCache(ERenderContext* context)
{
    context->lastMatrix = nullptr;
    context->lastLightSet = nullptr;
    context->lastPass = nullptr;
    context->lastShader = nullptr;
}

bool HasPose(EKin& kin)
{
    // A pose needs the matrices, a character and at least one bone. The routines that pass the
    // bones on test this first.
    const EAnimPlayer& player = kin.animPlayer;
    return player.GetBoneMatrices() && player.GetCharacter() && player.GetBoneCount() > 0;
}

} // namespace

bool KinDrawing::View(KinDrawView* out)
{
    *out = KinDrawView{};
    if (!sViewHook)
        return false;
    // A hook that answers false may have written part of the view, so the defaults are put back.
    // Callers can therefore ignore the result and read the view either way.
    if (!sViewHook(EInstance::GetActiveView(), out)) {
        *out = KinDrawView{};
        return false;
    }
    return true;
}

void KinDrawing::LoadLights(ERenderDevice* device, const KinLightSet& lights)
{
    if (!device)
        return;
    ELightBlock block;
    lights.ToLightBlock(&block);
    device->SetLights(&block);
}

void KinDrawing::FillRecords(EKin& kin)
{
    KinDrawRecords& r = kin.mRecords;
    // The position is copied into the person's records because the entries hold pointers to it,
    // and their routines may run after this method has returned. The body, marker and attachments
    // entries share this one point.
    kin.GetPosition(r.position);
    const bool standAlone = kin.HasStandAloneModel();
    // Each record is cleared before it is filled, so nothing set on it in an earlier frame stays.
    // The marker is the one entry that names no instance. Its routine finds the person through
    // object, as the others do.
    auto fill = [&](EOrderRecord& record, const f32* point, s32 priority, EOrderDrawFn routine, bool withInstance) {
        record = EOrderRecord{};
        record.point = point;
        record.priority = priority;
        record.callback = routine;
        record.object = &kin;
        record.instance = withInstance ? &kin : nullptr;
        // The character's own light sets are sent by the routines themselves.
        record.flags = EOrderRecord::kNoLightSet;
    };
    fill(r.body, r.position, 0, standAlone ? StandAloneRoutine : BodyRoutine, true);
    // The censor entry is placed by the far point and priority -1 instead of by the person's
    // position.
    fill(r.censor, kFarPoint, -1, CensorRoutine, true);
    fill(r.marker, r.position, 0, MarkerRoutineEntry, false);
    fill(r.attachments, r.position, 0, AttachmentsRoutine, true);
}

void KinDrawing::DrawAtOnce(ERenderContext* context, EOrderRecord& record)
{
    if (!context)
        return;
    // The routine sends the record's lights itself.
    context->LoadEntryState(record);
    if (record.callback)
        record.callback(context, &record);
}

void KinDrawing::Draw(EKin& kin, ERenderContext* context)
{
    Person* person = kin.mPerson;
    // A person not yet initialised, or hidden by the simulation, queues nothing at all. The milder
    // cases below still queue their entries and only clear mDrawThisFrame.
    if (kin.mInitialised == 0 || (person && person->GetObjectData(EKin::kFieldHidden) != 0))
        return;
    KinDrawView view;
    View(&view);
    KinDrawRecords& r = kin.mRecords;
    // The records come before the lights, because the light gathering reads the position filled in
    // here.
    FillRecords(kin);

    // Lights.
    const u32 display = person ? person->GetDisplayFlags() : 0;
    const bool specialLook = (display & Person::kDisplaySpecialLook) != 0;
    if (display & Person::kDisplayFlatLight) {
        r.lights = KinLightSet::Flat();
        // The attachments routine uses lightCopy and the body routines use lights. In flat light
        // the two are the same.
        r.lightCopy = r.lights;
    } else {
        // Without a level the gathered set stays zeroed and is still converted.
        ELightSet gathered = {};
        if (kin.level)
            kin.level->lightGrid.GatherLights(&kin, r.position, &gathered, false);
        r.lights = KinLightSet::Gathered(gathered);
        // The copy is taken before the adjustment, so attached props drawn by their own record
        // keep the plain gathered lights when the special look changes the body's.
        r.lightCopy = r.lights;
        AdjustKinLights(&r.lights, specialLook, view.camera);
    }

    // Whether the routines draw this frame.
    kin.mDrawThisFrame = 1;
    // A busy person has a job queued or running on the loader thread, so the routines must not
    // draw it. The skip request is cleared whichever condition held: one made while the person was
    // invisible is used up by that frame.
    if (kin.mSkipNextDraw != 0 || kin.mVisible == 0 || kin.IsBusy()) {
        kin.mDrawThisFrame = 0;
        kin.mSkipNextDraw = 0;
    }

    // Camera fade, unless the censor update holds the person's first view word.
    KinAnimController* controller = kin.Controller();
    // UpdateCensor sets this word while the person's censor field is not 0. The alpha is then left
    // as it was, apart from the CensorFade step below.
    if (r.censorViewWord == 0 && view.hasLotCamera) {
        f32 centre[3] = {r.position[0], r.position[1], r.position[2]};
        // The centre starts as the person's own position, so it is still usable when there is no
        // controller to supply the tracked point.
        if (controller)
            controller->GetTrackedPoint(2, centre);
        // The height is fixed at 2, whatever the tracked point gave, so the person's own height
        // does not change the fade distance.
        centre[2] = 2.0f;
        // This is the squared distance, with no root taken. An eye at (3, 4, 2) and a centre at
        // (0, 0, 2) give 9 + 16 = 25.
        f32 d2 = 0.0f;
        for (int i = 0; i < 3; ++i)
            d2 += (centre[i] - view.eye[i]) * (centre[i] - view.eye[i]);
        const f32 threshold = kindraw::FadeThreshold(view.zoomFraction, view.fieldOfView);
        kin.SetViewAlpha(kindraw::FadeAlpha(kin.GetViewAlpha(), d2, threshold, ESystem::sFrameTime));
    }
    // This runs on the result of the camera fade, and also when that fade was held.
    if (person)
        kin.SetViewAlpha(kindraw::CensorFade(kin.GetViewAlpha(), person->GetPersonData(EKin::kFieldAnimationState)));

    kindraw::DrawInputs in;
    // The alpha is read after both fades, so the plan is chosen by the value the person will be
    // drawn with.
    in.alpha = kin.GetViewAlpha();
    in.ordinaryPass = sPass == 0;
    // The test for a person comes first because a null person would otherwise equal a null
    // selected or selectedLink.
    in.scriptedCamera = view.scriptedCamera && person && (person == view.selected || person == view.selectedLink);
    in.specialLook = specialLook;
    in.sortedAttachments = controller && controller->HasSortedModels();
    // PlanDraw only chooses the steps and their order, and the loop carries them out in that
    // order. Insert steps go straight to the level and do nothing without one, queue steps go
    // through the person, and draw steps run the routine now.
    const kindraw::DrawPlan plan = kindraw::PlanDraw(in);
    ERLevel* level = kin.level;
    for (u32 i = 0; i < plan.count; ++i) {
        switch (plan.steps[i]) {
        case kindraw::DrawStep::kInsertCensor:      if (level) level->InsertOrderTableEntry(r.censor); break;
        case kindraw::DrawStep::kInsertBody:        if (level) level->InsertOrderTableEntry(r.body); break;
        case kindraw::DrawStep::kInsertAttachments: if (level) level->InsertOrderTableEntry(r.attachments); break;
        case kindraw::DrawStep::kQueueBody:         kin.AddToOrderTable(r.body); break;
        case kindraw::DrawStep::kQueueAttachments:  kin.AddToOrderTable(r.attachments); break;
        case kindraw::DrawStep::kQueueCensor:       kin.AddToOrderTable(r.censor); break;
        case kindraw::DrawStep::kDrawBody:          DrawAtOnce(context, r.body); break;
        case kindraw::DrawStep::kDrawAttachments:   DrawAtOnce(context, r.attachments); break;
        case kindraw::DrawStep::kQueueMarker:       kin.AddToOrderTable(r.marker); break;
        }
    }
}

// ---- Record routines ------------------------------------------------------------------------------------

void KinDrawing::BodyRoutine(ERenderContext* context, EOrderRecord* record)
{
    EKin* kin = KinOf(record);
    if (!context || !kin)
        return;
    ERenderDevice* device = context->device;
    // Entries can run after Draw has returned, so the frame flag, pose, body and device are all
    // tested here.
    if (kin->mDrawThisFrame != 0 && HasPose(*kin) && kin->mBody && device) {
        LoadLights(device, kin->mRecords.lights);
        const EAnimPlayer& player = kin->animPlayer;
        // Suppression skips only the parts. The lights are still sent and pending finishing still
        // happens.
        if (kin->mBodyDrawSuppressed == 0) {
            const bool silhouette = kin->mPerson && (kin->mPerson->GetDisplayFlags() & Person::kDisplaySpecialLook);
            if (silhouette)
                kin->mBody->DrawPartsAlternate(device, player.GetBoneMatrices(), player.GetBoneCount(), 0);
            else
                kin->mBody->DrawParts(device, player.GetBoneMatrices(), player.GetBoneCount(), 0);
        }
        // Finishing waits for a frame that gets this far, so a skipped frame leaves the request
        // standing. The flag is cleared so that FreezeMorphs runs once for each request.
        if (kin->mBodyNeedsFinishing != 0) {
            kin->mBodyNeedsFinishing = 0;
            kin->mBody->FreezeMorphs();
        }
    }
    // These two stand outside the pose test, so a person without a pose or body still gets the
    // change effect and hover ring.
    if (kin->mDrawThisFrame != 0) {
        DrawChangeEffect(*kin, device);
        DrawHoverRing(*kin, device);
    }
    ClearContextCache(context);
}

void KinDrawing::StandAloneRoutine(ERenderContext* context, EOrderRecord* record)
{
    EKin* kin = KinOf(record);
    if (!context || !kin)
        return;
    if (kin->mDrawThisFrame != 0) {
        // No pose is asked for here: the player applies itself to the model with the person's
        // matrix. The props are drawn even when the model is null.
        if (kin->mStandAloneModel && context->device) {
            EMatrix4 world;
            kin->GetMatrix(world);
            LoadLights(context->device, kin->mRecords.lights);
            kin->animPlayer.ApplyToModel(context->device, kin->mStandAloneModel, world, context);
        }
        if (KinAnimController* controller = kin->Controller())
            controller->DrawAttachedModels(context->device, false, nullptr);
        DrawChangeEffect(*kin, context->device);
        DrawHoverRing(*kin, context->device);
    }
    ClearContextCache(context);
}

void KinDrawing::CensorRoutine(ERenderContext* context, EOrderRecord* record)
{
    EKin* kin = KinOf(record);
    if (!context || !kin)
        return;
    if (kin->mDrawThisFrame != 0 && context->device) {
        // The boxes must cover fully even when the person is faded, so opacity is raised to 1 for
        // them and then set to the person's alpha.
        context->device->SetOpacity(1.0f);
        if (KinAnimController* controller = kin->Controller())
            controller->DrawCensor(context->device);
        context->device->SetOpacity(kin->GetViewAlpha());
    }
    ClearContextCache(context);
}

void KinDrawing::AttachmentsRoutine(ERenderContext* context, EOrderRecord* record)
{
    EKin* kin = KinOf(record);
    if (!context || !kin)
        return;
    if (kin->mDrawThisFrame != 0 && HasPose(*kin) && context->device) {
        context->device->SetMaterial(nullptr);
        // These are the lights from before the special-look adjustment, unlike the ones the body
        // uses.
        LoadLights(context->device, kin->mRecords.lightCopy);
        if (KinAnimController* controller = kin->Controller())
            controller->DrawAttachedModels(context->device, false, nullptr);
    }
    ClearContextCache(context);
}

void KinDrawing::MarkerRoutineEntry(ERenderContext* context, EOrderRecord* record)
{
    EKin* kin = KinOf(record);
    if (context && kin && sMarkerRoutine)
        sMarkerRoutine(context, kin);
    // The cache is cleared even when no person was found or no marker routine is installed.
    if (context)
        ClearContextCache(context);
}

// ---- Change effect and hover ring -------------------------------------------------------------------------

void KinDrawing::DrawChangeEffect(EKin& kin, ERenderDevice* device)
{
    ERModel* model = kin.mChangeEffectModel;
    if (!device || !model || kin.mChangeEffectShown == 0)
        return;
    EMatrix4 m;
    kin.GetMatrix(m);
    EMatrix4::ScaleRotation(m, model->UniformScale());
    // The offset is added to the height after the scaling, so the model's scale does not multiply
    // it.
    m.At(3, 2) += kindraw::ChangeEffectOffset(kin.mChangeEffectAmount);
    device->SetWorldMatrix(&m);
    model->BindSubModelShaders(device);
}

void KinDrawing::DrawHoverRing(EKin& kin, ERenderDevice* device)
{
    if (!device || kin.IsBusy())
        return;
    KinDrawView view;
    View(&view);
    const s32 active = EInstance::GetActiveView();
    const u32 underCursor = active == 0 ? IKinInstance::kDisplayHighlight0 : IKinInstance::kDisplayHighlight1;
    // The flags must equal this view's highlight value exactly, so any further bit set beside it
    // hides the ring. The active view also indexes ringShown and the colours, so it must be a
    // valid index for both.
    if (kin.GetCursorFlags() != underCursor || !view.ringShown[active] || view.ringSuppressed)
        return;
    if (kin.mPerson && kin.mPerson == view.selected)
        return;
    // The timer moves only after every test has passed, so the pulse stands still while the ring
    // is hidden.
    const f32 scale = kindraw::StepHoverRing(&kin.mRingTimer, kin.mRingPulse, ESystem::sFrameTime);
    f32 position[3];
    kin.GetPosition(position);
    EMatrix4 m;
    EMatrix4::SetIdentity(m);
    // Only x and y are scaled, so the ring pulses flat on the ground plane. Its height is the
    // fixed kRingLift and not the person's own.
    m.At(0, 0) = scale;
    m.At(1, 1) = scale;
    m.At(3, 0) = position[0];
    m.At(3, 1) = position[1];
    m.At(3, 2) = kRingLift;
    // The ring takes the row colour of the view's player, lit flat by it.
    KinLightSet colour;
    for (int c = 0; c < 3; ++c)
        colour.ambient[c] = gBeaconTuning.colours[active][c];
    LoadLights(device, colour);
    device->SetWorldMatrix(&m);
    for (u32 index = 0; index < 2; ++index)
        if (ERModel* ring = kin.mRingModels[index])
            ring->BindSubModelShaders(device);
}
