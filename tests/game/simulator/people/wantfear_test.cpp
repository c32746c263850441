// The want/fear database and its entries: the weighted pick, loading the three header versions and
// refusing what does not fit, look-ups, matching events, counts, targets and follow-ups, kinds and icons,
// persistence, the choice of a new want, validity by weight and the reward.
#include <gtest/gtest.h>

#include <cmath>

#include "../world/neighbor_fixture.h"
#include "simulator/people/motivetuning.h"
#include "simulator/people/wantfeardatabase.h"
#include "simulator/world/wantsfears.h"

namespace nbrtest {
namespace wantfear_test {

using wftest::Database;

// ---- PickWeighted ---------------------------------------------------------------------------------

TEST(PickWeighted, ZeroWeightsAreNeverChosenAndAllZeroChoosesNothing)
{
    const u32 one[] = {0, 0, 5};
    for (s32 draw = 0; draw < 200; ++draw)
        ASSERT_EQ(PickWeighted(one, 3), 2) << draw;
    const u32 none[] = {0, 0, 0};
    EXPECT_EQ(PickWeighted(none, 3), -1);
    EXPECT_EQ(PickWeighted(one, 0), -1);
    EXPECT_EQ(PickWeighted(nullptr, 3), -1);

    // Equal weights share the draws; the sum wrapping past 32 bits still picks an index with a weight.
    const u32 even[] = {1, 1};
    s32 first = 0;
    for (s32 draw = 0; draw < 2000; ++draw)
        first += PickWeighted(even, 2) == 0 ? 1 : 0;
    EXPECT_GT(first, 800);
    EXPECT_LT(first, 1200);
    const u32 wrapping[] = {0xFFFFFFFFu, 0, 2};
    for (s32 draw = 0; draw < 50; ++draw) {
        const s32 i = PickWeighted(wrapping, 3);
        EXPECT_TRUE(i == 0 || i == 2) << i;
    }
}

// ---- Loading ----------------------------------------------------------------------------------------

// Two categories (a counted want and a fear), two wants (the second gold with two definitions and a
// follow-up list), a trigger and an icon set.
Database Sample(u32 version = 3)
{
    Database d;
    d.version = version;
    d.categories = {{.id = 5, .countMode = 2, .icon = 0x55}, {.id = 9, .kind = 128, .placeholder = 3}};
    wftest::Want a;
    a.id = 10;
    a.definitions.push_back({.category = 5, .amount = 4, .points = 500});
    wftest::Want b;
    b.id = 20;
    b.flags = 1;
    b.definitions.push_back({.category = 9, .target = 3, .firstFollowUp = 0, .followUps = 1, .points = -300});
    b.definitions.push_back({.category = 5, .amount = 2, .flags = 2});
    b.followUpList = {1};
    d.wants = {a, b};
    if (version >= 2)
        d.triggers = {{20, 7, 8}};
    if (version >= 3)
        d.iconSets = {{3, {{2, 0x2222}, {3, 0x3333}}}};
    return d;
}

TEST(WantFearDatabase, LoadsEveryHeaderVersion)
{
    for (u32 version : {1u, 2u, 3u}) {
        const wftest::Bytes bytes = Sample(version).Build();
        WantFearDatabase db(bytes.data(), u32(bytes.size()));
        ASSERT_TRUE(db.IsLoaded()) << version;
        ASSERT_NE(db.FindCategory(9), nullptr) << version;
        EXPECT_EQ(WantFearFields::CategoryKind(db.FindCategory(9)), 128) << version;
        EXPECT_EQ(db.FindCategory(6), nullptr) << version;
        const u8* want = db.FindWant(20);
        ASSERT_NE(want, nullptr) << version;
        EXPECT_EQ(db.GetDefinitionCount(want), 2u);
        EXPECT_EQ(WantFearFields::DefinitionAmount(db.GetDefinition(want, 1)), 2);
        EXPECT_EQ(db.GetDefinition(want, 2), nullptr);
        EXPECT_EQ(db.GetDefinition(want, -1), nullptr);
        EXPECT_EQ(db.GetFollowUp(want, 0), 1);
        EXPECT_EQ(db.GetFollowUp(want, 1), -1);
        EXPECT_EQ(db.IndexOfDefinition(want, db.GetDefinition(want, 1)), 1);
        EXPECT_EQ(db.FindWant(11), nullptr);
        // Older headers have no triggers (1) and no icons (1, 2).
        EXPECT_EQ(db.FindByTrigger(20) != nullptr, version >= 2) << version;
        EXPECT_EQ(db.GetTargetIcon(3, 3), version >= 3 ? 0x3333u : 0u) << version;
    }
    EXPECT_EQ(gWantFearDatabase, nullptr) << "each went with its scope";
}

TEST(WantFearDatabase, LookupsSearchTheSortedTables)
{
    Database d;
    for (u16 id = 1; id <= 9; ++id) {
        d.categories.push_back({.id = u16(id * 3)});
        wftest::Want w;
        w.id = u16(id * 7);
        w.definitions.push_back({.category = u16(id * 3)});
        d.wants.push_back(w);
    }
    const wftest::Bytes bytes = d.Build();
    WantFearDatabase db(bytes.data(), u32(bytes.size()));
    for (u16 id = 0; id <= 70; ++id) {
        EXPECT_EQ(db.FindCategory(id) != nullptr, id % 3 == 0 && id >= 3 && id <= 27) << id;
        EXPECT_EQ(db.FindWant(id) != nullptr, id % 7 == 0 && id >= 7 && id <= 63) << id;
    }
    const wftest::Bytes empty = Database{}.Build();
    WantFearDatabase none(empty.data(), u32(empty.size()));
    EXPECT_TRUE(none.IsLoaded());
    EXPECT_EQ(none.FindCategory(0), nullptr);
    EXPECT_EQ(none.FindWant(0), nullptr);
}

TEST(WantFearDatabase, RefusesWhatDoesNotFitThePayload)
{
    const wftest::Bytes good = Sample().Build();
    // Every payload cut short fails: the icon entries come last and the header names them.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        WantFearDatabase db(good.data(), u32(cut));
        ASSERT_FALSE(db.IsLoaded()) << cut;
        EXPECT_EQ(db.FindWant(10), nullptr);
    }

    auto patched = [&good](size_t at, u32 value) {
        wftest::Bytes b = good;
        b[at] = u8(value >> 24);
        b[at + 1] = u8(value >> 16);
        b[at + 2] = u8(value >> 8);
        b[at + 3] = u8(value);
        return b;
    };
    const u32 wantTable = streamtest::ReadBE32At(good, 24);
    const u32 firstWant = streamtest::ReadBE32At(good, wantTable);
    const u32 secondWant = streamtest::ReadBE32At(good, wantTable + 4);
    const struct Case {
        const char* what;
        size_t      at;
        u32         value;
    } cases[] = {
        {"version 0", 0, 0},
        {"version 4", 0, 4},
        {"a category count past the end", 4, 0x10000000},
        {"a want count that wraps", 8, 0x40000001},
        {"a category table offset that wraps", 20, 0xFFFFFFF0},
        {"a want offset outside", wantTable, u32(good.size())},
        {"a definition count past the array", firstWant + 36, 0x08000000},
        {"a first definition index that wraps", firstWant + 40, 0xF8000000},
        {"a follow-up list outside", secondWant + 44, u32(good.size()) - 1},
        {"an icon set count past the end", 36, 3},
        {"an icon entry offset that wraps", streamtest::ReadBE32At(good, 40) + 8, 0xFFFFFFFC},
    };
    for (const Case& c : cases) {
        const wftest::Bytes bad = patched(c.at, c.value);
        WantFearDatabase db(bad.data(), u32(bad.size()));
        EXPECT_FALSE(db.IsLoaded()) << c.what;
        EXPECT_EQ(db.FindCategory(5), nullptr) << c.what;
    }

    // A follow-up naming a definition the want does not have.
    Database d = Sample();
    d.wants[1].followUpList = {2};
    const wftest::Bytes badFollowUp = d.Build();
    WantFearDatabase db(badFollowUp.data(), u32(badFollowUp.size()));
    EXPECT_FALSE(db.IsLoaded());

    // A second load of good bytes into a refused database works: nothing of the failure stays.
    EXPECT_EQ(db.LoadPayload(good.data(), u32(good.size())), 1);
    EXPECT_NE(db.FindWant(20), nullptr);
}

TEST(WantFearDatabase, WithoutTheResourceTheGameDatabaseFindsNothing)
{
    WantFearDatabase db;   // the binaries set has no resource 0x33B78948 here
    EXPECT_FALSE(db.IsLoaded());
    EXPECT_EQ(db.Load(), 0);
    EXPECT_EQ(db.FindCategory(5), nullptr);
    EXPECT_EQ(gWantFearDatabase, &db);
}

// ---- Entries ------------------------------------------------------------------------------------------

class WantFearEntryTest : public NeighborTest {
protected:
    void SetUp() override
    {
        NeighborTest::SetUp();
        book.spec = Sample();
        book.Rebuild();
    }
};

TEST_F(WantFearEntryTest, EventsMatchByCategoryTargetAndComparison)
{
    wftest::Want& w = book.Define(30);
    w.definitions[0].amount = 3;
    w.definitions[0].comparison = 4;        // value >= amount
    w.definitions.push_back({.category = 30, .target = 6, .amount = 0, .comparison = 5});
    book.Rebuild();
    const WantFear atLeastThree = book.Entry(30);
    const WantFear anyOfSix = book.Entry(30, 0, 1);
    const struct Case {
        const WantFear* entry;
        WantFearEvent   event;
        bool            matches;
    } cases[] = {
        {&atLeastThree, {30, 0, 3}, true},
        {&atLeastThree, {30, 0, 7}, true},
        {&atLeastThree, {30, 0, 2}, false},
        {&atLeastThree, {30, 0, u16(-5)}, false},   // the value is signed
        {&atLeastThree, {31, 0, 9}, false},          // another category
        {&atLeastThree, {30, 4, 9}, true},           // no target: any
        {&anyOfSix, {30, 6, u16(-100)}, true},       // amount 0: whatever the comparison
        {&anyOfSix, {30, 7, 100}, false},            // another target
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.entry->Matches(c.event), c.matches) << c.event.kind << "/" << c.event.subject << "/" << s16(c.event.value);
    EXPECT_FALSE(WantFear().Matches({30, 0, 3}));

    // Every comparison against amount 3.
    const bool expected[7][3] = {// value 2, 3, 4
                                 {true, true, true},    {true, false, false}, {true, true, false},
                                 {false, true, false},  {false, true, true},  {false, false, true},
                                 {false, false, false}};
    for (u8 comparison = 0; comparison < 7; ++comparison) {
        book.Define(30).definitions[0].comparison = comparison;
        book.Rebuild();
        const WantFear entry = book.Entry(30);
        for (s32 v = 0; v < 3; ++v)
            EXPECT_EQ(entry.Matches({30, 0, u16(2 + v)}), expected[comparison][v]) << int(comparison) << " " << 2 + v;
    }
}

TEST_F(WantFearEntryTest, CountsTargetsAndFollowUps)
{
    // Counted category 5 with amount 4 starts at 4; the fear's category is not counted.
    EXPECT_EQ(book.Entry(10).GetCount(), 4);
    EXPECT_EQ(book.Entry(20).GetCount(), 0);
    book.Define(30).definitions[0].amount = 5;
    book.CategoryOf(30).countMode = 2;
    book.Define(31).definitions[0].amount = 5;
    book.Rebuild();
    EXPECT_EQ(book.Entry(30).GetCount(), 5);
    EXPECT_EQ(book.Entry(31).GetCount(), 0);

    // The own target is kept only when the definition says so; else the definition's default answers.
    WantFear fear;
    fear.Init(20, 9, book.Entry(20).GetDefinition(), 0);
    EXPECT_EQ(fear.GetOwnTarget(), 0);
    EXPECT_EQ(fear.GetTarget(), 3);
    WantFear own = book.Entry(20, 9, 1);
    EXPECT_EQ(own.GetTarget(), 9);

    // The follow-up of want 20's first definition is its second, which takes the entry's own target or,
    // without one, the default target of the definition it follows.
    ASSERT_EQ(fear.GetFollowUpCount(), 1);
    WantFear next = fear.MakeFollowUp(0);
    ASSERT_TRUE(next.IsActive());
    EXPECT_EQ(next.GetDefinition(), book.Entry(20, 0, 1).GetDefinition());
    EXPECT_EQ(next.GetTarget(), 3);
    EXPECT_EQ(next.GetCount(), 2) << "category 5 is counted";
    fear.SetOwnTarget(12);
    EXPECT_EQ(fear.MakeFollowUp(0).GetTarget(), 12);
    EXPECT_FALSE(fear.MakeFollowUp(1).IsActive());
    EXPECT_FALSE(fear.MakeFollowUp(-1).IsActive());
    EXPECT_FALSE(WantFear().MakeFollowUp(0).IsActive());

    // Equal: same want, definition and target; same subject: same category and target.
    EXPECT_TRUE(book.Entry(10).Equals(book.Entry(10)));
    EXPECT_FALSE(book.Entry(10).Equals(next));
    EXPECT_TRUE(next.SameSubject(next));
    WantFear ten = book.Entry(10);
    EXPECT_FALSE(ten.SameSubject(next)) << "category 5 both, targets 0 and 3";
    EXPECT_FALSE(WantFear().SameSubject(WantFear()));
}

TEST_F(WantFearEntryTest, KindsAndIcons)
{
    // A gold want that is also a fear shows as a fear.
    const WantFear goldFear = book.Entry(20);
    EXPECT_TRUE(goldFear.IsGold());
    EXPECT_TRUE(goldFear.IsFear());
    EXPECT_EQ(goldFear.GetDisplayKind(), 128u);
    EXPECT_EQ(goldFear.GetBackgroundIconId(), 0x8CA1C6A6u);
    EXPECT_EQ(goldFear.GetFrameIconId(), 0x9F93FF74u);
    // Want 20's second definition is of category 5: a gold want.
    EXPECT_EQ(book.Entry(20, 0, 1).GetDisplayKind(), 4u);
    EXPECT_EQ(book.Entry(20, 0, 1).GetBackgroundIconId(), 0x4364EFB7u);
    EXPECT_EQ(book.Entry(10).GetDisplayKind(), 0u);
    EXPECT_EQ(book.Entry(10).GetBackgroundIconId(), 0xA0D97DCFu);
    book.Define(40, WantFear::kKindPlatinum);
    EXPECT_EQ(book.Entry(40).GetDisplayKind(), 1u);
    EXPECT_EQ(book.Entry(40).GetBackgroundIconId(), 0x087B35FBu);

    // Icons: the target's icon for a placeholder type with an icon set, the category's otherwise; every
    // miss gives the default.
    EXPECT_EQ(goldFear.GetIconId(), 0x3333u);               // skill 3
    EXPECT_EQ(book.Entry(20, 2, 1).GetIconId(), 0x55u);      // category 5's own
    EXPECT_EQ(book.Entry(40).GetIconId(), 0xC07C3544u);      // category without an icon
    EXPECT_EQ(WantFear().GetIconId(), 0xC07C3544u);
    EXPECT_EQ(WantFear().GetDisplayKind(), 0u);
    wftest::Want& unknownTarget = book.Define(41);
    unknownTarget.definitions[0] = {.category = 9, .target = 5};
    book.Rebuild();
    EXPECT_EQ(book.Entry(41).GetIconId(), 0xC07C3544u) << "no icon for skill 5";
    wftest::Want& lost = book.Define(42);
    lost.definitions[0].category = 77;   // a category the database does not have
    book.spec.categories.erase(book.spec.categories.begin() + 2, book.spec.categories.end());
    book.Rebuild();
    const WantFear orphan = book.Entry(42);
    EXPECT_EQ(orphan.GetIconId(), 0xC07C3544u);
    EXPECT_FALSE(orphan.IsFear());
    EXPECT_EQ(orphan.GetCount(), 0);
}

TEST_F(WantFearEntryTest, StreamKeepsTheDefinitionNumberAndRefusesWhatIsNotThere)
{
    Neighbor* n = AddNeighbor(0x40);
    (void)n;
    WantFear entry = book.Entry(20, 0, 1);
    entry.SetOwnTarget(4);
    entry.SetCount(2);
    auto save = [](WantFear e, u32 version) {
        return SaveBytes([&](Recon& r) { e.Stream(r, version); });
    };
    auto load = [](const std::vector<u8>& bytes, u32 version) {
        WantFear e;
        e.SetCount(77);
        Recon recon;
        recon.Init(const_cast<u8*>(bytes.data()), u32(bytes.size()), Recon::kLoad);
        e.Stream(recon, version);
        EXPECT_EQ(recon.GetError(), 0);
        return e;
    };
    WantFear back = load(save(entry, 96), 96);
    EXPECT_TRUE(back.Equals(entry));
    EXPECT_EQ(back.GetCount(), 2);
    EXPECT_EQ(save(entry, 96).size(), 8u);

    // Version 95 has no count: it loads as 0.
    const std::vector<u8> old = save(entry, 95);
    EXPECT_EQ(old.size(), 6u);
    back = load(old, 95);
    EXPECT_TRUE(back.IsActive());
    EXPECT_EQ(back.GetCount(), 0);

    // Definition -1, a number beyond the want's, or a want that is not there: an empty entry.
    const std::vector<u8> empty = save(WantFear(), 96);
    back = load(empty, 96);
    EXPECT_FALSE(back.IsActive());
    EXPECT_EQ(back.GetWantId(), 0);
    EXPECT_EQ(back.GetCount(), 0);
    std::vector<u8> beyond = save(entry, 96);
    beyond[6] = 2;      // little-endian recon words: definition 2 of a want with two
    beyond[7] = 0;
    EXPECT_FALSE(load(beyond, 96).IsActive());
    std::vector<u8> missing = save(entry, 96);
    missing[0] = 99;
    back = load(missing, 96);
    EXPECT_FALSE(back.IsActive());
    EXPECT_EQ(back.GetOwnTarget(), 0);
}

TEST_F(WantFearEntryTest, ChoosingANewWantWeighsThePersonAndSkipsGoldHeldAndUnsuited)
{
    Neighbor* n = AddNeighbor(0x40);
    // Want 10 (ordinary, counted) is the only ordinary want; want 20 is gold; fears: none but gold.
    for (s32 draw = 0; draw < 20; ++draw) {
        const WantFear chosen = gWantFearDatabase->ChooseWantFear(*n, false);
        ASSERT_TRUE(chosen.IsActive());
        EXPECT_EQ(chosen.GetWantId(), 10);
        EXPECT_EQ(chosen.GetCount(), 4) << "counted";
    }
    EXPECT_FALSE(gWantFearDatabase->ChooseWantFear(*n, true).IsActive()) << "the only fear is gold";

    // One already held is not chosen again.
    n->GetWantsFears().GetEntry(0) = book.Entry(10);
    EXPECT_FALSE(gWantFearDatabase->ChooseWantFear(*n, false).IsActive());

    // A want that scores 0 for the person is neither chosen nor valid when the weight is tested.
    book.Define(30).definitions[0].weight = wftest::Weight::Scoring(0);
    book.Define(31, WantFear::kKindFear);
    book.Rebuild();
    n->GetWantsFears().GetEntry(0) = book.Entry(10);
    EXPECT_FALSE(gWantFearDatabase->ChooseWantFear(*n, false).IsActive());
    EXPECT_FALSE(book.Entry(30).IsValidFor(*n, true));
    EXPECT_TRUE(book.Entry(30).IsValidFor(*n, false)) << "no validity tree";
    const WantFear fear = gWantFearDatabase->ChooseWantFear(*n, true);
    EXPECT_EQ(fear.GetWantId(), 31);
    EXPECT_FALSE(WantFear().IsValidFor(*n, false));
    // Without a want/fear object on the lot satisfaction tests fail.
    book.CategoryOf(31).satisfactionTree = 4096;
    book.Rebuild();
    EXPECT_FALSE(book.Entry(31).IsAlreadyMet(*n));
}

TEST_F(WantFearEntryTest, TheRewardGoesToThePersonOrTheRecordAndToTheHouseholdsMoney)
{
    const f32 perPoint = MotiveTuning::Get().aspirationPointsPerMeterPoint;
    Neighbor* n = AddNeighbor(0x40);
    Family* household = AddFamily(1, {});
    household->SetMoney(999800);

    // No live person: the record's stored aspiration, and no money.
    n->SetMoodScaled(400.0f);
    book.Entry(10).Reward(*n);                                   // 500 points
    EXPECT_NEAR(n->GetMoodScaled(), 400.0f + 500.0f / perPoint, 0.01f);
    EXPECT_EQ(household->GetMoney(), 999800);

    // A live person not selected by a player: the person's aspiration and a points balloon, no money.
    RecordingPerson* person = PlacePerson(1, 0x40);
    person->SetPersonData(Person::kFieldPlayerMask, 0);   // no player's person
    n->SetLivePerson(person);
    person->SetMoodScaled(600.0f);
    book.Entry(20).Reward(*n);                                   // -300 points
    EXPECT_NEAR(person->GetMoodScaled(), 600.0f - 300.0f / perPoint, 0.01f);
    EXPECT_EQ(household->GetMoney(), 999800);

    // Selected by player 2: household 1's money, capped at 999999.
    RegistrySelection::SetPlayerSelection(1, person);
    book.Entry(10).Reward(*n);
    EXPECT_EQ(household->GetMoney(), 999999);
    book.Entry(20).Reward(*n);
    EXPECT_EQ(household->GetMoney(), 999699);
    RegistrySelection::SetPlayerSelection(1, nullptr);
    // Person data field 75 (the player mask) set counts as the player's person too.
    person->SetPersonData(Person::kFieldPlayerMask, 1);
    book.Entry(20).Reward(*n);
    EXPECT_EQ(household->GetMoney(), 999399);
}

} // namespace nbrtest

} // namespace wantfear_test
