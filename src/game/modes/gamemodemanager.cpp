// The game-mode manager (see gamemode.h).
#include "modes/gamemode.h"
#include "modes/uiswitches.h"

#include "registry/gameregistry.h"

namespace {

// The registry's debug hook, run before each update while its word is set; it has nothing to do.
void RunDebugHook() {}

} // namespace

GameModeManager::~GameModeManager() { DestroyModes(); }

void GameModeManager::AddMode(std::unique_ptr<GameMode> mode)
{
    if (!mode)
        return;
    mode->owner = this;
    mModes.push_back(std::move(mode));
}

GameMode* GameModeManager::FindMode(u32 id) const
{
    for (const std::unique_ptr<GameMode>& mode : mModes)
        if (mode->id == id)
            return mode.get();
    return nullptr;
}

bool GameModeManager::SetMode(u32 id)
{
    GameMode* found = FindMode(id);
    if (!found)
        return false;
    if (mCurrent)
        mCurrent->Exit(s32(id));
    mCurrent = found;
    if (gGameRegistry)
        gGameRegistry->SetCurrentModeWord(id);
    found->Enter(s32(id));
    return true;
}

void GameModeManager::SwitchToFrontEnd()
{
    if (mCurrent)
        SetMode(FrontEndMode::kId);
}

void GameModeManager::Update(f32 dt)
{
    if (gGameRegistry && gGameRegistry->GetDebugHookWord() != 0)
        RunDebugHook();
    // Only a current mode is updated: before the first SetMode there is nothing to run.
    if (mCurrent)
        mCurrent->Update(dt);
}

void GameModeManager::Draw(ERenderDevice* device)
{
    if (mCurrent)
        mCurrent->Draw(device);
}

void GameModeManager::ExitCurrent()
{
    // Cleared first, so that nothing the exit runs finds the leaving mode still current.
    if (GameMode* leaving = mCurrent) {
        mCurrent = nullptr;
        leaving->Exit(0);
    }
}

void GameModeManager::DestroyModes()
{
    ExitCurrent();
    mModes.clear();
    if (gGameRegistry)
        gGameRegistry->ReleaseLotData();
}

void GameModeManager::ResetRegistry()
{
    ExitCurrent();
    if (gGameRegistry) {
        gGameRegistry->ReleaseLotData();
        gGameRegistry->StartSimulator();
    }
}

bool gUIUpdateSwitch = true;
bool gUIRenderSwitch = true;
