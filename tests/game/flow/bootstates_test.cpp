// The boot states: the platform notice's fade and least time, the boot and intro movies (ids by language
// and video standard, the skip option, the skip action's sound fade), and the logo's timing.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/e_audiodevice.h"
#include "e_application.h"
#include "flow/bootstates.h"
#include "flow_fixture.h"
#include "modes/uiswitches.h"
#include "threads/e_frameclock.h"

namespace bootstates_test {

using flowtest::FlowTest;

// The application's movie words, set by the test as the frame's tick would: `Frame` copies the state now
// into the state at the start of the frame.
class MovieApplication : public EApplication {
public:
    // Only the word for now changes here; the start-of-frame word keeps its old value until the
    // next `Frame`. A test can therefore build the one frame in which the movie has stopped but
    // was still playing when the frame began.
    void SetMovie(u32 now) { mMovieState = now; }
    void Frame() { mMovieStateAtStart = mMovieState; }
    void PlayMovie(u32 id, u32 x, u32 y) override
    {
        played.push_back(id);
        EApplication::PlayMovie(id, x, y);
    }
    // The count tells the skip test on which frame the cancel came. The base call must stay: that
    // test never calls SetMovie(0) after the cancel, so the stop it then waits for can only come
    // from the base.
    void CancelMovie() override
    {
        ++cancels;
        EApplication::CancelMovie();
    }
    u32 MovieX() const { return mMovieX; }
    std::vector<u32> played;
    u32 cancels = 0;
};

// Does no audio work of its own. The tests need only the stream volume kept by the base class,
// which the movie states set and fade through gAudioDevice.
class StreamDevice : public EAudioDevice {
public:
    int  Init() override { return 1; }
    void Shutdown() override {}
    void Update() override {}
};

// Stands for the state a boot state hands over to; counts its frames.
class NextState : public GameState {
public:
    // The id is a parameter so that one class can stand in for whichever state comes next: 1, 3, 4
    // or 5. It never asks for a change itself, so the machine stays in it once it is reached.
    explicit NextState(s32 stateId) : GameState(stateId) {}
    void Startup() override { ++startups; }
    void Update(f32) override { ++updates; }
    u32 startups = 0, updates = 0;
};

// Runs real boot states in a machine of its own, with the application and audio device replaced by
// the doubles above. Each test adds just the states it needs, enters one with ChangeState and
// steps time with `Frame`.
class BootTest : public FlowTest {
protected:
    void SetUp() override
    {
        FlowTest::SetUp();
        previousAudio = gAudioDevice;
        gAudioDevice = &audio;
        // Starts away from full volume, so that a later reading of 1.0 proves the movie state set
        // it.
        audio.SetStreamVolume(0.25f);
    }
    void TearDown() override
    {
        // The states shut down and are deleted while the test's audio device is still installed,
        // since they may reach it through gAudioDevice. Only then does the previous device come
        // back.
        machine.Shutdown();
        machine.DeleteAllStates();
        gAudioDevice = previousAudio;
        // The options are global and outlive the fixture; left set, they would make the movie
        // states of later tests pass without playing.
        gTheGameRegistry.GetOptions().skip_startup_movies = 0;
        gTheGameRegistry.GetOptions().sequence_lots = 0;
        FlowTest::TearDown();
    }
    // Hands back the pointer with its own type, so that a test can read the state's details. The
    // machine deletes the state in DeleteAllStates, so the pointer must not be used after that.
    template <typename T> T* Add(T* state)
    {
        machine.AddState(state);
        return state;
    }
    // The application goes first, so that the states see a start-of-frame word that matches this
    // frame. Calling machine.Update alone leaves that word one frame behind.
    void Frame(f32 dt)
    {
        app.Frame();
        machine.Update(dt);
    }

    GameStateMachine machine{-1, GameStateMachine::MakeTag('T', 'E', 'S', 'T')};
    MovieApplication app;
    StreamDevice     audio;
    EAudioDevice*    previousAudio = nullptr;
};

TEST(BootMovies, TheBootMovieFollowsTheLanguageCodeAndForOtherCodesTheVideoStandard)
{
    struct Case {
        s32 code;
        u32 at50, at60;
    };
    // Codes 1, 0, 11 and 14 take a different movie at 50 and 60 Hz. The rest have one movie for
    // both, and code 3 uses the first group's 50 Hz movie even at 60 Hz.
    const Case cases[] = {
        {1, 0xBF28C91E, 0xD5AEC993}, {0, 0xBF28C91E, 0xD5AEC993}, {11, 0xBF28C91E, 0xD5AEC993},
        {14, 0xBF28C91E, 0xD5AEC993}, {2, 0x6FE48C50, 0x6FE48C50}, {3, 0xBF28C91E, 0xBF28C91E},
        {4, 0x011F35AA, 0x011F35AA}, {5, 0xB65F0B68, 0xB65F0B68}, {6, 0xC3B67B71, 0xC3B67B71},
        {7, 0xD96CAF0C, 0xD96CAF0C}, {8, 0x283B9ECB, 0x283B9ECB}, {9, 0xC43B6A81, 0xC43B6A81},
        {10, 0xE58145BC, 0xE58145BC},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BootMovies::BootMovieId(c.code, true), c.at50) << "code " << c.code;
        EXPECT_EQ(BootMovies::BootMovieId(c.code, false), c.at60) << "code " << c.code;
    }
    EXPECT_EQ(BootMovies::IntroMovieId(true), 0x2F109B75u);
    EXPECT_EQ(BootMovies::IntroMovieId(false), 0xC9761856u);
}

TEST_F(BootTest, TheNoticeFadesInByTwiceTheFrameTimeUntilTwoSecondsAndLastsAtLeastThree)
{
    auto* notice = Add(new PlatformNoticeState());
    auto* next = Add(new NextState(1));
    machine.ChangeState(0, 0.0f);
    const f32 dt = 0.05f;
    f32 expected = 0.0f;
    f32 clock = 0.0f;
    f32 highest = 0.0f;
    bool sawFadeOut = false;
    // The limit of 200 frames, 10 s at this step, ends the loop if the state never hands over.
    for (int frame = 0; frame < 200 && machine.CurrentStateId() != 1; ++frame) {
        const f32 before = notice->GetAlpha();
        Frame(dt);
        clock += dt;
        if (machine.CurrentStateId() != 0)
            break;
        const f32 t = machine.GetTimeInState();
        if (t < 2.0f) {
            // Rising by twice the frame time while below 1, then held.
            if (before < 1.0f)
                expected = before + 2.0f * dt;
            EXPECT_FLOAT_EQ(notice->GetAlpha(), expected) << "at " << t;
        } else if (before > 0.0f) {
            // Each frame takes off 2 * 0.05 = 0.1, so a full fade from 1 lasts ten frames or half
            // a second. It is over at about 2.5 s, well before the 3 s minimum.
            EXPECT_FLOAT_EQ(notice->GetAlpha(), before - 2.0f * dt) << "at " << t;
            sawFadeOut = true;
        }
        highest = std::max(highest, notice->GetAlpha());
    }
    EXPECT_TRUE(sawFadeOut);
    EXPECT_GE(highest, 1.0f);
    // The rise is not cut off at 1: a value just below 1 still takes a whole step of 0.1, so the
    // peak may pass 1 by less than one step.
    EXPECT_LT(highest, 1.0f + 2.0f * dt);
    ASSERT_EQ(machine.CurrentStateId(), 1);
    EXPECT_EQ(next->startups, 1u);
    // The change was posted on the first frame past 3 s and applied on the frame after.
    EXPECT_GT(clock, 3.0f + dt * 0.5f);
    EXPECT_LT(clock, 3.0f + 4.0f * dt);
}

TEST_F(BootTest, TheNoticeDrawsBlackOverTheTextByWhatTheFadeHasNotReached)
{
    auto* notice = Add(new PlatformNoticeState());
    Add(new NextState(1));
    machine.ChangeState(0, 0.0f);
    // Ten frames of 0.025 s raise the alpha by 0.05 each, to about 0.5. Halfway through the fade,
    // the cover's expected alpha differs from both 0 and 1.
    for (int i = 0; i < 10; ++i)
        Frame(0.025f);
    const auto rects = flowtest::RectsDrawnBy([&](ERenderDevice* device) { notice->Draw(device); });
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_FLOAT_EQ(rects[0].colour[3], 1.0f);
    EXPECT_FLOAT_EQ(rects[1].colour[3], 1.0f - notice->GetAlpha());
    EXPECT_FLOAT_EQ(rects[1].x1, 1.0f);
    EXPECT_FLOAT_EQ(rects[1].y1, 1.0f);
}

TEST_F(BootTest, TheBootMoviePlaysWithTheUIOffAndTheLogoFollowsOnceItStopped)
{
    // The third entry supplies the language code. Code 4 has the same movie at 50 and 60 Hz, so
    // the id expected below does not depend on the video standard.
    GameFlow::Get().SetStartSettings({nullptr, nullptr, [] { return s32(4); }, nullptr});
    Add(new UIBootState());
    auto* boot = Add(new BootLevelState());
    auto* logo = Add(new NextState(3));
    machine.ChangeState(1, 0.0f);
    Frame(0.02f);
    ASSERT_EQ(machine.CurrentStateId(), 2) << "the UI switch-on hands over in the same frame";
    ASSERT_EQ(app.played.size(), 1u);
    EXPECT_EQ(app.played[0], 0x011F35AAu);
    EXPECT_EQ(app.MovieX(), BootMovies::kPlayDefault);
    EXPECT_FLOAT_EQ(audio.GetStreamVolume(), 1.0f);
    EXPECT_FALSE(gUIUpdateSwitch);
    EXPECT_FALSE(gUIRenderSwitch);
    EXPECT_TRUE(boot->MovieStarted());

    app.SetMovie(2);
    for (int i = 0; i < 20; ++i)
        Frame(0.02f);
    EXPECT_EQ(machine.CurrentStateId(), 2) << "held while the movie plays";
    app.SetMovie(0);
    machine.Update(0.02f);   // stopped during the last frame: at the start of this one it still played
    EXPECT_EQ(machine.CurrentStateId(), 2);
    Frame(0.02f);   // neither now nor at the start: the change is posted
    EXPECT_EQ(machine.CurrentStateId(), 2);
    Frame(0.02f);
    EXPECT_EQ(machine.CurrentStateId(), 3);
    EXPECT_EQ(logo->startups, 1u);
    EXPECT_TRUE(gUIUpdateSwitch);
    EXPECT_TRUE(gUIRenderSwitch);
    EXPECT_FALSE(boot->MovieStarted());
}

TEST_F(BootTest, AMovieThatCannotStartEndsTheStateOnTheNextFrame)
{
    Add(new BootLevelState());
    Add(new NextState(3));
    machine.ChangeState(2, 0.0f);
    Frame(0.02f);
    ASSERT_EQ(app.played.size(), 1u);
    app.SetMovie(0);   // the tick found no such movie
    // Both movie words are zero on this frame, so the change is posted; the second frame applies
    // it.
    Frame(0.02f);
    Frame(0.02f);
    EXPECT_EQ(machine.CurrentStateId(), 3);
}

TEST_F(BootTest, SkippingTheStartupMoviesPassesBothMovieStatesWithinAFrameAndPlaysNothing)
{
    gTheGameRegistry.GetOptions().skip_startup_movies = 1;
    Add(new BootLevelState());
    auto* logo = Add(new NextState(3));
    machine.ChangeState(2, 0.0f);
    Frame(0.02f);
    EXPECT_EQ(machine.CurrentStateId(), 3);
    EXPECT_EQ(logo->startups, 1u);

    // Empties the machine so that the intro movie is tried from a fresh start. `logo` points to a
    // deleted state from here on.
    machine.Shutdown();
    machine.DeleteAllStates();
    Add(new IntroMovieState());
    auto* start = Add(new NextState(5));
    machine.ChangeState(4, 0.0f);
    Frame(0.02f);
    EXPECT_EQ(machine.CurrentStateId(), 5);
    EXPECT_EQ(start->startups, 1u);
    // The list is not cleared between the halves, so this covers the boot movie and the intro
    // movie together.
    EXPECT_TRUE(app.played.empty());
    EXPECT_TRUE(gUIUpdateSwitch);
    EXPECT_TRUE(gUIRenderSwitch);
}

// Records whether the logo's Reset ran.
class WatchedLogo : public LogoState {
public:
    void Reset() override
    {
        ++resets;
        LogoState::Reset();
    }
    u32 resets = 0;
};

TEST_F(BootTest, WithSequenceLotsTheLogoHandsOverInItsStartupBeforeItsResetRan)
{
    // This one option acts on two states: the logo (3) passes to the intro movie (4), which passes
    // to 5, all within the single frame below.
    gTheGameRegistry.GetOptions().sequence_lots = 1;
    auto* logo = Add(new WatchedLogo());
    Add(new IntroMovieState());
    auto* start = Add(new NextState(5));
    machine.ChangeState(3, 0.0f);
    Frame(0.02f);
    EXPECT_EQ(logo->resets, 0u);
    EXPECT_EQ(logo->GetScreen(), nullptr) << "shut down again";
    EXPECT_EQ(machine.CurrentStateId(), 5) << "the intro movie passes too";
    EXPECT_EQ(start->startups, 1u);
    EXPECT_TRUE(app.played.empty());
}

TEST_F(BootTest, TheLogoFadesInForASecondHoldsUntilSixAndFadesOutForASecond)
{
    auto* logo = Add(new WatchedLogo());
    Add(new NextState(4));
    machine.ChangeState(3, 0.0f);
    const f32 dt = 0.02f;
    f32 clock = 0.0f;
    struct Sample {
        f32 at, alpha;
    };
    std::vector<Sample> samples;
    for (int frame = 0; frame < 600 && machine.CurrentStateId() != 4; ++frame) {
        Frame(dt);
        clock += dt;
        // The screen, panel and text exist only while the logo is the current state, so the frame
        // that leaves it must not be sampled.
        if (machine.CurrentStateId() == 3) {
            ASSERT_NE(logo->GetText(), nullptr);
            ASSERT_NE(logo->GetPanel(), nullptr);
            EXPECT_EQ(logo->GetScreen()->GetPanelCount(), 1u);
            EXPECT_EQ(logo->GetPanel()->GetElement(UIDialogElement::kLabel, 0), logo->GetText());
            EXPECT_NE(logo->GetPanel()->flags & UIDialogPanel::kVisible, 0u);
            samples.push_back({clock, logo->GetTextAlpha()});
        }
    }
    EXPECT_EQ(logo->resets, 1u);
    ASSERT_EQ(machine.CurrentStateId(), 4);
    EXPECT_EQ(logo->GetScreen(), nullptr) << "the screen and its panel go with the state";
    EXPECT_NEAR(clock, 7.0f, 5.0f * dt) << "1 s in, held until 6 s in the state, 1 s out";
    for (const Sample& s : samples) {
        // The bands leave out 0.05 s on either side of 1, 6 and 7 s, where the exact frame of the
        // turn matters. For example, 0.5 s expects alpha 0.5, and 6.5 s expects 0.5 again, within
        // two frames' worth.
        if (s.at < 0.95f) {
            EXPECT_NEAR(s.alpha, s.at, 1e-3f) << "fading in at " << s.at;
        } else if (s.at > 1.05f && s.at < 5.95f) {
            EXPECT_FLOAT_EQ(s.alpha, 1.0f) << "held at " << s.at;
        } else if (s.at > 6.05f && s.at < 6.95f) {
            EXPECT_NEAR(s.alpha, 7.0f - s.at, 2.0f * dt) << "fading out at " << s.at;
        }
    }
}

TEST_F(BootTest, TheSkipActionFadesTheMovieSoundInHalfASecondThenCancelsAndTheStartScreenFollows)
{
    EControllerAction actions[] = {{IntroMovieState::kSkipAction, kButtonStart}};
    EControllerManager::SetActionMapAll(actions, 1);
    EPlayerPorts::Assign(0, 0);
    auto* intro = Add(new IntroMovieState());
    auto* start = Add(new NextState(5));
    machine.ChangeState(4, 0.0f);
    Frame(0.02f);
    ASSERT_EQ(app.played.size(), 1u);
    EXPECT_EQ(app.played[0], BootMovies::IntroMovieId(EFrameClock::kVideo50Hz));
    app.SetMovie(2);
    // One second without a press, twice the length of the fade, shows that neither the sound nor
    // the state moves by itself.
    for (int i = 0; i < 50; ++i)
        Frame(0.02f);
    EXPECT_EQ(machine.CurrentStateId(), 4) << "the armed change with a delay never applies on its own";
    EXPECT_FLOAT_EQ(audio.GetStreamVolume(), 1.0f);

    const f32 dt = 0.02f;
    Connect(0, PAD_BUTTON_START);
    Sample();
    Frame(dt);
    // The button is down for one frame only, so the fade has to carry on from the stored request
    // and not from a held button.
    Connect(0);
    Sample();
    ASSERT_TRUE(intro->SkipRequested());
    int frames = 1;
    f32 last = audio.GetStreamVolume();
    // The frame of the press already fades: 1 - 2 * 0.02 = 0.96. That is why `frames` starts at 1.
    EXPECT_NEAR(last, 1.0f - 2.0f * dt, 1e-5f);
    while (app.cancels == 0 && frames < 100) {
        Frame(dt);
        ++frames;
        EXPECT_LE(audio.GetStreamVolume(), last);
        last = audio.GetStreamVolume();
    }
    // Half a second of fade at this frame time is 25 frames; the cancel comes on the frame that reaches 0.
    EXPECT_GE(frames, 25);
    // Repeated steps of 0.04 may leave a tiny remainder above 0 after 25 frames, so two more are
    // allowed.
    EXPECT_LE(frames, 27);
    EXPECT_FLOAT_EQ(audio.GetStreamVolume(), 0.0f);
    EXPECT_EQ(machine.CurrentStateId(), 4);
    Frame(dt);   // the movie reports stopped: the change is posted
    EXPECT_EQ(machine.CurrentStateId(), 4);
    Frame(dt);
    EXPECT_EQ(machine.CurrentStateId(), 5);
    EXPECT_EQ(start->startups, 1u);
    EXPECT_TRUE(gUIUpdateSwitch);
}

} // namespace bootstates_test
