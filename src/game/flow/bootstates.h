// The first five states of the main game machine, run once after power-on: the platform notice (0), the
// switch-on of the vector UI (1), the boot movie (2), the studio logo (3) and the intro movie (4), which hands
// over to the start screen (5). Every Startup first consolidates the heaps.
//
// The notice fades its text in from black for 2 s (by twice the machine's frame time a frame), out again,
// and moves on once it is black and more than 3 s have passed. The logo fades in for 1 s, holds until 6 s in
// the state and fades out for 1 s. The movies are played by the application; a state moves on once the
// application reports no movie playing now nor at the start of the frame, so a movie that cannot start ends
// the state on the next frame. The option "skip_startup_movies" passes both movie states without playing;
// "sequence_lots" passes the logo and the intro movie. The intro movie is skipped by action 26 on any
// controller: the movie's sound fades out in half a second, then the movie is cancelled.
//
// The movie ids depend on the language code and the video standard (the build's, EFrameClock::kVideo50Hz).
// Application thread only.
#pragma once

#include <memory>

#include "foundation/refstring.h"
#include "states/gamestate.h"
#include "ui/framework/panels/uidialogtargetbase.h"

class EResource;
class ERFont;

namespace BootMovies {
// The boot movie for a language code on a 50 Hz (else 60 Hz) console.
u32 BootMovieId(s32 languageCode, bool video50Hz);
u32 IntroMovieId(bool video50Hz);
constexpr u32 kPlayDefault = 0xFFFFFFFFu;    // both playback parameters of the movies
} // namespace BootMovies

class PlatformNoticeState : public GameState {
public:
    static constexpr const char* kText = "Licensed by the console maker";
    static constexpr f32 kFadeInEnd = 2.0f;
    static constexpr f32 kLeastTime = 3.0f;
    static constexpr f32 kTextSize = 24.0f;
    static constexpr f32 kTextX = 0.5f, kTextY = 0.4f;

    PlatformNoticeState() : GameState(0) {}
    ~PlatformNoticeState() override;
    void Startup() override;
    void Shutdown() override;
    void Update(f32 dt) override;
    void Draw(ERenderDevice* device) override;

    f32 GetAlpha() const { return mAlpha; }

private:
    void ReleaseFont();
    bool mFontTaken = false;
    f32  mAlpha = 0.0f;
};

class UIBootState : public GameState {
public:
    UIBootState() : GameState(1) {}
    void Startup() override;
    void Draw(ERenderDevice* device) override;
};

class BootLevelState : public GameState {
public:
    BootLevelState() : GameState(2) {}
    void Startup() override;
    void Shutdown() override;
    void Update(f32 dt) override;

    bool MovieStarted() const { return mMovieStarted; }

private:
    bool mMovieStarted = false;
};

// The logo's fade: total time, rate, remaining time and what it does.
struct LogoFade {
    static constexpr u32 kFadingIn = 1, kFadingOut = 2, kShown = 4, kHidden = 8, kRunning = 16;
    void Start(bool fadeIn);                // 1 s either way
    void Advance(f32 dt);                   // fading in becomes shown, fading out hidden, at the end
    f32  Alpha() const;
    f32  total = 0.0f;
    f32  rate = 0.0f;
    f32  remaining = 0.0f;
    u32  flags = 0;
};

class LogoState : public GameState {
public:
    static constexpr u32 kGroupShader = 0x2A07C8B5u;   // of the "shaders" set
    static constexpr const char* kTextKey = "tarvo_logo_brand";
    static constexpr f32 kHoldUntil = 6.0f;
    static constexpr f32 kTextSize = 12.0f;
    static constexpr f32 kTextX = 0.5f, kTextY = 0.88f;

    LogoState();
    ~LogoState() override;
    void Startup() override;
    void Shutdown() override;
    void Reset() override;
    void Update(f32 dt) override;
    void Draw(ERenderDevice* device) override;

    const LogoFade& GetFade() const { return mFade; }
    UIDialogTargetBase* GetScreen() const { return mScreen.get(); }
    UIDialogPanel*  GetPanel() const { return mPanel; }
    UILabelElement* GetText() const { return mText; }
    f32             GetTextAlpha() const;      // the panel's opacity; 0 without a panel

private:
    void DeleteScreen();
    std::unique_ptr<UIDialogTargetBase> mScreen;
    UIDialogPanel*  mPanel = nullptr;      // owned by the screen
    UILabelElement* mText = nullptr;       // owned by the panel
    RefWString      mTextString;           // the label's text, kept alive here
    LogoFade        mFade;
};

// The font the logo screen draws with: the registry's UI font, else the fonts set's global UI one.
extern ERFont* gLogoFont;

class IntroMovieState : public GameState {
public:
    static constexpr u32 kSkipAction = 26;
    static constexpr f32 kMovieWait = 10.0f;

    IntroMovieState() : GameState(4) {}
    void Startup() override;
    void Shutdown() override;
    void Update(f32 dt) override;

    bool SkipRequested() const { return mSkip; }
    bool MovieStarted() const { return mMovieStarted; }

private:
    bool mSkip = false;
    bool mMovieStarted = false;
};
