// Stand-in for the character instance base of the lot presentation (`IKinInstance`) as the simulation
// objects, the interaction menu and the object models use it.
//
// It is a static model instance that also carries: the simulation object that owns it, the definition of
// the object its owner names as related, an animation player (a person's bone positions come from it), the
// display-flag word, the character-animation flag, a person's mode word, and the instance listener through which the owner and other models talk to it (notify-moved, set
// and get the display flags). The display flags are a 32-bit word behind three operations: read it, write
// it, and apply it (the instance redraws itself with the word it holds). Bits 0x40 and 0x80 mark an instance
// lifted by a grab or an update request (a placement clears them); 0x1 and 0x8 highlight it for view 0 and
// view 1; 0x4 lights it with the shared fixed light set; 0x100 moves only its shadow while a person holds it.
//
// The characters' own instance comes later; until then the carry query of a person answers nothing, the
// word counts every write and apply and remembers the word last applied, and the related object is the id a
// test gives it. Application thread only.
#pragma once

#include "anim/e_animplayer.h"
#include "base/e_types.h"
#include "math/e_matrix.h"
#include "scene/e_istaticmodel.h"
#include "scene/e_lightgrid.h"

class PrimitiveAnimation;
class WorldObjectImpl;

class IKinInstance : public EIStaticModel {
    E_STORABLE_DECLARE(IKinInstance)

public:
    static constexpr u32 kDisplayHighlight0 = 0x1;
    static constexpr u32 kDisplayFixedLights = 0x4;
    static constexpr u32 kDisplayHighlight1 = 0x8;
    static constexpr u32 kDisplayLifted = 0x40;
    static constexpr u32 kDisplayLiftedHigh = 0x80;
    static constexpr u32 kDisplayShadowOnly = 0x100;

    IKinInstance() = default;
    explicit IKinInstance(WorldObjectImpl* owner) : kinOwner(owner) {}

    WorldObjectImpl* GetOwnerObject() const { return kinOwner; }
    // The owning object is asked for its related object by id; that object's definition record, or null
    // (no owner, no related id, no such object).
    const u8*        GetOwnerDefinition() const;
    // Whether the owner is a person (false without an owner).
    bool             IsOwnerPerson() const;

    // ---- The listener ----------------------------------------------------------------------------------
    // The owner moved: the instance places itself again (nothing here; the models replace it).
    virtual void     NotifyMoved() {}
    virtual void     SetDisplayFlags(u32 flags);
    virtual u32      GetDisplayFlags() const { return displayFlags; }
    void             ApplyDisplayFlags();

    // A person's carry query: the carry position, the forward vector and the carry matrix; false when the
    // instance carries nothing (every instance until the characters' own comes).
    virtual bool     GetCarry(f32* position, f32* forward, EMatrix4& carry) const;

    // A person's bone position by index in world units (bone 2 the body's reference point, bones 2 and 1 the
    // lot camera's near-plane test): the animation player's posed bone; the origin without a posed skeleton.
    virtual EVector3 GetBonePosition(s32 bone) const { return animPlayer.GetBonePosition(bone); }

    // Rebuilds what the instance shows from its owner (nothing here; the object models replace it).
    virtual void     RefreshModel() {}
    // What plays the object-animation primitive's animations on this instance (the object models), or null.
    virtual PrimitiveAnimation* GetPrimitiveAnimation() { return nullptr; }
    // The parts the camera frames a shot on (slots 0 to 25: a model resource, or null) and the matrix they are
    // drawn with (null: nothing to frame). None here; the object models show their bound model.
    virtual const ERModel*  GetPart(u32) const { return nullptr; }
    virtual const EMatrix4* GetTransformMatrix() const { return nullptr; }

    // The light set every instance with display flag 0x4 is lit by.
    static ELightSet sFixedLightSet;

    EAnimPlayer      animPlayer;
    WorldObjectImpl* kinOwner = nullptr;
    u32              characterAnimation = 0;   // set while a character animation drives the instance
    s32              modeWord = 0;             // a person's mode word: 1 enters the lot camera's animation state 4
    s16              relatedId = 0;            // stand-in: the id the owner is asked for
    u32              displayFlags = 0;
    u32              flagWrites = 0;           // stand-in: writes of the display flags
    u32              applies = 0;              // stand-in: applies of the display flags
    u32              appliedFlags = 0;         // stand-in: the word the last apply drew with
};
