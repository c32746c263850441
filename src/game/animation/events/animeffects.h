// Attached effects and camera effects of a person's animation events.
//
// `AttachedEffect` is the particle effect an animation event (or the character instance) starts on a bone of
// the person; the controller's effect maps own it (kin/kinanimeffects.h). Its request flags without 0x40
// (made hidden) and 0x80 give its kind:
//   0  an emitter instance of an "emitters" description, named "0x%x" after the id, in the lot's level;
//   1  a particle-manager emitter of an "effectsEmitters" resource.
// The resource is asked for (and waited on) when the effect is made; the emitter itself is made by
// `Realise` once the resource is resident, retried each frame until then. A description that cannot be set
// up leaves the effect silent but realised. Each frame `Update` places the emitter at the bone (a kind-0
// emitter as its description says, objectmodels/effectattachments.h) and shows it only while the person's
// object data field 34 is clear; a hidden person's emitter is not drawn.
//
// Ending an effect: with stop-at-once its particles go at once and the description is given back; without,
// the emitter stops and its particles finish on their own (the particle system gives the description back).
//
// `ApplyCameraEffect` loads the bloom (type 13), motion-blur (14) or depth-of-field (15) settings an event
// names into the frame effects of the camera director of the player whose selected person plays it, when
// that person is linked to another; in a two-player game also into the other player's, when the linked
// person is that player's selection and that player uses the direct control. Application thread only.
#pragma once

#include "base/e_types.h"
#include "kin/kinanimeffects.h"
#include "math/e_matrix.h"

class EIEmitterInstance;
class EParticleEmitter;
class ERQuickData;
class EResource;
class WorldObjectImpl;

class AttachedEffect : public KinAttachedEffect {
public:
    static constexpr u16 kFlagHidden = 0x40;
    static constexpr u16 kFlagFx = 0x80;
    static constexpr s32 kKindInstance = 0;
    static constexpr s32 kKindParticles = 1;
    // Emitter-instance flags: shown, stopped, left to finish.
    static constexpr u32 kEmitterVisible = 0x2;
    static constexpr u32 kEmitterStopped = 0x8;
    static constexpr u32 kEmitterFinishes = 0x4000;
    static constexpr u32 kOwnerField = 34;       // nonzero: the person is not shown

    static void* operator new(std::size_t size) noexcept;   // main heap, 16-byte aligned; null when full
    static void  operator delete(void* block);

    AttachedEffect(KinAnimController* owner, const KinEffectRequest& request, u32 mode);
    ~AttachedEffect() override;

    static KinAttachedEffect* Make(KinAnimController* owner, const KinEffectRequest& request, u32 mode);

    bool Realise();                              // false while the resource is not resident
    void Update() override;
    void SetHidden(bool on) override;

    s32                GetKind() const { return kind; }
    u32                GetEmitterId() const { return emitterId; }
    EIEmitterInstance* GetInstance() const { return instance; }
    EParticleEmitter*  GetEmitter() const { return emitter; }
    const EMatrix4&    GetTransform() const { return transform; }

private:
    bool RealiseInstance();
    bool RealiseParticles();
    void BoneMatrix(EMatrix4* out) const;
    bool OwnerHidesEffects() const;              // object data field 34

    EMatrix4           transform;
    u32                fx = 0;
    KinAnimController* owner = nullptr;
    s32                bone = 0;
    u32                emitterId = 0;
    s32                kind = 0;
    EIEmitterInstance* instance = nullptr;
    EParticleEmitter*  emitter = nullptr;
    EResource*         requested = nullptr;      // the reference taken when the effect was made
    EResource*         description = nullptr;    // the emitter instance's, given back at its end
    bool               settled = false;          // kind 0: looked at, made or not
};

namespace CameraEffects {

s32  GetPlayerIndexOf(const WorldObjectImpl* person);      // 0 or 1 when a player selected it, else -1
bool IsUsingDirectInteractor(s32 player);
// True when settings were loaded into at least one director. The settings come from the tuning tables of
// the objects' quick data (tuning/frameeffectstuning.h); `ApplyCameraEffectFrom` names the quick data.
bool ApplyCameraEffect(const WorldObjectImpl* person, const char* settings, s32 type);
bool ApplyCameraEffectFrom(const ERQuickData* tuning, const WorldObjectImpl* person, const char* settings, s32 type);

} // namespace CameraEffects
