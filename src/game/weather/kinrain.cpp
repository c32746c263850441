// The lot's rain shower (see weather/kinrain.h).
#include "weather/kinrain.h"

#include <cmath>
#include <new>

#include "effects/e_particlesystem.h"
#include "effects/e_rparticle.h"
#include "graphics/e_camera.h"
#include "kin/kinanimcontroller.h"
#include "lot/lotlevel.h"
#include "math/e_matrix.h"
#include "resource/e_resourcesets.h"
#include "scene/e_iemitterinstance.h"
#include "simulator/core/tilelocation.h"
#include "simulator/navigation/roommanager.h"
#include "text/e_log.h"

namespace {

// Keeps two particle emitters in step with one clock and with the viewer's position. The
// constructor asks for both emitter resources but makes only the rain; each update finishes setup
// that is still pending, advances the clock, scales both emitters and chooses the rain's particle
// system from the room under the view. The splash emitter is also steered by two static callbacks,
// one of which reaches the shower through a word stored in the emitter. mSystem must match the
// system the rain hangs in, because moving and deleting the rain both depend on it.
constexpr s32 kViewFloor = 1;   // the floor whose rooms the view is tested against

// An emitter instance of the resource's description set up by `init` under `name`; null (nothing kept) when
// the resource holds no description or no emitter can be made.
EIEmitterInstance* MakeInstance(EResource* resource, const char* name,
                                s32 (EIEmitterInstance::*init)(const char*, const RParticleData*, const RParticleData&))
{
    RParticle* particle = EStorableCast<RParticle>(resource);
    if (!particle || !particle->GetRecord())
        return nullptr;
    EIEmitterInstance* instance = new (std::nothrow) EIEmitterInstance();
    // A nonzero result from the init method means failure, so the half-made instance is deleted
    // here and callers see only null or a usable emitter.
    if (instance && (instance->*init)(name, nullptr, RParticleData(particle->GetRecord())) != 0) {
        delete instance;
        return nullptr;
    }
    return instance;
}

// The resource of the "emitters" set: taken with a blocking request at construction, looked up again
// (resident only) while it is missing.
EResource* TakeEmitter(u32 id, bool wait)
{
    if (!gEmitterSet.IsInitialised())
        return nullptr;
    if (wait)
        return gEmitterSet.GetAndWait(id);
    EResource* found = nullptr;
    // A successful lookup takes a reference, which GiveBack later releases.
    return gEmitterSet.LookupAndRef(id, &found) ? found : nullptr;
}

void GiveBack(EResource*& resource)
{
    // The release is skipped when the set is no longer initialised; the pointer is cleared either
    // way, so a second call does nothing.
    if (resource && gEmitterSet.IsInitialised())
        gEmitterSet.Release(resource, true);
    resource = nullptr;
}

void DeleteInstance(EIEmitterInstance*& instance, EParticleSystem* system)
{
    if (!instance)
        return;
    // The instance must leave its system before it is deleted, and the caller has to pass the
    // system it is attached to now.
    instance->DetachFromSystem(system, false);
    delete instance;
    instance = nullptr;
}

} // namespace

KinRain::KinRain(s32 kind, f32 fadeIn, f32 hold, f32 fadeOut)
    : mFadeIn(fadeIn), mFadeOut(fadeOut), mHold(hold), mKind(kind)
{
    mSplashResource = TakeEmitter(kSplashEmitter, true);
    mRainResource = TakeEmitter(kRainEmitter, true);
    // If the resource is missing, mRainTried stays 0 and Update tries again. The splash emitter is
    // left to the first update that gets that far.
    if (mRainResource)
        CreateRain();
    KinAnimController::SetCarryMode(1);
    ELog("Rain: a shower of kind %d (fade in %.1f, hold %.1f, fade out %.1f)\n", kind, double(fadeIn), double(hold),
         double(fadeOut));
}

KinRain::~KinRain()
{
    KinAnimController::SetCarryMode(0);
    // The rain may hang in either system, so mSystem decides which one to detach from. Each
    // instance goes before the resource it was made from is released.
    DeleteInstance(mRain, mSystem == kInGlobal ? globalpsys : weatherpsys);
    GiveBack(mRainResource);
    DeleteInstance(mSplash, weatherpsys);
    GiveBack(mSplashResource);
}

LotRainShower* KinRain::Make(s32 kind, f32 fadeIn, f32 hold, f32 fadeOut)
{
    return new (std::nothrow) KinRain(kind, fadeIn, hold, fadeOut);
}

// ---- Emitters ---------------------------------------------------------------------------------------------

bool KinRain::CreateRain()
{
    // True means the attempt is over, not that mRain exists: a failed instance also answers true,
    // and Update carries on.
    if (mRainTried)
        return true;
    if (!mRainResource)
        mRainResource = TakeEmitter(kRainEmitter, false);
    if (!mRainResource)
        return false;
    // Set before the instance is made, so only a missing resource is retried, not a failed
    // creation.
    mRainTried = 1;
    mRain = MakeInstance(mRainResource, "rain", &EIEmitterInstance::InitRain);
    if (!mRain)
        return true;   // the shower goes on without it
    mRain->AttachToSystem(weatherpsys, false, nullptr);
    mSystem = kInWeather;
    mRain->SetEmitterFlags(kAlwaysUpdate, true);
    EMatrix4 turn;
    EMatrix4::SetIdentity(turn);
    // With a quarter turn the cosines are about 0 and the sines 1, so this block becomes 0, 1, -1,
    // 0 while the x axis keeps its identity values.
    turn.At(1, 1) = std::cos(kQuarterTurn);
    turn.At(1, 2) = std::sin(kQuarterTurn);
    turn.At(2, 1) = -std::sin(kQuarterTurn);
    turn.At(2, 2) = std::cos(kQuarterTurn);
    mRain->SetEmitterMatrix(turn.m);
    mFull[0] = kFullRate;
    mFull[1] = kFullCount;
    return true;
}

void KinRain::CreateSplash()
{
    if (mSplashTried)
        return;
    if (!mSplashResource)
        mSplashResource = TakeEmitter(kSplashEmitter, false);
    if (!mSplashResource)
        return;
    mSplashTried = 1;
    mSplash = MakeInstance(mSplashResource, "rainsplash", &EIEmitterInstance::InitRainSplash);
    if (!mSplash)
        return;
    ELog("Rain: the splashes fall (the rain %s)\n", mRain ? "falls" : "is missing");
    mSplash->AttachToSystem(weatherpsys, false, nullptr);
    EMatrix4 identity;
    EMatrix4::SetIdentity(identity);
    mSplash->SetEmitterMatrix(identity.m);
    if (ELocalEmitter* emitter = mSplash->GetEmitter()) {
        // Read here because the first SetStrength overwrites both fields with the shared rates.
        mSplashValues[0] = emitter->emitRate;
        mSplashValues[1] = emitter->maxParticles;
        emitter->emitDuration = -1.0f;   // it splashes for as long as the shower lasts
        emitter->onBeforeSpawn = &PlaceSplashArea;
        // PlaceSplashArea casts this word back to the shower, so the emitter must not outlive the
        // object; the destructor deletes the instance.
        emitter->spawnWord = reinterpret_cast<uintptr_t>(this);
        emitter->onShape = &StartSplash;
    }
}

void KinRain::SetStrength(f32 strength)
{
    // Both emitters get the same numbers: strength 0.5 gives 250 particles a second and at most
    // 500 alive. An instance without a local emitter is passed over.
    for (EIEmitterInstance* instance : {mRain, mSplash})
        if (ELocalEmitter* emitter = instance ? instance->GetEmitter() : nullptr) {
            emitter->emitRate = strength * kFullRate;
            emitter->maxParticles = strength * kFullCount;
        }
}

void KinRain::StopSpawning()
{
    for (EIEmitterInstance* instance : {mRain, mSplash})
        if (instance)
            instance->SetEmitterFlags(kStopSpawning, true);
}

// ---- Per frame --------------------------------------------------------------------------------------------

f32 KinRain::Strength(f32 t, f32 fadeIn, f32 hold, f32 fadeOut)
{
    // The strict test means a zero fade-in never divides, and a zero fade-out is caught by the
    // tests around it. With times 10, 30 and 20, t = 5 gives 0.5, t = 50 gives 1 - 10 / 20 = 0.5,
    // t = 60 gives 0 and t = 61 gives -1.
    if (t < fadeIn)
        return t / fadeIn;
    if (t <= fadeIn + hold)
        return 1.0f;
    if (t <= fadeIn + hold + fadeOut)
        return 1.0f - (t - fadeIn - hold) / fadeOut;
    return -1.0f;
}

void KinRain::Update(f32 timeStep)
{
    if (!gLotLevel)
        return;
    if (!CreateRain())
        return;
    CreateSplash();
    if (!EViewCamera::GetCurrentView())
        return;
    // The clock runs only while both emitters exist, so waiting for a late splash resource uses up
    // none of the fade-in.
    if (mRain && mSplash) {
        mElapsed += timeStep;
        const f32 strength = Strength(mElapsed, mFadeIn, mHold, mFadeOut);
        if (strength >= 0.0f) {
            SetStrength(strength);
        } else if (!mEnded) {
            // The flag makes the ending happen once, although the strength stays negative on later
            // updates.
            mEnded = 1;
            ELog("Rain: the shower is over\n");
            KinAnimController::SetCarryMode(0);
            StopSpawning();
        }
    }
    FollowView();
}

void KinRain::FollowView()
{
    const EViewCamera* camera = EViewCamera::GetCurrentView();
    if (!mRain || !camera || !gLotLevel || !gRoomManager)
        return;
    const EVector3& eye = camera->GetEyePosition();
    // Adding a half before the floor picks the nearest whole offset: 12.4 from the origin is tile
    // 12 and 12.5 is tile 13. A plain cast would round small negative offsets up to 0.
    const s32 x = s32(std::floor(eye.x - gLotLevel->GetOriginX() + 0.5f));
    const s32 y = s32(std::floor(eye.y - gLotLevel->GetOriginY() + 0.5f));
    if (x <= 0 || y <= 0)
        return;
    const TileLocation tile(x, y, kViewFloor);
    if (gRoomManager->IsOnBorder(tile))
        return;
    const u16 room = gRoomManager->GetRoomId(tile);
    // The system changes only when it disagrees with the room, so the rain isn't detached and
    // attached again every frame.
    if (room == 0 && mSystem == kInWeather)
        MoveRain(weatherpsys, globalpsys, kInGlobal);
    else if (room != 0 && mSystem == kInGlobal)
        MoveRain(globalpsys, weatherpsys, kInWeather);
}

void KinRain::MoveRain(EParticleSystem* from, EParticleSystem* to, u32 flag)
{
    mRain->DetachFromSystem(from, false);
    mRain->AttachToSystem(to, false, nullptr);
    // Must change together with the attachment, since the next move and the destructor detach by
    // this flag.
    mSystem = flag;
}

// ---- The splash emitter's callbacks -----------------------------------------------------------------------

void KinRain::SplashCentre(const f32* eye, const f32* forward, f32 originX, f32 originY, s32 sizeX, s32 sizeY,
                           f32* out)
{
    f32 d[2] = {forward[0], forward[1]};
    const f32 length = std::sqrt(d[0] * d[0] + d[1] * d[1]);
    // Normalising the horizontal part keeps the full lead when the view tilts down. Looking
    // straight down leaves a zero direction, and the centre falls at the eye's own x and y.
    if (length != 0.0f) {
        d[0] /= length;
        d[1] /= length;
    }
    const f32 origin[2] = {originX, originY};
    const s32 size[2] = {sizeX, sizeY};
    for (int i = 0; i < 2; ++i) {
        f32 c = eye[i] + kSplashLead * d[i];
        // For origin 0 and size 64 the range is 10.5 to 52.5, so an eye at 50 looking along the
        // axis gets 52.5 instead of 70. The low limit is applied last and wins on a lot too small
        // for both insets: size 20 gives 10.5, not 8.5.
        const f32 high = origin[i] + f32(size[i]) + 0.5f - kFarInset;
        const f32 low = origin[i] + kNearInset;
        if (c > high)
            c = high;
        if (c < low)
            c = low;
        out[i] = c;
    }
}

void KinRain::PlaceSplashArea(uintptr_t shower)
{
    const KinRain* self = reinterpret_cast<const KinRain*>(shower);
    const EViewCamera* camera = EViewCamera::GetCurrentView();
    ELocalEmitter* emitter = self && self->mSplash ? self->mSplash->GetEmitter() : nullptr;
    // Returning early leaves the area where the last spawn put it.
    if (!camera || !emitter || !gLotLevel || !gRoomManager)
        return;
    const EVector3& eye = camera->GetEyePosition();
    const EVector3& forward = camera->GetForward();
    const f32 p[2] = {eye.x, eye.y};
    const f32 d[2] = {forward.x, forward.y};
    f32 centre[2];
    SplashCentre(p, d, gLotLevel->GetOriginX(), gLotLevel->GetOriginY(), gRoomManager->GetWidth(),
                 gRoomManager->GetHeight(), centre);
    // Only the translation is written; the rest keeps the identity set in CreateSplash.
    emitter->matrix[12] = centre[0];
    emitter->matrix[13] = centre[1];
    emitter->matrix[14] = kSplashHeight;
}

void KinRain::StartSplash(ELocalEmitter* emitter, f32* position, f32* direction)
{
    (void)emitter;
    const f32 r1 = EParticleSystem::Random();
    const f32 r2 = EParticleSystem::Random();
    // Centres the random offset on the emitter: 0.75 gives 20 x 0.25 = 5 units.
    position[0] = kSplashExtent * (r1 - 0.5f);
    position[1] = kSplashExtent * (r2 - 0.5f);
    position[2] = 0.0f;
    direction[0] = direction[1] = direction[2] = 0.0f;
    // Four floats are written to the direction but three to the position, so the direction buffer
    // must have room for four.
    direction[3] = 1.0f;
}
