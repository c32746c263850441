// The main menu's 3-D background: a small level with a character standing in it, seen through a lot camera
// that the camera director drives along the menu's camera animation, lit by the hour of a day clock that runs
// half an hour a second, with the localised title drawn over it.
//
// The scene takes its resources when it is made (a get each) and gives them back when it is deleted. While
// the level is not resident it waits behind a loading screen and looks the level up every frame; once found
// it hides the loading screen and sets the level up (light direction and the time-of-day lighting table).
// With no "levels" set at all nothing is waited for: the menu runs without the 3-D part. When nothing is
// waited for, the loading screen that covered the way into the menu is hidden at once.
//
// Once the level, the model, the animation and the skeleton are all resident, the character is made: it
// stands in the level and plays the animation in a loop on the main track of its animation player. When
// the disc holds one of those three not at all, the menu runs without the character (one log line).
//
// The day clock runs while the scene is visible and not waiting. The engine's animated shaders take their
// clock from it while the scene exists (whole hour and minute; the menu has no lot lighting, so the third
// clock value is 0) and its last advance as their time step. Application thread only.
#pragma once

#include <memory>

#include "base/e_types.h"

class ERenderDevice;
class EResource;
class LotCamera;
class MainMenuCharacter;
struct ELightingKey;

class MainMenuScene {
public:
    static constexpr u32 kLevel = 0xBAFAC2DBu;         // "levels"
    static constexpr u32 kModel = 0x695154B9u;         // "models"
    static constexpr u32 kAnimation = 0x05E6001Du;     // "animations"
    static constexpr u32 kCharacter = 0x695154B9u;     // "characters"
    static constexpr u32 kTrack = 0x695154B9u;         // a mask with the main bit: the main track
    static constexpr f32 kCharacterSpeed = 1.0f;
    static constexpr u32 kCameraAnimation = 0xBA7C00F0u;
    static constexpr f32 kFieldOfView = 45.0f;
    static constexpr f32 kStartHour = 6.0f;
    static constexpr f32 kClockSpeed = 1800.0f;        // seconds of the day per second
    static constexpr u32 kLightingKeys = 11;
    // The title: its rectangle from (x, y), the scale of its size, and the size.
    static constexpr f32 kTitleX = 0.05f, kTitleY = 0.05f, kTitleScale = 0.4f, kTitleW = 0.4f,
                         kTitleH = 0.5714286f;
    static const f32 kLightDirection[3];

    // The time-of-day lighting table the scene hands its level.
    static const ELightingKey* LightingTable();

    MainMenuScene();
    ~MainMenuScene();
    MainMenuScene(const MainMenuScene&) = delete;
    MainMenuScene& operator=(const MainMenuScene&) = delete;

    void Update(f32 dt);
    void Draw(ERenderDevice* device);

    bool IsWaitingForLevel() const { return mWaiting; }
    bool HasLevel() const { return mLevel != nullptr; }
    f32  GetHour() const { return mHour; }
    s32  GetWholeHour() const { return mWholeHour; }
    s32  GetMinute() const { return mMinute; }
    f32  GetLastDelta() const { return mLastDelta; }   // hours the clock last advanced by
    MainMenuCharacter* GetCharacter() const { return mCharacterInstance.get(); }
    bool HasGivenUpCharacter() const { return mCharacterGivenUp; }
    LotCamera* GetCamera() const { return mCamera.get(); }

    bool showTitle = false;
    bool visible = false;

private:
    void SetUpLevel();
    void LookUpMissing();
    void MakeCharacterWhenReady();
    void KeepClockParts();            // whole hour and minute of the hour

    bool       mWaiting = false;
    std::unique_ptr<LotCamera> mCamera;
    EResource* mLevel = nullptr;
    EResource* mModel = nullptr;
    EResource* mAnimation = nullptr;
    EResource* mCharacter = nullptr;
    EResource* mTitle = nullptr;
    u32        mTitleShader = 0;
    f32        mHour = kStartHour;
    f32        mLastDelta = 0.0f;
    s32        mWholeHour = 0;
    s32        mMinute = 0;
    std::unique_ptr<MainMenuCharacter> mCharacterInstance;
    bool       mCharacterGivenUp = false;
};

// The main menu's scene while it exists; null otherwise.
extern MainMenuScene* gMainMenuScene;
