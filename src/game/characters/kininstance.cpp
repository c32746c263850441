// The instance base shared by the characters and the object models (see kininstance.h).
#include "characters/kininstance.h"

#include "math/e_random.h"
#include "scene/e_level.h"
#include "threads/e_frameclock.h"

// Deletes the attached instances along with their holder, and answers per view whether the owner
// offers interactions, reusing each answer until a later frame.
E_STORABLE_DEFINE(IKinInstance, EIStaticModel, 0)

ELightSet IKinInstance::sFixedLightSet = {};
IKinInstance::InteractionHooks IKinInstance::sInteractionHooks;

IKinInstance::~IKinInstance()
{
    for (EInstance*& attachment : mAttachments) {
        if (!attachment)
            continue;
        // The level must let go of the attachment before the delete, or it would keep a pointer to
        // freed memory.
        if (ERLevel* level = attachment->GetLevel())
            level->RemoveInstance(attachment);
        delete attachment;
        attachment = nullptr;
    }
}

bool IKinInstance::HasInteractionsForView(s32 view)
{
    if (!ValidView(view))
        return false;
    const InteractionHooks& hooks = sInteractionHooks;
    // While held, even an overdue answer stands; the due frame is untouched, so an overdue check
    // runs on the first call after release.
    if (hooks.holdFlag && hooks.holdFlag())
        return mHasInteractions[view] != 0;
    const s32 frame = s32(hooks.frameCounter ? hooks.frameCounter() : EFrameClock::sFrameCount);
    // The check falls due at its frame: until then the last answer stands.
    if (frame < mNextCheck[view])
        return mHasInteractions[view] != 0;
    const bool offers = kinOwner && hooks.offersInteractions && hooks.offersInteractions(kinOwner, view);
    mHasInteractions[view] = offers ? 1 : 0;
    // The random extra keeps instances checked on the same frame from all falling due together
    // again.
    const u32 spread = (hooks.random ? hooks.random() : ECLibRand()) & kRecheckSpread;
    mNextCheck[view] = frame + kRecheckFrames + s32(spread);
    return offers;
}

bool IKinInstance::GetCarry(f32* position, f32* forward, EMatrix4& carry) const
{
    (void)position;
    (void)forward;
    (void)carry;
    return false;
}
