// The character's selection marker on the instance: mode requests, the marker record's draw, the shared
// marker's placement and the alternate marker's draw (see kin/kinmarker.h).
#include "kin/kin.h"

#include "camera/lotcamera.h"
#include "graphics/e_rendercontext.h"
#include "graphics/e_renderdevice.h"
#include "kin/kinanimcontroller.h"
#include "kin/kinmarker.h"
#include "marker/beacon.h"
#include "marker/beaconmodel.h"
#include "marker/playermarker.h"
#include "model/e_rmodel.h"
#include "resource/e_resourcesets.h"
#include "scene/e_instance.h"
#include "simulator/people/person.h"

using namespace KinMarkerMachine;

namespace {

// The handle by which a character asks for its player's shared marker: its person's object id.
u32 OwnerHandle(const Person* person) { return person ? u32(s32(person->GetObjectId())) : 0; }

// Tracked point 1 of the person's animation controller, the head; a body without a head bone gives the
// point above where the person stands.
bool HeadPoint(const Person* person, f32 out[3]) { return KinHeadPoint(person, out); }

} // namespace

void EKin::SetMarkerMode(u32 mode)
{
    PersonKin::SetMarkerMode(mode);
    SwitchMarkerModel(RequestMode(markerState, markerTimer, mode));
}

void EKin::SwitchMarkerModel(u32 change)
{
    if (change == kKeepModel)
        return;
    const u32 id = change == kToAlternate ? kAlternateModel : kOrdinaryModel;
    if (Beacon* shared = GetPlayerMarker(OwnerHandle(mPerson), GetPlayerIndex())) {
        shared->SetModel(id);
        shared->SetSecondModel(0);
    }
    if (mMarkerModel)
        gModelSet.Release(mMarkerModel, false);
    mMarkerModel = gModelSet.IsInitialised() ? static_cast<ERModel*>(gModelSet.GetAndWait(id)) : nullptr;
}

void EKin::DrawMarker(ERenderContext* context)
{
    if (!context || markerState == kHidden)
        return;
    if (DrawnByCharacter(markerState))
        DrawAlternateMarker(context->device);
    else
        UpdateSharedMarker();
}

void EKin::UpdateSharedMarker()
{
    if (IsBusy())
        return;
    const s32 player = GetPlayerIndex();
    Beacon* shared = GetPlayerMarker(OwnerHandle(mPerson), player);
    if (!shared)
        return;
    ModelSwitch change = kKeepModel;
    const f32 scale = SharedScale(markerState, markerTimer, &change);
    if (change != kKeepModel) {
        SwitchMarkerModel(change);
        return;   // the alternate marker starts growing next frame
    }
    f32 head[3];
    if (player < 0 || !HeadPoint(mPerson, head))
        return;
    shared->SetMode(Beacon::kSnap);
    shared->SetRestPosition(head);
    if (BeaconModel* holder = shared->GetModel())
        holder->verticalFactor = scale;
}

void EKin::DrawAlternateMarker(ERenderDevice* device)
{
    const s32 player = GetPlayerIndex();
    if (!GetPlayerMarker(OwnerHandle(mPerson), player))
        return;
    // Only player 1's selection moves the shared bob and spin, so that they advance once a frame.
    Animation& animation = SharedAnimation();
    if (player == 0)
        Advance(animation, SimulationFrameTime());
    ModelSwitch change = kKeepModel;
    const f32 scale = AlternateScale(markerState, markerTimer, &change);
    if (change != kKeepModel)
        SwitchMarkerModel(change);
    f32 head[3];
    if (scale == 0.0f || markerState == kHidden || !device || !mMarkerModel || !HeadPoint(mPerson, head))
        return;
    f32 look[2] = {0.0f, 0.0f};
    if (const LotCamera* camera = LotCamera::ForPlayer(EInstance::GetActiveView())) {
        EVector3 eye, target, up;
        camera->GetFrame(&eye, &target, &up);
        look[0] = target.x - eye.x;
        look[1] = target.y - eye.y;
    }
    f32 direction[3];
    LightDirection(look, head[2], direction);
    ELightSet lightA, lightB;
    LightSets(markerState, direction, &lightA, &lightB);
    EMatrix4 m1, m2;
    Matrices(head, mMarkerModel->UniformScale(), scale, markerFill, animation, m1, m2);
    const u32 parts = mMarkerModel->GetSubModelCount();
    if (parts > 0) {
        ELightGrid::LoadLightSet(device, &lightA);
        device->SetWorldMatrix(&m2);
        mMarkerModel->GetSubModel(0).BindPasses(device);
    }
    if (parts > 1) {
        ELightGrid::LoadLightSet(device, &lightB);
        device->SetWorldMatrix(&m1);
        mMarkerModel->GetSubModel(1).BindPasses(device);
    }
}
