// The instance base that the people's characters share with the lot's object models.
//
// An `IKinInstance` is a static model instance of the level that also carries: the simulation object whose
// picture it is (its owner), the id of a related object the owner is asked for, an animation player (a
// person's bone positions and an object's skinning come from it), the flag word, the character-animation
// flag and a person's mode word.
//
// The flag word is reached through the instance-flags interface (`IKinInstanceFlags`), which the owner and
// the other models use to talk to the instance: `SetCursorFlags` stores the word, `GetCursorFlags` reads it,
// `NotifyMoved` tells the instance that its owner moved or its word changed (the object models place
// themselves again; nothing here), and `GetInstance` answers the full instance. Bits 0x1 and 0x8 mark the
// instance under player 1's or player 2's cursor; 0x4 is the invalid-placement look, which also lights an
// object model with the shared fixed light set; 0x40 and 0x80 mark an instance lifted by a grab or an update
// request (a placement clears them); 0x100 moves only the shadow while a person holds it.
//
// Owner queries that need the simulation (the related object's definition, whether the owner is a person)
// belong to the simulation and the object models, which know the owner's class; this base only holds the
// owner. Application thread only.
#pragma once

#include "anim/e_animplayer.h"
#include "base/e_types.h"
#include "math/e_matrix.h"
#include "scene/e_istaticmodel.h"
#include "scene/e_lightgrid.h"

class IKinInstance;
class PrimitiveAnimation;
class WorldObjectImpl;

// The small interface through which the owner and the other models reach an instance.
class IKinInstanceFlags {
public:
    virtual ~IKinInstanceFlags() = default;
    // The owner moved or the flag word changed: the instance places itself again (nothing by default).
    virtual void          NotifyMoved() {}
    virtual void          SetCursorFlags(u32 flags) = 0;
    virtual u32           GetCursorFlags() const = 0;
    virtual IKinInstance* GetInstance() = 0;
};

class IKinInstance : public EIStaticModel, public IKinInstanceFlags {
    E_STORABLE_DECLARE(IKinInstance)

public:
    static constexpr u32 kDisplayHighlight0 = 0x1;     // under player 1's cursor
    static constexpr u32 kDisplayFixedLights = 0x4;    // invalid placement; the shared fixed light set
    static constexpr u32 kDisplayHighlight1 = 0x8;     // under player 2's cursor
    static constexpr u32 kDisplayLifted = 0x40;
    static constexpr u32 kDisplayLiftedHigh = 0x80;
    static constexpr u32 kDisplayShadowOnly = 0x100;

    IKinInstance() = default;
    explicit IKinInstance(WorldObjectImpl* owner) : kinOwner(owner) {}

    WorldObjectImpl* GetOwnerObject() const { return kinOwner; }
    void             SetOwnerObject(WorldObjectImpl* owner) { kinOwner = owner; }

    // ---- The instance-flags interface ------------------------------------------------------------------
    void          SetCursorFlags(u32 flags) override { mFlags = flags; }
    u32           GetCursorFlags() const override { return mFlags; }
    IKinInstance* GetInstance() override { return this; }
    // Sets (on) or clears the mask in the flag word.
    void          SetFlagBits(u32 mask, bool on) { mFlags = on ? (mFlags | mask) : (mFlags & ~mask); }
    void          SetFlagBit4(bool on) { SetFlagBits(kDisplayFixedLights, on); }
    // The instance-flags interface of an instance (the word a simulation object records beside it).
    IKinInstanceFlags* GetFlagsInterface() { return this; }

    // A person's carry query: the carry position, the forward vector and the carry matrix; false when the
    // instance carries nothing (every instance but a person's character).
    virtual bool     GetCarry(f32* position, f32* forward, EMatrix4& carry) const;

    // A person's bone position by index in world units (bone 2 the body's reference point, bones 2 and 1 the
    // lot camera's near-plane test): the animation player's posed bone; the origin without a posed skeleton.
    virtual EVector3 GetBonePosition(s32 bone) const { return animPlayer.GetBonePosition(bone); }

    // Rebuilds what the instance shows from its owner (nothing here; the object models and the characters
    // replace it).
    virtual void     RefreshModel() {}
    // What plays the object-animation primitive's animations on this instance (the object models), or null.
    virtual PrimitiveAnimation* GetPrimitiveAnimation() { return nullptr; }
    // The parts the camera frames a shot on (slots 0 to 25: a model resource, or null) and the matrix they are
    // drawn with (null: nothing to frame). None here; the object models show their bound model.
    virtual const ERModel*  GetPart(u32) const { return nullptr; }
    virtual const EMatrix4* GetTransformMatrix() const { return nullptr; }

    // The light set every instance with flag 0x4 is lit by.
    static ELightSet sFixedLightSet;

    EAnimPlayer      animPlayer;
    WorldObjectImpl* kinOwner = nullptr;
    u32              characterAnimation = 0;   // set while a character animation drives the instance
    s32              modeWord = 0;             // a person's mode word: 1 enters the lot camera's animation state 4
    s16              relatedId = 0;            // the related object the owner is asked for (0: none)

private:
    u32 mFlags = 0;
};
