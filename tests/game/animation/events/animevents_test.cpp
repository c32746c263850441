// The events of a person's animations: the time window forwards and backwards (the same rule the object
// models' events use), value events queued for the animate primitive and taken first in, first out through
// the controller's own frame, footsteps named from the surface under the person and the shoes worn, rumble
// records on the watching player's controller, and the loads an animation's events ask for before it plays.
#include "events_fixture.h"

#include <cstring>
#include <utility>

#include "../../../support/quickdata_builders.h"
#include "../../../support/resource_set_drain.h"
#include "../../../support/resource_test_support.h"
#include "effects/e_reffectsattachment.h"
#include "resource/e_resourceloader.h"
#include "characters/animeventwindow.h"
#include "data/e_quickdata.h"
#include "input/e_controllermanager.h"
#include "lot/arrayhooks.h"
#include "registry/settingsblock.h"
#include "simulator/navigation/roommanager.h"

namespace animevents_test {

using namespace animationtest;

// The single animation id that most tests here read their own event list under; a record passed to
// the dispatcher is an array holding this id.
constexpr u32 kWindowAnim = 0xA0E1;

// The events: a footstep, a sound, two values; 60 frames at 60 a second: 1000 ms.
const std::vector<Marker> kEvents = {{50, 1, "1"}, {300, 5, "snd"}, {420, 6, "12"}, {800, 6, "150"}};

// Base for the event, footstep, rumble and prepare tests: it adds the sound names they expect and
// a way to drain the value queue.
class AnimEventsTest : public AnimationTest {
protected:
    void SetUp() override
    {
        AnimationTest::SetUp();
        // Each name a test below expects from Sounds() is in this list. Names used only to test
        // loading or name building, such as "whoosh" or the heel footsteps, are not.
        knownSounds = {"snd", "early", "late", "footstep_wood_bare_step", "footstep_tile_shoe_scuff",
                       "footstep_trash_shoe_step", "footstep_carpet_shoe_step", "footstep_wood_shoe_step"};
    }
    // Empties the controller's value queue and returns what was in it, oldest first, so a second
    // call without new events gives an empty list.
    std::vector<u32> Values(KinAnimController* c)
    {
        std::vector<u32> values;
        // The loop ends at the first failed pop, and v is not pushed for that one.
        for (u32 v = 0; c->PopEventValue(&v);)
            values.push_back(v);
        return values;
    }
};

// Each case runs one window over the same four events and compares both outputs, so an event that
// fires wrongly shows up as well as one that is missed.
TEST_F(AnimEventsTest, AWindowFiresTheEventsInsideItForwardsAndBackwards)
{
    // Forwards, an event fires when from <= t < from + count, and a count of -1 means no upper
    // end. Backwards, from is measured back from the duration: from 100, count 300 in 1000 ms
    // gives 600 < t <= 900, which holds the value at 800 but not the one at 420. The footstep at
    // 50 is expected to add no sound here, even in the window 0 to 150.
    const struct {
        s32                      from, count;
        bool                     backwards;
        std::vector<std::string> sounds;
        std::vector<u32>         values;
    } cases[] = {
        {100, 200, false, {"snd"}, {}},          // the sound at 300 is taken at 150
        {400, -1, false, {}, {12, 150}},         // to the end, in table order
        {100, 300, true, {}, {150}},             // 600 < t <= 900
        {500, 200, true, {}, {12}},              // 300 < t <= 500
        {0, 150, false, {}, {}},                 // the sound's 150 is the window's end
        {150, 1, false, {"snd"}, {}},
    };
    KinAnimController* c = Controlled();
    ASSERT_NE(c, nullptr);
    const ERAnim* anim = Read(kWindowAnim, 60, kEvents);
    ASSERT_NE(anim, nullptr);
    // The backwards cases are worked out from this length, so they only mean what their comments
    // say if it is exactly 1000.
    ASSERT_EQ(anim->duration, 1000u);
    const u32 record[1] = {kWindowAnim};
    for (const auto& k : cases) {
        // Sounds pile up in the double from one dispatch to the next, so each case has to start
        // from an empty list.
        sound->queuedSounds.clear();
        c->eventValues.clear();
        AnimEvents::DispatchEventWindow(*c, record, k.from, k.count, k.backwards, 0);
        EXPECT_EQ(Sounds(), k.sounds) << k.from << " " << k.count << " " << k.backwards;
        EXPECT_EQ(Values(c), k.values) << k.from << " " << k.count << " " << k.backwards;
    }
}

// Covers the two ends of the range: a sound whose lead would take it below zero, and a backwards
// window that begins at the animation's last millisecond.
TEST_F(AnimEventsTest, TheSoundLeadStopsAtZeroAndABackwardsRunStartsAtTheEnd)
{
    KinAnimController* c = Controlled();
    ASSERT_NE(c, nullptr);
    Read(kWindowAnim, 60, {{100, 5, "early"}, {400, 5, "late"}, {900, 6, "9"}});
    const u32 record[1] = {kWindowAnim};
    AnimEvents::DispatchEventWindow(*c, record, 0, 1, false, 0);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"early"}) << "100 - 150 is taken as 0";
    sound->queuedSounds.clear();
    // The window is 200 <= t < 300 and the sound at 400 is due at 400 - 150 = 250. Without the
    // lead it would be missed.
    AnimEvents::DispatchEventWindow(*c, record, 200, 100, false, 0);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"late"}) << "400 fires at 250";
    EXPECT_EQ(sound->queuedSounds[0].owner, 1) << "for the person's object";
    // With from 0 the window is 800 < t <= 1000, so only the value at 900 falls in it.
    AnimEvents::DispatchEventWindow(*c, record, 0, 200, true, 0);
    EXPECT_EQ(Values(c), std::vector<u32>{9}) << "900 is in the first 200 of a backwards run";
}

TEST_F(AnimEventsTest, AnAnimationThatIsNotResidentFiresNothing)
{
    KinAnimController* c = Controlled();
    ASSERT_NE(c, nullptr);
    // No test step reads an animation under this id, so the lookup has nothing to find. The
    // open-ended count of -1 would fire the events of any animation that was found, which makes
    // the empty queues meaningful.
    const u32 record[1] = {0xDEAD};
    AnimEvents::DispatchEventWindow(*c, record, 0, -1, false, 0);
    AnimEvents::DispatchEventWindow(*c, nullptr, 0, -1, false, 0);
    EXPECT_TRUE(sound->queuedSounds.empty());
    EXPECT_TRUE(c->eventValues.empty());
}

TEST_F(AnimEventsTest, TheControllersFrameQueuesTheValuesAndPopEventValueTakesThemFirstInFirstOut)
{
    KinAnimController* c = Controlled();
    ASSERT_NE(c, nullptr);
    Read(kWindowAnim, 60, kEvents);
    // Static storage keeps the record valid past the end of the test body, while the fixture is
    // still tearing down.
    static const u32 record[1] = {kWindowAnim};
    c->SetMainAnim(record);
    // 59 frames of 1/60 s come to 983 ms: past the last event at 800, but short of the end at
    // 1000, so nothing here depends on what happens when the animation finishes.
    for (u32 frame = 0; frame < 59; ++frame)   // 983 ms of the animation
        c->Update();
    // The pops go through the base class, so the override is reached by way of the interface and
    // not by the concrete type.
    KinAnimControllerBase* base = c;
    u32 value = 0;
    // The event at 420 carries 12 and the one at 800 carries 150, so 12 was queued first and must
    // come out first.
    ASSERT_TRUE(base->PopEventValue(&value));
    EXPECT_EQ(value, 12u);
    ASSERT_TRUE(base->PopEventValue(&value));
    EXPECT_EQ(value, 150u);
    EXPECT_FALSE(base->PopEventValue(&value));
    EXPECT_EQ(value, 150u) << "nothing written when none is queued";
    EXPECT_EQ(Sounds(), std::vector<std::string>{"snd"});
}

// The animate primitive reads the values the controller's own frames queue from the animation's events: a
// node expecting two values stores 0 and then 1 as their events pass, and ends true once the animation ends.
TEST_F(AnimEventsTest, TheAnimatePrimitiveStoresTheValuesOfItsAnimationsEventsInTurn)
{
    KinAnimController* c = Controlled();
    ASSERT_NE(c, nullptr);
    // The cast is unchecked and relies on the fixture having given this person a KinDouble.
    static_cast<KinDouble*>(persons[0]->GetKin())->ready = true;
    Read(kWalk, 60, {{200, 6, "0"}, {300, 5, "snd"}, {600, 6, "1"}}, 1);   // holds at its end
    Frame frame(1, 0);
    const Node node{.index = 1, .events = 2};
    // The first call only starts the animation and yields. Results are collected from the loop
    // below.
    ASSERT_EQ(Animate(persons[0], node, frame.get()), animate::kYield) << "started";
    std::vector<std::pair<s64, s16>> given;
    std::vector<u32> frames;   // the frame of the animation (1/60 s each) at which each came
    // 90 frames are half as long again as the 60-frame animation, which bounds the loop if a
    // result never comes. It stops early once two values and the end have been seen.
    for (u32 f = 1; f <= 90 && given.size() < 3; ++f) {
        // The order matters: the frame number moves on, the controller's update queues the values
        // of events just passed, and then the primitive looks for them.
        animtest::SetFrame(100 + f);
        c->Update();
        const s64 result = Animate(persons[0], node, frame.get());
        if (result != animate::kYield) {
            // Argument 0 is where the primitive stores the value, so it is read together with the
            // result that announced it.
            given.emplace_back(result, frame->GetArguments()[0]);
            frames.push_back(f);
        }
    }
    // A stored value is reported as kFalse and the end as kTrue. At the end argument 0 still reads
    // 1, the last value stored.
    const std::vector<std::pair<s64, s16>> expected = {{animate::kFalse, 0}, {animate::kFalse, 1}, {animate::kTrue, 1}};
    ASSERT_EQ(given, expected);
    // As their events pass, not made up at the end as for an animation without value events.
    EXPECT_TRUE(frames[0] >= 12 && frames[0] <= 14) << frames[0] << ": 200 ms";
    // 600 ms at 1/60 s a frame is frame 36; two further frames are allowed for the steps between
    // the event and the primitive's answer.
    EXPECT_TRUE(frames[1] >= 36 && frames[1] <= 38) << frames[1] << ": 600 ms";
    // 1000 ms is frame 60, so kTrue before that would mean the primitive did not wait for the
    // animation to finish.
    EXPECT_GE(frames[2], 60u) << "the end";
    EXPECT_EQ(Sounds(), std::vector<std::string>{"snd"}) << "the other events fire as well";
    EXPECT_TRUE(c->eventValues.empty());
}

TEST_F(AnimEventsTest, AValueTextIsReadAsADecimalNumberUpToItsTerminator)
{
    KinAnimController* c = Controlled();
    ASSERT_NE(c, nullptr);
    // The handler is called directly, with no time window involved. Reading stops at the first
    // character that is not a digit, so "7x" gives 7, and "-1" wraps to 0xFFFFFFFF because the
    // queue holds unsigned values.
    for (const char* text : {"250", "7x", "", "-1"})
        AnimEvents::HandleAnimEvent(*c, AnimEvents::kValue, text);
    EXPECT_EQ(Values(c), (std::vector<u32>{250, 7, 0, 0xFFFFFFFFu}));
}

// An object that counts the wake-ups its tree interface gets.
class WokenObject : public RecordingObject {
public:
    using RecordingObject::RecordingObject;
    // Counts the call and does not pass it on to the base class, so a wake-up has no other effect
    // in the test.
    void WakeInModule() override { ++woken; }
    u32 woken = 0;
};

// The same event is sent in three states: no action, an action that is queued, and an action that
// is running. Only the last may reach the target.
TEST_F(AnimEventsTest, ATargetEventWakesTheTargetOfTheRunningActionAndIsSkippedWithoutOne)
{
    KinAnimController* c = Controlled();
    ASSERT_NE(c, nullptr);
    WokenObject* sofa = new WokenObject(AddType({.typeId = 0x5050}), &module);
    ASSERT_EQ(module.AddObject(sofa, 30, 1), 30);
    AnimEvents::HandleAnimEvent(*c, AnimEvents::kSignalTarget, "");
    EXPECT_EQ(sofa->woken, 0u) << "no action: skipped";
    Action action;
    action.actor = persons[0];
    action.target = sofa;
    action.iconObject = sofa;
    action.priority = 70;
    action.uniqueId = 31;
    // Pushing only queues the action. The running flag set further down is what makes its target
    // count for the event.
    ASSERT_TRUE(persons[0]->PushAction(action));
    AnimEvents::HandleAnimEvent(*c, AnimEvents::kSignalTarget, "");
    EXPECT_EQ(sofa->woken, 0u) << "queued, not running: skipped";
    persons[0]->SetRunningFlag(1);
    AnimEvents::HandleAnimEvent(*c, AnimEvents::kSignalTarget, "");
    EXPECT_EQ(sofa->woken, 1u);
    persons[0]->SetRunningFlag(0);
}

// ---- Footsteps --------------------------------------------------------------------------------------------

// Floor patterns 0..3 of categories 0, 10, 2 and 11; the table has four entries.
const u32 kCategories[] = {0, 10, 2, 11};
// Only the floor set has entries, and its count of four is what puts pattern 9 outside the table.
u32  FloorCount(BuildSet set) { return set == BuildSet::kFloor ? 4u : 0u; }
// Writes to the entry only on success; a wrong set or an index of 4 or more leaves it as it was.
bool FloorEntry(BuildSet set, u32 index, BuildSetEntry* out)
{
    if (set != BuildSet::kFloor || index >= 4)
        return false;
    out->found = true;
    out->category = kCategories[index];
    return true;
}

// Runs the whole path from a footstep event to a sound name, using a real room manager with a
// small floor table behind it.
TEST_F(AnimEventsTest, AFootstepIsNamedFromTheSurfaceTheShoesAndTheStep)
{
    InstallArrayAllocator();
    // The global manager is swapped for the length of this test and put back at the end.
    RoomManager* saved = gRoomManager;
    CreateRoomManager();
    RoomManager::SetHooks({&FloorCount, &FloorEntry});
    KinAnimController* c = Controlled();
    ASSERT_NE(c, nullptr);
    c->positionX = 40.0f;   // tile (2, 2)
    c->positionY = 40.0f;
    const TileLocation tile(2, 2, 1);
    // Ids 20 and 21 are the ones the objectOnTile column refers to; 0 there means no object on the
    // tile.
    RecordingObject* trash = PlaceGeneric(20, 0x7F907075);
    RecordingObject* plank = PlaceGeneric(21, 0x51696045);
    ASSERT_NE(trash, nullptr);
    ASSERT_NE(plank, nullptr);
    // The surface comes from the object on the tile if it has one of its own, otherwise from the
    // floor. Pattern 3, for example, has category 11, which maps to surface 7, carpet; with object
    // 20 on the tile the name says trash instead. Outfit 2 gives "bare", and the steps "1" and "2"
    // both end in "step" while "scuff" keeps its own ending.
    const struct {
        const char* step;
        u8          floor;
        s32         outfit;
        s16         objectOnTile;
        const char* expected;   // null: nothing
    } cases[] = {
        {"1", 0, 2, 0, "footstep_wood_bare_step"},
        {"scuff", 1, 0, 0, "footstep_tile_shoe_scuff"},
        {"2", 3, 0, 0, "footstep_carpet_shoe_step"},
        {"2", 3, 0, 20, "footstep_trash_shoe_step"},    // the trash beats the carpet
        {"2", 1, 0, 21, "footstep_wood_shoe_step"},     // the plank's wood over the tile
        {"1", 9, 0, 0, nullptr},                        // a pattern outside the floor table
    };
    for (const auto& k : cases) {
        sound->queuedSounds.clear();
        // Floor, object and outfit are all written in each round, since the tile and controller
        // are shared and would otherwise carry over the previous case.
        gRoomManager->SetFloor(tile, k.floor);
        module.SetTileObjectId(tile, k.objectOnTile);
        c->outfit = k.outfit;
        AnimEvents::HandleAnimEvent(*c, AnimEvents::kFootstep, k.step);
        if (k.expected) {
            EXPECT_EQ(Sounds(), std::vector<std::string>{k.expected}) << k.step << " on " << int(k.floor);
        } else {
            EXPECT_TRUE(sound->queuedSounds.empty()) << "pattern " << int(k.floor);
        }
    }
    module.SetTileObjectId(tile, 0);
    // A negative position lies on no tile, so the surface lookup has to answer kNoSurface instead
    // of reading the floor.
    c->positionX = -1.0f;
    AnimEvents::HandleAnimEvent(*c, AnimEvents::kFootstep, "1");
    EXPECT_EQ(AnimEvents::SurfaceUnderPerson(*c), AnimEvents::kNoSurface) << "off the lot";
    // The hooks and the manager are global, so both are undone here; later tests then see the
    // state they would have had without this one.
    RoomManager::SetHooks({});
    DestroyRoomManager();
    gRoomManager = saved;
}

TEST_F(AnimEventsTest, TheShoesAreBareInThreeOutfitsHeelsByTheirModelAndOtherwiseShoes)
{
    // The outfit is decided first: model 0x85247A5A gives "heel" in outfit 0 but "bare" in outfit
    // 1. The last row differs from a heel model by one and gives "shoe", so the id must match
    // exactly.
    const struct {
        s32         outfit;
        u32         model;
        const char* shoe;
    } cases[] = {{0, 0, "shoe"}, {1, 0x85247A5A, "bare"}, {2, 0, "bare"}, {5, 0, "bare"}, {3, 0, "shoe"},
                 {0, 0x85247A5A, "heel"}, {4, 0xE7C08848, "heel"}, {0, 0x27CDDD8F, "heel"}, {0, 0xC963D71B, "heel"},
                 {0, 0xC963D71C, "shoe"}};
    for (const auto& k : cases)
        EXPECT_STREQ(AnimEvents::ShoeFor(k.outfit, k.model), k.shoe) << k.outfit << " " << std::hex << k.model;
    KinAnimController* c = Controlled();
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(AnimEvents::ShoeOf(*c), "shoe") << "a character without a body";
    char name[AnimEvents::kFootstepNameBytes];
    ASSERT_TRUE(AnimEvents::FootstepName(name, sizeof name, AnimEvents::kCarpet, AnimEvents::ShoeFor(0, 0x85247A5A), "2"));
    EXPECT_STREQ(name, "footstep_carpet_heel_step");
}

TEST_F(AnimEventsTest, TheFloorCategoriesAndTheFootstepNameBuffer)
{
    // Categories 0 to 2 map to 5 to 7, category 3 to 0, and 4 to 13 to the category less 4, so 13
    // gives 9. Anything outside 0 to 13 gives -1.
    const s32 expected[] = {5, 6, 7, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (s32 category = 0; category < 14; ++category)
        EXPECT_EQ(AnimEvents::SurfaceForFloorCategory(category), expected[category]) << category;
    EXPECT_EQ(AnimEvents::SurfaceForFloorCategory(14), -1);
    EXPECT_EQ(AnimEvents::SurfaceForFloorCategory(-1), -1);
    // 20 bytes hold 19 characters and the terminator: "footstep_" and "concrete_" take 18, which
    // leaves room for one letter of "heel". A cut name still counts as success.
    char name[20];
    ASSERT_TRUE(AnimEvents::FootstepName(name, sizeof name, AnimEvents::kConcrete, "heel", "a-very-long-step"));
    EXPECT_STREQ(name, "footstep_concrete_h") << "cut to the buffer, terminated";
    // The category table gives surfaces 0 to 9, so 10 is the first number without a name and the
    // call is refused.
    EXPECT_FALSE(AnimEvents::FootstepName(name, sizeof name, 10, "shoe", "1"));
}

// ---- Rumble -----------------------------------------------------------------------------------------------

class RumbleRecorder : public EController {
public:
    // Keeps the four arguments in the order given, so a test can check both that a port was shaken
    // and how.
    u32 RumbleBoth(f32 a, f32 b, f32 c, f32 d) override
    {
        calls.push_back({a, b, c, d});
        return 1;
    }
    std::vector<std::array<f32, 4>> calls;
};

class RumbleTest : public AnimEventsTest {
protected:
    // Replaces the global controllers and settings with the fixture's own. Players 0 and 1 get
    // ports 2 and 3, so code that used the player number as the port would shake the wrong
    // recorder.
    void SetUp() override
    {
        AnimEventsTest::SetUp();
        previous = gControllers;
        gControllers = ports;
        for (s32 i = 0; i < kControllerPorts; ++i)
            ports[i] = &recorders[i];
        EPlayerPorts::Assign(0, 2);
        EPlayerPorts::Assign(1, 3);
        settings.SetRumble(1);
        previousSettings = SettingsBlock::GetCurrent();
        SettingsBlock::SetCurrent(&settings);
    }
    // The globals are restored before the fixture goes away, because until then they point into
    // its members.
    void TearDown() override
    {
        SettingsBlock::SetCurrent(previousSettings);
        gControllers = previous;
        AnimEventsTest::TearDown();
    }
    EController**  previous = nullptr;
    EController*   ports[kControllerPorts] = {};
    RumbleRecorder recorders[kControllerPorts];
    SettingsBlock  settings;
    SettingsBlock* previousSettings = nullptr;
};

// The event is always played on the first person; what varies is who selected that person, the
// record's strength and the vibration setting.
TEST_F(RumbleTest, ARumbleRecordShakesTheControllerOfThePlayerWhoSelectedThePerson)
{
    KinAnimController* mine = Controlled(1);
    KinAnimController* theirs = Controlled(2);
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(theirs, nullptr);
    // The two records differ only in the third field: 0.5 is played and 0.001 is too weak to reach
    // a controller.
    const AnimEvents::RumbleRecord strong{3, 128, 0.5f}, faint{3, 128, 0.001f};
    const struct {
        WorldObjectImpl* player1;
        WorldObjectImpl* player2;
        u32              vibration;
        const AnimEvents::RumbleRecord* record;
        s32              port;   // -1: none
    } cases[] = {
        {persons[0], persons[1], 1, &strong, 2},
        {persons[1], persons[0], 1, &strong, 3},
        {persons[0], persons[0], 1, &strong, 3},   // both chose it: player 2's
        {persons[1], nullptr, 1, &strong, -1},     // nobody watches this person
        {persons[0], nullptr, 1, &faint, -1},
        {persons[0], nullptr, 0, &strong, -1},     // vibration off
    };
    for (const auto& k : cases) {
        for (RumbleRecorder& r : recorders)
            r.calls.clear();
        gTheGameRegistry.SetPlayerSelection(0, k.player1);
        gTheGameRegistry.SetPlayerSelection(1, k.player2);
        settings.SetRumble(k.vibration);
        AnimEvents::PlayRumble(*mine, *k.record);
        for (s32 port = 0; port < kControllerPorts; ++port) {
            // Every port other than the expected one must stay silent. With -1 no port matches, so
            // this branch checks them all.
            if (port != k.port) {
                EXPECT_TRUE(recorders[port].calls.empty()) << "port " << port;
                continue;
            }
            ASSERT_EQ(recorders[port].calls.size(), 1u) << "port " << port;
            const auto& call = recorders[port].calls[0];
            EXPECT_FLOAT_EQ(call[0], 3.0f);
            // The second field is scaled from a byte range: 128 / 255 = 0.50196.
            EXPECT_NEAR(call[1], 0.50196f, 1e-5f);
            EXPECT_FLOAT_EQ(call[2], 0.5f);
            EXPECT_FLOAT_EQ(call[3], 0.5f);
        }
    }
}

// A quick data with "RumbleDataElement" of two records of `recordSize` bytes, keyed "buzz" and "thud".
ERQuickData* RumbleData(u32 recordSize)
{
    quicktest::Area image = quicktest::Image({{"RumbleDataElement", {"buzz", "thud"}, 2, recordSize}});
    // The word at bytes 28 to 31 is read high byte first and holds a link to the first record;
    // taking off kLink turns it into an offset in the image.
    const u32 first = (u32(image.bytes[28]) << 24 | u32(image.bytes[29]) << 16 | u32(image.bytes[30]) << 8 |
                       u32(image.bytes[31])) - quicktest::kLink;
    // Fills only the second record, "thud", with two 16-bit numbers and a float, big-endian. That
    // layout takes 8 bytes, so with 6-byte records it is left out to avoid writing past the
    // record.
    if (recordSize >= 8) {
        quicktest::WriteBE16(image.bytes, first + recordSize, 3);
        quicktest::WriteBE16(image.bytes, first + recordSize + 2, 255);
        quicktest::WriteBE32(image.bytes, first + recordSize + 4, animtest::FloatWord(0.25f));
    }
    // The caller owns the returned data and gives it up with Release.
    ERQuickData* data = new ERQuickData();
    streamtest::ByteStream stream(quicktest::Resource(image));
    data->Read(&stream, 0);
    return data;
}

TEST_F(RumbleTest, RumbleRecordsAreFoundByNameAndReadOnlyWhenWhole)
{
    ERQuickData* whole = RumbleData(8);
    AnimEvents::RumbleRecord record;
    ASSERT_TRUE(AnimEvents::FindRumbleRecord(whole, "thud", &record));
    EXPECT_EQ(record.first, 3);
    EXPECT_EQ(record.second, 255);
    EXPECT_EQ(record.third, 0.25f);
    EXPECT_FALSE(AnimEvents::FindRumbleRecord(whole, "missing", &record));
    EXPECT_FALSE(AnimEvents::FindRumbleRecord(nullptr, "thud", &record));
    ERQuickData* shortRecords = RumbleData(6);
    EXPECT_FALSE(AnimEvents::FindRumbleRecord(shortRecords, "thud", &record)) << "a record of 6 bytes is short";
    // Two big-endian 16-bit numbers, 1 and 2, then the float word 0x3F800000, which is 1.0.
    const u8 bytes[8] = {0, 1, 0, 2, 0x3F, 0x80, 0, 0};
    ASSERT_TRUE(AnimEvents::ReadRumbleRecord(bytes, 8, &record));
    EXPECT_EQ(record.first, 1);
    EXPECT_EQ(record.second, 2);
    EXPECT_EQ(record.third, 1.0f);
    EXPECT_FALSE(AnimEvents::ReadRumbleRecord(bytes, 7, &record));
    whole->Release();
    shortRecords->Release();
}

// ---- What an animation's events ask for before it plays --------------------------------------------------

struct Asked {
    std::string set;
    u32         id;
    // Needed to compare the recorded list with the expected one as whole vectors.
    bool operator==(const Asked& other) const { return set == other.set && id == other.id; }
};
// Global because the missing-resource hook is a plain function and cannot carry a fixture pointer;
// SetUp empties it for each test.
std::vector<Asked> gAsked;
void RecordMissing(const char* set, u32 id) { gAsked.push_back({set, id}); }

// Turns failed loads into a record of what was asked for: the sets are listed on the disc but
// empty, so each request ends in the hook.
class PrepareTest : public AnimEventsTest {
protected:
    void SetUp() override
    {
        AnimEventsTest::SetUp();
        gAsked.clear();
        // A disc whose sets hold nothing: every load asked for is told to the missing-resource hook.
        disc.Put("DATA/INDEX.IND", disctest::IndexFile({{"soundevents", disctest::Archive().Table()},
                                                         {"emitters", disctest::Archive().Table()},
                                                         {"effectsAttachments", disctest::Archive().Table()}}));
        REffectsAttachment::InstallReader();
        ASSERT_TRUE(gResourceLoader->Start());
        // The sets are initialised only after the loader has started on the index put on the disc
        // above.
        for (EResourceSet* set : Sets())
            set->Init(set->GetKindName());
        EResourceLoader::sMissingResource = &RecordMissing;
        restest::RunAt(restest::kApplication);
    }
    void TearDown() override
    {
        // The hook goes first, so that nothing done during teardown is recorded. Each set then
        // loses its resources before it is shut down.
        EResourceLoader::sMissingResource = nullptr;
        for (EResourceSet* set : Sets()) {
            DestroyTableResources(*set);
            set->Shutdown();
        }
        AnimEventsTest::TearDown();
    }
    static std::vector<EResourceSet*> Sets() { return {&gSoundEventSet, &gEmitterSet, &gEffectsAttachmentSet}; }

    // An attachment resident under the name's id: entries {flags, bone, emitter}.
    void Attachment(const char* name, const std::vector<std::array<u32, 3>>& entries)
    {
        // Each entry takes 8 bytes: flags, bone, two bytes of zero, then the emitter id, so three
        // entries make a payload of 24. The header built next ends with that size.
        BE payload;
        for (const auto& e : entries)
            payload.u8v(u8(e[0])).u8v(u8(e[1])).u16v(0).u32v(e[2]);
        BE out;
        out.u32v(2).text("EATC", false).u32v(0xFFFFFFFFu).u32v(0).u32v(u32(payload.bytes.size()));
        const Bytes bytes = out.raw(payload.bytes).bytes;
        streamtest::ByteStream stream(bytes);
        // The resource is created and added under the id made from its name, which is the same id
        // the event's text leads to.
        EResource* made = gEffectsAttachmentSet.Create(&stream, u32(bytes.size()), EResourceNameToId(name));
        ASSERT_NE(made, nullptr);
        gEffectsAttachmentSet.AddResource(made, EResourceNameToId(name));
    }

    streamtest::ScratchDisc disc;
};

TEST_F(PrepareTest, TheSoundEventsAndTheAttachmentsEmittersAnAnimationNamesAreAskedForBeforeItPlays)
{
    // The third entry has emitter 0, which stands for none and must not lead to a request.
    Attachment("sparkles", {{0, 5, 0xE1}, {1, 6, 0xE2}, {0, 7, 0}});
    // "sparkles" is resident, so its emitters are asked for and not the attachment itself;
    // "absent" is not, so the attachment is requested. The value event "4" needs no resource.
    Read(kWindowAnim, 60, {{100, 5, "whoosh"}, {200, 10, "sparkles"}, {300, 6, "4"}, {400, 10, "absent"}});
    AnimEvents::PrepareAnimEvents(kWindowAnim);
    // The requests have to be worked off before the comparison, since the hook reports a miss only
    // when its load is handled.
    gResourceLoader->Flush();
    const std::vector<Asked> expected = {{"soundevents", EResourceNameToId("whoosh")},
                                         {"emitters", 0xE1},
                                         {"emitters", 0xE2},
                                         {"effectsAttachments", EResourceNameToId("absent")}};
    EXPECT_EQ(gAsked, expected);
    gAsked.clear();
    AnimEvents::PrepareAnimEvents(0xDEAD);
    gResourceLoader->Flush();
    EXPECT_TRUE(gAsked.empty()) << "an animation not in memory names nothing";
}

// ---- The object models' window is the same rule -----------------------------------------------------------

TEST(AnimEventWindow, TheRuleAndTheSoundLead)
{
    EPooledRecord sound;
    sound.time = 100;
    sound.word = 5;
    EXPECT_EQ(AnimEventWindow::FireTime(sound), 0);
    // Read as signed, this time would be -16 and would end up at 0. Unsigned it is 4294967280, and
    // less the lead 4294967130, which needs the 64-bit result.
    sound.time = 0xFFFFFFF0u;
    EXPECT_EQ(AnimEventWindow::FireTime(sound), s64(0xFFFFFFF0u) - 150) << "times are unsigned";
    EPooledRecord step;
    step.time = 60;
    step.word = 1;
    // Word 1, a footstep, has no lead and fires at its own time.
    EXPECT_EQ(AnimEventWindow::FireTime(step), 60);
    // A forwards window includes its start and excludes its end: from 60 with count 1 takes 60 and
    // not 61. The duration plays no part, so 0 will do.
    EXPECT_TRUE(AnimEventWindow::InWindow(60, 60, 1, false, 0));
    EXPECT_FALSE(AnimEventWindow::InWindow(61, 60, 1, false, 0));
    EXPECT_TRUE(AnimEventWindow::InWindow(1000000, 60, -1, false, 0));
    // Backwards the ends swap roles: 1000 - 100 = 900 is included and 1000 - 100 - 300 = 600 is
    // not.
    EXPECT_TRUE(AnimEventWindow::InWindow(900, 100, 300, true, 1000));
    EXPECT_FALSE(AnimEventWindow::InWindow(600, 100, 300, true, 1000));
    // With count -1 a backwards window runs from 1000 - 900 = 100 down to the start, and an event
    // at 0 is still included.
    EXPECT_TRUE(AnimEventWindow::InWindow(0, 900, -1, true, 1000));
}

} // namespace animevents_test
