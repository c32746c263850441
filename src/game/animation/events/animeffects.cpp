// Attached effects and camera effects of a person's animation events (see animation/events/animeffects.h).
#include "animation/events/animeffects.h"

#include "camera/cameradirector.h"
#include "effects/e_particleemitter.h"
#include "effects/e_particles.h"
#include "effects/e_reffectsemitter.h"
#include "effects/e_rparticle.h"
#include "interactors/interactormanager.h"
#include "kin/kinanimcontroller.h"
#include "lot/lotlevel.h"
#include "memory/e_heap.h"
#include "objectmodels/effectattachments.h"
#include "registry/gameregistry.h"
#include "resource/e_resourcesets.h"
#include "scene/e_iemitterinstance.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/people/person.h"
#include "simulator/world/gameflowflags.h"
#include "text/e_format.h"
#include "tuning/frameeffectstuning.h"

namespace {

// The effect types `LoadInto` switches on. Any other number loads nothing and reports false.
constexpr s32 kBloom = 13, kMotionBlur = 14, kDepthOfField = 15;
constexpr s32 kDirectInteractor = 0;

} // namespace

// ---- Attached effect --------------------------------------------------------------------------------------

void* AttachedEffect::operator new(std::size_t size) noexcept
{
    // Because this operator is noexcept, a null from a full heap makes the new-expression give
    // null and skip the constructor, so `Make` hands its caller null in that case.
    return EHeap::GetMainHeap()->AllocAligned(u32(size), 16);
}

// Must free to the same heap that `operator new` takes its blocks from.
void AttachedEffect::operator delete(void* block) { EHeap::GetMainHeap()->Free(block); }

KinAttachedEffect* AttachedEffect::Make(KinAnimController* owner, const KinEffectRequest& request, u32 mode)
{
    return new AttachedEffect(owner, request, mode);
}

// Splits the request flags, asks for the resource and tries to make the emitter straight away. If
// `Realise` fails here, each later `Update` tries again.
AttachedEffect::AttachedEffect(KinAnimController* person, const KinEffectRequest& request, u32 creation)
    : owner(person), bone(request.bone), emitterId(request.emitter)
{
    EMatrix4::SetIdentity(transform);
    hidden = (request.flags & kFlagHidden) ? 1 : 0;
    fx = (request.flags & kFlagFx) ? 1 : 0;
    // What remains without the two flag bits is the kind: flags 0x41 give hidden 1 and kind 1,
    // flags 0x80 give fx 1 and kind 0. A kind other than 0 or 1 requests no resource and is never
    // realised.
    kind = s32(request.flags & ~(kFlagHidden | kFlagFx));
    mode = creation;
    if (kind == kKindInstance) {
        requested = gEmitterSet.GetAndWait(emitterId);
    } else if (kind == kKindParticles) {
        // The bone matrix is read before `Realise` runs below, since `RealiseParticles` uses
        // `transform` as the new emitter's starting placement. Without an owner it stays identity.
        if (owner)
            owner->GetBoneMatrix(bone, &transform);
        requested = gEffectsEmitterSet.GetAndWait(emitterId);
    }
    Realise();
}

// Gives back up to two separate references: `description`, which the emitter instance uses, and
// `requested`, taken at construction. `stopAtOnce` decides whether live particles vanish or play
// out, so it has to be set before the delete.
AttachedEffect::~AttachedEffect()
{
    owner = nullptr;
    if (instance) {
        instance->SetEmitterFlags(kEmitterStopped, true);
        if (stopAtOnce) {
            // Gone at once: out of the particle system and the level, and the description given back here
            // rather than by the end the particle system would have called.
            instance->SetEmitterFlags(kEmitterFinishes, false);
            // The callback is cleared before detaching, so that the detach cannot release the
            // description as well as the explicit release below.
            instance->SetCallbackData(nullptr, 0);
            instance->DetachFromSystem(globalpsys, true);
            if (description)
                gEmitterSet.Release(description, true);
        } else {
            // The particle system finishes the particles and then gives the description back.
            instance->SetEmitterFlags(kEmitterFinishes, true);
        }
        // Whichever branch ran, the description is now released or left to the particle system's
        // callback. Clearing it keeps the release further down from giving it back a second time.
        description = nullptr;
        delete instance;
        instance = nullptr;
    }
    if (description)
        gEmitterSet.Release(description, true);
    if (emitter) {
        if (stopAtOnce) {
            EParticleManager::Get()->DestroyEmitter(emitter);
        } else {
            emitter->controlFlags |= EmitterControl::kDestroyWhenFinished;
            emitter->Stop();
        }
        emitter = nullptr;
    }
    // The reference goes back to the set it came from. The cast gives both arms of the conditional
    // the common base type.
    if (requested)
        (kind == kKindInstance ? static_cast<EResourceSet&>(gEmitterSet) : gEffectsEmitterSet).Release(requested, true);
}

bool AttachedEffect::Realise()
{
    if (kind == kKindInstance)
        return RealiseInstance();
    if (kind == kKindParticles)
        return RealiseParticles();
    return false;
}

bool AttachedEffect::RealiseInstance()
{
    // Set once the description has been looked at, whether or not an instance came of it, so a
    // description that failed is not tried again each frame.
    if (settled)
        return true;
    EResource* resource = nullptr;
    // Takes a second reference, apart from `requested`. The destructor can then drop `requested`
    // while fading particles still hold the description.
    if (!gEmitterSet.LookupAndRef(emitterId, &resource))
        return false;
    settled = true;
    RParticle* particle = EStorableCast<RParticle>(resource);
    // Room for the longest name: "0x", eight hex digits and the terminator take 11 characters. Id
    // 0x1A2B becomes "0x1a2b".
    char name[16];
    ESnprintf(name, sizeof name, "0x%x", emitterId);
    EIEmitterInstance* made = particle && particle->GetRecord() ? new EIEmitterInstance() : nullptr;
    if (!made || made->Init(name, nullptr, RParticleData(particle->GetRecord())) == -1) {
        // A description that cannot be set up: the effect stays silent.
        delete made;
        gEmitterSet.Release(resource, true);
        return true;
    }
    instance = made;
    description = resource;
    if (hidden)
        instance->SetEmitterFlags(kEmitterVisible, false);
    // Hands the particle system the description to release when the instance ends on its own; the
    // destructor relies on this when `stopAtOnce` is off.
    instance->SetCallbackData(&ReleaseEmitterResource, uintptr_t(description));
    instance->AttachToSystem(globalpsys, true, gLotLevel ? gLotLevel->GetLevel() : nullptr);
    return true;
}

bool AttachedEffect::RealiseParticles()
{
    if (emitter)
        return true;
    EResource* resource = requested;
    // When the constructor's wait brought nothing, the lookup stores its reference in `requested`,
    // so the destructor releases it in either case.
    if (!resource && !gEffectsEmitterSet.LookupAndRef(emitterId, &requested))
        return false;
    REffectsEmitter* effect = EStorableCast<REffectsEmitter>(requested);
    if (!effect)
        return false;
    EEmitterPlacement placement{};
    placement.transform = transform;
    emitter = EParticleManager::Get()->CreateEmitter(effect, &placement);
    // A null emitter reports false, and the next `Update` tries to create it again.
    return emitter != nullptr;
}

void AttachedEffect::BoneMatrix(EMatrix4* out) const
{
    if (owner)
        owner->GetBoneMatrix(bone, out);
    else
        EMatrix4::SetIdentity(*out);
}

bool AttachedEffect::OwnerHidesEffects() const
{
    const PersonInterface* person = owner ? owner->GetOwner() : nullptr;
    // A cast across from the person interface to the world object. It gives null for no owner or
    // for an owner that is no world object, and the effect then counts as shown.
    const auto* object = dynamic_cast<const WorldObjectImpl*>(person);
    return object && object->GetObjectData(kOwnerField) != 0;
}

void AttachedEffect::Update()
{
    if (!Realise())
        return;
    EMatrix4 matrix;
    BoneMatrix(&matrix);
    if (kind == kKindInstance && instance) {
        // A hidden owner ends the update here, so the instance keeps its last placement. The
        // particle emitter below is still moved while hidden.
        if (OwnerHidesEffects()) {
            instance->SetEmitterFlags(kEmitterVisible, false);
            return;
        }
        instance->SetEmitterFlags(kEmitterVisible, true);
        RParticle* particle = EStorableCast<RParticle>(description);
        EMatrix4 placed;
        ObjectEffectAttachment::PlaceDescription(RParticleData(particle ? particle->GetRecord() : nullptr), matrix,
                                                 &placed);
        instance->SetEmitterMatrix(placed.m);
    } else if (kind == kKindParticles && emitter) {
        if (owner) {
            constexpr u32 kShown = EmitterControl::kDrawn | EmitterControl::kUpdated;
            // Drawing and updating are switched together, and the other control bits stay as they
            // are.
            emitter->controlFlags = OwnerHidesEffects() ? emitter->controlFlags & ~kShown : emitter->controlFlags | kShown;
        }
        emitter->SetTransform(matrix);
        transform = matrix;
    }
}

// Passing false only stores the word. The emitter's own switch is turned on again by `Update`,
// when the owner's data field is clear.
void AttachedEffect::SetHidden(bool on)
{
    // The emitter instance's and the particle emitter's own switches; without an emitter yet the effect
    // keeps the word for when one is made.
    if (emitter) {
        if (on)
            emitter->controlFlags &= ~EmitterControl::kDrawn;
    } else if (instance) {
        if (on)
            instance->SetEmitterFlags(kEmitterVisible, false);
    }
    hidden = on ? 1 : 0;
}

// ---- Camera effects ---------------------------------------------------------------------------------------

namespace CameraEffects {

s32 GetPlayerIndexOf(const WorldObjectImpl* person)
{
    if (!gGameRegistry || !person)
        return -1;
    // If both players have selected the same person, player 0 is returned.
    for (s32 player = 0; player < 2; ++player)
        if (gGameRegistry->GetPlayerSelection(player) == person)
            return player;
    return -1;
}

bool IsUsingDirectInteractor(s32 player)
{
    InteractorManager* manager = InteractorManager::Instance();
    const Interactor* active = manager ? manager->GetInteractor(player, -1) : nullptr;
    // The null test matters: with no active interactor and no such tool, two nulls would compare
    // equal.
    return active && active == manager->GetTool(player, kDirectInteractor);
}

namespace {

// Returns false without a registry, director or effect group, so a player without a camera
// director is simply skipped.
bool LoadInto(const ERQuickData* tuning, s32 player, const char* settings, s32 type)
{
    CameraDirector* director = gGameRegistry ? gGameRegistry->GetCameraDirector(player) : nullptr;
    EEffectGroup* group = director ? director->GetEffects() : nullptr;
    if (!group)
        return false;
    const FrameEffectsPreset preset{tuning, settings};
    switch (type) {
    case kBloom:
        return FrameEffectsBloomDataElement::Load(preset, group);
    case kMotionBlur:
        return FrameEffectsMotionBlurDataElement::Load(preset, group);
    case kDepthOfField:
        return FrameEffectsDepthOfFieldDataElement::Load(preset, group);
    default:
        return false;
    }
}

} // namespace

bool ApplyCameraEffect(const WorldObjectImpl* person, const char* settings, s32 type)
{
    return ApplyCameraEffectFrom(gObjectDatabase ? gObjectDatabase->GetObjectsData() : nullptr, person, settings, type);
}

bool ApplyCameraEffectFrom(const ERQuickData* tuning, const WorldObjectImpl* person, const char* settings, s32 type)
{
    const s32 player = GetPlayerIndexOf(person);
    if (player < 0)
        return false;
    // The registry is known to exist here, because `GetPlayerIndexOf` returns -1 without one.
    Person* selected = PersonFacetOf(gGameRegistry->GetPlayerSelection(player));
    if (!selected || selected->GetPersonData(Person::kFieldSocialPartner) == 0)
        return false;
    bool loaded = LoadInto(tuning, player, settings, type);
    if (gGameFlowFlags.twoPlayer != 0) {
        // The other of two players: 0 gives 1, and 1 gives 0.
        const s32 other = (player + 1) % 2;
        const WorldObjectImpl* linked = dynamic_cast<const WorldObjectImpl*>(selected->GetSocialPartner());
        if (linked && linked == gGameRegistry->GetPlayerSelection(other) && IsUsingDirectInteractor(other))
            loaded = LoadInto(tuning, other, settings, type) || loaded;
    }
    return loaded;
}

} // namespace CameraEffects
