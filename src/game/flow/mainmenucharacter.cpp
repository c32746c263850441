// The main menu's character (see flow/mainmenucharacter.h).
#include "flow/mainmenucharacter.h"

#include "model/e_rmodel.h"
#include "resource/e_resource.h"
#include "scene/e_ordertable.h"
#include "threads/e_frameclock.h"

MainMenuCharacter::MainMenuCharacter(EResource* model) : mModel(model ? EStorableCast<ERModel>(model) : nullptr)
{
    EMatrix4::SetIdentity(mRoot);
}

MainMenuCharacter::~MainMenuCharacter()
{
    // The player gives back its skeleton and animations; the level must not draw it afterwards.
    mPlayer.FreeAll();
}

bool MainMenuCharacter::Start(u32 characterId, u32 trackMask, u32 animId, f32 speed)
{
    if (!mPlayer.SetCharacter(characterId, kLayout, 0))
        return false;
    EAnimTrack* track = mPlayer.StartTrack(trackMask, animId);
    if (!track || !track->anim) {
        mPlayer.FreeAll();
        return false;
    }
    mPlayer.SetTrackSpeed(track, speed);
    return true;
}

void MainMenuCharacter::Advance()
{
    mPlayer.Update(nullptr, nullptr, EVector3{1.0f, 1.0f, 1.0f});
    mPlayer.EvaluatePose(mRoot, s32(EFrameClock::sFrameCount));
}

s32 MainMenuCharacter::IsCulled(const EViewCamera*)
{
    if (!mModel)
        return kCulled;   // nothing to draw
    // Without a view camera the player cannot test its bones: the character is drawn.
    return mPlayer.IsCulled(mRoot) ? kCulled : 0;
}

void MainMenuCharacter::Draw(ERenderContext* context)
{
    if (context && context->device && mModel)
        mPlayer.ApplyToModel(context->device, mModel, mRoot, context);
}
