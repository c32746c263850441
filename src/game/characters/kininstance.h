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
// What the base adds for the lot's tools and the registry, each a virtual that the characters and the object
// models give meaning to (empty or none here): binding to the owner and the lot (`AttachToObject`), the
// instances drawn with this one (`AddSubInstancesToLevel`, `RemoveSubInstancesFromLevel`), the one the
// registry places in the level beside it (`GetCompanionInstance`), the two attachment instances that the
// models fill (owned: the destructor takes them out of their level and deletes them; `DetachAttachments` as
// the owner goes), whether the view's player may pick the instance (`HasInteractionsForView`) and the point
// the tools aim at (`GetCentre`: the instance's position here).
//
// `HasInteractionsForView` asks the owner only now and then: each view keeps its last answer and the frame of
// its next check, 10 to 25 frames on (10 + the C library's rand & 15), and while the simulator's hold flag is
// set the answer stands. What it needs from above (the hold flag, whether the owner offers interactions to
// the view's selected person) comes through `InteractionHooks`, which the registry installs; without them
// nothing is held and nothing is offered.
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

class ERLevel;
class IKinInstance;
class LotLevel;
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

    static constexpr u32 kAttachments = 2;
    static constexpr u32 kViews = 2;
    static constexpr s32 kRecheckFrames = 10;       // the least frames between two asks of the owner
    static constexpr u32 kRecheckSpread = 15;       // the mask of rand added to them

    // What the interaction query asks above the characters. The frame counter and the random draw default to
    // the engine's frame count and the C library's rand (a test may install its own).
    struct InteractionHooks {
        bool (*holdFlag)() = nullptr;                                   // the simulator's hold flag
        bool (*offersInteractions)(WorldObjectImpl* owner, s32 view) = nullptr;
        u32  (*frameCounter)() = nullptr;
        u32  (*random)() = nullptr;
    };
    static void                    SetInteractionHooks(const InteractionHooks& hooks) { sInteractionHooks = hooks; }
    static const InteractionHooks& GetInteractionHooks() { return sInteractionHooks; }

    IKinInstance() = default;
    explicit IKinInstance(WorldObjectImpl* owner) : kinOwner(owner) {}
    ~IKinInstance() override;   // the attachments leave their level and go
    IKinInstance(const IKinInstance&) = delete;
    IKinInstance& operator=(const IKinInstance&) = delete;

    WorldObjectImpl* GetOwnerObject() const { return kinOwner; }
    void             SetOwnerObject(WorldObjectImpl* owner) { kinOwner = owner; }

    // ---- What the characters and the object models give meaning to -----------------------------------
    // Binds the instance to its owner and the lot it shows on (nothing here).
    virtual void       AttachToObject(WorldObjectImpl* object, LotLevel* lot) { (void)object, (void)lot; }
    // The instances drawn with this one join or leave a level (none here).
    virtual void       AddSubInstancesToLevel(ERLevel* level) { (void)level; }
    virtual void       RemoveSubInstancesFromLevel(ERLevel* level) { (void)level; }
    // The extra instance the registry places in the level beside this one (a person's shadow); none here.
    virtual EInstance* GetCompanionInstance() { return nullptr; }
    // The owner goes: the attachments leave the level (nothing here; the object models unlink theirs).
    virtual void       DetachAttachments(ERLevel* level) { (void)level; }
    // Whether the owner offers the view's selected person anything (view 0 or 1; false for any other),
    // asked again only when the view's next-check frame has come and the hold flag is clear.
    virtual bool       HasInteractionsForView(s32 view);
    // The point the tools aim at: the instance's position here.
    virtual void       GetCentre(f32* out) const { GetPosition(out); }

    // The two attachment instances (slot 0 or 1; null when empty). A filled slot is owned by the instance.
    EInstance*         GetAttachment(u32 slot) const { return slot < kAttachments ? mAttachments[slot] : nullptr; }
    void               SetAttachment(u32 slot, EInstance* instance)
    {
        if (slot < kAttachments)
            mAttachments[slot] = instance;
    }
    // The cached answer and next-check frame of a view (for the tools' tests).
    bool               GetCachedInteractions(s32 view) const { return ValidView(view) && mHasInteractions[view] != 0; }
    s32                GetNextInteractionCheck(s32 view) const { return ValidView(view) ? mNextCheck[view] : 0; }

    // ---- The instance-flags interface ------------------------------------------------------------------
    void          SetCursorFlags(u32 flags) override { mFlags = flags; }
    u32           GetCursorFlags() const override { return mFlags; }
    IKinInstance* GetInstance() override { return this; }
    // Sets (on) or clears the mask in the flag word.
    void          SetFlagBits(u32 mask, bool on) { mFlags = on ? (mFlags | mask) : (mFlags & ~mask); }
    virtual void  SetFlagBit4(bool on) { SetFlagBits(kDisplayFixedLights, on); }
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
    static bool ValidView(s32 view) { return view >= 0 && u32(view) < kViews; }

    u32        mFlags = 0;
    s32        mNextCheck[kViews] = {0, 0};
    u32        mHasInteractions[kViews] = {0, 0};
    EInstance* mAttachments[kAttachments] = {nullptr, nullptr};

    static InteractionHooks sInteractionHooks;
};
