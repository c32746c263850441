// The main menu's scene (see flow/mainmenuscene.h).
#include "flow/mainmenuscene.h"

#include <cmath>

#include "camera/lotcamera.h"
#include "flow/gameflow.h"
#include "flow/mainmenucharacter.h"
#include "flow/screenrect.h"
#include "loading/loadingscreen.h"
#include "registry/gameregistry.h"
#include "resource/e_resourceset.h"
#include "resource/e_resourcesets.h"
#include "scene/e_level.h"
#include "scene/e_timeofday.h"
#include "camera/cameradirector.h"
#include "text/e_log.h"

MainMenuScene* gMainMenuScene;

const f32 MainMenuScene::kLightDirection[3] = {0.5773f, 0.5773f, -0.5773f};

namespace {

static_assert(sizeof(ELightingKey) == 25 * sizeof(f32), "a lighting key is an hour and 24 floats");

// By hour of the day, ascending: the sun, sky ambient, sun angles, ambient, haze and step, sun light and room
// light of that hour.
const ELightingKey kLighting[MainMenuScene::kLightingKeys] = {
    {0.0f, {{0.35f, 0.65f, 1.0f}, 0.41f, {0.35f, 0.55f, 1.0f}, 0.25f, -75.0f, 109.0f, {0.59f, 0.67f, 1.0f}, 0.4f,
            0.2f, 0.0f, {0.52f, 0.57f, 0.87f}, 0.6f, {1.0f, 1.0f, 0.65f}, 0.29f}},
    {4.0f, {{0.49f, 0.66f, 0.8f}, 0.44f, {0.4f, 0.6f, 0.89f}, 0.3f, -75.0f, 109.0f, {0.59f, 0.7f, 1.0f}, 0.4f,
            0.29f, 0.0f, {0.52f, 0.57f, 0.87f}, 0.4f, {1.0f, 1.0f, 0.78f}, 0.24f}},
    {4.5f, {{0.6f, 0.5f, 1.0f}, 0.4f, {0.4f, 0.6f, 1.0f}, 0.3f, -75.0f, 109.0f, {0.4f, 0.6f, 1.0f}, 0.4f, 0.3f,
            0.0f, {0.45f, 0.7f, 1.0f}, 0.4f, {1.0f, 1.0f, 0.8f}, 0.23f}},
    {5.0f, {{0.94f, 0.7f, 0.45f}, 0.5f, {0.44f, 0.59f, 0.96f}, 0.35f, -19.0f, 113.0f, {0.73f, 0.63f, 0.91f}, 0.4f,
            0.3f, 0.0f, {0.99f, 0.89f, 0.76f}, 0.45f, {1.0f, 1.0f, 0.8f}, 0.23f}},
    {6.0f, {{1.0f, 0.5f, 0.0f}, 0.75f, {0.45f, 0.65f, 0.84f}, 0.45f, -30.0f, 106.0f, {0.72f, 0.68f, 1.0f}, 0.6f,
            0.3f, 0.0f, {0.89f, 0.62f, 0.45f}, 0.75f, {1.0f, 1.0f, 0.65f}, 0.29f}},
    {7.0f, {{1.0f, 0.8f, 0.4f}, 0.9f, {0.5f, 0.7f, 0.9f}, 0.6f, -36.0f, 95.0f, {0.8f, 0.8f, 0.7f}, 0.7f, 0.3f,
            0.0f, {1.0f, 0.9f, 0.6f}, 0.9f, {0.8f, 0.8f, 0.9f}, 0.5f}},
    {12.0f, {{1.0f, 0.9f, 0.7f}, 1.0f, {0.74f, 0.74f, 1.0f}, 0.85f, -64.0f, 34.0f, {0.8f, 0.8f, 0.88f}, 0.8f, 0.3f,
             0.0f, {1.0f, 1.0f, 0.8f}, 1.0f, {0.7f, 0.7f, 0.7f}, 0.7f}},
    {17.0f, {{1.0f, 0.9f, 0.6f}, 0.96f, {0.7f, 0.7f, 0.88f}, 0.77f, -56.0f, 0.0f, {0.7f, 0.7f, 1.0f}, 0.8f, 0.3f,
             0.0f, {1.0f, 0.9f, 0.6f}, 1.0f, {0.8f, 0.8f, 1.0f}, 0.34f}},
    {18.0f, {{1.0f, 0.6f, 0.2f}, 1.0f, {0.62f, 0.6f, 0.8f}, 0.5f, -43.0f, -47.0f, {0.77f, 0.62f, 0.9f}, 0.6f, 0.3f,
             0.0f, {1.0f, 0.7f, 0.46f}, 1.07f, {0.98f, 0.78f, 0.85f}, 0.5f}},
    {19.0f, {{1.0f, 0.5f, 0.0f}, 0.85f, {0.63f, 0.63f, 0.85f}, 0.45f, -19.0f, -54.0f, {0.87f, 0.87f, 1.0f}, 0.7f,
             0.3f, 0.0f, {1.0f, 0.5f, 0.17f}, 0.77f, {1.0f, 1.0f, 0.8f}, 0.41f}},
    {20.0f, {{1.0f, 0.51f, 0.68f}, 0.56f, {0.55f, 0.59f, 0.95f}, 0.29f, -40.0f, -53.0f, {0.6f, 0.6f, 1.0f}, 0.4f,
             0.3f, 1.0f, {0.7f, 0.7f, 1.0f}, 0.4f, {1.0f, 1.0f, 0.8f}, 0.23f}},
};

// The set of levels, when it was started: a set never started (the disc has no levels) gives no level, and the
// menu must not wait for one behind its loading screen.
EResourceSet* LevelSet()
{
    EResourceSet* set = EGetResourceSet("levels");
    return set && set->IsInitialised() ? set : nullptr;
}

EResource* Take(EResourceSet* set, u32 id) { return set ? set->Get(id) : nullptr; }

void Find(EResourceSet* set, u32 id, EResource*& slot)
{
    if (!slot && set)
        slot = set->FindById(id);
}

// Resident, or listed on the disc (so that a get brings it in time).
bool OnDisc(EResourceSet& set, u32 id) { return set.IsLoaded(id) || set.Contains(id); }

void Give(EResourceSet* set, u32 id)
{
    if (set)
        set->ReleaseById(id);
}

} // namespace

const ELightingKey* MainMenuScene::LightingTable() { return kLighting; }

MainMenuScene::MainMenuScene()
{
    // The shaders read the clock before it first runs: 6:00, as the lighting shows.
    KeepClockParts();
    mTitleShader = GameFlow::Get().GetTitleShaderId();
    mLevel = Take(LevelSet(), kLevel);
    mModel = Take(&gModelSet, kModel);
    mAnimation = Take(&gAnimationSet, kAnimation);
    mCharacter = Take(&gCharacterSet, kCharacter);
    mTitle = gShaderSet.Get(mTitleShader);
    if (!mLevel) {
        if (LevelSet()) {
            LoadingScreen::Request(0);
            mWaiting = true;
        } else {
            // Without a set of levels no level can ever arrive: the menu runs without its 3-D scene rather
            // than waiting behind a loading screen for ever.
            ELog("MainMenuScene: no \"levels\" set started, the menu runs without its scene\n");
        }
    }
    if (!OnDisc(gModelSet, kModel) || !OnDisc(gAnimationSet, kAnimation) || !OnDisc(gCharacterSet, kCharacter)) {
        mCharacterGivenUp = true;
        ELog("MainMenuScene: no menu character on the disc (model %08X, animation %08X, skeleton %08X), the menu "
             "runs without it\n", kModel, kAnimation, kCharacter);
    }
    if (!mWaiting) {
        // Nothing to wait for: the loading screen that covered the way into the menu goes now (a scene that
        // waits hides it once its level arrives).
        LoadingScreen::Hide();
    }
    mCamera = std::make_unique<LotCamera>(0);
    // The menu's camera: reset as a player's, placed for a split view, then zoomed out to the menu's field
    // of view.
    mCamera->ResetControl();
    mCamera->RefreshSplitView();
    mCamera->SetZoomFromFieldOfView(kFieldOfView);
    mCamera->SetZoom(mCamera->GetTuning()->maxZoom);
    mCamera->UpdateView();
    if (mLevel)
        SetUpLevel();
}

MainMenuScene::~MainMenuScene()
{
    // The character leaves the level and gives back its player's skeleton and animation first.
    mCharacterInstance.reset();
    // One release for every get, whether it answered at once or queued a load.
    Give(LevelSet(), kLevel);
    Give(&gModelSet, kModel);
    Give(&gAnimationSet, kAnimation);
    Give(&gCharacterSet, kCharacter);
    gShaderSet.ReleaseById(mTitleShader);
    if (CameraDirector* director = gTheGameRegistry.GetCameraDirector(0))
        director->SetCamera(nullptr, 0);
    mCamera.reset();
    if (gMainMenuScene == this)
        gMainMenuScene = nullptr;
}

void MainMenuScene::SetUpLevel()
{
    auto* level = static_cast<ERLevel*>(mLevel);
    for (int i = 0; i < 3; ++i)
        level->sun.direction[i] = kLightDirection[i];
    level->lightKeys = kLighting;
    level->lightKeyCount = kLightingKeys;
    if (CameraDirector* director = gTheGameRegistry.GetCameraDirector(0)) {
        director->SetCamera(mCamera.get(), 0);
        director->HoldAnimationPose(kCameraAnimation);
    }
}

void MainMenuScene::LookUpMissing()
{
    Find(&gModelSet, kModel, mModel);
    Find(&gAnimationSet, kAnimation, mAnimation);
    Find(&gCharacterSet, kCharacter, mCharacter);
    if (!mTitle)
        mTitle = gShaderSet.FindById(mTitleShader);
}

void MainMenuScene::KeepClockParts()
{
    mWholeHour = s32(mHour);
    mMinute = s32((mHour - f32(mWholeHour)) * 60.0f);
}

void MainMenuScene::MakeCharacterWhenReady()
{
    if (mCharacterInstance || mCharacterGivenUp || !mLevel || !mModel || !mAnimation || !mCharacter)
        return;
    auto character = std::make_unique<MainMenuCharacter>(mModel);
    if (!character->Start(kCharacter, kTrack, kAnimation, kCharacterSpeed) ||
        !static_cast<ERLevel*>(mLevel)->AddInstance(character.get())) {
        mCharacterGivenUp = true;
        ELog("MainMenuScene: the menu character could not be set up, the menu runs without it\n");
        return;
    }
    mCharacterInstance = std::move(character);
}

void MainMenuScene::Update(f32 dt)
{
    if (mWaiting) {
        Find(LevelSet(), kLevel, mLevel);
        if (!mLevel)
            return;
        mWaiting = false;
        LoadingScreen::Hide();
        SetUpLevel();
    }
    LookUpMissing();
    MakeCharacterWhenReady();
    if (mCharacterInstance)
        mCharacterInstance->Advance();
    if (visible) {
        mLastDelta = dt * kClockSpeed / 3600.0f;
        mHour += mLastDelta;
        mHour = std::fmod(mHour, 24.0f);
        if (mHour < 0.0f)
            mHour += 24.0f;
        KeepClockParts();
    }
    if (auto* level = static_cast<ERLevel*>(mLevel)) {
        ELightingDescription lighting{};
        ApplyTimeOfDay(*level, &lighting, mHour);
        level->Update();
    }
}

void MainMenuScene::Draw(ERenderDevice* device)
{
    if (!device)
        return;
    if (mLevel) {
        mCamera->GetView()->Apply(device);
        static_cast<ERLevel*>(mLevel)->Render(device);
    }
    if (showTitle && mTitle) {
        const f32 colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        ScreenRect::Draw(device, mTitle, kTitleX, kTitleY, kTitleX + kTitleScale * kTitleW,
                         kTitleY + kTitleScale * kTitleH, colour);
    }
}
