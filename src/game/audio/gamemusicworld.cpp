// The music director's answers from the running game.
#include "audio/gamemusicworld.h"

#include <cmath>

#include "audio/gamesoundcontroller.h"
#include "camera/lotcamera.h"
#include "e_application.h"
#include "modes/liveviewstate.h"
#include "io/e_cardwork.h"
#include "registry/gameregistry.h"
#include "simulator/world/musicqueries.h"
#include "simulator/world/worldglobals.h"
#include "simulator/world/gameflowflags.h"

namespace gamemusicworld_cpp {

bool (*gGameFlowQuery)() = nullptr;

}   // namespace gamemusicworld_cpp

using namespace gamemusicworld_cpp;

void GameMusicWorld::SetGameFlowQuery(bool (*query)()) { gGameFlowQuery = query; }

bool GameMusicWorld::MoviePlayingNow() { return gApplication && gApplication->IsMoviePlaying(); }
bool GameMusicWorld::MoviePlayedLastFrame() { return gApplication && gApplication->WasMoviePlaying(); }

u32 GameMusicWorld::CameraCount() { return gGameFlowFlags.twoPlayer != 0 ? 2 : 1; }

bool GameMusicWorld::Camera(u32 player, SoundVec* eye, SoundVec* direction)
{
    const LotCamera* camera = LotCamera::ForPlayer(s32(player));
    // False leaves eye and direction unwritten when the player has no lot camera.
    if (!camera)
        return false;
    // The camera looks from its eye at the focus it is moving to.
    const EVector3& from = camera->GetEye();
    const EVector3& focus = camera->GetSmoothed().focus;
    *eye = {from.x, from.y, from.z};
    const f32 dx = focus.x - from.x, dy = focus.y - from.y, dz = focus.z - from.z;
    // Scaled to length 1: an eye at (0, 0, 3) with its focus at (4, 0, 0) gives length 5 and
    // direction (0.8, 0, -0.6). An eye exactly on its focus has no direction, so the zero vector
    // is given and nothing is divided by zero.
    const f32 length = std::sqrt(dx * dx + dy * dy + dz * dz);
    *direction = length > 0.0f ? SoundVec{dx / length, dy / length, dz / length} : SoundVec{};
    return true;
}

u16 GameMusicWorld::SimulationState() { return gWorldGlobals ? u16(gWorldGlobals->GetMode()) : 0; }

bool GameMusicWorld::ObjectPosition(s32 id, SoundVec* position)
{
    MusicQueryPosition at;
    // The range is tested before the cast, because s16 would wrap 65537 to 1 and the answer would
    // be another object's position. An id that is out of range or not found leaves position
    // unwritten.
    if (id < -32768 || id > 32767 || !GetObjectPositionById(s16(id), &at))
        return false;
    *position = {at.x, at.y, 0.0f};
    return true;
}

bool GameMusicWorld::ObjectParameter(s32 id, s32 index, s32* value)
{
    // The index has to lie below kMusicQuerySelectors and the id has to fit s16, as in
    // ObjectPosition; otherwise value stays as the caller set it.
    if (index < 0 || index >= kMusicQuerySelectors || id < -32768 || id > 32767)
        return false;
    *value = GetMusicQueryValue(index, s16(id));
    return true;
}

bool GameMusicWorld::AlternativeView()
{
    const LiveViewState* view = LiveViewState::Current();
    return view && view->alternativeView != 0;
}

bool GameMusicWorld::GameFlowStarted() { return !gGameFlowQuery || gGameFlowQuery(); }
bool GameMusicWorld::SaveInProgress() { return IsBackgroundCardWork(); }
// No lot record carries a score number of its own: a lot's ambient score is numbered as the lot.
s32 GameMusicWorld::LotScoreNumber() { return CurrentGameRegistry().GetCurrentLot(); }

f32 GameMusicWorld::TimeOfDay()
{
    if (!gWorldGlobals)
        return 0.0f;
    // Hours with the minutes as a fraction, 0.016667 being 1/60: 13:30 gives 13 + 30 x 0.016667,
    // about 13.5, and minute 59 adds about 0.983, still short of the next hour.
    return f32(gWorldGlobals->GetGlobal(kGlobalHour)) + f32(gWorldGlobals->GetGlobal(kGlobalMinute)) * 0.016667f;
}

bool GameMusicWorld::ControllerPaused() { return mController && mController->IsGamePaused(); }

void GameMusicWorld::CancelQueuedSounds()
{
    if (mController)
        mController->CancelQueued();
}

void GameMusicWorld::RemoveQueuedOf(s32 owner)
{
    if (mController)
        mController->RemoveQueuedOf(owner);
}
