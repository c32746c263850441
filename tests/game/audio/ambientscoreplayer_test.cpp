// The ambient score player over scores written by the score writer in the engine's stored layout and read by
// the "ambientscores" set's own reader, with the music director's positional gains and the game's sound player.
#include <cstdlib>
#include <deque>
#include <memory>
#include <vector>

#include "ambient_score_writer.h"
#include "audio/ambientscoreplayer.h"
#include "audio/cakscoresound.h"
#include "audio/e_rambientscore.h"
#include "audio/musicdirector.h"
#include "registry/gameregistry.h"
#include "simulator/core/newarray2d.h"
#include "simulator/core/tilelocation.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/world/soundplayer.h"
#include "soundscriptthread_fixture.h"
#include "threads/e_frameclock.h"

namespace ambientscoreplayer_test {

using ambientscore::EmitterRecord;
using ambientscore::ScoreRecord;
using audiotest::AudioFixture;
using audiotest::Imm;
using audiotest::Settings;
using audiotest::Word;

// Runs the ambient score player on small scores built in memory, with its random numbers, clock,
// frame time and camera all under the test's control. A score is written to bytes, read back by
// the resource set's reader, entered under an id and loaded into the player; Update then chooses
// emitters, places them and sets their gains. The tests queue draws here and move sNow by hand, so
// each result can be worked out beforehand. The fixture publishes the sound player, registry and
// sources before it builds the player, and takes them away after destroying it. The last tests
// reach the player through the music director and through a character stage.
std::deque<u32> sDraws;   // the random numbers the player draws next; 0 once they run out
// Milliseconds, moved only by the tests; a choice falls due 1000 after the last one.
u32             sNow = 0;

// The draws are used strictly in the order the player asks: first the choice of emitter, then the
// sample, then the heading or the position. A new draw inside the player would shift all later
// values in the tests' lists.
u32 NextDraw()
{
    // Zero picks the first candidate with weight and the first sample, so a test that queues too
    // few numbers still has a known outcome.
    if (sDraws.empty())
        return 0;
    const u32 r = sDraws.front();
    sDraws.pop_front();
    return r;
}
u32 Clock() { return sNow; }

// A room manager of 20 x 20 tiles published as the game's, its grids on the host's heap, for one test.
struct TestRooms {
    TestRooms()
    {
        // Must come before the room manager is built, since its grids take their memory from these
        // functions. The zeroed memory makes every tile room 0 until a test sets another.
        NewArray2D::SetStorageFunctions([](u32 size) { return std::calloc(size, 1); }, [](void* p) { std::free(p); });
        rooms = std::make_unique<RoomManager>(20, 20);
        gRoomManager = rooms.get();
    }
    ~TestRooms()
    {
        // Unpublished before it is destroyed, so the global never points at a dead manager.
        gRoomManager = nullptr;
        rooms.reset();
        // Last, because destroying the grids still needs the free function that goes with their
        // allocation.
        NewArray2D::SetStorageFunctions(nullptr, nullptr);
    }
    std::unique_ptr<RoomManager> rooms;
};

// One camera: the director's listener stands at the origin facing along y.
class OneCameraWorld : public MusicDirectorWorld {
public:
    u32  CameraCount() override { return 1; }
    // The eye is 2 back along y and 2 up from the origin. This listener belongs to the director
    // and stays put; the player's own listeners are set separately, and several tests rely on the
    // two being in different places.
    bool Camera(u32, SoundVec* eye, SoundVec* direction) override
    {
        *eye = {0, -2, 2};
        *direction = {0, 1, 0};
        return true;
    }
    s32 LotScoreNumber() override { return score; }
    f32 TimeOfDay() override { return hours; }

    // The lot number forms the score's name, as in "score7"; -1 means that there is no lot.
    s32 score = 7;
    f32 hours = 1.0f;
};

class AmbientScorePlayerTest : public AudioFixture {
protected:
    // The set and its reader have to be ready before any score is entered, and the sources and the
    // sound player before the player is built.
    void SetUp() override
    {
        AudioFixture::SetUp();
        gAmbientScoreSet.Init("ambientscores");
        ERAmbientScore::InstallReader();
        sDraws.clear();
        sNow = 0;
        AmbientScorePlayer::SetSources(&NextDraw, &Clock);
        mSavedRegistry = gGameRegistry;
        gGameRegistry = &gTheGameRegistry;
        mSavedFrameTime = EFrameClock::sFrameTime;
        // With no frame time nothing travels, so only the tests that set it see a sound move.
        EFrameClock::sFrameTime = 0.0f;
        gSoundPlayer = &mSounds;
        mDirector.SetWorld(&mWorld);
        player = std::make_unique<AmbientScorePlayer>(3);
    }
    // The player goes first, while the sound player, the director and the draw and clock functions
    // it may use are still in place.
    void TearDown() override
    {
        player.reset();
        mDirector.Shutdown();
        gSoundPlayer = nullptr;
        gGameRegistry = mSavedRegistry;
        EFrameClock::sFrameTime = mSavedFrameTime;
        AmbientScorePlayer::SetSources(nullptr, nullptr);
    }

    // Writes the score, reads it through the set's reader, enters it in the set under a new id and loads it.
    u32 Load(const ScoreRecord& score, AmbientScorePlayer* into = nullptr)
    {
        // Static, so it keeps counting across tests and no score is entered under an id that an
        // earlier test has used.
        static u32 next = 0x5C000000u;
        const u32 id = next++;
        Enter(score, id);
        (into ? into : player.get())->LoadScore(id);
        return id;
    }
    // The reader takes the score from the stored bytes, so these tests also cover the stored
    // layout and not only the player.
    static void Enter(const ScoreRecord& score, u32 id)
    {
        const streamtest::Bytes bytes = ambientscore::WriteAmbientScore(score);
        streamtest::ByteStream stream(bytes);
        EResource* r = gAmbientScoreSet.Create(&stream, u32(bytes.size()), id);
        ASSERT_NE(r, nullptr);
        gAmbientScoreSet.AddResource(r, id);
        gAmbientScoreSet.Release(r, true);   // the set keeps it; the player takes its own reference
    }

    // An emitter of this shape is heard at any distance; its radius only limits how far from the
    // listener the sound is placed.
    static EmitterRecord Everywhere(u8 weight, std::vector<u32> samples)
    {
        EmitterRecord e;
        e.shape = AmbientScorePlayer::kEverywhere;
        e.weight = weight;
        e.radius = 4;
        e.samples = std::move(samples);
        return e;
    }
    // The weight of 100 means that a lone emitter of this kind is picked whatever the draw, since
    // a draw taken mod 100 is at most 99.
    static EmitterRecord PointAt(f32 x, f32 y, u8 radius)
    {
        EmitterRecord e;
        e.shape = AmbientScorePlayer::kPoint;
        e.a[0] = x;
        e.a[1] = y;
        e.weight = 100;
        e.radius = radius;
        e.samples = {0x51};
        return e;
    }

    // Starts the player with one listener at the director's listener and runs the first choice.
    void StartAndChoose(std::vector<u32> draws)
    {
        player->SetListener(0, {0, 0, 0}, {0, 1, 0});
        player->Start();
        // Queued after Start, so the first number goes to the choice in Update; assigning also
        // throws away draws left over from an earlier run.
        sDraws.assign(draws.begin(), draws.end());
        player->Update();
    }

    // The emitter index of every active instance.
    std::vector<s32> ActiveEmitters() const
    {
        // The list follows the order of the instances, and a negative emitter marks a free one. A
        // test that expects {0, 1, 2} therefore also checks which instance took which emitter.
        std::vector<s32> out;
        for (const auto& i : player->GetInstances())
            if (i.emitter >= 0)
                out.push_back(i.emitter);
        return out;
    }
    // The pointer leads into the player's own instances, so the tests fetch it again after each
    // Load.
    const AmbientScorePlayer::Instance* FirstActive() const
    {
        for (const auto& i : player->GetInstances())
            if (i.emitter >= 0)
                return &i;
        return nullptr;
    }

    // Declared before the player, so it is also destroyed after it, and the voices never outlast
    // their owner.
    SoundPlayer                         mSounds;
    OneCameraWorld                      mWorld;
    MusicDirector                       mDirector;
    std::unique_ptr<AmbientScorePlayer> player;
    GameRegistry*                       mSavedRegistry = nullptr;
    f32                                 mSavedFrameTime = 0.0f;
};

TEST(AmbientScoreWindow, OpensFromTheStartHourUntilTheEndHourAcrossMidnightAndAlwaysWhenTheyAreEqual)
{
    // The start hour belongs to the window and the end hour does not: for 20 to 4, 20.0 and 3.99
    // are open and 4.0 is closed. When the start is later than the end, the window runs across
    // midnight.
    const struct {
        u8   start, end;
        f32  hours;
        bool open;
    } cases[] = {
        {20, 4, 21.0f, true},   {20, 4, 3.99f, true},  {20, 4, 4.0f, false}, {20, 4, 19.99f, false},
        {20, 4, 20.0f, true},   {8, 8, 0.0f, true},    {8, 8, 8.0f, true},    {8, 8, 23.9f, true},
        {22, 6, 23.5f, true},   {22, 6, 2.0f, true},   {22, 6, 12.0f, false}, {8, 20, 8.0f, true},
        {8, 20, 19.99f, true},  {8, 20, 20.0f, false}, {8, 20, 7.99f, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AmbientScorePlayer::IsWindowOpen(c.start, c.end, c.hours), c.open)
            << int(c.start) << " to " << int(c.end) << " at " << c.hours;
}

TEST_F(AmbientScorePlayerTest, ShapesAreHeardByTheirRadiusWithStrictComparisons)
{
    AmbientScorePlayer::Emitter point;
    point.shape = AmbientScorePlayer::kPoint;
    point.radius = 3;
    AmbientScorePlayer::Emitter box;   // x 0..10, y 0..10, z 0..10
    box.shape = AmbientScorePlayer::kBox;
    // The corners are mixed: a holds the low x with the high y and z, and b the high x with the
    // low y and z. Filling them as plain minimum and maximum would turn the box inside out.
    box.a = {0, 10, 10};
    box.b = {10, 0, 0};
    // The radius widens the box on every side, so x is heard between -2 and 12: 11.9 is inside and
    // 12.0 is not.
    box.radius = 2;
    AmbientScorePlayer::Emitter edge = box;
    // An edge emitter is heard only near its faces. The middle is 5 away from each of them, more
    // than the radius of 2, while x = 1 is just 1 away from the face at 0.
    edge.flags = AmbientScorePlayer::kEdge;
    AmbientScorePlayer::Emitter boxToo = box;
    boxToo.shape = AmbientScorePlayer::kBoxToo;
    AmbientScorePlayer::Emitter everywhere;
    everywhere.shape = AmbientScorePlayer::kEverywhere;
    AmbientScorePlayer::Emitter everywhereToo;
    everywhereToo.shape = AmbientScorePlayer::kEverywhereToo;
    AmbientScorePlayer::Emitter unknown = box;
    // Copied from a box and an everywhere emitter that are both heard at the tested spot, so the
    // unknown shape alone must be what silences them.
    unknown.shape = 5;
    AmbientScorePlayer::Emitter unknownHigh = everywhere;
    unknownHigh.shape = 255;

    // The diagonal row lies exactly on the limit: 1.8 squared plus 2.4 squared is 9, a distance of
    // 3, and the comparison is strict.
    const struct {
        const char*                        what;
        const AmbientScorePlayer::Emitter* emitter;
        SoundVec                           listener;
        bool                               heard;
    } cases[] = {
        {"point 2.9 away", &point, {2.9f, 0, 0}, true},
        {"point 3.0 away", &point, {0, 3.0f, 0}, false},
        {"point 3.0 away diagonally", &point, {1.8f, 2.4f, 0}, false},
        {"box grown, x just inside", &box, {11.9f, 5, 5}, true},
        {"box grown, x on the edge", &box, {12.0f, 5, 5}, false},
        {"box grown, below", &box, {5, 5, -1.9f}, true},
        {"box grown, y on the edge", &box, {5, -2.0f, 5}, false},
        {"box inside", &box, {5, 5, 5}, true},
        {"shape 4 as a box", &boxToo, {11.9f, 5, 5}, true},
        {"edge: the middle", &edge, {5, 5, 5}, false},
        {"edge: near a face inside", &edge, {1, 5, 5}, true},
        {"edge: near a face outside", &edge, {11, 5, 5}, true},
        {"edge: beyond the radius", &edge, {12.5f, 5, 5}, false},
        {"everywhere", &everywhere, {500, -500, 9}, true},
        {"everywhere (3)", &everywhereToo, {500, -500, 9}, true},
        {"shape 5", &unknown, {5, 5, 5}, false},
        {"shape 255", &unknownHigh, {5, 5, 5}, false},
    };
    for (const auto& c : cases) {
        // Setting listener 0 then leaves exactly one, so no listener from another case can hear
        // the emitter.
        player->SetListenerCount(0);
        player->SetListener(0, c.listener, {0, 1, 0});
        EXPECT_EQ(player->Hears(*c.emitter), c.heard) << c.what;
    }
    // The everywhere shapes need no listener; the others do.
    player->SetListenerCount(0);
    EXPECT_TRUE(player->Hears(everywhere));
    EXPECT_FALSE(player->Hears(box));
    // A second listener that hears is enough.
    player->SetListener(0, {50, 50, 0}, {0, 1, 0});
    // This one is about 1.4 from the point at the origin, while the first is about 70 away.
    player->SetListener(1, {1, 1, 0}, {0, 1, 0});
    EXPECT_TRUE(player->Hears(point));
}

// Two candidates of weights 10 and 20: at the guaranteed count the draw is random mod 100 (above the weight sum
// nothing starts), below it random mod 30.
TEST_F(AmbientScorePlayerTest, TheChoiceDrawsByWeightAndBelowTheGuaranteedCountAlwaysStartsOne)
{
    // The weights add up to 10 and then 30, and each limit belongs to its emitter: draw 10 starts
    // the first, 11 to 30 the second and 31 nothing. With a guaranteed count of 1 and nothing
    // playing, the modulo keeps every draw within the sum, so one always starts.
    const struct {
        u8              guaranteed;
        u32             draw;
        std::vector<s32> started;
    } cases[] = {
        {0, 31, {}}, {0, 30, {1}}, {0, 25, {1}}, {0, 11, {1}}, {0, 10, {0}}, {0, 0, {0}}, {0, 99, {}},
        {1, 31, {0}},   // 31 mod 30 = 1
        {1, 59, {1}},   // 59 mod 30 = 29
        {1, 130, {0}},  // 130 mod 30 = 10
    };
    for (const auto& c : cases) {
        ScoreRecord score;
        score.guaranteed = c.guaranteed;
        score.capacity = 4;
        // Each emitter has its own sample, so the sample id shows that the sound comes from the
        // emitter that was chosen.
        score.emitters = {Everywhere(10, {0x11}), Everywhere(20, {0x22})};
        Load(score);
        StartAndChoose({c.draw});
        EXPECT_EQ(ActiveEmitters(), c.started) << "guaranteed " << int(c.guaranteed) << ", draw " << c.draw;
        if (!c.started.empty()) {
            EXPECT_EQ(FirstActive()->sampleId, c.started[0] == 0 ? 0x11u : 0x22u);
            EXPECT_NE(FirstActive()->voice, nullptr);
        }
    }
}

TEST_F(AmbientScorePlayerTest, AChoiceComesOnceASecondAndOneIntervalNeverStartsTwo)
{
    ScoreRecord score;
    // Guaranteeing more sounds than there are emitters makes every due choice start one, so the
    // clock alone holds the count back.
    score.guaranteed = 4;
    score.capacity = 4;
    score.emitters = {Everywhere(10, {1}), Everywhere(10, {2}), Everywhere(10, {3})};
    Load(score);
    // With no draws queued each choice draws 0 and takes the first emitter not yet playing, which
    // gives the order 0, 1, 2 below.
    StartAndChoose({});                       // the first update after the start chooses at once
    EXPECT_EQ(player->CountActive(), 1u);
    for (u32 now : {0u, 1u, 500u, 999u}) {    // again in the same millisecond, and within the second
        sNow = now;
        player->Update();
        EXPECT_EQ(player->CountActive(), 1u) << now;
    }
    sNow = 1000;
    player->Update();
    // A second update in the same millisecond must not choose again, because the interval restarts
    // with the choice just made.
    player->Update();
    EXPECT_EQ(player->CountActive(), 2u);
    sNow = 1999;
    player->Update();
    EXPECT_EQ(player->CountActive(), 2u);
    sNow = 2000;
    player->Update();
    EXPECT_EQ(player->CountActive(), 3u);
    EXPECT_EQ(ActiveEmitters(), (std::vector<s32>{0, 1, 2}));   // an emitter that plays is no candidate
    // A choice is due and the count is below the guaranteed 4, but all three emitters are playing,
    // so no candidate is left.
    sNow = 3000;
    player->Update();
    EXPECT_EQ(player->CountActive(), 3u);
}

TEST_F(AmbientScorePlayerTest, NoSamplesNoWeightNoCapacityOrAClosedWindowStartNothing)
{
    ScoreRecord empty;   // a heavy emitter without samples beside a light one
    empty.capacity = 2;
    // The emitter without samples must not even count in the weights: with it, draw 5 would fall
    // within its 100 and be wasted; without it, 5 falls within the other's 10.
    empty.emitters = {Everywhere(100, {}), Everywhere(10, {7})};
    Load(empty);
    StartAndChoose({5});
    EXPECT_EQ(ActiveEmitters(), (std::vector<s32>{1}));

    ScoreRecord weightless;
    // Below the guaranteed count the draw is taken modulo the weight sum, which is 0 here, so the
    // player has to give up before it divides.
    weightless.guaranteed = 1;
    weightless.capacity = 2;
    weightless.emitters = {Everywhere(0, {7}), Everywhere(0, {8})};
    Load(weightless);
    StartAndChoose({5});
    EXPECT_EQ(player->CountActive(), 0u);

    ScoreRecord noCapacity;
    noCapacity.guaranteed = 1;
    // The capacity sets how many instances there are, so at 0 the list itself is empty and the
    // guaranteed count can't be met.
    noCapacity.capacity = 0;
    noCapacity.emitters = {Everywhere(10, {7})};
    Load(noCapacity);
    StartAndChoose({5});
    EXPECT_EQ(player->CountActive(), 0u);
    EXPECT_TRUE(player->GetInstances().empty());

    ScoreRecord night;
    night.guaranteed = 1;
    night.capacity = 1;
    night.emitters = {Everywhere(10, {7})};
    night.emitters[0].startHour = 20;
    night.emitters[0].endHour = 6;
    Load(night);
    player->SetTimeOfDay(12.0f);
    StartAndChoose({5});
    EXPECT_EQ(player->CountActive(), 0u);
    player->SetTimeOfDay(1.0f);
    // A full second later, so that a new choice is due and the open window is what lets the sound
    // start.
    sNow = 1000;
    player->Update();
    EXPECT_EQ(player->CountActive(), 1u);
    // With flags the emitter's sound is stopped once its window closes.
    night.emitters[0].flags = AmbientScorePlayer::kNoFade;
    Load(night);
    player->SetTimeOfDay(1.0f);
    StartAndChoose({5});
    ASSERT_EQ(player->CountActive(), 1u);
    // The end hour is already outside the window. The clock also moves a full second, so a choice
    // is due again and must not restart the sound.
    player->SetTimeOfDay(6.0f);
    sNow += 1000;
    player->Update();
    EXPECT_EQ(player->CountActive(), 0u);
}

TEST_F(AmbientScorePlayerTest, AMovingSoundTravelsWithTheFrameTimeAndAFollowerStaysWithItsListener)
{
    ScoreRecord score;
    score.guaranteed = 1;
    score.capacity = 2;
    // The emitter is about 7.1 from the listener at the origin, so the radius of 10 keeps it
    // heard.
    EmitterRecord moving = PointAt(5, 5, 10);
    moving.speed = 10;   // a tile a second along x (direction 0, spread 0)
    score.emitters = {moving};
    Load(score);
    EFrameClock::sFrameTime = 0.25f;
    StartAndChoose({0});
    const auto* instance = FirstActive();
    ASSERT_NE(instance, nullptr);
    // The frame time is already 0.25 here, so a sound that moved in its first frame would stand at
    // 5.25.
    EXPECT_FLOAT_EQ(instance->position.x, 5.0f);   // not moved in the frame it starts
    sNow = 10;
    player->Update();
    EFrameClock::sFrameTime = 0.2f;
    sNow = 20;
    player->Update();
    EFrameClock::sFrameTime = 0.05f;
    sNow = 30;
    player->Update();
    // Three uneven frames add up to 0.25 + 0.2 + 0.05 = 0.5 seconds, which is half a tile at one
    // tile a second.
    EXPECT_NEAR(instance->position.x, 5.5f, 1e-5f);
    EXPECT_NEAR(instance->position.y, 5.0f, 1e-5f);

    // A quarter turn (direction 64 is 90 degrees) with a spread of 10: heading 80 + draw mod 201 / 10.
    moving.direction = 64;
    moving.spread = 10;
    score.emitters = {moving};
    Load(score);
    EFrameClock::sFrameTime = 1.0f;
    StartAndChoose({0, 0, 100});   // the choice, the sample, then the heading: 90 - 10 + 100 / 10 = 90 degrees
    sNow = 10;
    // The second update makes the only step: one second at one tile a second takes y from 5 to 6
    // and leaves x alone.
    player->Update();
    ASSERT_NE(FirstActive(), nullptr);
    EXPECT_NEAR(FirstActive()->position.x, 5.0f, 1e-4f);
    EXPECT_NEAR(FirstActive()->position.y, 6.0f, 1e-4f);

    EmitterRecord follow = Everywhere(10, {9});
    follow.flags = AmbientScorePlayer::kFollow | AmbientScorePlayer::kNoFade;
    score.emitters = {follow};
    Load(score);
    EFrameClock::sFrameTime = 0.03f;
    StartAndChoose({0});
    for (f32 x : {1.0f, 2.5f, -3.0f}) {
        player->SetListener(0, {x, 4, 1}, {0, 1, 0});
        // Far less than a second, so no new choice falls due and the position can change only by
        // following the listener.
        sNow += 33;
        player->Update();
        ASSERT_NE(FirstActive(), nullptr);
        EXPECT_FLOAT_EQ(FirstActive()->position.x, x);
        EXPECT_FLOAT_EQ(FirstActive()->position.y, 4.0f);
    }
}

TEST_F(AmbientScorePlayerTest, StartPositionsComeFromTheShapeAndTheListenersAndAnInvertedBoxDividesByNothing)
{
    ScoreRecord score;
    score.guaranteed = 1;
    score.capacity = 1;
    EmitterRecord box;   // x 2..6, y 1..3, z 0..2
    box.shape = AmbientScorePlayer::kBox;
    box.a[0] = 2, box.a[1] = 3, box.a[2] = 2;
    box.b[0] = 6, box.b[1] = 1, box.b[2] = 0;
    box.weight = 10;
    box.radius = 1;
    box.samples = {4};
    score.emitters = {box};
    // The corners the wrong way round, heard by a listener within the radius: the part of the box near the
    // listener is empty, so the position is left where it was, and nothing divides by a negative extent.
    std::swap(box.a, box.b);
    // The player's listener must still hear the inverted box, or nothing would start: along x the
    // widened range runs from 6 - 20 = -14 to 2 + 20 = 22 and holds 4.
    box.radius = 20;
    score.emitters = {box};
    Load(score);
    player->SetListener(0, {4, 2, 1}, {0, 1, 0});
    player->Start();
    // The three sevens are there to be taken if the player did draw a position; the zeros expected
    // below show that none was applied.
    sDraws = {0, 0, 7, 7, 7};
    player->Update();
    ASSERT_NE(FirstActive(), nullptr);
    EXPECT_FLOAT_EQ(FirstActive()->position.x, 0.0f);
    EXPECT_FLOAT_EQ(FirstActive()->position.y, 0.0f);
    EXPECT_FLOAT_EQ(FirstActive()->position.z, 0.0f);
    box.radius = 1;

    // With a listener: the part of the box within the radius of it (x 5..6, y 1..3, z 0..1).
    std::swap(box.a, box.b);
    score.emitters = {box};
    Load(score);
    // A radius of 1 around x = 6 gives 5 to 7, and the box cuts that to 5 to 6. Along z, -1 to 1
    // is cut to 0 to 1 in the same way.
    player->SetListener(0, {6, 2, 0}, {0, 1, 0});
    player->Start();
    // Both ends of a range count, so x has 2 possible places: 5 mod 2 is 1, and 5 + 1 gives 6. A
    // draw of 0 leaves y at its low end, 1.
    sDraws = {0, 0, 5, 0, 7};   // the choice, the sample, then x, y, z
    player->Update();
    ASSERT_NE(FirstActive(), nullptr);
    EXPECT_FLOAT_EQ(FirstActive()->position.x, 6.0f);   // 5 + 5 mod 2
    EXPECT_FLOAT_EQ(FirstActive()->position.y, 1.0f);
    EXPECT_FLOAT_EQ(FirstActive()->position.z, 1.0f);   // 0 + 7 mod 2

    // Everywhere: around the listener, within the radius on each axis.
    score.emitters = {Everywhere(10, {1})};
    Load(score);
    player->SetListener(0, {10, 10, 0}, {0, 1, 0});
    player->Start();
    // A radius of 4 allows nine whole offsets, and the draw less 4 is the offset: 0 gives 10 - 4 =
    // 6, 8 gives 10 + 4 = 14 and 4 gives 0.
    sDraws = {0, 0, 0, 8, 4};   // the choice, the sample; radius 4: offsets -4, +4, 0
    player->Update();
    ASSERT_NE(FirstActive(), nullptr);
    EXPECT_FLOAT_EQ(FirstActive()->position.x, 6.0f);
    EXPECT_FLOAT_EQ(FirstActive()->position.y, 14.0f);
    EXPECT_FLOAT_EQ(FirstActive()->position.z, 0.0f);
}

TEST_F(AmbientScorePlayerTest, AFollowingBoxPutsItsSoundWhereTheListenerMeetsIt)
{
    EmitterRecord box;   // x 0..10, y 0..10, z 0..4 on the ground
    box.shape = AmbientScorePlayer::kBox;
    box.a[0] = 0, box.a[1] = 10, box.a[2] = 4;
    box.b[0] = 10, box.b[1] = 0, box.b[2] = 0;
    box.weight = 10;
    // Wide enough that every listener in the table hears the emitter, so the rows differ only in
    // where the sound is put.
    box.radius = 30;
    box.flags = AmbientScorePlayer::kFollow | AmbientScorePlayer::kNoFade;
    box.samples = {4};
    EmitterRecord edge = box;
    edge.flags |= AmbientScorePlayer::kEdge;
    EmitterRecord away = edge;   // y 20..30: its faces are chosen by its own midpoint, not by half its extent
    // The midpoint along y is 25, so a listener at 21 belongs to the face at 20. Compared with
    // half the extent, 5, it would be sent to the face at 30.
    away.a[1] = 30;
    away.b[1] = 20;
    // Inside an edge box the nearest face wins and only that one coordinate changes. The ground is
    // left out: at z = 0.5 it is the closest, yet the sound goes to the roof at 4, which is 3.5
    // away and nearer than the walls at 5.
    const struct {
        const char*          what;
        const EmitterRecord* emitter;
        SoundVec             listener, placed;
    } cases[] = {
        {"outside: the nearest point of the box", &box, {14, 5, 1}, {10, 5, 1}},
        {"inside: where the listener is", &box, {3, 5, 1}, {3, 5, 1}},
        {"edge, outside: the listener's own place", &edge, {14, 5, 1}, {14, 5, 1}},
        {"edge, inside: onto the nearer x face", &edge, {1, 5, 2}, {0, 5, 2}},
        {"edge, inside: onto the far y face", &edge, {5, 9, 2}, {5, 10, 2}},
        {"edge, inside: onto the near y face", &edge, {5, 1.5f, 2}, {5, 0, 2}},
        {"edge, inside: the roof, never the ground", &edge, {5, 5, 0.5f}, {5, 5, 4}},
        {"edge, inside a box away from the origin: the near y face", &away, {5, 21, 2}, {5, 20, 2}},
    };
    for (const auto& c : cases) {
        ScoreRecord score;
        score.guaranteed = 1;
        score.capacity = 1;
        score.emitters = {*c.emitter};
        Load(score);
        // Drops the previous row's listener, so the sound can only be placed by the one set next.
        player->SetListenerCount(0);
        player->SetListener(0, c.listener, {0, 1, 0});
        player->Start();
        sDraws = {0};
        player->Update();
        const auto* instance = FirstActive();
        ASSERT_NE(instance, nullptr) << c.what;
        EXPECT_FLOAT_EQ(instance->position.x, c.placed.x) << c.what;
        EXPECT_FLOAT_EQ(instance->position.y, c.placed.y) << c.what;
        EXPECT_FLOAT_EQ(instance->position.z, c.placed.z) << c.what;
    }
}

TEST_F(AmbientScorePlayerTest, RoomsComeFromTheRoomManagerAtTheTileOnTheGroundFloor)
{
    player->SetListener(0, {-1, 2, 0}, {0, 1, 0});
    EXPECT_EQ(player->GetListeners()[0].room, -1);   // no room manager
    // A local of the test body, so the room manager is gone and unpublished again before TearDown
    // destroys the player.
    auto rooms = std::make_unique<TestRooms>();
    // Only this tile gets a room number; all the others stay at 0, the same answer a place outside
    // the grid gives.
    gRoomManager->SetRoomId(TileLocation(3, 4, 1), 7);
    // The fraction is cut off, so 3.5 and 4.9 give tile 3, 4, and the height is ignored. The 20
    // tiles run from 0 to 19, so 20.0 is already outside.
    const struct {
        SoundVec at;
        s32      room;
    } cases[] = {{{3.5f, 4.9f, 0}, 7}, {{3.0f, 4.0f, 6}, 7}, {{4.0f, 4.0f, 0}, 0}, {{-1, 2, 0}, 0},
                 {{2, 20.0f, 0}, 0},   {{20.5f, 2, 0}, 0}};
    for (const auto& c : cases) {
        player->SetListener(0, c.at, {0, 1, 0});
        EXPECT_EQ(player->GetListeners()[0].room, c.room) << c.at.x << ", " << c.at.y;
    }

    // A room-bound point emitter takes the room of its tile; a room-bound everywhere (3) emitter room 0.
    EmitterRecord roomBound = PointAt(3.5f, 4.5f, 10);
    roomBound.flags = AmbientScorePlayer::kRoomBound;
    ScoreRecord score;
    score.guaranteed = 1;
    score.capacity = 1;
    score.emitters = {roomBound};
    Load(score);
    player->SetListener(0, {3.5f, 4.5f, 0}, {0, 1, 0});
    player->Start();
    player->Update();
    ASSERT_NE(FirstActive(), nullptr);
    EXPECT_EQ(FirstActive()->room, 7);
    EmitterRecord anywhere = Everywhere(10, {3});
    anywhere.shape = AmbientScorePlayer::kEverywhereToo;
    anywhere.flags = AmbientScorePlayer::kRoomBound;
    score.emitters = {anywhere};
    Load(score);
    player->Start();
    player->Update();
    ASSERT_NE(FirstActive(), nullptr);
    EXPECT_EQ(FirstActive()->room, 0);
    // The same point without the room-bound flag gets -1, no room, although its tile is in room 7.
    score.emitters = {PointAt(3.5f, 4.5f, 10)};
    Load(score);
    player->Start();
    player->Update();
    ASSERT_NE(FirstActive(), nullptr);
    EXPECT_EQ(FirstActive()->room, -1);
}

TEST_F(AmbientScorePlayerTest, TheVoiceVolumeScalesTheGainByTheEmitterTheScoreAndThePlayerInIntegers)
{
    // Gain and volume use 1024 as full scale, the emitter and the score use percent, and each
    // division drops the fraction. The first row is 700 * 70 / 100 = 490, then 490 * 90 / 100 =
    // 441, and the full player volume leaves that as it is.
    const struct {
        s32 gain;
        u8  emitter, score;
        s32 volume, expected;
    } cases[] = {
        {700, 70, 90, 1024, 441}, {1024, 100, 100, 1024, 1024}, {1024, 100, 100, 512, 512},
        {999, 33, 77, 1000, 247},   // 999 * 33 / 100 = 329, * 77 / 100 = 253, * 1000 / 1024 = 247
        {0, 100, 100, 1024, 0},     {700, 0, 90, 1024, 0},
    };
    for (const auto& c : cases) {
        ScoreRecord score;
        // The score needs no emitters: the calculation takes only its volume, with the emitter's
        // share passed in as an argument.
        score.volume = c.score;
        score.capacity = 1;
        Load(score);
        player->SetVolume(c.volume);
        EXPECT_EQ(player->VoiceVolume(c.gain, c.emitter), c.expected) << c.gain;
    }
}

TEST_F(AmbientScorePlayerTest, TheGainComesFromTheDirectorAndIsDuckedFadedAndDimmedInAnotherRoom)
{
    // Without this the director would not be set up, and the gains compared below come from it.
    mDirector.Init();
    EmitterRecord near = PointAt(0, 2, 10);
    near.volume = 70;
    ScoreRecord score;
    score.guaranteed = 1;
    score.capacity = 1;
    score.volume = 90;
    score.emitters = {near};
    Load(score);
    StartAndChoose({0});
    const auto* instance = FirstActive();
    ASSERT_NE(instance, nullptr);
    SoundGains gains;
    // The director is asked for the same place and the same radius of 10 as the emitter, which
    // gives a reference the player's gain must match exactly.
    ASSERT_TRUE(mDirector.GainsAtPosition({0, 2, 0}, 0.0f, 10.0f, &gains));
    s32 full = 0, pan = 0;
    SoundPositional::GainsToVolumePan(gains, &full, &pan);
    ASSERT_GT(full, 100);
    EXPECT_EQ(instance->gain, full);
    EXPECT_EQ(instance->voice->GetVolume(), player->VoiceVolume(full, 70));
    // The player's own volume is still full here, so only the two percentages remain, each cut to
    // a whole number.
    EXPECT_EQ(instance->voice->GetVolume(), ((full * 70 / 100) * 90 / 100));

    // Out of every listener's hearing: gain 0, pan 512.
    score.emitters = {PointAt(0, 200, 20)};   // heard by the player's listener, out of the director's range
    Load(score);
    // Moves only the player's listener onto the emitter, so the sound starts; the director's
    // listener stays at the origin, 200 away with a radius of 20.
    player->SetListener(0, {0, 200, 0}, {0, 1, 0});
    player->Start();
    player->Update();
    ASSERT_NE(FirstActive(), nullptr);
    EXPECT_EQ(FirstActive()->gain, 0);
    EXPECT_EQ(FirstActive()->pan, 512);

    // A time fade on a following emitter: 0.2 h after the start is 0.8 of the gain, 0.1 h before the end 0.4.
    EmitterRecord fading = near;
    fading.flags = AmbientScorePlayer::kFollow;
    fading.shape = AmbientScorePlayer::kEverywhere;
    fading.startHour = 20;
    fading.endHour = 4;
    score.emitters = {fading};
    // The fade takes a quarter of an hour at either end of the window: 0.2 / 0.25 is 0.8 after the
    // start, and 0.1 / 0.25 is 0.4 before the end. It needs the follow flag and is switched off by
    // kNoFade, as the last two rows show.
    const struct {
        f32 hours, scale;
        u8  flags;
    } fades[] = {{20.2f, 0.8f, AmbientScorePlayer::kFollow},
                 {3.9f, 0.4f, AmbientScorePlayer::kFollow},
                 {23.0f, 1.0f, AmbientScorePlayer::kFollow},
                 {20.2f, 1.0f, AmbientScorePlayer::kFollow | AmbientScorePlayer::kNoFade},
                 {20.2f, 1.0f, AmbientScorePlayer::kNoFade}};
    for (const auto& f : fades) {
        score.emitters[0].flags = f.flags;
        Load(score);
        player->SetListener(0, {0, 2, 0}, {0, 1, 0});   // the follower sits on the listener
        player->SetTimeOfDay(f.hours);
        player->Start();
        player->Update();
        ASSERT_NE(FirstActive(), nullptr);
        const s32 undimmed = FirstActive()->gain;
        SoundGains at;
        // The reference is taken where the sound really is, because the last row does not follow
        // and is placed away from the listener.
        mDirector.GainsAtPosition(FirstActive()->position, 0.0f, 10.0f, &at);
        s32 g = 0, p = 0;
        SoundPositional::GainsToVolumePan(at, &g, &p);
        // The scaled gain is cut to a whole number and the hours are not exact in floating point,
        // so a small difference is allowed.
        EXPECT_NEAR(f32(undimmed), f32(g) * f.scale, 2.0f) << f.hours << " flags " << int(f.flags);
    }

    // A room-bound sound in a room no listener is in keeps 0.45 of its gain.
    TestRooms rooms;
    gRoomManager->SetRoomId(TileLocation(0, 2, 1), 4);
    EmitterRecord bound = near;
    bound.flags = AmbientScorePlayer::kRoomBound;
    score.emitters = {bound};
    Load(score);
    player->SetTimeOfDay(1.0f);
    player->SetListener(0, {0.5f, 0.5f, 0}, {0, 1, 0});   // room 0
    player->Start();
    player->Update();
    ASSERT_NE(FirstActive(), nullptr);
    EXPECT_EQ(FirstActive()->room, 4);
    EXPECT_EQ(FirstActive()->gain, s32(f32(full) * 0.45f));
    // Only the player's listener changes rooms. The director's has not moved, so the gain must
    // return to exactly the earlier full value.
    player->SetListener(0, {0.5f, 2.5f, 0}, {0, 1, 0});   // now in room 4
    sNow += 33;
    player->Update();
    EXPECT_EQ(FirstActive()->gain, full);
}

TEST_F(AmbientScorePlayerTest, EventsThatDuckTheAmbienceHalveOrSilenceItsGain)
{
    mDirector.Init();
    ScoreRecord score;
    score.guaranteed = 1;
    score.capacity = 1;
    score.emitters = {PointAt(0, 2, 10)};
    Load(score);
    StartAndChoose({0});
    ASSERT_NE(FirstActive(), nullptr);
    // Taken before any event runs; it is the measure for both the ducked and the restored gain.
    const s32 full = FirstActive()->gain;
    ASSERT_GT(full, 100);

    const struct {
        u8  silence;
        s32 expected;
    } cases[] = {{0, full / 2}, {1, 0}};
    // Each case uses two ids, one for the event and the next for its track, so the step of 2 below
    // keeps the cases apart.
    u32 id = 0x5D000000u;
    for (const auto& c : cases) {
        Settings settings;
        settings.priority = 5;
        settings.duck = 4;   // ducks the ambience
        settings.silence = c.silence;
        settings.category = 1;
        ERSoundTrackData* track = Soundtrack(id + 1, {Word(0x02, 0, 0, 0), Imm(0x05, 8, 1000), Word(0x09, 8, 0, 0)});
        // The track goes into the set before the event that names it is built, and the test's own
        // reference is given up only after that.
        gSoundTrackDataSet.AddResource(track, id + 1);
        ERSoundEvent* event = Event(id, {{{0, 0x5A}}}, settings.Bytes(), id + 1);
        track->Release();
        id += 2;
        mDirector.PostEvent(1, 0, 0, event, 0.0f);
        mDirector.PostEvent(46, 0, 0, nullptr, 0.0f);   // the duck levels of the running event
        ASSERT_TRUE(mDirector.GetEngine()->GetDuckLevels().ambience);
        sNow += 33;
        player->Update();
        EXPECT_EQ(FirstActive()->gain, c.expected) << int(c.silence);
        // The running event is ended and the duck levels are worked out again, so the ambience
        // must come back to its full gain before the next case.
        mDirector.PostEvent(20, 0, 0, nullptr, 0.0f);
        mDirector.PostEvent(46, 0, 0, nullptr, 0.0f);
        ASSERT_FALSE(mDirector.GetEngine()->GetDuckLevels().ambience);
        sNow += 33;
        player->Update();
        EXPECT_EQ(FirstActive()->gain, full);
    }
}

TEST_F(AmbientScorePlayerTest, UntilTheRegistryIsPublishedTheGainIsZeroAndOnlyAChangedPanIsSent)
{
    // Taken away before the sound starts, so its first gain is computed without a registry.
    gGameRegistry = nullptr;
    ScoreRecord score;
    score.guaranteed = 1;
    score.capacity = 1;
    score.emitters = {PointAt(3, 2, 10)};   // to the listener's right
    Load(score);
    StartAndChoose({0});
    const auto* instance = FirstActive();
    ASSERT_NE(instance, nullptr);
    // The sound still starts and keeps its voice, only silent, so it can become audible at the
    // next update once the registry is there.
    EXPECT_EQ(instance->gain, 0);
    EXPECT_EQ(instance->pan, 512);
    EXPECT_EQ(instance->voice->GetVolume(), 0);
    gGameRegistry = &gTheGameRegistry;
    sNow += 33;
    player->Update();
    EXPECT_GT(instance->gain, 0);
    EXPECT_NE(instance->pan, 512);
    EXPECT_EQ(instance->voice->GetPan(), instance->pan);
    // The voice's own pan put back: nothing changed, so nothing is sent again.
    instance->voice->SetPan(100);
    sNow += 33;
    player->Update();
    EXPECT_EQ(instance->voice->GetPan(), 100);
}

TEST_F(AmbientScorePlayerTest, PausingPausesEveryVoiceAndStartsNothingStopFreesEverything)
{
    ScoreRecord score;
    score.guaranteed = 4;
    score.capacity = 4;
    score.emitters = {Everywhere(10, {1}), Everywhere(10, {2}), Everywhere(10, {3}), Everywhere(10, {4})};
    Load(score);
    StartAndChoose({});
    // One sound started at time 0, and each further second adds one, which makes three.
    for (u32 t : {1000u, 2000u}) {
        sNow = t;
        player->Update();
    }
    ASSERT_EQ(player->CountActive(), 3u);
    player->SetPaused(true);
    EXPECT_EQ(player->GetState(), AmbientScorePlayer::kPaused);
    for (const auto& i : player->GetInstances())
        if (i.emitter >= 0) {
            ASSERT_NE(i.voice, nullptr);
            EXPECT_TRUE(i.voice->IsPaused());
        }
    // A choice is due by the clock, and a fourth emitter and a free instance are there, so only
    // the pause holds it back.
    sNow = 3000;
    player->Update();
    EXPECT_EQ(player->CountActive(), 3u);
    player->SetPaused(false);
    // Only one sound is added, although more than one interval has passed since the last choice.
    sNow = 4000;
    player->Update();
    EXPECT_EQ(player->CountActive(), 4u);
    // All four instances are in use at this point, so each has a voice and the loop needs no check
    // for free ones.
    for (const auto& i : player->GetInstances())
        EXPECT_FALSE(i.voice->IsPaused());
    // Counted while all four voices exist, so the difference after Stop shows that they were
    // returned and not merely silenced.
    const u32 sounds = mSounds.CountSounds();
    player->Stop();
    EXPECT_EQ(player->CountActive(), 0u);
    EXPECT_EQ(player->GetState(), AmbientScorePlayer::kStopped);
    EXPECT_EQ(mSounds.CountSounds(), sounds - 4);   // every voice given back
    player->SetPaused(false);                       // a resume does not start a stopped player
    sNow = 5000;
    player->Update();
    EXPECT_EQ(player->CountActive(), 0u);
}

TEST_F(AmbientScorePlayerTest, AScoreNotYetLoadedMakesTheUpdateDoNothingAndNoSoundPlayerGivesSilentSounds)
{
    // The id was never entered, so the player has to cope with a score that is still on its way.
    player->LoadScore(0x5EEE0001u);   // not in the set: its load is queued
    EXPECT_FALSE(player->HasScore());
    player->Start();
    player->Update();
    EXPECT_TRUE(player->GetInstances().empty());
    EXPECT_EQ(player->CountActive(), 0u);

    // Without a sound player no voice can be made, but the instance still has to be chosen, moved
    // and given a gain.
    gSoundPlayer = nullptr;
    ScoreRecord score;
    score.guaranteed = 1;
    score.capacity = 1;
    EmitterRecord moving = PointAt(0, 2, 10);
    moving.speed = 5;
    score.emitters = {moving};
    Load(score);
    EFrameClock::sFrameTime = 0.5f;
    StartAndChoose({0});
    ASSERT_NE(FirstActive(), nullptr);
    EXPECT_EQ(FirstActive()->voice, nullptr);
    sNow = 10;
    player->Update();
    EXPECT_GT(FirstActive()->gain, 0);
    // One step of half a second at speed 5, which is half a tile a second, gives 0.25.
    EXPECT_NEAR(FirstActive()->position.x, 0.25f, 1e-5f);
}

TEST_F(AmbientScorePlayerTest, TheDirectorLoadsTheLotsScoreInModeOnePausesItInModeFiveAndStopsItElsewhere)
{
    ASSERT_TRUE(mDirector.Init());
    // The director has an ambient player of its own; the fixture's player takes no part in this
    // test.
    AmbientScorePlayer* ambient = mDirector.GetAmbientPlayer();
    ASSERT_NE(ambient, nullptr);
    EXPECT_EQ(ambient->GetOwner(), 0);
    ScoreRecord score;
    score.guaranteed = 1;
    score.capacity = 2;
    score.emitters = {Everywhere(10, {0x77})};
    // Entered under the name made from the world's lot number 7, so the director can find it when
    // mode 1 begins.
    Enter(score, EResourceNameToId("score7"));

    mDirector.PostEvent(36, 1, 0, nullptr, 0.0f);
    EXPECT_EQ(ambient->GetScoreId(), EResourceNameToId("score7"));
    EXPECT_TRUE(ambient->HasScore());
    EXPECT_EQ(ambient->GetState(), AmbientScorePlayer::kPlaying);
    mWorld.hours = 13.5f;
    // One director update hands the camera's listener and the hour to the player and also runs its
    // first choice, as the count of 1 shows.
    mDirector.Update();
    EXPECT_EQ(ambient->GetListeners().size(), 1u);
    EXPECT_FLOAT_EQ(ambient->GetTimeOfDay(), 13.5f);
    EXPECT_EQ(ambient->CountActive(), 1u);

    mDirector.PostEvent(36, 5, 0, nullptr, 0.0f);
    EXPECT_EQ(ambient->GetState(), AmbientScorePlayer::kPaused);
    mDirector.PostEvent(36, 1, 0, nullptr, 0.0f);
    EXPECT_EQ(ambient->GetState(), AmbientScorePlayer::kPlaying);
    EXPECT_EQ(ambient->CountActive(), 1u);   // resumed, not loaded again

    // Volume steps go up to 10, so 5 becomes 5 * 1024 / 10 = 512. Event 44 sets the step, 45 reads
    // it back, and 37 with 10 returns the volume to full.
    mDirector.PostEvent(44, 5, 0, nullptr, 0.0f);
    EXPECT_EQ(ambient->GetVolume(), 512);
    // Starts at a value that is no volume step, so a read that wrote nothing would be noticed.
    s32 read = -1;
    mDirector.PostEvent(45, 0, 0, nullptr, 0.0f, &read);
    EXPECT_EQ(read, 5);
    mDirector.PostEvent(37, 10, 0, nullptr, 0.0f);
    EXPECT_EQ(ambient->GetVolume(), 1024);

    mDirector.PostEvent(47, 0, 0, nullptr, 0.0f);   // ambience paused by count
    EXPECT_EQ(ambient->GetState(), AmbientScorePlayer::kPaused);
    mDirector.PostEvent(48, 0, 0, nullptr, 0.0f);
    EXPECT_EQ(ambient->GetState(), AmbientScorePlayer::kPlaying);

    mDirector.PostEvent(36, 3, 0, nullptr, 0.0f);   // loading: the emitters stop
    EXPECT_EQ(ambient->GetState(), AmbientScorePlayer::kStopped);
    EXPECT_EQ(ambient->CountActive(), 0u);

    // The ambience pause comes before the mode change, so the player must take note of it as it
    // starts.
    mDirector.PostEvent(47, 0, 0, nullptr, 0.0f);   // mode 1 under an ambience pause starts paused
    mDirector.PostEvent(36, 1, 0, nullptr, 0.0f);
    EXPECT_EQ(ambient->GetState(), AmbientScorePlayer::kPaused);
    // Takes back the pause of event 47, so that the stop checked next is due to event 20 alone.
    mDirector.PostEvent(48, 0, 0, nullptr, 0.0f);
    mDirector.PostEvent(20, 0, 0, nullptr, 0.0f);
    EXPECT_EQ(ambient->GetState(), AmbientScorePlayer::kStopped);

    mWorld.score = -1;   // no lot: nothing is loaded
    // Passing through mode 3 makes the next event a real entry into mode 1, where the lot's score
    // would be loaded.
    mDirector.PostEvent(36, 3, 0, nullptr, 0.0f);
    mDirector.PostEvent(36, 1, 0, nullptr, 0.0f);
    EXPECT_EQ(ambient->GetState(), AmbientScorePlayer::kStopped);
}

TEST_F(AmbientScorePlayerTest, TheCreateACharacterStagesScorePlaysByNameAndHearsAtItsListener)
{
    ScoreRecord score;
    score.emitters = {Everywhere(10, {0x51})};
    // Entered before the stage starts, because the stage looks its score up by this name and must
    // find it already loaded.
    Enter(score, EResourceNameToId("scoreCAK"));
    CakLightRigDefault stage;
    // The maker has to be in place when Start asks for a score. It is global, so it is taken out
    // again right after and other stages stay unaffected.
    CakMode::SetScoreMaker(&MakeCakScoreSound);
    stage.Start();
    CakMode::SetScoreMaker(nullptr);
    // The stage hands out a general score type; the cast gives null if there is no score or if
    // another maker built it.
    const auto* sound = dynamic_cast<const CakScoreSound*>(stage.GetScore());
    ASSERT_NE(sound, nullptr);
    const AmbientScorePlayer& played = sound->GetPlayer();
    EXPECT_EQ(played.GetScoreId(), EResourceNameToId("scoreCAK"));
    EXPECT_EQ(played.GetState(), AmbientScorePlayer::kPlaying);
    ASSERT_EQ(played.GetListeners().size(), 1u);
    // Nothing is fetched again after this: played refers to the stage's live player, so the
    // listener must have moved in place.
    stage.OnChangeFocus(CakEventChangeFocus(0, 67));   // the roommate arrangement
    EXPECT_FLOAT_EQ(played.GetListeners()[0].position.x, -4.11f);
    EXPECT_FLOAT_EQ(played.GetListeners()[0].position.y, -5.77f);
    EXPECT_FLOAT_EQ(played.GetListeners()[0].facing.y, 1.0f);
}

}   // namespace ambientscoreplayer_test
