// The lot-load state (see registry/lotloadstate.h).
#include "registry/lotloadstate.h"

#include <vector>

#include "audio/e_audiodevice.h"
#include "e_application.h"
#include "e_system.h"
#include "memory/e_heap.h"
#include "kin/kin.h"
#include "registry/gameregistry.h"
#include "simulator/world/soundcontroller.h"
#include "ui/base/uiflowrequest.h"

namespace GameFlowEvents {

namespace {
struct Entry {
    u32     key;
    Handler handler;
};
std::vector<Entry>& Entries()
{
    static std::vector<Entry> entries;
    return entries;
}
} // namespace

void Add(u32 key, Handler handler)
{
    std::vector<Entry>& entries = Entries();
    std::erase_if(entries, [key](const Entry& entry) { return entry.key == key; });
    if (handler)
        entries.push_back({key, handler});
}

void Dispatch(u32 key)
{
    for (const Entry& entry : Entries())
        if (entry.key == key) {
            entry.handler();
            return;
        }
}

} // namespace GameFlowEvents

void DispatchLotLoadedEvent()
{
    gTheGameRegistry.Live().liveModeLoading = 0;
    GameFlowEvents::Dispatch(GameFlowEvents::kLotLoaded);
}

u32 GetLotLoadMovieId(bool video50Hz) { return video50Hz ? LotLoadState::kMovie50Hz : LotLoadState::kMovie60Hz; }

void LotLoadState::Reset()
{
    EKin::FreeCachedBodies();
    if (gSoundController)
        gSoundController->PauseGame();
    // The lot just left gave back most of its memory: merge it now, while the movie plays, so that the next
    // lot's loads find whole blocks.
    EHeap::ConsolidateAll();
    EHeap::AdvanceEpoch();
    if (gAudioDevice)
        gAudioDevice->SetStreamVolume(1.0f);
    if (gApplication)
        gApplication->PlayMovie(GetLotLoadMovieId(ESystem::kVideo50Hz), kMovieParameter, kMovieParameter);
}

void LotLoadState::Update(f32)
{
    // The frame in which the movie ends still reports it at its start; wait one frame more.
    if (gApplication && (gApplication->IsMoviePlaying() || gApplication->WasMoviePlaying()))
        return;
    if (gSoundController)
        gSoundController->ResumeGame();
    LoadingScreen::Request(kLoadingScreenKind);
    DispatchLotLoadedEvent();
    ChangeState(kInGameState, 0.0f);
    UIRequestFlowChange(kHUDFlow);
    AckMenuResult();
}

void LotLoadState::Shutdown() { GameRegistry::SetBackgroundBlack(); }
