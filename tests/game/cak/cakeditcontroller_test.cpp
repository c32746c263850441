// The create-a-character edit controller over the sample disc's catalogue and people: stepping parts,
// textures, tattoos and the number-only parts with wrap-around, the change it posts for a step, values
// repaired by validation, the rules that reset dependent fields, the style pickers, whether a part offers a
// choice, morphs, init, store and reset, and the names.
#include "cak_fixture.h"

namespace cakeditcontroller_test {

using namespace caktest;

// The controller as the editor screen sets it up: registered and the dispatcher's edit record, beside a
// listener that records what the others hear.
class EditFixture : public CakFixture {
protected:
    // Counts the changes it handles, its own posted ones included.
    class CountingController : public CakEditController {
    public:
        // Counts before passing the event on, because the base handler may post a set that comes
        // back here before it returns. A step thus counts 2 and a plain set 1.
        void OnChangeKin(const CakEventChangeKin& event) override
        {
            ++changes;
            CakEditController::OnChangeKin(event);
        }
        u32 changes = 0;
    };

    // Registers both listeners and then names the edit record, so the controller handles an event
    // before `others` does, wherever the two lie in memory. The snapshots in `others` rely on
    // that.
    void SetUp() override
    {
        CakFixture::SetUp();
        dispatcher.AddListener(&controller);
        dispatcher.AddListener(&others);
        dispatcher.SetEditRecord(&controller);
    }
    // Takes the listeners off while the fixture is still whole, ahead of the base class's own
    // clean-up.
    void TearDown() override
    {
        dispatcher.RemoveAllListeners();
        CakFixture::TearDown();
    }

    // Starts editing `d` (posted, as the screen does).
    void Edit(const KinDescription& d)
    {
        // The init event fills the controller's saved and working descriptions alike. What it
        // caused is then wiped from `heard` and the counter, so a test's expectations start at its
        // first change; the snapshots and message numbers in `others` are not cleared.
        dispatcher.Post(CakEventInitKin(d));
        others.heard.clear();
        controller.changes = 0;
    }
    // Posts one change and answers the validation reports it caused (the event lines left out).
    std::string Change(s32 part, s32 changeType, s32 newIndex = 0)
    {
        heaptest::LogCapture log;
        // The old index is posted as 0 whatever the field holds. The true old value appears in the
        // set that the controller posts for a step.
        dispatcher.Post(CakEventChangeKin(part, changeType, newIndex, 0));
        std::string reports;
        std::string text = log.Text();
        // Walks the text line by line, each line keeping its newline; a last line without one runs
        // to the end of the text.
        for (size_t at = 0; at < text.size();) {
            size_t end = text.find('\n', at);
            end = end == std::string::npos ? text.size() : end + 1;
            const std::string line = text.substr(at, end - at);
            // rfind with position 0 tests for a prefix. Two prefixes are needed because a change
            // event prints its old index on a second line. What remains is the output of
            // validation, empty when nothing was repaired.
            if (line.rfind("CAK EVENT", 0) != 0 && line.rfind(", oldIndex", 0) != 0)
                reports += line;
            at = end;
        }
        return reports;
    }
    const KinDescription& Working() const { return controller.GetWorking(); }

    // One step of an edit part from a person of the sample neighbourhood changed by `set`.
    struct StepCase {
        u32         person;
        s32         part;
        void        (*set)(KinDescription&);
        bool        forward;
        u8          expected;
        const char* what;
    };
    // Writes the working description directly instead of posting an init, so each case begins from
    // a fresh copy of its person with just the fields `set` touches altered. No change event is
    // posted either; the value is taken from StepValue itself.
    void ExpectSteps(std::initializer_list<StepCase> cases)
    {
        for (const StepCase& c : cases) {
            KinDescription d = Person(c.person);
            c.set(d);
            controller.GetWorking() = d;
            EXPECT_EQ(controller.StepValue(c.part, c.forward), c.expected) << c.what;
        }
    }

    // Declared ahead of the two listeners and therefore destroyed after them, so a listener's
    // destructor still finds its owner alive.
    CakEventDispatcher dispatcher;
    CountingController controller;
    RecordingListener  others;
};

using CakEditStep = EditFixture;

TEST_F(CakEditStep, PartsTexturesAndTattoosWrapAroundTheirRange)
{
    // The sample catalogue with five heads, three tattoos of the lower body and no arm accessory at all.
    for (int i = 0; i < 3; ++i)
        Female().arrays[kp::kHead].push_back(Female().arrays[kp::kHead][0]);
    for (int i = 0; i < 3; ++i)
        Female().arrays[kp::kTattoo].push_back(kp::Part().Word(8, 2));
    Female().arrays[kp::kArm].clear();
    // The arrays are altered before this call here and in the other tests that need a different
    // catalogue, so the altered parts are the ones entered.
    EnterCatalogue();
    // Five heads give the values 0 to 4, but three tattoos give 0 to 3, one value more than there
    // are tattoos. An empty range answers 0 in both directions rather than going below it. The
    // number of hair textures follows the hair chosen: two for hair 0, one for hair 1. The belt
    // accessories are a switch over two flags that reads as on just when both are set, so 1 and 0
    // step to 1.
    ExpectSteps({
        {0, kCakHead, [](KinDescription& d) { d.head = 4; }, true, 0, "five heads: next after the last"},
        {0, kCakHead, [](KinDescription& d) { d.head = 0; }, false, 4, "five heads: previous before the first"},
        {0, kCakHead, [](KinDescription& d) { d.head = 2; }, true, 3, "five heads: next"},
        {0, kCakHead, [](KinDescription& d) { d.head = 2; }, false, 1, "five heads: previous"},
        {0, kCakShoes, [](KinDescription& d) { d.shoes = 0; }, true, 0, "one pair of shoes: next"},
        {0, kCakShoes, [](KinDescription& d) { d.shoes = 0; }, false, 0, "one pair of shoes: previous"},
        {0, kCakTattooLowerBody, [](KinDescription& d) { d.tattoos[2] = 0; }, true, 1, "three tattoos: 0 to 1"},
        {0, kCakTattooLowerBody, [](KinDescription& d) { d.tattoos[2] = 2; }, true, 3, "three tattoos: 2 to 3"},
        {0, kCakTattooLowerBody, [](KinDescription& d) { d.tattoos[2] = 3; }, true, 0, "three tattoos: 3 to 0"},
        {0, kCakTattooLowerBody, [](KinDescription& d) { d.tattoos[2] = 0; }, false, 3, "three tattoos: 0 to 3"},
        {0, kCakArmAccessory, [](KinDescription& d) { d.armAccessory = 0; }, true, 0, "no arm accessory: next"},
        {0, kCakArmAccessory, [](KinDescription& d) { d.armAccessory = 0; }, false, 0, "no arm accessory: previous"},
        {0, kCakHairTexture, [](KinDescription& d) { d.hair = 0, d.hairTexture = 1; }, true, 0, "two hair textures"},
        {0, kCakHairTexture, [](KinDescription& d) { d.hair = 0, d.hairTexture = 0; }, false, 1, "two hair textures"},
        {0, kCakHairTexture, [](KinDescription& d) { d.hair = 1, d.hairTexture = 0; }, true, 0, "one hair texture"},
        {0, kCakBodyType, [](KinDescription& d) { d.bodyType = 2; }, true, 0, "body type after 2"},
        {0, kCakBodyType, [](KinDescription& d) { d.bodyType = 0; }, false, 2, "body type before 0"},
        {0, kCakSkinColor, [](KinDescription& d) { d.skinColor = 0; }, false, 10, "skin colour before 0"},
        {0, kCakSkinColor, [](KinDescription& d) { d.skinColor = 10; }, true, 0, "skin colour after 10"},
        {0, kCakSkinColor, [](KinDescription& d) { d.skinColor = 4; }, true, 5, "skin colour"},
        {0, kCakBeltAccessories, [](KinDescription& d) { d.musicPlayerDisplayed = d.earBudsDisplayed = 0; }, true, 1,
         "belt accessories on"},
        {0, kCakBeltAccessories, [](KinDescription& d) { d.musicPlayerDisplayed = d.earBudsDisplayed = 1; }, true, 0,
         "belt accessories off"},
        {0, kCakBeltAccessories, [](KinDescription& d) { d.musicPlayerDisplayed = 1, d.earBudsDisplayed = 0; }, false, 1,
         "one belt flag counts as off"},
        {0, 42, [](KinDescription&) {}, true, 0, "no edit part"},
    });
}

TEST_F(CakEditStep, AStepPostsTheValueItSetWhichTheControllerTakesAgain)
{
    // Brings the heads to five, so that "previous" from head 0 has to wrap to 4.
    for (int i = 0; i < 3; ++i)
        Female().arrays[kp::kHead].push_back(Female().arrays[kp::kHead][0]);
    EnterCatalogue();
    KinDescription d = Person(0);
    d.head = 0;
    Edit(d);
    // The controller hears the "previous", steps 0 to 4 and posts a set with new index 4 and old
    // index 0 from inside its handler. That inner event runs through every listener before the
    // outer one moves on, which is why the others hear the set first.
    EXPECT_EQ(Change(kCakHead, kCakChangePrevious), "");
    EXPECT_EQ(Working().head, 4);
    EXPECT_EQ(controller.changes, 2u);   // the step and its own set
    // The others hear the set (written before they hear it), then the step.
    EXPECT_EQ(others.heard, (std::vector<Heard>{{4, kCakHead, 2, 4, 0}, {4, kCakHead, 1, 0, 0}}));
    // Both events leave a snapshot. The first was taken during the inner set and already shows 4,
    // as the edit record is served before the others.
    ASSERT_EQ(others.seenWhileChanging.size(), 2u);
    EXPECT_EQ(others.seenWhileChanging[0].head, 4);

    // A set is applied once and not posted again; the old value posted is the field's low byte.
    others.heard.clear();
    controller.changes = 0;
    // 0x102 is 258, whose low byte is 2, and that is what the field receives. The listeners still
    // hear the full 0x102: the cut is made when the value is written, not in the event.
    EXPECT_EQ(Change(kCakHead, kCakChangeSet, 0x102), "");
    EXPECT_EQ(Working().head, 2);
    EXPECT_EQ(controller.changes, 1u);
    EXPECT_EQ(others.heard, (std::vector<Heard>{{4, kCakHead, 2, 0x102, 0}}));

    // A "next" likewise; the old value posted is the field's low byte (no glasses, -1, is 255).
    struct Case {
        s32  part;
        void (*set)(KinDescription&);
        s32  value, old;
    };
    // No glasses is -1, which as a byte is 255; one step on from it is 0, the first pair.
    const Case cases[] = {
        {kCakSkinColor, [](KinDescription& d) { d.skinColor = 1; }, 2, 1},
        {kCakGlasses, [](KinDescription& d) { d.glasses = -1; }, 0, 255},
        {kCakMidTorsoStyle, [](KinDescription& d) { d.midLayerTorso = 1, d.midLayerTorsoStyle = 0x105; }, 0x105 & 0xFF,
         0x05},   // off the cycle: the style stays, written back as its low byte
    };
    for (const Case& c : cases) {
        // Starts again from the stored person, as `d` still carries the field altered by the case
        // before.
        d = Person(0);
        c.set(d);
        Edit(d);
        // The validation reports are not looked at here; the test is about the pair of events and
        // their values.
        Change(c.part, kCakChangeNext);
        EXPECT_EQ(controller.changes, 2u) << c.part;
        EXPECT_EQ(others.heard, (std::vector<Heard>{{4, c.part, 2, c.value, c.old}, {4, c.part, 0, 0, 0}})) << c.part;
    }
}

// The first two rows join a real part with a change type outside 0 to 2; the rest use a valid
// change type with a number that names no edit part.
TEST_F(CakEditStep, OtherChangeTypesAndNumbersThatAreNoEditPartChangeNothing)
{
    EnterCatalogue();
    const KinDescription d = Person(1);
    Edit(d);
    const struct {
        s32 part, changeType;
    } cases[] = {{kCakHead, 3}, {kCakHead, -1}, {42, 0}, {43, 2}, {44, 1}, {46, 0}, {-1, 0}, {1000, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(Change(c.part, c.changeType, 1), "");
        // A count of 1 is the posted event itself. A second would mean that the controller had
        // taken it for a step and posted a set.
        EXPECT_EQ(controller.changes, 1u);
        controller.changes = 0;
        EXPECT_EQ(others.heard.size(), 1u);   // only the posted event itself
        others.heard.clear();
    }
    // Checked once after the loop, against the person as first edited, so a change made by one of
    // the rows would have to survive the rest to show here; the event counts above judge each row
    // by itself.
    EXPECT_EQ(Working().head, d.head);
    EXPECT_EQ(Working().skinColor, d.skinColor);
    EXPECT_EQ(Working().bodyType, d.bodyType);
}

TEST_F(CakEditStep, ASetWritesTheLowByteAndValidationRepairsWhatIsOutOfRange)
{
    EnterCatalogue();
    struct Case {
        s32         part;
        s32         newIndex;
        const char* report;
        u8          bodyType, skinColor;
    };
    // The low byte decides: 268 gives 12, above the last skin colour 10, and is repaired to 0,
    // while 265 gives 9 and stays. 300 gives 44, no body type, and becomes 0; 0x202 gives 2, the
    // last valid one.
    const Case cases[] = {
        {kCakSkinColor, 268, "bad skin color", 1, 0},   // 12
        {kCakSkinColor, 265, "", 1, 9},
        {kCakBodyType, 300, "bad body type", 0, 3},      // 44
        {kCakBodyType, 0x202, "", 2, 3},
    };
    for (const Case& c : cases) {
        KinDescription d = Person(1);
        // Both start values are valid and not 0, so a field repaired to 0 can be told from one
        // that was left alone.
        d.bodyType = 1;
        d.skinColor = 3;
        Edit(d);
        const std::string reports = Change(c.part, kCakChangeSet, c.newIndex);
        // An empty expectation is strict and allows no report at all; otherwise the report needs
        // only to contain the text.
        if (*c.report)
            EXPECT_NE(reports.find(c.report), std::string::npos) << reports;
        else
            EXPECT_EQ(reports, "");
        EXPECT_EQ(Working().bodyType, c.bodyType) << c.newIndex;
        EXPECT_EQ(Working().skinColor, c.skinColor) << c.newIndex;
    }
}

using CakEditRules = EditFixture;

TEST_F(CakEditRules, TurningTheBeltAccessoriesOnSetsBothAndANewBeltClearsThem)
{
    EnterCatalogue();
    KinDescription d = Person(1);
    // The belt matters: with belt 1 the accessories can be switched, with belt 0 they cannot, as
    // the test of HasChoices shows.
    ASSERT_EQ(d.belt, 1);
    d.musicPlayerDisplayed = d.earBudsDisplayed = 0;
    Edit(d);
    EXPECT_EQ(Change(kCakBeltAccessories, kCakChangeNext), "");
    EXPECT_EQ(Working().musicPlayerDisplayed, 1u);
    EXPECT_EQ(Working().earBudsDisplayed, 1u);
    // Entry 0 is the set posted by the controller, with new value 1 and old value 0; the "next"
    // itself follows as the second entry.
    EXPECT_EQ(others.heard[0], (Heard{4, kCakBeltAccessories, 2, 1, 0}));
    // Sets the belt that is already worn. The rule answers to the set itself and not to a
    // difference in value, so the accessories are cleared all the same.
    EXPECT_EQ(Change(kCakBelt, kCakChangeSet, 1), "");
    EXPECT_EQ(Working().musicPlayerDisplayed, 0u);
    EXPECT_EQ(Working().earBudsDisplayed, 0u);
    EXPECT_EQ(Working().beltTexture, 0);
}

TEST_F(CakEditRules, ANewHairResetsItsTextureAndStyleAndTakesTheBottomFlagFromTheHat)
{
    EnterCatalogue();
    struct Case {
        s8  hair, hairTexture;
        s32 hairStyle;
        s8  hat;
        u32 bottom;
    };
    // Each setting is valid as it is: what the controller resets, validation would have kept.
    const Case cases[] = {{0, 1, 0, 1, 1}, {0, 1, 0, 0, 0}, {1, 0, 1, 0, 0}};
    // Each case sets the hair to the index it already has, so what changes in the description
    // comes from the reset rules. The expected flag follows the hat: hat 1 gives 1 and hat 0 gives
    // 0, whichever hair is set.
    for (const Case& c : cases) {
        KinDescription d = Person(0);
        d.hair = c.hair;
        d.hairTexture = c.hairTexture;
        d.hairStyle = c.hairStyle;
        d.hat = c.hat;
        d.hatStyle = 0;
        d.m_bHairBottomDisplayed = 1 - c.bottom;   // wrong: the change puts it right before validation
        Edit(d);
        EXPECT_EQ(Change(kCakHair, kCakChangeSet, c.hair), "");
        EXPECT_EQ(Working().hairTexture, 0);
        EXPECT_EQ(Working().hairStyle, 0);
        EXPECT_EQ(Working().m_bHairBottomDisplayed, c.bottom);
    }
}

TEST_F(CakEditRules, ANewHatResetsItsTextureAndStyleAndSetsTheBottomFlag)
{
    EnterCatalogue();
    KinDescription d = Person(0);
    d.hat = 1;
    // Style 1 exists for this hat, so validation has no cause to touch it and the 0 found at the
    // end comes from the reset.
    d.hatStyle = 1;
    d.m_bHairBottomDisplayed = 1;
    Edit(d);
    // The flag is driven both ways: hat 0 takes it from 1 to 0, then hat 1 brings it back to 1.
    EXPECT_EQ(Change(kCakHat, kCakChangeSet, 0), "");
    EXPECT_EQ(Working().m_bHairBottomDisplayed, 0u);
    EXPECT_EQ(Change(kCakHat, kCakChangeSet, 1), "");
    EXPECT_EQ(Working().hatStyle, 0);
    EXPECT_EQ(Working().m_bHairBottomDisplayed, 1u);
}

TEST_F(CakEditRules, AJacketWithAModelTakesTheVestsPlace)
{
    // The vest goes into the man's parts because the person edited below is the man.
    Male().arrays[kp::kVest].push_back(kp::Part().Word(0, 0x5E570001).List(16, {0x5E570002}));
    EnterCatalogue();
    struct Case {
        s8 outer;
        s8 vest;
    };
    // Outer layer 1 has a model and pushes the vest out, leaving vestScarf 0. Outer layer 0 is no
    // jacket, so the vest stays at 1 although the same kind of change was posted.
    for (const Case c : {Case{1, 0}, Case{0, 1}}) {
        KinDescription d = Person(1);
        d.outerLayerTorso = 0;
        d.vestScarf = 1;
        Edit(d);
        EXPECT_EQ(Change(kCakOuterTorso, kCakChangeSet, c.outer), "");
        EXPECT_EQ(Working().outerLayerTorso, c.outer);
        EXPECT_EQ(Working().vestScarf, c.vest) << "outer " << int(c.outer);
    }
}

TEST_F(CakEditRules, ANewInnerLayerClearsItsTextureAndFitsItsSleeves)
{
    EnterCatalogue();
    KinDescription d = Person(0);
    // Texture and sleeve both start at 1, away from the values expected afterwards, and the change
    // sets the layer the person already wears.
    d.innerLayerTexture = 1;
    d.innerLayerSleeveStyle = 1;
    Edit(d);
    EXPECT_EQ(Change(kCakInnerTorso, kCakChangeSet, 0), "");
    EXPECT_EQ(Working().innerLayerTexture, 0);
    EXPECT_EQ(Working().innerLayerSleeveStyle, 3);   // the first sleeve the fit-up tries
}

using CakEditPickers = EditFixture;

TEST_F(CakEditPickers, TheSleeveAndTorsoPickersWalkTheirCycles)
{
    EnterCatalogue();
    struct Case {
        u32         gender;
        void        (*set)(KinDescription&);
        // The pickers take the controller and the parts as const and answer the style they would
        // choose. Nothing is written or posted, so the cases check the choice alone.
        s32         (*pick)(const CakEditController&, const KinParts&, bool);
        bool        forward;
        s32         expected;
        const char* what;
    };
    // Each of these wrappers fixes the layer that its picker reads from the working description,
    // so the table can hold all three under one signature.
    const auto outerSleeve = [](const CakEditController& c, const KinParts& p, bool f) {
        return c.PickSleeveStyle(p, kKinOuterSleeve, c.GetWorking().outerLayerTorso, f);
    };
    const auto innerSleeve = [](const CakEditController& c, const KinParts& p, bool f) {
        return c.PickSleeveStyle(p, kKinInnerSleeve, c.GetWorking().innerLayerTorso, f);
    };
    const auto midTorso = [](const CakEditController& c, const KinParts& p, bool f) { return c.PickMidTorsoStyle(p, f); };
    // The man's jacket has long (3) and rolled-up (2) sleeves and no bare arms; the woman's top allows bare
    // arms in its first texture only and has short (1), rolled-up and long sleeves; her blouse has all six
    // torso styles.
    const Case cases[] = {
        {1, [](KinDescription& d) { d.outerLayerTorso = 1, d.outerLayerSleeveStyle = 1; }, outerSleeve, true, 3,
         "outer sleeve 1 forward"},
        {1, [](KinDescription& d) { d.outerLayerTorso = 1, d.outerLayerSleeveStyle = 1; }, outerSleeve, false, 3,
         "outer sleeve 1 backward"},
        {1, [](KinDescription& d) { d.outerLayerTorso = 1, d.outerLayerSleeveStyle = 3; }, outerSleeve, true, 2,
         "outer sleeve 3 forward"},
        {1, [](KinDescription& d) { d.outerLayerTorso = 1, d.outerLayerSleeveStyle = 2; }, outerSleeve, true, 3,
         "outer sleeve 2 forward: no bare arms"},
        {1, [](KinDescription& d) { d.outerLayerTorso = 1, d.outerLayerSleeveStyle = 3; }, outerSleeve, false, 2,
         "outer sleeve 3 backward: no bare arms"},
        {1, [](KinDescription& d) { d.outerLayerTorso = 0, d.outerLayerSleeveStyle = 3; }, outerSleeve, true, 3,
         "no jacket: nothing accepted"},
        {0, [](KinDescription& d) { d.innerLayerTexture = 0, d.innerLayerSleeveStyle = 1; }, innerSleeve, true, 0,
         "inner sleeve 1 forward: bare arms in texture 0"},
        {0, [](KinDescription& d) { d.innerLayerTexture = 1, d.innerLayerSleeveStyle = 1; }, innerSleeve, true, 3,
         "inner sleeve 1 forward: no bare arms in texture 1"},
        {0, [](KinDescription& d) { d.innerLayerTexture = 1, d.innerLayerSleeveStyle = 1; }, innerSleeve, false, 2,
         "inner sleeve 1 backward"},
        {0, [](KinDescription& d) { d.innerLayerTexture = 1, d.innerLayerSleeveStyle = 3; }, innerSleeve, false, 1,
         "inner sleeve 3 backward: wraps past bare arms"},
        {0, [](KinDescription& d) { d.innerLayerSleeveStyle = 7; }, innerSleeve, true, 7, "a style off the cycle stays"},
        {0, [](KinDescription& d) { d.midLayerTorso = 1, d.midLayerTorsoStyle = 5; }, midTorso, true, 3,
         "middle torso 5 forward"},
        {0, [](KinDescription& d) { d.midLayerTorso = 1, d.midLayerTorsoStyle = 3; }, midTorso, false, 5,
         "middle torso 3 backward"},
        {0, [](KinDescription& d) { d.midLayerTorso = 1, d.midLayerTorsoStyle = 2; }, midTorso, true, 0,
         "middle torso 2 forward"},
        {0, [](KinDescription& d) { d.midLayerTorso = 1, d.midLayerTorsoStyle = 0; }, midTorso, false, 2,
         "middle torso 0 backward"},
        {0, [](KinDescription& d) { d.midLayerTorso = 0, d.midLayerTorsoStyle = 4; }, midTorso, true, 4,
         "no middle layer: nothing accepted"},
        {0, [](KinDescription& d) { d.midLayerTorso = 1, d.midLayerTorsoStyle = 6; }, midTorso, true, 6,
         "a style outside 0..5 stays"},
    };
    // From inner sleeve 1 forward the next candidate is 0, bare arms, which texture 0 allows.
    // Texture 1 refuses it, and the walk goes on to 3. A style that is not on the cycle, or a
    // layer where nothing is accepted, answers the style it came with. The torso steps are not
    // plain counting: forward, 5 goes to 3 and 2 to 0, and backward the same pairs are reversed.
    for (const Case& c : cases) {
        KinDescription d = Person(c.gender);
        c.set(d);
        controller.GetWorking() = d;
        KinParts parts;
        // Loaded for the person's gender, since the same layer index names different parts for the
        // woman and the man.
        ASSERT_TRUE(parts.Load(d.isMale));
        EXPECT_EQ(c.pick(controller, parts, c.forward), c.expected) << c.what;
    }
}

// A ring picker moves on until it meets a style with a model. The trousers go from 0 past the
// missing 1 to 2, and from 2 back to 0. With a single style the round ends where it began, as it
// does when a hat hides the hair; a start outside the ring, such as 5, is left as it is.
TEST_F(CakEditPickers, TheRingPickersSkipStylesWithoutAModel)
{
    EnterCatalogue();
    // The woman's cap has styles 0 and 1; the man's trousers 0 and 2, his jacket both torso styles and only
    // collar 0, his watch only style 0; the woman's long hair has the hair top and the first accessory.
    ExpectSteps({
        {0, kCakHatStyle, [](KinDescription& d) { d.hat = 1, d.hatStyle = 0; }, true, 1, "cap forward"},
        {0, kCakHatStyle, [](KinDescription& d) { d.hat = 1, d.hatStyle = 0; }, false, 1, "cap backward"},
        {0, kCakHatStyle, [](KinDescription& d) { d.hat = 1, d.hatStyle = 1; }, true, 0, "cap forward wraps"},
        {1, kCakLowerBodyStyle, [](KinDescription& d) { d.lowerBodyStyle = 0; }, true, 2, "trousers forward"},
        {1, kCakLowerBodyStyle, [](KinDescription& d) { d.lowerBodyStyle = 0; }, false, 2, "trousers backward"},
        {1, kCakLowerBodyStyle, [](KinDescription& d) { d.lowerBodyStyle = 2; }, true, 0, "trousers wrap"},
        {1, kCakOuterTorsoStyle, [](KinDescription& d) { d.outerLayerTorsoStyle = 0; }, false, 1,
         "jacket torso: always forward"},
        {1, kCakOuterCollarStyle, [](KinDescription& d) { d.outerLayerCollarStyle = 0; }, true, 0, "one collar"},
        {1, kCakArmAccessoryStyle, [](KinDescription& d) { d.armAccessoryStyle = 0; }, true, 0, "one watch style"},
        {1, kCakArmAccessoryStyle, [](KinDescription& d) { d.armAccessoryStyle = 5; }, true, 5, "off the ring"},
        {0, kCakHairStyle, [](KinDescription& d) { d.hair = 1, d.hairStyle = 0, d.m_bHairBottomDisplayed = 0; },
         true, 1, "long hair: the band"},
        {0, kCakHairStyle, [](KinDescription& d) { d.hair = 1, d.hairStyle = 1, d.m_bHairBottomDisplayed = 0; },
         true, 0, "long hair: back to the top"},
        {0, kCakHairStyle, [](KinDescription& d) { d.hair = 1, d.hairStyle = 0, d.m_bHairBottomDisplayed = 0; },
         false, 1, "long hair backward"},
        {0, kCakHairStyle, [](KinDescription& d) { d.hair = 1, d.hairStyle = 0, d.m_bHairBottomDisplayed = 1; },
         true, 0, "under a hat: nothing accepted"},
    });
}

TEST_F(CakEditPickers, HasChoicesTellsWhichArrowsAreLive)
{
    EnterCatalogue();
    struct Case {
        u32         gender;
        s32         part;
        void        (*set)(KinDescription&);
        bool        expected;
        const char* what;
    };
    // For the cases that take the person as stored.
    const auto none = [](KinDescription&) {};
    // A part offers a choice when there are at least two entries to pick from: two heads do, one
    // pair of shoes or one torso tattoo does not. For textures, sleeves and the belt accessories
    // the answer depends on what the person wears, which is why some rows set a field first.
    const Case cases[] = {
        {0, kCakBodyType, none, true, "body type"},
        {0, kCakSkinColor, none, true, "skin colour"},
        {0, 42, none, false, "no edit part"},
        {0, 46, none, false, "no edit part"},
        {0, kCakShoesTexture, none, false, "one texture of the shoes"},
        {0, kCakShoes, none, false, "one pair of shoes"},
        {0, kCakHead, none, true, "two heads"},
        {0, kCakHairTexture, [](KinDescription& d) { d.hair = 0; }, true, "two textures of the bob"},
        {0, kCakTattooTorso, none, false, "one torso tattoo"},
        {0, kCakInnerSleeveStyle, [](KinDescription& d) { d.innerLayerSleeveStyle = 3; }, true, "sleeves"},
        {1, kCakArmAccessoryStyle, none, false, "one watch style"},
        {1, kCakBeltAccessories, [](KinDescription& d) { d.belt = 1; }, true, "a belt with a music player"},
        {1, kCakBeltAccessories, [](KinDescription& d) { d.belt = 0; }, false, "no belt"},
    };
    for (const Case& c : cases) {
        KinDescription d = Person(c.gender);
        c.set(d);
        // HasChoices reads the working description, so it is replaced for each row.
        controller.GetWorking() = d;
        EXPECT_EQ(controller.HasChoices(c.part), c.expected) << c.what;
    }
}

using CakEditRecord = EditFixture;

TEST_F(CakEditRecord, MorphsGoToTheirFields)
{
    // The morph numbers run from 0 to 7, each tied to its field through a pointer to member.
    const struct {
        s32 part;
        f32 KinDescription::*field;
    } cases[] = {
        {0, &KinDescription::morphTorso}, {1, &KinDescription::morphArms}, {2, &KinDescription::morphHead},
        {3, &KinDescription::morphLegs},  {4, &KinDescription::morphEyes}, {5, &KinDescription::morphNose},
        {6, &KinDescription::morphLips},  {7, &KinDescription::morphChin},
    };
    for (const auto& c : cases) {
        // A fresh description in each round, so a 2.5 found afterwards can come only from the post
        // that follows.
        controller.GetWorking() = KinDescription();
        dispatcher.Post(CakEventMorphKin(c.part, 2.5f));
        EXPECT_EQ(controller.GetWorking().*c.field, 2.5f) << c.part;
        // Counts the fields that hold the value. Exactly one means that the morph reached its own
        // field and did not spill into a second.
        u32 moved = 0;
        for (const auto& other : cases)
            moved += controller.GetWorking().*other.field == 2.5f;
        EXPECT_EQ(moved, 1u) << c.part;
    }
    const KinDescription before;
    controller.GetWorking() = before;
    // 8 and -1 are the nearest numbers on either side of the valid range; both must leave the
    // eight fields as they were.
    for (s32 part : {8, -1}) {
        dispatcher.Post(CakEventMorphKin(part, 2.5f));
        for (const auto& c : cases)
            EXPECT_EQ(controller.GetWorking().*c.field, before.*c.field) << part;
    }
}

TEST_F(CakEditRecord, InitStoreAndResetKeepTheTypedNames)
{
    EnterCatalogue();
    const KinDescription person = Person(0);
    Edit(person);
    EXPECT_EQ(controller.GetSaved().head, person.head);
    EXPECT_EQ(Working().head, person.head);
    // This edit is stored and becomes the state a reset returns to. Skin colour 8, head 0 and the
    // typed names come after the store and exist in the working description alone.
    Change(kCakSkinColor, kCakChangeSet, 5);
    dispatcher.Post(CakEventStoreKin());
    EXPECT_EQ(controller.GetSaved().skinColor, 5);
    Change(kCakSkinColor, kCakChangeSet, 8);
    Change(kCakHead, kCakChangeSet, 0);
    controller.SetNames(u"Robin", u"Vale");
    others.heard.clear();

    // The reset brings back the stored skin colour 5 and the stored head, but keeps the names in
    // the working description. The saved description still has the person's own names, so the
    // typed ones were not written into it.
    dispatcher.Post(CakEventResetKin(0));
    EXPECT_EQ(Working().skinColor, 5);
    EXPECT_EQ(Working().head, person.head);
    EXPECT_EQ(std::u16string(Working().firstName), u"Robin");
    EXPECT_EQ(std::u16string(Working().lastName), u"Vale");
    EXPECT_EQ(std::u16string(controller.GetSaved().firstName), std::u16string(person.firstName));
    EXPECT_EQ(others.heard, (std::vector<Heard>{{6, 0}, {1, 0}}));   // the redraw, posted as the reset is handled

    // A reset to the other gender says so.
    others.heard.clear();
    // The person is the woman, gender 0, so a reset to 1 is a change of gender and the redraw
    // carries 1. The redraw again arrives first, being posted while the reset is still handled.
    dispatcher.Post(CakEventResetKin(1));
    EXPECT_EQ(others.heard, (std::vector<Heard>{{6, 1}, {1, 1}}));
}

TEST_F(CakEditRecord, SetNamesWritesAtMost32UnitsTheLastAlways0)
{
    // Forty units are more than the field holds: 31 are kept and unit 31 is the terminating 0.
    std::u16string longName(40, u'x');
    controller.SetNames(longName.c_str(), nullptr);
    // A reference to the working description, so the checks after the later calls see what those
    // calls wrote.
    const KinDescription& d = controller.GetWorking();
    EXPECT_EQ(std::u16string(d.firstName), std::u16string(31, u'x'));
    EXPECT_EQ(d.firstName[31], 0);
    controller.SetNames(nullptr, u"Bo");
    EXPECT_EQ(std::u16string(d.firstName), std::u16string(31, u'x'));   // a null name leaves its field
    EXPECT_EQ(std::u16string(d.lastName), u"Bo");
    // A short name over a long one: without clearing, the x's would remain behind the terminator,
    // out of sight of a string comparison. That is why units 2 to 31 are checked one by one.
    controller.SetNames(u"Al", nullptr);
    for (u32 i = 2; i < KinDescription::kNameUnits; ++i)
        EXPECT_EQ(d.firstName[i], 0) << i;   // what followed the old name is cleared
}

} // namespace cakeditcontroller_test
