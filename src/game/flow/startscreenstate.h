// The start screen: state 5 of the main game machine, a nested machine (tag "STRT") with one state, the
// press-start screen. It shows the background and the localised title, a blinking press-start prompt and the
// copyright line, waits for the player, starts the title music and a loading screen, and asks the main
// machine for state 6 once the loading screen covers the screen.
//
// The prompt blinks every 0.43 s and is first drawn once the screen has been up 4 s; a press of action 38
// before that does nothing. From 4 s on a press (or the option "skip_to_lot" holding anything but 255)
// requests the UI flow "MainMenu"; the menu's answer (result 1) starts the music and the loading screen.
// Application thread only.
#pragma once

#include "states/gamestatemachine.h"

class EResource;

// The copyright line fades out once it has been fully shown for more than 5 s (the start screen while its
// loading screen is up, the main menu's entry and the main menu every frame).
void FadeOutShownCopyright();

class PressStartPrompt {
public:
    static constexpr f32 kBlinkPeriod = 0.43f;
    static constexpr f32 kShowAfter = 4.0f;
    static constexpr f32 kTextSize = 25.0f;
    static constexpr f32 kTextX = 0.5f, kTextY = 0.775f;
    static constexpr const char* kTextKey = "press_start_ngc";
    static const f32 kColour[4];

    void Reset();                 // elapsed 0, blink 0, visible, show timer 0
    void Blink(f32 dt);           // the visible flag flips every 0.43 s
    void Draw(ERenderDevice* device) const;

    f32  elapsed = 0.0f;
    f32  blink = 0.0f;
    bool visible = true;
    f32  showTimer = 0.0f;        // seconds the screen has been up, held at 4 once the prompt is drawn
};

// The prompt of the start screen while it is up; null otherwise.
extern PressStartPrompt* gPressStartPrompt;

class StartScreenState : public GameState {
public:
    static constexpr u32 kBackgroundShader = 0x7F5ABC2Du;   // of the "shaders" set
    static constexpr u32 kPressAction = 38;
    static constexpr u32 kMenuSound = 0x374BDCEAu;
    static constexpr const char* kTitleMusic = "music_48_title_track";
    static constexpr u8  kNoSkipToLot = 255;
    static constexpr f32 kTitleX0 = 0.3f, kTitleY0 = 0.2142857f, kTitleX1 = 0.7f, kTitleY1 = 0.78571427f;

    StartScreenState() : GameState(0) {}
    ~StartScreenState() override;
    void Startup() override;
    void Shutdown() override;
    void Update(f32 dt) override;
    void Draw(ERenderDevice* device) override;

    bool PromptDue() const;       // the prompt is drawn this frame

private:
    void ReleaseShaders();
    bool mShadersTaken = false;
    u32  mTitleShader = 0;
    EResource* mBackground = nullptr;
    EResource* mTitle = nullptr;
};

class StartScreenStateMachine : public GameStateMachine {
public:
    static constexpr u32 kTag = MakeTag('S', 'T', 'R', 'T');
    static constexpr const char* kDataSet = "startscreen";
    static constexpr s32 kEnterMainMenu = 6;   // the main machine's state that follows

    explicit StartScreenStateMachine(s32 stateId = 5) : GameStateMachine(stateId, kTag) {}
    ~StartScreenStateMachine() override;
    void Startup() override;
    void Shutdown() override;
    void Reset() override;
    void Update(f32 dt) override;

private:
    bool mDataSetTaken = false;
    bool mDeleting = false;
    bool mStarted = false;
};
