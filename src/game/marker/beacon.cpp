// The selection marker (see marker/beacon.h).
#include "marker/beacon.h"

#include <cmath>

#include "camera/lotcamera.h"
#include "e_system.h"
#include "effects/e_rparticle.h"
#include "lot/lotlevel.h"
#include "marker/beaconmodel.h"
#include "marker/beacontuning.h"
#include "math/e_matrix.h"
#include "model/e_rmodel.h"
#include "resource/e_resourcesets.h"
#include "scene/e_iemitterinstance.h"
#include "simulator/people/person.h"
#include "simulator/world/registryselection.h"
#include "simulator/people/personkin.h"
#include "simulator/world/gameflowflags.h"

namespace {

// Indexed by player. The array owns the markers: `MakeForPlayer` fills a slot and `DestroyMarkers`
// frees it, and a null slot means that player has no marker.
Beacon* gMarkers[2] = {nullptr, nullptr};

// What each appearance state shows: its model, its emitter (state 0 adds kFirstEmitter before it) and
// whether it pulses.
struct Appearance {
    u32 model;
    u32 emitter;
    u32 pulse;
};
// Indexed by the appearance state. Row 0 names the model that `EnsureModel` loads, so a new marker
// already holds what state 0 wants and starts without a swap. States 2 and 3 share a model and
// differ only in their emitter.
constexpr Appearance kAppearances[4] = {
    {Beacon::kMarkerModel, 0x83A20A04, 0},
    {0xCBF05EF5, 0xE9111E72, 1},
    {0x0CD5495D, 0xA1F7FA2B, 0},
    {0x0CD5495D, 0x94E96649, 0},
};

// The character states in which the person draws its own marker and this one stays away.
bool CharacterDrawsItsOwnMarker(u32 state)
{
    switch (state) {
    case 1: case 2: case 5: case 6: case 8: case 9:
        return true;
    default:
        return false;
    }
}

// A player without a camera counts as not busy.
bool DirectorBusy(s32 player)
{
    const LotCamera* camera = LotCamera::ForPlayer(player);
    return camera && camera->DirectorBusy();
}

f32 Length(const f32* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }


} // namespace

// The order record is wired once to this object and its light set, so the marker must stay at its
// address and alive while the record is queued. `Draw` only hands the record over.
Beacon::Beacon()
{
    MotionBody::Clear();
    mRecord.sortKey = kSortKey;
    mRecord.callback = &Beacon::DrawRecord;
    mRecord.object = this;
    mRecord.point = position;
    mRecord.lightSet = &mLights;
    mLights.hasDirectional = 1;
    // Straight down, used until `Draw` finds a camera to derive a direction from.
    mLights.direction[2] = -1.0f;
}

Beacon::~Beacon() { Clear(); }

// ---- The two players' markers ------------------------------------------------------------------------

Beacon* Beacon::ForPlayer(s32 player) { return player == 0 || player == 1 ? gMarkers[player] : nullptr; }

Beacon* Beacon::MakeForPlayer(s32 player)
{
    if (player < 0 || player > 1)
        return nullptr;
    // A second call answers the marker already there. Player 1 gets a new one only with the
    // two-player flag set; otherwise its slot is answered as it stands, which may be null.
    if (gMarkers[player] || (player == 1 && gGameFlowFlags.twoPlayer == 0))
        return gMarkers[player];
    Beacon* marker = new Beacon();
    if (!marker)
        return nullptr;   // that player goes without one
    marker->SetPlayer(player);
    marker->SetColorIndex(player);
    gMarkers[player] = marker;
    return marker;
}

// May be repeated: a filled slot is kept and a marker with a model is left alone. The second pass
// also equips markers made earlier through `MakeForPlayer`, which creates no model.
void Beacon::CreateMarkers()
{
    for (s32 player = 0; player < 2; ++player)
        MakeForPlayer(player);
    for (Beacon* marker : gMarkers)
        if (marker)
            marker->EnsureModel();
}

void Beacon::DestroyMarkers()
{
    // Taken by reference so that the slot itself becomes null; `ForPlayer` then answers null and
    // `CreateMarkers` can start afresh.
    for (Beacon*& marker : gMarkers) {
        delete marker;
        marker = nullptr;
    }
}

// ---- Holdings ------------------------------------------------------------------------------------------

void Beacon::EnsureModel()
{
    // The model doubles as the sign that the marker is equipped; `Clear` nulls it, so a later call
    // builds model and emitters again.
    if (mModel)
        return;
    mModel = new BeaconModel();
    if (!mModel)
        return;
    mModel->SetModel(kMarkerModel);
    mModel->height = gBeaconTuning.height;
    // The selection marker always spins and bobs; the holder leaves both to its users.
    mModel->spinEnabled = 1;
    mModel->bobEnabled = 1;
    // The same pair, in the same order, that `Appearance` adds when it swaps back to state 0. Both
    // stay switched off, since `AddEmitter` ends by clearing the switch.
    AddEmitter(kFirstEmitter);
    AddEmitter(kAppearances[0].emitter);
}

void Beacon::Clear()
{
    ClearPositions();
    mOwner = 0;
    delete mModel;
    mModel = nullptr;
    RemoveEmitters();
}

// Fills the next free slot from the front, so the used slots stay contiguous. Does nothing when
// the slots are full or the emitter set is not initialised.
void Beacon::AddEmitter(u32 effect)
{
    if (mEmitterCount >= kMaxEmitters || mEmitters[mEmitterCount] || !gEmitterSet.IsInitialised())
        return;
    RParticle* resource = static_cast<RParticle*>(gEmitterSet.GetAsync(effect, nullptr, 0));
    if (!resource) {
        // Not resident: no emitter this time, and the load just queued is taken back (or, when it has run
        // already, its reference given back: the emitter stays cached for the next time).
        gEmitterSet.ReleaseById(effect);
        return;
    }
    EIEmitterInstance* emitter = new EIEmitterInstance();
    // On failure the callback that returns the resource is not set yet, so its reference has to be
    // given back by hand here.
    if (!emitter || emitter->Init("beacon_emitter", nullptr, RParticleData(resource->GetRecord())) != 0) {
        delete emitter;
        ReleaseEmitterResource(reinterpret_cast<uintptr_t>(resource));
        return;
    }
    // From here the resource reference travels with the emitter and is given back through this
    // callback.
    emitter->SetCallbackData(&ReleaseEmitterResource, reinterpret_cast<uintptr_t>(resource));
    emitter->AttachToSystem(globalpsys, true, gLotLevel ? gLotLevel->GetLevel() : nullptr);
    mEmitters[mEmitterCount++] = emitter;
    // Switches off the earlier emitters too and clears `kSwitchOn`, so a caller that wants them
    // running must switch on after its last `AddEmitter`.
    SetEmitterSwitch(0);
}

void Beacon::RemoveEmitters()
{
    for (EIEmitterInstance*& emitter : mEmitters) {
        if (!emitter)
            continue;
        // Stopped first: once handed over the instance no longer holds the emitter.
        emitter->SetEmitterFlags(ELocalEmitter::kEmissionStopped, true);
        emitter->SetEmitterFlags(EIEmitterInstance::kReleased, true);
        delete emitter;
        emitter = nullptr;
    }
    mEmitterCount = 0;
}

// Nonzero shows the emitters and 0 hides them; the active switch is left as it is.
void Beacon::SetEmittersHidden(u32 shown)
{
    for (EIEmitterInstance* emitter : mEmitters)
        if (emitter)
            emitter->SetEmitterFlags(ELocalEmitter::kVisible, shown != 0);
    mFlags = shown ? mFlags | kEmittersShown : mFlags & ~kEmittersShown;
}

// The flag is kept even with no emitters present, so `SetVisible` can read back the last setting.
void Beacon::SetEmitterSwitch(u32 on)
{
    for (EIEmitterInstance* emitter : mEmitters)
        if (emitter)
            emitter->SetEmitterFlags(ELocalEmitter::kActive, on != 0);
    mFlags = on ? mFlags | kSwitchOn : mFlags & ~kSwitchOn;
}

void Beacon::SetVisible(u32 visible)
{
    if (visible) {
        mFlags |= kVisible;
        SetEmitterSwitch((mFlags & kSwitchSaved) != 0 ? 1 : 0);
        return;
    }
    mFlags &= ~kVisible;
    // The switch must be saved before the next line clears it; showing the marker again restores
    // it from `kSwitchSaved`.
    mFlags = (mFlags & kSwitchOn) ? mFlags | kSwitchSaved : mFlags & ~kSwitchSaved;
    SetEmitterSwitch(0);
}

void Beacon::SetMode(s32 mode)
{
    // Asking for the current mode changes nothing, so a running bounce is not restarted.
    if (mode == mMode)
        return;
    mMode = mode;
    if (mode != kBounce && mode != kBounceAndPark)
        return;
    const BeaconTuning& t = gBeaconTuning;
    for (int i = 0; i < 3; ++i) {
        // A bounce happens around the place where the marker is now, replacing any earlier rest
        // position. Old motion is zeroed so that only the tuned start velocity and gravity act.
        mRest[i] = position[i];
        velocity[i] = 0.0f;
        acceleration[i] = 0.0f;
    }
    velocity[2] = t.bounceStartVelocityZ;
    acceleration[2] = t.bounceGravityZ;
    // Overwrites the damping that a fall or flight may have left behind.
    damping = 0.0f;
    maxSpeed = t.bounceMaxSpeed;
    mBounces = 0;
}

void Beacon::SetModel(u32 id)
{
    if (mModel)
        mModel->SetModel(id);
}

void Beacon::SetSecondModel(u32 id)
{
    if (mModel)
        mModel->SetSecondModel(id);
}

void Beacon::SetColor(const f32 rgb[3])
{
    for (int i = 0; i < 3; ++i) {
        mLights.directionalColour[i] = rgb[i];
        // With a factor of 0.5, a channel of 0.8 gives 0.4 of ambient light.
        mLights.ambient[i] = rgb[i] * gBeaconTuning.ambientFactor;
    }
}

void Beacon::SetColorIndex(s32 row)
{
    if (row == 0 || row == 1)
        SetColor(gBeaconTuning.colours[row]);
}

// Saves the given marker's position and owner on this marker's stack; when the stack is full the
// entry is dropped.
void Beacon::PushPosition(const Beacon& marker)
{
    if (mStackCount >= kStackSize)
        return;
    Stacked& entry = mStack[mStackCount++];
    for (int i = 0; i < 3; ++i)
        entry.position[i] = marker.position[i];
    entry.owner = marker.mOwner;
}

// The position goes to the rest point, not to the marker itself: it takes a mode such as `kSnap`
// or `kFly` to get there. The owner changes at once. An empty stack leaves both alone.
void Beacon::PopPosition()
{
    if (mStackCount == 0)
        return;
    const Stacked& entry = mStack[--mStackCount];
    for (int i = 0; i < 3; ++i)
        mRest[i] = entry.position[i];
    mOwner = entry.owner;
}

// Keeping the vertical part lets a rise or fall go on while sideways motion stops.
void Beacon::ResetMotion(bool keepVertical)
{
    for (int i = 0; i < 2; ++i)
        velocity[i] = acceleration[i] = 0.0f;
    if (!keepVertical)
        velocity[2] = acceleration[2] = 0.0f;
}

// Sets only the target. Entering a bounce mode afterwards replaces it with the current position.
void Beacon::SetRestPosition(const f32 point[3])
{
    for (int i = 0; i < 3; ++i)
        mRest[i] = point[i];
}

// ---- Update --------------------------------------------------------------------------------------------

void Beacon::Arrive()
{
    for (int i = 0; i < 3; ++i) {
        // The arrival velocity must be stored before it is zeroed. `kLanded` then lasts until the
        // next `StepMotion`, which turns it into `kIdle`.
        mLanding[i] = velocity[i] * gBeaconTuning.landingFactor;
        velocity[i] = 0.0f;
    }
    mMode = kLanded;
}

// Moves between the rest height at the top and the floor at the bottom. With a limit of 3, the
// third floor hit still sends the marker up; the bounce ends at the first step after it that is no
// longer rising and finds the marker at or below rest.
void Beacon::StepBounce()
{
    const BeaconTuning& t = gBeaconTuning;
    PhysicsMove(*this, nullptr);
    const f32 rest = mRest[2];
    const f32 floor = rest + t.bounceFloorOffset;
    if (velocity[2] > 0.0f) {
        // The rise is capped at the rest height, with the velocity left for gravity to turn.
        if (position[2] > rest)
            position[2] = rest;
        return;
    }
    if (mBounces < s32(t.bounceCountLimit) || position[2] > rest) {
        if (position[2] < floor) {
            // Turned and put back on the floor together, so that one hit is not counted twice.
            velocity[2] = -velocity[2];
            ++mBounces;
            position[2] = floor;
        }
        return;
    }
    position[2] = rest;
    if (mMode == kBounce) {
        mMode = kIdle;
    } else {
        mMode = kParked;
        // The parked height mirrors the floor about the rest height: with rest at 10 and an offset
        // of -0.5, the floor is 9.5 and the marker parks at 10.5.
        position[2] = rest - t.bounceFloorOffset;
    }
    // Stays set until the next working `Update` clears it before stepping.
    mFlags |= kBounceEnded;
}

void Beacon::StepMotion()
{
    const BeaconTuning& t = gBeaconTuning;
    switch (mMode) {
    case kSnap:
        for (int i = 0; i < 3; ++i)
            position[i] = mRest[i];
        mMode = kIdle;
        break;
    case kFall:
        // Copied on every step, which also replaces the values a bounce has set.
        damping = t.moveDamping;
        maxSpeed = t.moveMaxSpeed;
        pull = t.moveAcceleration;
        if (PhysicsGravitate(*this, mRest))
            Arrive();
        break;
    case kFly: {
        damping = t.moveDamping;
        maxSpeed = t.moveMaxSpeed;
        pull = t.moveAcceleration;
        f32 d[3] = {mRest[0] - position[0], mRest[1] - position[1], mRest[2] - position[2]};
        const f32 length = Length(d);
        // Already at the target, the direction is zero instead of a division by zero.
        for (f32& c : d)
            c = length > 0.0f ? c / length : 0.0f;
        const f32 speed = Length(velocity);
        for (int i = 0; i < 3; ++i) {
            // Keeps the speed but turns it all towards the target, so the path is straight. A
            // distance of (3, 4, 0) gives the direction (0.6, 0.8, 0), and a speed of 10 becomes
            // (6, 8, 0).
            velocity[i] = d[i] * speed;
            acceleration[i] = d[i] * t.moveAcceleration;
        }
        if (PhysicsMove(*this, mRest))
            Arrive();
        break;
    }
    case kLanded:
        mMode = kIdle;
        break;
    case kBounce:
    case kBounceAndPark:
        StepBounce();
        break;
    default:
        // Idle, parked and unknown modes hold still, and no leftover velocity carries into the
        // next move.
        for (f32& v : velocity)
            v = 0.0f;
        break;
    }
}

// Swings up and down in steps scaled by frame time. The limits are tested after the step, so the
// value can pass them slightly before turning. Direction 0 counts as upwards, so a pulse starts by
// growing from 1.
f32 Beacon::PulseScale()
{
    if (!mPulseOn) {
        mPulse = 1.0f;
        mPulseDirection = 0;
        return mPulse;
    }
    const f32 step = kPulseRate * ESystem::sFrameTime;
    if (mPulseDirection < 0) {
        mPulse -= step;
        if (mPulse < kPulseLow)
            mPulseDirection = 1;
    } else {
        mPulse += step;
        if (mPulse > kPulseHigh)
            mPulseDirection = -1;
    }
    return mPulse;
}

// The state's model and emitters, with the pop that swaps them; answers the pop scale.
f32 Beacon::Appearance()
{
    const f32 dt = ESystem::sFrameTime;
    // States 2 and 3 share this timer; once it runs out the marker returns to state 0.
    if (mStateTimer > kStateSeconds)
        mAppearance = 0;
    const s32 state = mAppearance >= 0 && mAppearance <= 3 ? mAppearance : 0;
    const ::Appearance& look = kAppearances[state];
    u32 wanted = look.model;
    const u32 held = mModel ? mModel->GetModelId() : 0;
    // A marker at rest with the kept model stays as it is in state 3: nothing is swapped, emitters
    // included.
    if (state == 3 && held == kKeptModel && mPop == 1.0f)
        wanted = kKeptModel;
    if (state == 2 || state == 3) {
        mStateTimer += dt;
    } else {
        mStateTimer = 0.0f;
        mAppearance = 0;   // state 1 shows once
    }

    const f32 step = kPopRate * dt;
    if (held == wanted) {
        if (mPop == 1.0f) {
            // The new state's pulse is taken over only when the pop has settled, so the old
            // setting runs on during the swap.
            mPulseOn = look.pulse;
            mPopDirection = 0;
        } else if (mPopDirection > 0) {
            mPop += step;
            if (mPop > kPopHigh)
                mPopDirection = -1;
        } else {
            mPop -= step;
            // Clamped to exactly 1, because the tests for a settled pop compare with 1.0f for
            // equality.
            if (mPop < 1.0f)
                mPop = 1.0f;
        }
    } else if (mPop > step) {
        mPop -= step;
        mPopDirection = -1;
    } else {
        // The old emitters go first to free their slots, and the switch comes after the last
        // `AddEmitter`, which would turn it off again.
        RemoveEmitters();
        if (state == 0)
            AddEmitter(kFirstEmitter);
        AddEmitter(look.emitter);
        SetEmitterSwitch(1);
        SetModel(wanted);
        mPopDirection = 1;
    }
    return mPop;
}

void Beacon::PlaceEmitters(f32 modelScale)
{
    EMatrix4 m;
    EMatrix4::SetIdentity(m);
    if (mModel && mModel->tilt != 0.0f)
        EMatrix4::SetRotationX(m, mModel->tilt);
    f32 lift = gBeaconTuning.height;
    ERModel* model = mModel ? mModel->GetModel() : nullptr;
    if (modelScale > 1.0f && model) {
        const EBoundBox& box = model->GetBox();
        // Raises the emitters by half the height the model gains: a box 2 high at uniform scale 1,
        // drawn at 1.5, adds 0.5. A shrunken model does not lower them.
        lift += 0.5f * (box.v[5] - box.v[2]) * model->UniformScale() * (modelScale - 1.0f);
    }
    m.At(3, 0) = position[0];
    m.At(3, 1) = position[1];
    m.At(3, 2) = position[2] + lift;
    for (EIEmitterInstance* emitter : mEmitters) {
        ELocalEmitter* local = emitter ? emitter->GetEmitter() : nullptr;
        if (!local)
            break;
        emitter->SetEmitterScale(modelScale < kMaxEmitterSize ? modelScale : kMaxEmitterSize);
        EMatrix4 placed = m;
        const u32 descriptionFlags = local->desc.Flags();
        // Without this flag the emitter ignores the marker's tilt and keeps only its position.
        if ((descriptionFlags & 0x10000) == 0)
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    placed.At(r, c) = r == c ? 1.0f : 0.0f;
        EMatrix4 description;
        for (u32 i = 0; i < 16; ++i)
            description.m[i] = local->desc.Transform(i);
        // Without this flag the description's own offset is dropped.
        if ((descriptionFlags & 0x8000) == 0)
            description.At(3, 0) = description.At(3, 1) = description.At(3, 2) = 0.0f;
        EMatrix4 result;
        EMatrix4::Multiply(result, description, placed);
        emitter->SetEmitterMatrix(result.m);
    }
}

void Beacon::Update(s32 player)
{
    // Only the call that finds the counter at 0 does the work; further calls just count, so the
    // marker does not move or pulse twice.
    if (mUpdateCounter++ != 0)
        return;
    mPlayer = player;
    mFlags &= ~kBounceEnded;
    StepMotion();

    f32 scale = 1.0f;
    if (!DirectorBusy(player))
        if (const LotCamera* camera = LotCamera::ForPlayer(player))
            scale = 1.0f + (gBeaconTuning.zoomScale - 1.0f) * camera->GetZoomFraction();
    scale *= PulseScale();
    scale *= Appearance();
    if (mModel)
        mModel->scale = scale;
    // Last, because the emitters need this step's position and the finished scale.
    PlaceEmitters(scale);
}

// ---- Draw ----------------------------------------------------------------------------------------------

bool Beacon::PersonHidesMarker() const
{
    // With no selected person, or one without kin data, the marker is not hidden.
    Person* person = PersonFacetOf(RegistrySelection::GetPlayerSelection(mPlayer));
    const PersonKin* kin = person ? person->GetKin() : nullptr;
    return kin && CharacterDrawsItsOwnMarker(kin->markerState);
}

void Beacon::Draw(ERenderDevice* device)
{
    if (!device || PersonHidesMarker() || (mFlags & kVisible) == 0 || !mModel || !mModel->GetModel())
        return;
    // The light follows the camera of the view being drawn, which may be the other player's; the
    // marker's own player is the fallback.
    const LotCamera* camera = LotCamera::ForPlayer(EInstance::GetActiveView());
    if (!camera)
        camera = LotCamera::ForPlayer(mPlayer);
    if (camera) {
        EVector3 eye, focus, up;
        camera->GetFrame(&eye, &focus, &up);
        // The horizontal view direction turned by 90 degrees, with the marker's height as z.
        // Looking along (3, 4) at height 0 gives (-4, 3, 0), normalised to (-0.8, 0.6, 0).
        f32 direction[3] = {-(focus.y - eye.y), focus.x - eye.x, position[2]};
        const f32 length = Length(direction);
        for (int i = 0; i < 3; ++i)
            mLights.direction[i] = length != 0.0f ? direction[i] / length : direction[i];
    }
    // `Update` moves only the marker, so the model receives the position here.
    for (int i = 0; i < 3; ++i)
        mModel->position[i] = position[i];
    if (!DirectorBusy(mPlayer)) {
        DrawSecondModel(device);
    } else if (mModel->GetSecondModelId() != 0 && gLotLevel) {
        // The frames that leave the second model out here draw it through the level's order table, so
        // that it is drawn once in every frame.
        gLotLevel->AddToScene(&mRecord);
    }
    // Loaded here as well, because the queued branch above has loaded no lights.
    ELightGrid::LoadLightSet(device, &mLights);
    mModel->Draw(device);
}

// Sets lights and position itself, since the order table can call it apart from the rest of
// `Draw`.
void Beacon::DrawSecondModel(ERenderDevice* device)
{
    if (!mModel)
        return;
    ELightGrid::LoadLightSet(device, &mLights);
    for (int i = 0; i < 3; ++i)
        mModel->position[i] = position[i];
    mModel->DrawSecond(device);
}

void Beacon::DrawRecord(ERenderContext* context, EOrderRecord* record)
{
    if (!context || !record || !record->object)
        return;
    const_cast<Beacon*>(static_cast<const Beacon*>(record->object))->DrawSecondModel(context->device);
    // The model was drawn straight on the device, so the context must not rely on the state it had
    // cached.
    context->ResetCache();
}
