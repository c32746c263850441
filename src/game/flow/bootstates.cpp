// The boot states (see flow/bootstates.h).
#include "flow/bootstates.h"

#include "audio/e_audiodevice.h"
#include "e_application.h"
#include "flow/consolidateheaps.h"
#include "flow/gameflow.h"
#include "flow/screenrect.h"
#include "font/e_rfont.h"
#include "input/e_controllermanager.h"
#include "memory/e_heap.h"
#include "modes/uiswitches.h"
#include "registry/gameregistry.h"
#include "resource/e_resourcesets.h"
#include "states/gamestatemachine.h"
#include "ui/framework/host/jotviewer.h"
#include "threads/e_frameclock.h"
#include "ui/framework/panels/uidialogtargetbase.h"

// Runs the opening of the game as a chain of states: a fading notice, the UI switch-on, a boot
// movie, a logo and an intro movie, ending with the change to the start screen. A state prepares
// itself in Startup and asks for its successor by number through ChangeState, from Startup or from
// Update. The two movie states share their start and end helpers, and their mMovieStarted flag
// pairs switching the UI off with switching it on again. The logo's font is held here from
// LogoState's Startup until its Shutdown.
ERFont* gLogoFont;

namespace {

constexpr s32 kUIBoot = 1, kBootLevel = 2, kLogo = 3, kIntroMovie = 4, kStartScreen = 5;

u32 GlobalUIFontId() { return EResourceNameToId(GameRegistry::kGlobalUIPackage); }

// Either query keeps the answer true, so the movie states wait until both deny it. Without an
// application the answer is false and those states move on at once.
bool MovieRunning() { return gApplication && (gApplication->IsMoviePlaying() || gApplication->WasMoviePlaying()); }

void PlayMovie(u32 id)
{
    if (gApplication)
        gApplication->PlayMovie(id, BootMovies::kPlayDefault, BootMovies::kPlayDefault);
}

void SetStreamVolume(f32 volume)
{
    if (gAudioDevice)
        gAudioDevice->SetStreamVolume(volume);
}

// The start of a movie state: heaps consolidated, a new allocation epoch, the movie sound at full volume.
void StartMovieState()
{
    ConsolidateAllHeaps();
    EHeap::AdvanceEpoch();
    SetStreamVolume(1.0f);
}

// Clears the caller's flag, so a second call does not switch the UI on again. When the movie was
// skipped the flag is false and the UI is left alone.
void EndMovieState(bool& movieStarted)
{
    if (movieStarted) {
        SwitchUIOn();
        movieStarted = false;
    }
    GameFlow::ClearColourBlack();
}

f32 TimeInState(const GameState& state) { return state.owner ? state.owner->GetTimeInState() : 0.0f; }
f32 LastFrameTime(const GameState& state) { return state.owner ? state.owner->GetLastFrameTime() : 0.0f; }

} // namespace

// ---- Movie ids -----------------------------------------------------------------------------------------

u32 BootMovies::BootMovieId(s32 languageCode, bool video50Hz)
{
    // Codes 2 to 10 name one movie whatever the video rate; the rate matters only for the other
    // codes. Code 3 and the 50 Hz default share the same id.
    switch (languageCode) {
    case 2:  return 0x6FE48C50u;
    case 3:  return 0xBF28C91Eu;
    case 4:  return 0x011F35AAu;
    case 5:  return 0xB65F0B68u;
    case 6:  return 0xC3B67B71u;
    case 7:  return 0xD96CAF0Cu;
    case 8:  return 0x283B9ECBu;
    case 9:  return 0xC43B6A81u;
    case 10: return 0xE58145BCu;
    default: return video50Hz ? 0xBF28C91Eu : 0xD5AEC993u;
    }
}

u32 BootMovies::IntroMovieId(bool video50Hz) { return video50Hz ? 0x2F109B75u : 0xC9761856u; }

// ---- Platform notice -----------------------------------------------------------------------------------

PlatformNoticeState::~PlatformNoticeState() { ReleaseFont(); }

void PlatformNoticeState::ReleaseFont()
{
    // A get that found nothing resident queued the load, whose reference is ours as well.
    if (mFontTaken) {
        gFontSet.ReleaseById(GlobalUIFontId());
        mFontTaken = false;
    }
}

void PlatformNoticeState::Startup()
{
    ConsolidateAllHeaps();
    GameFlow::ClearColourBlack();
    // Returns a reference still held from an earlier start. Without this, the Get below would add
    // a second one while the single flag allows for only one release.
    ReleaseFont();
    gFontSet.Get(GlobalUIFontId());
    mFontTaken = true;
    mAlpha = 0.0f;
}

void PlatformNoticeState::Shutdown() { ReleaseFont(); }

void PlatformNoticeState::Update(f32)
{
    const f32 t = TimeInState(*this);
    const f32 frame = LastFrameTime(*this);
    if (t < kFadeInEnd) {
        // With frame times of 0.05 a step is 0.1, so a full fade takes about ten frames in either
        // direction.
        if (mAlpha < 1.0f)
            mAlpha += 2.0f * frame;     // no clamp: the last step may end a little above 1
        return;
    }
    // From kFadeInEnd on, alpha only falls. Its last step may end below 0; the next update then
    // clamps it and is the first to test whether the state may end.
    if (mAlpha > 0.0f) {
        mAlpha -= 2.0f * frame;
        return;
    }
    mAlpha = 0.0f;
    if (t > kLeastTime)
        ChangeState(kUIBoot, 0.0f);
}

void PlatformNoticeState::Draw(ERenderDevice* device)
{
    ScreenRect::DrawBlack(device);
    // Looked up at every draw, since the Get in Startup may only have queued the load. Until the
    // font is there the screen is plain black.
    ERFont* font = mFontTaken ? static_cast<ERFont*>(gFontSet.FindById(GlobalUIFontId())) : nullptr;
    if (font && device) {
        font->SetSize(1, kTextSize, 1.0f);
        font->Prepare();
        font->SetColour(1.0f, 1.0f, 1.0f, 1.0f);
        font->DrawUtf8Text(device, kText, EVector2{kTextX, kTextY}, ERFont::kCentre, ERFont::kMiddle, nullptr,
                           nullptr, 0, nullptr, true);
    }
    // Black over the text by what the fade has not reached yet.
    ScreenRect::DrawBlack(device, 1.0f - mAlpha);
}

// ---- UI switch-on --------------------------------------------------------------------------------------

void UIBootState::Startup()
{
    ConsolidateAllHeaps();
    SwitchUIOn();
    if (JotViewer* ui = gTheGameRegistry.GetUIRoot())
        ui->SetInputEnabled(1);
    // The work is complete within Startup, so the next state is asked for without delay.
    ChangeState(kBootLevel, 0.0f);
}

void UIBootState::Draw(ERenderDevice* device) { ScreenRect::DrawBlack(device); }

// ---- Boot movie ----------------------------------------------------------------------------------------

void BootLevelState::Startup()
{
    StartMovieState();
    if (gTheGameRegistry.GetOptions().skip_startup_movies == 0) {
        SwitchUIOff();
        mMovieStarted = true;
        PlayMovie(BootMovies::BootMovieId(GameFlow::Get().GetLanguageCode(), EFrameClock::kVideo50Hz));
    } else {
        ChangeState(kLogo, 0.0f);
    }
    GameFlow::ClearColourBlack();
}

void BootLevelState::Update(f32)
{
    // On the path that skips the movies this merely repeats the change Startup already asked for.
    if (!MovieRunning())
        ChangeState(kLogo, 0.0f);
}

void BootLevelState::Shutdown() { EndMovieState(mMovieStarted); }

// ---- Logo ----------------------------------------------------------------------------------------------

// The logo screen: a panel screen target with one panel, drawn over the black screen.
class LogoScreen : public UIDialogTargetBase {
public:
    void Render(ERenderDevice* device) override { DrawPanels(device); }
};

// The logo's panel: the group picture, held but not drawn (its opacity 0), and the studio line.
class LogoPanel : public UIDialogPanel {
public:
    LogoPanel() : UIDialogPanel(0, 1) {}
    ~LogoPanel() override = default;
};

// The rate is the reciprocal of the total, which keeps Alpha within 0..1; change them together.
// Assigning the flags outright also clears the shown or hidden mark of an earlier fade.
void LogoFade::Start(bool fadeIn)
{
    total = 1.0f;
    rate = 1.0f;
    remaining = 1.0f;
    flags = kRunning | (fadeIn ? kFadingIn : kFadingOut);
}

void LogoFade::Advance(f32 dt)
{
    // kRunning stays set after a fade ends, so it is the zero in `remaining` that keeps a finished
    // fade from advancing.
    if (!(flags & kRunning) || remaining == 0.0f)
        return;
    remaining -= dt;
    if (remaining > 0.0f)
        return;
    remaining = 0.0f;
    if (flags & kFadingIn)
        flags = (flags & ~kFadingIn) | kShown;
    if (flags & kFadingOut)
        flags = (flags & ~kFadingOut) | kHidden;
}

// A quarter of the way through, `remaining` is 0.75: a fade-in gives 0.25 and a fade-out 0.75. At
// rest the shown mark decides between 1 and 0.
f32 LogoFade::Alpha() const
{
    if (flags & kFadingIn)
        return (total - remaining) * rate;
    if (flags & kFadingOut)
        return remaining * rate;
    return (flags & kShown) ? 1.0f : 0.0f;
}

LogoState::LogoState() : GameState(kLogo) {}

LogoState::~LogoState() { DeleteScreen(); }

// mPanel and mText point into what the screen holds, so they are cleared together with it. Reset,
// Update and GetTextAlpha rely on null to tell that there is no screen.
void LogoState::DeleteScreen()
{
    if (mScreen) {
        mScreen.reset();   // releases the panel: its picture and its label
        mPanel = nullptr;
        mText = nullptr;
    }
}

void LogoState::Startup()
{
    ConsolidateAllHeaps();
    DeleteScreen();
    mScreen = std::make_unique<LogoScreen>();
    gLogoFont = gTheGameRegistry.GetUIFont();
    // The global font from the set stands in when the registry has no UI font.
    if (!gLogoFont)
        gLogoFont = static_cast<ERFont*>(gFontSet.FindById(GlobalUIFontId()));
    UISetDialogFont(gLogoFont);
    auto* panel = new LogoPanel();
    panel->SetBackground(kGroupShader);
    panel->backgroundOpacity = 0.0f;
    panel->opacity = 0.0f;
    auto* text = new UILabelElement();
    panel->AddElement(text);
    mScreen->AddPanel(panel);
    mPanel = panel;
    mText = text;
    if (gTheGameRegistry.GetOptions().sequence_lots != 0)
        ChangeState(kIntroMovie, 0.0f);
}

void LogoState::Reset()
{
    // Needs the screen that Startup builds; without it there is no text to fill and no fade is
    // started.
    if (!mText)
        return;
    mPanel->flags |= UIDialogPanel::kVisible;
    mText->flags |= UIDialogElement::kVisible;
    gTheGameRegistry.GetUIString(mTextString, kTextKey);
    mText->SetText(mTextString.CStr());
    mText->SetTextHeight(kTextSize);
    // The line's bottom on the text position: its centre half the measured height above it.
    mText->SetPosition(UIPair{kTextX, kTextY});
    // The height depends on the text and its size, so this comes after both are set. With a kTextY
    // of 400 and a height of 20, the centre would go to 390.
    mText->SetY(kTextY - mText->GetHeight() * 0.5f);
    mFade.Start(true);
    mPanel->opacity = 0.0f;
}

void LogoState::Update(f32 dt)
{
    mFade.Advance(dt);
    // The fade is at rest here: a hidden logo leads to the next state, otherwise the hold goes on.
    // kHoldUntil counts from the start of the state, so it includes the fade-in.
    if (!(mFade.flags & (LogoFade::kFadingIn | LogoFade::kFadingOut))) {
        if (mFade.flags & LogoFade::kHidden)
            ChangeState(kIntroMovie, 0.0f);
        else if (TimeInState(*this) >= kHoldUntil)
            mFade.Start(false);
    }
    // Read after the step above, so a fade-out started in this update gives 1.0 and the panel does
    // not jump.
    if (mPanel)
        mPanel->opacity = mFade.Alpha();
}

f32 LogoState::GetTextAlpha() const { return mPanel ? mPanel->opacity : 0.0f; }

void LogoState::Draw(ERenderDevice* device)
{
    ScreenRect::DrawBlack(device);
    if (mScreen)
        mScreen->Render(device);
}

void LogoState::Shutdown()
{
    DeleteScreen();
    gLogoFont = nullptr;
}

// ---- Intro movie ---------------------------------------------------------------------------------------

void IntroMovieState::Startup()
{
    StartMovieState();
    const GameOptions& options = gTheGameRegistry.GetOptions();
    // Either option is enough to pass over the intro movie.
    if (options.skip_startup_movies == 0 && options.sequence_lots == 0) {
        SwitchUIOff();
        mMovieStarted = true;
        PlayMovie(BootMovies::IntroMovieId(EFrameClock::kVideo50Hz));
        // Armed only: the update moves on with a change of delay 0 once the movie has ended.
        ChangeState(kStartScreen, kMovieWait);
    } else {
        ChangeState(kStartScreen, 0.0f);
    }
    // A skip left over from an earlier run of this state would otherwise cancel the new movie.
    mSkip = false;
    GameFlow::ClearColourBlack();
}

void IntroMovieState::Update(f32)
{
    // The press is remembered, so the fade continues after the button is released.
    if (EControllerManager::AnyActionPressed(kSkipAction, nullptr, kNoFocus))
        mSkip = true;
    // The sound fades before the movie is cancelled: a frame time of 0.05 takes 0.1 off the
    // volume. Exactly 0 does not yet end the fade; the result has to fall below 0, or lie above 1.
    if (mSkip) {
        // Without an audio device there is no sound to fade: the movie is cancelled at once.
        f32 volume = (gAudioDevice ? gAudioDevice->GetStreamVolume() : 0.0f) - 2.0f * LastFrameTime(*this);
        bool over = false;
        if (volume > 1.0f) {
            volume = 1.0f;
            over = true;
        } else if (volume < 0.0f) {
            volume = 0.0f;
            over = true;
        }
        SetStreamVolume(volume);
        if (over && gApplication)
            gApplication->CancelMovie();
    }
    // The change depends on the movie having stopped and not on mSkip, so a cancelled movie and a
    // finished one leave the state the same way.
    if (!MovieRunning())
        ChangeState(kStartScreen, 0.0f);
}

void IntroMovieState::Shutdown() { EndMovieState(mMovieStarted); }
