// The marker model holder (see marker/beaconmodel.h).
#include "marker/beaconmodel.h"

#include "e_system.h"
#include "graphics/e_renderdevice.h"
#include "marker/beacontuning.h"
#include "math/e_matrix.h"
#include "model/e_rmodel.h"
#include "resource/e_resourcesets.h"

namespace {
// Holds up to two models by id and draws them at one position. Both setters go through Swap, which
// exchanges the held resource, and Resolve turns the handle into a model at each use, so a null
// result ends that draw or measurement. Draw advances the spin and bob before it builds the
// matrix; GetTop works out the model's extent without drawing.
constexpr f32 kTwoPi = 6.28318530717959f;
} // namespace

BeaconModel::BeaconModel() : height(gBeaconTuning.height) {}

BeaconModel::~BeaconModel()
{
    Swap(mMain, 0);
    Swap(mSecond, 0);
}

u32 BeaconModel::Swap(Held& held, u32 id)
{
    const u32 before = held.id;
    // Without this test a repeated set would release and request the same model again.
    if (id == before)
        return before;
    held.model.Release();
    if (id != 0 && gModelSet.IsInitialised())
        held.model.Request(gModelSet, id);
    held.id = id;
    return before;
}

ERModel* BeaconModel::Resolve(Held& held)
{
    // A model still loading at the request is the request's to keep once it is resident.
    return EStorableCast<ERModel>(held.model.Get());
}

u32 BeaconModel::SetModel(u32 id) { return Swap(mMain, id); }
u32 BeaconModel::SetSecondModel(u32 id) { return Swap(mSecond, id); }
ERModel* BeaconModel::GetModel() { return Resolve(mMain); }
ERModel* BeaconModel::GetSecondModel() { return Resolve(mSecond); }

void BeaconModel::Draw(ERenderDevice* device)
{
    ERModel* model = GetModel();
    if (!device || !model)
        return;
    const f32 dt = ESystem::sFrameTime;
    const BeaconTuning& t = gBeaconTuning;
    EMatrix4 m;
    EMatrix4::SetIdentity(m);
    if (spinEnabled) {
        spin += t.spinSpeed * dt;
        // The wrap jumps to the opposite end and drops the remainder, which keeps the angle within
        // range for either sign of spin speed.
        if (spin < 0.0f)
            spin = kTwoPi;
        else if (spin > kTwoPi)
            spin = 0.0f;
        EMatrix4::SetRotationZ(m, spin);
    }

    currentHeight = height;
    if (bobEnabled) {
        bobTimer += dt;
        if (bobTimer > 2.0f * t.bobHalfPeriod) {
            bobTimer = 0.0f;
            bobIndex = 1 - bobIndex;
        }
        // One sweep lasts two half periods, then the ends trade places. With offsets -0.03 and
        // 0.03 and a half period of 0.5, a timer of 0.25 gives -0.03 + 0.25 x 0.06 = -0.015.
        const f32 t0 = t.bobOffsets[bobIndex], t1 = t.bobOffsets[1 - bobIndex];
        currentHeight += t0 + bobTimer * 0.5f * t.inverseBobHalfPeriod * (t1 - t0);
    }

    if (tilt != 0.0f)
        EMatrix4::RotateX(m, tilt);
    EMatrix4::ScaleAxes(m, EVector3{scale, scale, scale * verticalFactor});
    const f32 modelScale = model->UniformScale();
    // Lifts by half the added height: a model 2 high at scale 1.5 rises 0.5. The vertical factor
    // takes no part in this.
    if (scale > 1.0f) {
        const EBoundBox& box = model->GetSecondBox();
        currentHeight += (box.v[5] - box.v[2]) * modelScale * 0.5f * (scale - 1.0f);
    }
    EMatrix4::ScaleRotation(m, modelScale);
    m.At(3, 0) = position[0];
    m.At(3, 1) = position[1];
    m.At(3, 2) = position[2] + currentHeight;
    device->SetWorldMatrix(&m);
    model->BindSubModelShaders(device);
    ++draws;
}

void BeaconModel::DrawSecond(ERenderDevice* device)
{
    ERModel* model = GetSecondModel();
    if (!device || !model)
        return;
    EMatrix4 m;
    EMatrix4::SetIdentity(m);
    EMatrix4::ScaleRotation(m, model->UniformScale());
    m.At(3, 0) = position[0];
    m.At(3, 1) = position[1];
    m.At(3, 2) = 0.0f;
    device->SetWorldMatrix(&m);
    model->BindSubModelShaders(device);
    ++secondDraws;
}

void BeaconModel::GetTop(f32* width, f32* top)
{
    ERModel* model = GetModel();
    if (!model || !width || !top)
        return;
    const EBoundBox& box = model->GetBox();
    const f32 modelScale = model->UniformScale();
    *width = modelScale * (box.v[3] - box.v[0]) * scale;
    const f32 half = modelScale * (box.v[5] - box.v[2]) * 0.5f;
    // Starts from the base height without the bob, so the result stays steady between draws.
    f32 h = position[2] + height;
    if (scale > 1.0f)
        h += (scale - 1.0f) * half;
    *top = h + half * scale * verticalFactor;
}
