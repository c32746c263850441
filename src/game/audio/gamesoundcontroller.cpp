/*
 * Owns the music director and turns the game's sound, pause and volume calls into numbered events
 * for it. Init makes the sound player, the director and its world; Shutdown takes the director and
 * the world down again. Sound events asked for by name id wait in mQueue, holding a resource
 * reference, until Update finds them loaded and hands them to the director. Update also drives the
 * director and the sound player; a game pause holds those two back but leaves the music update
 * running. The volume setters store the setting first and tell the director only while the
 * controller is active.
 */
#include "audio/gamesoundcontroller.h"

#include "audio/e_audiodevice.h"
#include "audio/gamemusicworld.h"
#include "audio/musicdirector.h"
#include "e_application.h"
#include "foundation/timer.h"
#include "registry/settingsblock.h"
#include "resource/e_resourcesets.h"
#include "simulator/world/soundplayer.h"

namespace gamesoundcontroller_cpp {

s32 gSavedMusicMode = 1;   // the mode kept across a drive error

GameMusicWorld* gWorld = nullptr;

void FadeForMode(u32 which, s32 rate)
{
    MusicDirector* director = MusicDirector::GetCurrent();
    if (!director)
        return;
    if (which == 0)
        director->GetQueue().StartStreamFade(rate);
    else
        director->GetQueue().StartEffectsFade(rate);
}

f32 NowSeconds()
{
    return f32(Timer::GetMilliseconds()) / 1000.0f;
}

}   // namespace gamesoundcontroller_cpp

using namespace gamesoundcontroller_cpp;


GameSoundController::~GameSoundController()
{
    Shutdown();
    CancelQueued();
    // Deletes the player only if Init found none and made it; one that existed before is left
    // standing.
    if (mMadePlayer && gSoundPlayer) {
        delete gSoundPlayer;
        gSoundPlayer = nullptr;
    }
    if (gAudioDevice)
        gAudioDevice->SetDriveErrorCallback(nullptr);
    MusicModeQueue::SetFadeHook(nullptr);
}

void GameSoundController::Init(u32 soundOn)
{
    // Init(0) sets neither flag, so a later call can still turn sound on.
    if (mInitialised || mEnabled)
        return;
    if (soundOn) {
        // Noted before Create runs, since afterwards the pointer could no longer tell whether a
        // player was already there.
        mMadePlayer = gSoundPlayer == nullptr;
        SoundPlayer::Create()->Init();
        mEnabled = true;
        mDirector = new MusicDirector();
        delete gWorld;
        gWorld = new GameMusicWorld(this);
        mDirector->SetWorld(gWorld);
        mDirector->Init();
        MusicModeQueue::SetFadeHook(&FadeForMode);
        mInitialised = true;
    } else if (gAudioDevice) {
        gAudioDevice->StopStream();
    }
    if (gAudioDevice)
        gAudioDevice->SetDriveErrorCallback(&GameSoundController::OnDriveError);
}

void GameSoundController::Shutdown()
{
    if (!mInitialised)
        return;
    mInitialised = false;
    mDirector->Shutdown();
    delete mDirector;
    mDirector = nullptr;
    // The world goes after the director, which was given a pointer to it in Init.
    delete gWorld;
    gWorld = nullptr;
}

void GameSoundController::Post(u32 event, s32 value, s32 owner)
{
    if (mDirector)
        mDirector->PostEvent(event, value, owner, nullptr, 0.0f);
}

void GameSoundController::Update()
{
    // Runs ahead of the Active test, so requests that have loaded leave the queue even while the
    // controller is inactive; without a director they are released unplayed. A request still
    // loading keeps its place, and later ones that are ready may pass it.
    for (auto it = mQueue.begin(); it != mQueue.end();) {
        EResource* loaded = gSoundEventSet.FindById(it->nameId);
        if (!loaded) {
            ++it;
            continue;
        }
        const Request request = *it;
        it = mQueue.erase(it);
        if (mDirector)
            mDirector->PlayEventResource(EStorableCast<ERSoundEvent>(loaded), request.owner,
                                         request.time + kQueueDelay);
        // Gives back the reference QueueSound took, only after the director has been handed the
        // resource.
        gSoundEventSet.ReleaseById(request.nameId);
    }
    if (!Active())
        return;
    mDirector->UpdateMusic();
    if (!mGamePaused) {
        mDirector->Update();
        if (gSoundPlayer)
            gSoundPlayer->Update();
    }
}

void GameSoundController::QueueSound(u32 nameId, s32 owner)
{
    if (!Active() || nameId == 0 || owner == kNoSound)
        return;
    gSoundEventSet.Get(nameId);   // a resident event's reference, or a queued load's: ours until it plays
    mQueue.push_back({owner, nameId, NowSeconds()});
}

void GameSoundController::QueueSoundByName(const char* name, s32 owner)
{
    if (!Active() || !name || !*name || owner == kNoSound)
        return;
    QueueSound(EResourceNameToId(name), owner);
}

void GameSoundController::PlayEventResource(ERSoundEvent* resource, s32 owner)
{
    if (!Active() || !resource || owner == kNoSound)
        return;
    mDirector->PlayEventResource(resource, owner, 0.0f);
}

void GameSoundController::RemoveQueuedOf(s32 owner)
{
    for (auto it = mQueue.begin(); it != mQueue.end();) {
        if (it->owner == owner) {
            // One reference per entry: a name queued twice was taken twice and is released twice.
            gSoundEventSet.ReleaseById(it->nameId);
            it = mQueue.erase(it);
        } else {
            ++it;
        }
    }
}

void GameSoundController::CancelQueued()
{
    for (const Request& request : mQueue)
        gSoundEventSet.ReleaseById(request.nameId);
    mQueue.clear();
}

void GameSoundController::StopSoundsOf(s32 owner)
{
    if (Active())
        Post(23, 0, owner);
}

void GameSoundController::StopAllSounds()
{
    if (Active())
        Post(20);
}

void GameSoundController::SetSoundEnabled(u32 flag)
{
    if (Active())
        Post(34, flag ? 1 : 0);
}

void GameSoundController::SetMusicMode(s32 mode)
{
    if (!Active() || !mDirector || (gApplication && gApplication->WasMoviePlaying()))
        return;
    // The silent mode is set on the queue directly, while other modes travel as event 36.
    if (mode == MusicQueue::kSilentMode)
        mDirector->GetQueue().SetMode(mode);
    else
        Post(36, mode);
}

s32 GameSoundController::GetMusicMode()
{
    return mDirector ? mDirector->GetQueue().GetMode() : 3;
}

void GameSoundController::PauseGame()
{
    // Set even when the controller is inactive, so Update holds back the director and the player
    // if it becomes active during the pause.
    mGamePaused = true;
    if (!Active())
        return;
    Post(47);
    Post(21);
    Post(46);
}

void GameSoundController::ResumeGame()
{
    if (Active()) {
        Post(48);
        Post(22);
        Post(46);
    }
    mGamePaused = false;
}

void GameSoundController::PauseEffects()
{
    if (Active()) {
        Post(49);
        Post(46);
    }
}

void GameSoundController::ResumeEffects()
{
    if (Active()) {
        Post(50);
        Post(46);
    }
}

void GameSoundController::PauseMusic()
{
    if (Active()) {
        Post(51);
        Post(46);
    }
}

void GameSoundController::ResumeMusic()
{
    if (Active()) {
        Post(52);
        Post(46);
    }
}

void GameSoundController::RefreshPositions()
{
    if (Active())
        Post(46);
}

void GameSoundController::SetSfxVolume(s32 option)
{
    // The setting keeps only the low 8 bits while the events carry the full number, so option has
    // to stay within 0..255: 256 would be stored as 0. Event 39, which SetVoiceVolume also posts,
    // goes out here without the voice setting being changed.
    if (SettingsBlock* settings = SettingsBlock::GetCurrent())
        settings->SetEffectsVolume(u8(option));
    if (Active()) {
        Post(37, option);
        Post(39, option);
    }
}

void GameSoundController::SetMusicVolume(s32 option)
{
    if (SettingsBlock* settings = SettingsBlock::GetCurrent())
        settings->SetMusicVolume(u8(option));
    if (Active())
        Post(38, option);
}

void GameSoundController::SetSfxCategoryVolume(s32 option)
{
    if (SettingsBlock* settings = SettingsBlock::GetCurrent())
        settings->SetEffectsVolume(u8(option));
    if (Active())
        Post(43, option);
}

void GameSoundController::SetVoiceVolume(s32 option)
{
    if (SettingsBlock* settings = SettingsBlock::GetCurrent())
        settings->SetVoiceVolume(u8(option));
    if (Active())
        Post(39, option);
}

void GameSoundController::SetAmbienceVolume(s32 option)
{
    if (SettingsBlock* settings = SettingsBlock::GetCurrent())
        settings->SetAmbienceVolume(u8(option));
    if (Active())
        Post(44, option);
}

void GameSoundController::OnDriveError(u32 inError)
{
    auto* controller = static_cast<GameSoundController*>(gSoundController);
    if (!controller || !MusicDirector::GetCurrent())
        return;
    if (inError) {
        // Read before the silent mode is set, after which GetMusicMode would no longer report the
        // mode to return to.
        gSavedMusicMode = controller->GetMusicMode();
        controller->SetMusicMode(MusicQueue::kSilentMode);
    } else {
        controller->SetMusicMode(gSavedMusicMode);
    }
}
