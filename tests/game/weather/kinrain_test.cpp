// The rain shower: its emitters made from the disc's descriptions (and looked for again while missing), its
// strength over the shower's time and its end, the carrying mode, the splash area ahead of the view and the
// rain's particle system by the room under the view.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../../support/resource_test_support.h"
#include "base/e_endian.h"
#include "effects/e_particlesystem.h"
#include "effects/e_rparticle.h"
#include "graphics/e_camera.h"
#include "kin/kincarry.h"
#include "lot/lotlevel.h"
#include "resource/e_resourceloader.h"
#include "resource/e_resourcesets.h"
#include "scene/e_iemitterinstance.h"
#include "simulator/core/newarray2d.h"
#include "simulator/navigation/roommanager.h"
#include "weather/kinrain.h"

namespace kinrain_test {

using streamtest::BE;
using streamtest::Bytes;

// Drives KinRain through whole showers against a lot, a room grid, a camera and an in-memory disc
// that the fixture builds. Disc() packs particle descriptions into an archive and starts the
// loader, a KinRain makes its emitters from them, and Update() moves the shower on while the tests
// read back emitter fields, carry switch calls and reports of missing resources. The shower takes
// its lot, rooms and view from shared state and not from arguments, so the fixture sets these up
// first and a test changes them between updates to steer it. Disc() has to run before a KinRain is
// made, because the constructor already asks for both descriptions.
constexpr f32 kOriginX = 10.0f, kOriginY = 20.0f;
// With the origin, the lot covers x from 10 to 40 and y from 20 to 44. Unequal sides and an origin
// off zero make swapped axes or a forgotten offset show in the expected numbers.
constexpr s32 kLotWidth = 30, kLotHeight = 24;

// A particle description: the identity matrix, a rate and a count, of the given shape.
Bytes Description(f32 rate, f32 count, u32 shape)
{
    // Zero-filled, so a field not written below reads 0.
    Bytes record(RParticle::kRecordSize, 0);
    // A step of 20 bytes is one row of four floats plus one float, which lands on offsets 0, 20,
    // 40 and 60, the diagonal of a 4 x 4 matrix.
    for (u32 i = 0; i < 4; ++i)
        EBE::WriteF32(record.data() + 20 * i, 1.0f);
    EBE::WriteF32(record.data() + 200, rate);
    EBE::WriteF32(record.data() + 252, count);
    EBE::Write32(record.data() + 256, shape);
    EBE::WriteF32(record.data() + 156, 1.0f);   // life
    BE out;
    out.u32v(14).text("PART", false).u32v(0xFFFFFFFFu).u32v(0).u32v(u32(record.size()));
    return out.raw(record).bytes;
}

// The values the carry switch was called with, in call order, so a test can check both the order
// and that no call is repeated. It lives outside the fixture because the hook is a plain function;
// SetUp empties it for the next test.
std::vector<s32> gCarry;
void RecordCarry(s32 value) { gCarry.push_back(value); }
std::vector<std::pair<std::string, u32>> gMissing;

// A KinRain local to a test body is destroyed before TearDown runs, so the lot, the rooms, the
// particle systems and the carry hook are all still in place for its destructor.
class KinRainTest : public restest::LoaderFixture {
protected:
    void SetUp() override
    {
        ASSERT_EQ(EParticleSystem::InitSystems(), 0);
        gCarry.clear();
        gMissing.clear();
        // Installed before a test can make a KinRain, whose constructor already calls the switch
        // with 1.
        KinCarry::SetAutoCarrySwitch(&RecordCarry);
        RParticle::InstallReader();
        EResourceLoader::sMissingResource = [](const char* set, u32 id) { gMissing.push_back({set, id}); };
        // calloc hands out zeroed storage. The pair is set before the RoomManager is made and
        // dropped only after it is destroyed, so both ends of its life see the same functions.
        NewArray2D::SetStorageFunctions([](u32 size) { return std::calloc(size, 1); }, [](void* p) { std::free(p); });
        rooms = std::make_unique<RoomManager>(kLotWidth, kLotHeight);
        gRoomManager = rooms.get();
        // The y origin goes first here, whereas SplashCentre takes the x origin first.
        lot = std::make_unique<LotLevel>(kOriginY, kOriginX, 8, nullptr, 0, 0, 0, 0);
        LookFrom(25.0f, 31.0f, 1.0f, 0.0f);
    }
    void TearDown() override
    {
        // The current view points at the fixture's own camera member, so it is cleared before that
        // object goes away.
        EViewCamera::SetCurrentView(nullptr);
        ECamera::SetCurrent(nullptr);
        lot.reset();
        // Cleared first, so that the global never points at a destroyed manager.
        gRoomManager = nullptr;
        rooms.reset();
        NewArray2D::SetStorageFunctions(nullptr, nullptr);
        EResourceLoader::sMissingResource = nullptr;
        KinCarry::SetAutoCarrySwitch(nullptr);
        // A test that stops before Disc() leaves the set uninitialised, hence the check.
        if (gEmitterSet.IsInitialised()) {
            gEmitterSet.PurgeAll();
            gEmitterSet.Shutdown();
        }
        EParticleSystem::ShutdownSystems();
    }
    // The disc's emitters set with the descriptions given (an id of 0 leaves that one out).
    void Disc(bool rain, bool splash)
    {
        disctest::Archive emitters;
        if (splash)
            emitters.Add(KinRain::kSplashEmitter, Description(40.0f, 80.0f, 4));
        if (rain)
            emitters.Add(KinRain::kRainEmitter, Description(30.0f, 60.0f, 0));
        disc.Put("DATA/EMITTERS.ARC", emitters.bytes);
        // The set name must equal the one given to gEmitterSet.Init below. With both flags false
        // the archive is empty but the set is still there, so a lookup fails for its id alone.
        disc.Put("DATA/INDEX.IND", disctest::IndexFile({{"emitters", emitters.Table()}}));
        StartLoader();
        gEmitterSet.Init("emitters");
    }
    // A view at (x, y, 5) looking along (dx, dy) in the ground plane, made current.
    void LookFrom(f32 x, f32 y, f32 dx, f32 dy)
    {
        // Eye and target share the height 5, so the view is level, and z is up.
        camera.SetLookAt(EVector3{x, y, 5.0f}, EVector3{x + dx, y + dy, 5.0f}, EVector3{0.0f, 0.0f, 1.0f});
        EViewCamera::SetCurrentView(&camera);
    }
    static ELocalEmitter* Emitter(EIEmitterInstance* instance) { return instance ? instance->GetEmitter() : nullptr; }

    std::unique_ptr<RoomManager> rooms;
    std::unique_ptr<LotLevel>    lot;
    EViewCamera                  camera;
};

// Fades of 6 and 8 around a hold of 4 make a shower of 18. The end comes only after that: at 18
// the strength is 0 and the emitters are not yet told to stop, at 18.5 they are, and their
// instances remain.
TEST_F(KinRainTest, TheStrengthRisesHoldsAndFallsAndTheShowerEndsWithoutGoing)
{
    Disc(true, true);
    KinRain rain(2, 6.0f, 4.0f, 8.0f);
    ASSERT_NE(rain.GetRainInstance(), nullptr);
    // A step of no length makes the splash instance, which the constructor leaves null, without
    // using up any of the shower's time.
    rain.Update(0.0f);
    ASSERT_NE(rain.GetSplashInstance(), nullptr);
    struct Step {
        f32 to;
        f32 rate, count;
    };
    // Full strength is 500 and 1000. At 3 the strength is 3 / 6 = 0.5, giving 250 and 500; at 8 it
    // is held at 1; at 12 it is 1 - 2 / 8 = 0.75, giving 375 and 750; at 16 it is 1 - 6 / 8 =
    // 0.25; at 18 it reaches 0.
    const Step steps[] = {{3.0f, 250.0f, 500.0f}, {8.0f, 500.0f, 1000.0f}, {12.0f, 375.0f, 750.0f},
                          {16.0f, 125.0f, 250.0f}, {18.0f, 0.0f, 0.0f}};
    for (const Step& s : steps) {
        // Update takes a step and not a time, so the target is turned into the distance from the
        // time already reached.
        rain.Update(s.to - rain.GetElapsed());
        for (EIEmitterInstance* instance : {rain.GetRainInstance(), rain.GetSplashInstance()}) {
            ELocalEmitter* e = Emitter(instance);
            ASSERT_NE(e, nullptr);
            EXPECT_NEAR(e->emitRate, s.rate, 1e-3f) << "t = " << s.to;
            EXPECT_NEAR(e->maxParticles, s.count, 1e-3f) << "t = " << s.to;
            EXPECT_EQ(e->flags & KinRain::kStopSpawning, 0u) << "t = " << s.to;
        }
    }
    // This 1 came from the constructor; the updates during the shower add no further call.
    EXPECT_EQ(gCarry, std::vector<s32>{1});
    rain.Update(0.5f);
    EXPECT_TRUE(rain.HasEnded());
    for (EIEmitterInstance* instance : {rain.GetRainInstance(), rain.GetSplashInstance()})
        EXPECT_NE(Emitter(instance)->flags & KinRain::kStopSpawning, 0u) << "both stop spawning";
    EXPECT_EQ(gCarry, (std::vector<s32>{1, 0}));
    rain.Update(1.0f);
    EXPECT_EQ(gCarry, (std::vector<s32>{1, 0})) << "the end comes once";

    // A fade of length 0 must not spoil the result by a division. Below zero, and not zero itself,
    // stands for a shower that is over: 4.5 lies past the hold of 4.
    EXPECT_EQ(KinRain::Strength(3.0f, 0.0f, 4.0f, 0.0f), 1.0f) << "no fade-in";
    EXPECT_LT(KinRain::Strength(4.5f, 0.0f, 4.0f, 0.0f), 0.0f) << "no fade-out: over after the hold";
}

TEST_F(KinRainTest, TheEmittersJoinTheirSystemsTurnedAndNamedAndTheCarryModeFollowsTheShower)
{
    Disc(true, true);
    auto rain = std::make_unique<KinRain>(1, 10.0f, 20.0f, 10.0f);
    EXPECT_EQ(gCarry, std::vector<s32>{1});
    EXPECT_EQ(rain->GetKind(), 1);
    EXPECT_EQ(rain->GetFadeIn(), 10.0f);
    EXPECT_EQ(rain->GetHold(), 20.0f);
    EXPECT_EQ(rain->GetFadeOut(), 10.0f);
    ELocalEmitter* falling = Emitter(rain->GetRainInstance());
    ASSERT_NE(falling, nullptr) << "made at construction";
    EXPECT_EQ(rain->GetSplashInstance(), nullptr) << "the splashes wait for the first update";
    EXPECT_STREQ(falling->name, "rain");
    EXPECT_EQ(falling->system, weatherpsys);
    EXPECT_EQ(rain->GetSystemFlag(), KinRain::kInWeather);
    EXPECT_EQ(rain->GetRainInstance()->level, nullptr) << "not in the level";
    EXPECT_NE(falling->flags & KinRain::kAlwaysUpdate, 0u);
    // Read by rows, x stays, y is carried to z and z to -y. Elements 12 to 14 are the translation,
    // which stays 0 here.
    const f32 turned[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1};
    for (u32 i = 0; i < 16; ++i)
        EXPECT_NEAR(falling->matrix[i], turned[i], 1e-6f) << "a quarter turn about x, element " << i;
    EXPECT_EQ(rain->GetFullValues()[0], 500.0f);
    EXPECT_EQ(rain->GetFullValues()[1], 1000.0f);

    rain->Update(1.0f);
    ELocalEmitter* splash = Emitter(rain->GetSplashInstance());
    ASSERT_NE(splash, nullptr);
    EXPECT_STREQ(splash->name, "rainsplash");
    EXPECT_EQ(splash->system, weatherpsys);
    // Below 12 the multiples of 5 are 0, 5 and 10, the diagonal of the turning part.
    for (u32 i = 0; i < 12; ++i)   // the spawn area moves its translation
        EXPECT_EQ(splash->matrix[i], i % 5 == 0 ? 1.0f : 0.0f) << "identity, element " << i;
    EXPECT_EQ(splash->matrix[15], 1.0f);
    // These are the numbers Disc() wrote for the splash. They are kept apart from the live
    // emitRate and maxParticles, which the strength test sees follow the rain's 500 and 1000.
    EXPECT_EQ(rain->GetSplashValues()[0], 40.0f) << "its own parameters, as read";
    EXPECT_EQ(rain->GetSplashValues()[1], 80.0f);
    EXPECT_EQ(splash->emitDuration, -1.0f);
    EXPECT_EQ(rain->GetElapsed(), 1.0f);

    // Only 1 of the shower's 40 has passed, so the closing 0 comes from the destructor and not
    // from the shower's end.
    rain.reset();
    EXPECT_EQ(gCarry, (std::vector<s32>{1, 0}));
}

// Pins the order of the checks in Update: missing emitters are looked for first, then a missing
// view or lot stops the clock. Elapsed time shows which updates counted.
TEST_F(KinRainTest, MissingDescriptionsAreLookedForAgainAndNothingHappensWithoutALotOrAView)
{
    Disc(false, false);
    KinRain rain(2, 6.0f, 4.0f, 8.0f);
    EXPECT_EQ(rain.GetRainInstance(), nullptr);
    EXPECT_EQ(gMissing.size(), 2u) << "both asked for with a blocking request";
    rain.Update(1.0f);
    EXPECT_EQ(rain.GetSplashInstance(), nullptr);
    EXPECT_EQ(rain.GetElapsed(), 0.0f) << "without the rain nothing runs";

    // The descriptions come (resident now): the next update makes both.
    for (const auto& [id, shape] : {std::pair<u32, u32>{KinRain::kRainEmitter, 0}, {KinRain::kSplashEmitter, 4}}) {
        // Rate and count are arbitrary here, as the test looks only at whether the instances get
        // made.
        const Bytes bytes = Description(1.0f, 2.0f, shape);
        streamtest::ByteStream stream(bytes);
        EResource* made = gEmitterSet.Create(&stream, 0, id);
        ASSERT_NE(made, nullptr);
        gEmitterSet.AddResource(made, id);
    }
    // With the view gone, this update shows that making the emitters does not depend on having
    // one.
    EViewCamera::SetCurrentView(nullptr);
    rain.Update(1.0f);
    EXPECT_NE(rain.GetRainInstance(), nullptr);
    EXPECT_NE(rain.GetSplashInstance(), nullptr);
    EXPECT_EQ(rain.GetElapsed(), 0.0f) << "no view: no time passes";

    LookFrom(25.0f, 31.0f, 1.0f, 0.0f);
    // The view is back, so the lot is now the only thing missing.
    lot.reset();
    rain.Update(1.0f);
    EXPECT_EQ(rain.GetElapsed(), 0.0f) << "no lot: nothing";
    lot = std::make_unique<LotLevel>(kOriginY, kOriginX, 8, nullptr, 0, 0, 0, 0);
    rain.Update(1.0f);
    EXPECT_EQ(rain.GetElapsed(), 1.0f);
}

// The centre is the eye plus 20 along the normalised direction, then held inside the lot. In these
// cases x stays within 20.5 to 28.5 and y within 30.5 to 32.5, which keeps the 20 x 20 area off
// the lot's edges. For example, from (25, 31) along +x the point is (45, 31), and 45 is pulled
// back to 28.5. A zero direction must skip the normalising and add nothing.
TEST_F(KinRainTest, TheSplashesFallAheadOfTheViewInsideTheLot)
{
    struct Case {
        f32 eye[2], forward[2];
        f32 centre[2];
    };
    const Case cases[] = {
        {{25.0f, 31.0f}, {1.0f, 0.0f}, {28.5f, 31.0f}},    // ahead runs past the far edge
        {{12.0f, 21.0f}, {0.0f, -1.0f}, {20.5f, 30.5f}},   // behind the near edges
        {{22.0f, 30.0f}, {0.0f, 0.0f}, {22.0f, 30.5f}},    // no direction: the view's own place
        {{15.0f, 25.0f}, {3.0f, 4.0f}, {27.0f, 32.5f}},    // normalised first: 12 and 16 ahead
    };
    for (const Case& c : cases) {
        f32 centre[2];
        KinRain::SplashCentre(c.eye, c.forward, kOriginX, kOriginY, kLotWidth, kLotHeight, centre);
        EXPECT_NEAR(centre[0], c.centre[0], 1e-4f) << c.eye[0] << ", " << c.eye[1];
        EXPECT_NEAR(centre[1], c.centre[1], 1e-4f) << c.eye[0] << ", " << c.eye[1];
    }

    // Through the emitter: its spawn hook centres it from the current view, its shape hook spreads the
    // splashes over the 20 x 20 area.
    Disc(true, true);
    KinRain rain(2, 6.0f, 4.0f, 8.0f);
    rain.Update(0.5f);
    ELocalEmitter* splash = Emitter(rain.GetSplashInstance());
    ASSERT_NE(splash, nullptr);
    ASSERT_NE(splash->onBeforeSpawn, nullptr);
    // The view moves after the update, so the hook has to work from the view at spawn time. The
    // numbers are those of the second case above: (12, 1) is pulled to (20.5, 30.5).
    LookFrom(12.0f, 21.0f, 0.0f, -1.0f);
    splash->onBeforeSpawn(splash->spawnWord);
    EXPECT_NEAR(splash->matrix[12], 20.5f, 1e-4f);
    EXPECT_NEAR(splash->matrix[13], 30.5f, 1e-4f);
    EXPECT_NEAR(splash->matrix[14], 0.06f, 1e-6f);
    ASSERT_NE(splash->onShape, nullptr);
    for (int i = 0; i < 50; ++i) {
        // The 9s make it show if z or the direction is left unwritten. x and y are offsets from
        // the centre, from -10 up to but not including 10.
        f32 position[4] = {9.0f, 9.0f, 9.0f, 9.0f}, direction[4] = {9.0f, 9.0f, 9.0f, 9.0f};
        splash->onShape(splash, position, direction);
        EXPECT_GE(position[0], -10.0f);
        EXPECT_LT(position[0], 10.0f);
        EXPECT_GE(position[1], -10.0f);
        EXPECT_LT(position[1], 10.0f);
        EXPECT_EQ(position[2], 0.0f);
        EXPECT_EQ(direction[0], 0.0f);
        EXPECT_EQ(direction[1], 0.0f);
        EXPECT_EQ(direction[2], 0.0f);
        EXPECT_EQ(direction[3], 1.0f);
    }
    // The particle system's own step places the splashes around the centre.
    EParticleSystem::UpdateEmitter(splash, 0.1f);
    // After 0.5 of a fade-in of 6 the strength is about 0.083 and the rate about 41.7, so a step
    // of 0.1 comes to roughly four splashes.
    ASSERT_GT(splash->GetParticleCount(), 0);
    for (LLNode* n = splash->particles->GetHead(); n; n = n->next) {
        // The cast relies on the list node lying at the very start of EParticle.
        const EParticle* p = reinterpret_cast<const EParticle*>(n);
        EXPECT_LE(std::fabs(p->position[0] - 20.5f), 10.0f);
        EXPECT_LE(std::fabs(p->position[1] - 30.5f), 10.0f);
    }
}

// The view's place minus the lot's origin, rounded to a tile, gives the room: a numbered room
// keeps the rain in weatherpsys, room 0 moves it to globalpsys.
TEST_F(KinRainTest, TheRoomUnderTheViewPicksTheRainsSystem)
{
    Disc(true, true);
    KinRain rain(2, 6.0f, 4.0f, 8.0f);
    rooms->SetRoomId(TileLocation(15, 10, 1), 3);   // a room; the tiles around it are room 0
    ASSERT_EQ(rooms->GetRoomId(TileLocation(15, 10, 1)), 3);
    struct Step {
        f32 x, y;           // the view, in the level
        // The address of the global pointer, read only when the step is compared.
        EParticleSystem** system;
        u32 flag;
    };
    // The order matters, because a step that changes nothing is expected to show the system of the
    // step before it. The fourth step, at x 0.2, keeps weatherpsys from the third, while the
    // fifth, well inside room 0, does switch. The second step rounds (5.4, 9.6) to tile (5, 10).
    const Step steps[] = {
        {kOriginX + 15.0f, kOriginY + 10.0f, &weatherpsys, KinRain::kInWeather},   // over the room
        {kOriginX + 5.4f, kOriginY + 9.6f, &globalpsys, KinRain::kInGlobal},       // over room 0 (5, 10)
        {kOriginX + 14.5f, kOriginY + 9.5f, &weatherpsys, KinRain::kInWeather},     // halves up: (15, 10)
        {kOriginX + 0.2f, kOriginY + 5.0f, &weatherpsys, KinRain::kInWeather},      // x rounds to 0: nothing
        {kOriginX + 5.0f, kOriginY + 5.0f, &globalpsys, KinRain::kInGlobal},
        {kOriginX + 15.0f, kOriginY + f32(kLotHeight - 1), &globalpsys, KinRain::kInGlobal},   // border row
    };
    for (const Step& s : steps) {
        LookFrom(s.x, s.y, 1.0f, 0.0f);
        // Six steps of 0.1 stay early in the fade-in, so the shower's end plays no part here.
        rain.Update(0.1f);
        ASSERT_NE(Emitter(rain.GetRainInstance()), nullptr);
        EXPECT_EQ(Emitter(rain.GetRainInstance())->system, *s.system) << s.x << ", " << s.y;
        EXPECT_EQ(rain.GetSystemFlag(), s.flag) << s.x << ", " << s.y;
        EXPECT_EQ(Emitter(rain.GetSplashInstance())->system, weatherpsys) << "the splashes stay";
    }
}

} // namespace kinrain_test
