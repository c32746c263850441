// Neighbour wants and fears: candidate scores, refilling slots, fulfilment by events, pushed wants, HUD
// notifications and notices, and the bounds that make every operation end.
#include "neighbor_fixture.h"

#include <cmath>

#include "simulator/people/motivetuning.h"
#include "data/e_quickdata.h"
#include "resource/e_resourcesets.h"
#include "simulator/world/wantsfears.h"
#include "simulator/world/gameflowflags.h"
#include "../../support/recording_hud_link.h"

namespace nbrtest {
namespace wantsfears_test {

class WantsFearsTest : public NeighborTest {
protected:
    void SetUp() override
    {
        NeighborTest::SetUp();
        for (u16 id = 1; id <= 13; ++id)
            Define(id).definitions[0].points = kPoints;
        for (u16 id = 101; id <= 107; ++id)
            Define(id, WantFear::kKindFear).definitions[0].points = -kPoints;
        book.Rebuild();
        n = AddNeighbor(0x10);
        gHUDLink = &link;
        gGameFlowFlags = GameFlowFlags{};
    }

    void TearDown() override
    {
        gHUDLink = nullptr;
        gGameFlowFlags = GameFlowFlags{};
        NeighborTest::TearDown();
    }

    // The neighbour's person on the lot, selected by player 0.
    Person* SelectOnLot()
    {
        RecordingPerson* person = PlacePerson(1, 0x10);
        n->SetLivePerson(person);
        RegistrySelection::SetPlayerSelection(0, person);
        return person;
    }

    u32 Score(const Descriptor& descriptor, u16 subject = 0)
    {
        u8 bytes[12];
        descriptor.WriteTo(bytes);
        return ScoreWantFear(*n, bytes, subject);
    }

    WantsFears& wf() { return n->GetWantsFears(); }

    // Another neighbour whose only active entry is a hidden want that needs five more matching events:
    // whatever is passed to it shows in the count, and nothing of it is refilled or expanded.
    Neighbor* Listener(u16 wantId)
    {
        Neighbor* other = AddNeighbor(0x11);
        WantFear& entry = other->GetWantsFears().GetEntry(0);
        entry = book.Entry(wantId);
        entry.SetCount(5);
        return other;
    }

    // Makes every want but those listed score 0, so that only they are chosen at random.
    void OnlyWants(std::initializer_list<u16> chosen)
    {
        for (wftest::Want& want : book.spec.wants) {
            bool keep = book.CategoryOf(want.definitions[0].category).kind == WantFear::kKindFear;
            for (u16 id : chosen)
                keep = keep || want.id == id;
            if (!keep)
                want.definitions[0].weight = wftest::Weight::Scoring(0);
        }
        book.Rebuild();
    }

    // The aspiration rise that `points` give.
    static f32 Rise(s32 points) { return f32(points) / MotiveTuning::Get().aspirationPointsPerMeterPoint; }

    static constexpr s16 kPoints = 50;

    Neighbor*  n = nullptr;
    RecordingHUDLink link;   // the bar's slots and the notices' messages
};

TEST_F(WantsFearsTest, ScoresFollowTheDescriptorTerms)
{
    Neighbor* other = AddNeighbor(0x11);
    n->SetPersonData(20, 2);      // aspiration
    n->SetPersonData(2, 500);
    n->SetPersonData(5, 750);
    n->GetMotives().motives[3] = 25.0f;
    n->SetDailyRelationship(other->GetId(), 25);

    struct Case {
        const char* what;
        Descriptor  d;
        u16         subject;
        u32         score;
    };
    const Case cases[] = {
        {"all weights 0", Descriptor{}, 0, 11},
        {"all weights 0, a subject", Descriptor{}, 2, 11},
        {"required relationship, none", Descriptor{.relationship = 0x80 | 10, .relationHigh = 50}, 9, 0},
        {"required relationship, no subject", Descriptor{.relationship = 0x80 | 10, .relationHigh = 50}, 0, 0},
        {"relationship halfway", Descriptor{.relationship = 127, .relationHigh = 50}, 2, 16},
        {"relationship above b", Descriptor{.relationship = 127, .relationHigh = 20}, 2, 11},
        {"relationship above b, required", Descriptor{.relationship = 0x80 | 127, .relationHigh = 20}, 2, 0},
        {"reversed range, r above b", Descriptor{.relationship = 127, .relationLow = 50, .relationHigh = 0}, 2, 11},
        {"reversed range, required", Descriptor{.relationship = 0x80 | 127, .relationLow = 50, .relationHigh = 0}, 2, 0},
        {"mood halfway", Descriptor{.mood = 127, .motiveLow = 0, .motiveHigh = 50}, 0, 16},
        {"mood below, required", Descriptor{.mood = 0x80 | 127, .motiveLow = 30, .motiveHigh = 50}, 0, 0},
        {"aspiration flagged", Descriptor{.aspiration = 127, .flags = 1u << 12}, 0, 21},
        {"aspiration not flagged", Descriptor{.aspiration = 127, .flags = 1u << 11}, 0, 11},
        {"aspiration required, not flagged", Descriptor{.aspiration = 0x80, .flags = 1u << 11}, 0, 0},
        {"personality: the greatest term", Descriptor{.personality = 127, .flags = 0x1 | 0x10}, 0, 18},
        {"personality: a reversed term", Descriptor{.personality = 127, .flags = 0x20}, 0, 13},
        {"personality required, none", Descriptor{.personality = 0x80 | 127}, 0, 0},
        {"result range below 1", Descriptor{.resultLow = -20, .resultHigh = -10}, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Score(c.d, c.subject), c.score) << c.what;

    // The live person's values come before the record's.
    Person* person = SelectOnLot();
    person->SetPersonData(2, 1000);
    EXPECT_EQ(Score(Descriptor{.personality = 127, .flags = 0x1}), 21u);
    person->GetMotives().motives[3] = 50.0f;
    EXPECT_EQ(Score(Descriptor{.mood = 127, .motiveLow = 0, .motiveHigh = 50}), 21u);
}

TEST_F(WantsFearsTest, InitFillsThePoolAndTheSlotsAndTellsTheHud)
{
    SelectOnLot();
    n->InitWantsFears();
    for (s32 position : {0, 1, 2, 3, 4, 13, 14, 15, 16})
        EXPECT_TRUE(wf().GetEntry(position).IsActive()) << position;
    for (s32 position : {5, 12, 17, 19})
        EXPECT_FALSE(wf().GetEntry(position).IsActive()) << position;
    for (s32 slot = 0; slot < 7; ++slot) {
        const WantFear* shown = wf().GetSlot(slot);
        ASSERT_NE(shown, nullptr) << slot;
        EXPECT_EQ(shown->IsFear(), slot >= 4) << slot;
    }
    ASSERT_EQ(link.wantSlots.size(), 7u);
    for (s32 slot = 0; slot < 7; ++slot) {
        const RecordingHUDLink::WantSlot& update = link.wantSlots[size_t(slot)];
        EXPECT_EQ(update.player, 0);
        EXPECT_EQ(update.slot, slot);
        EXPECT_EQ(update.kind, 3);
        EXPECT_EQ(update.overlayId, 0x9F93FF74u);
        EXPECT_EQ(update.iconId, wf().GetSlot(slot)->GetIconId());
        EXPECT_EQ(update.owner, n);
    }

    // Not a selected person, or no HUD: nothing is told.
    RegistrySelection::SetPlayerSelection(0, nullptr);
    n->RefillAndNotify(-1);
    EXPECT_EQ(link.wantSlots.size(), 7u);
}

TEST_F(WantsFearsTest, WithNothingToPickOrReplaceASlotStaysEmpty)
{
    // Every want position holds a pinned entry scoring 128: not eligible, not replaceable.
    wftest::Definition& done = Define(50).definitions[0];
    done.flags = 1;
    done.weight = wftest::Weight::Scoring(128);
    wftest::Definition& low = Define(51).definitions[0];
    low.flags = 1;
    low.weight = wftest::Weight::Scoring(6);
    book.Rebuild();
    for (s32 position = 0; position < 13; ++position)
        wf().GetEntry(position) = book.Entry(50);
    EXPECT_EQ(wf().EntryScore(wf().GetEntry(0)), 128u);
    n->RefillSlot(0);
    EXPECT_EQ(wf().GetSlot(0), nullptr);
    for (s32 position = 0; position < 13; ++position)
        EXPECT_EQ(wf().GetEntry(position).GetWantId(), 50) << "nothing was made afresh at " << position;

    // A score below 128 makes the lowest one replaceable: it is cleared and a new want generated there.
    wf().GetEntry(7) = book.Entry(51);
    n->RefillSlot(0);
    ASSERT_NE(wf().GetSlot(0), nullptr);
    EXPECT_EQ(wf().PositionOf(wf().GetSlot(0)), 7);
    EXPECT_GE(wf().GetSlot(0)->GetWantId(), 1);
    EXPECT_LE(wf().GetSlot(0)->GetWantId(), 13);
}

TEST_F(WantsFearsTest, RefillingEndsWhenNothingQualifies)
{
    for (wftest::Want& want : book.spec.wants)
        want.definitions[0].weight = wftest::Weight::Scoring(0);
    book.Rebuild();
    n->InitWantsFears();
    for (s32 slot = 0; slot < 7; ++slot)
        EXPECT_EQ(wf().GetSlot(slot), nullptr) << slot;
    for (s32 position = 0; position < WantsFears::kPoolSize; ++position)
        EXPECT_FALSE(wf().GetEntry(position).IsActive()) << position;

    // Follow-ups that lead back to each other still end: want 1's two definitions follow each other.
    wftest::Want& cycle = book.Define(1);
    cycle.definitions[0].weight = wftest::Weight::Scoring(11);
    cycle.definitions.push_back(cycle.definitions[0]);
    cycle.followUpList = {1, 0};
    cycle.definitions[0].followUps = 1;
    cycle.definitions[1].firstFollowUp = 1;
    cycle.definitions[1].followUps = 1;
    book.Rebuild();
    n->InitWantsFears();
    for (s32 position = 0; position < WantsFears::kFirstFearPosition; ++position) {
        const WantFear& entry = wf().GetEntry(position);
        EXPECT_TRUE(!entry.IsActive() || entry.GetWantId() == 1) << position;
    }
}

TEST_F(WantsFearsTest, FulfillingAVisibleWantRefillsItsSlotAndOneFearSlot)
{
    Person* person = SelectOnLot();
    n->InitWantsFears();
    link.wantSlots.clear();
    WantFear* shown = wf().GetSlot(0);
    const u16 id = shown->GetWantId();
    const Neighbor* other = Listener(id);
    const f32 before = person->GetMoodScaled();
    EXPECT_EQ(n->SatisfyWantFear(WantFearEvent{id, 0, 1}, 1), 2);

    // The reward went to the live person's aspiration.
    EXPECT_NEAR(person->GetMoodScaled(), before + Rise(kPoints), 0.01f);
    // The slot is refilled by a draw from the pool, which may show the fulfilled want again (its entry, expanded,
    // stays in the pool). What the draw picks depends on the random state the earlier cases left, so the case
    // checks only that the slot shows an active entry and that the HUD heard of it.
    ASSERT_NE(wf().GetSlot(0), nullptr);
    EXPECT_TRUE(wf().GetSlot(0)->IsActive());
    ASSERT_EQ(link.wantSlots.size(), 2u);
    EXPECT_EQ(link.wantSlots[0].slot, 0);
    EXPECT_EQ(link.wantSlots[0].kind, 1);
    EXPECT_GE(link.wantSlots[1].slot, 4);
    EXPECT_LE(link.wantSlots[1].slot, 6);
    EXPECT_EQ(link.wantSlots[1].kind, 2);
    // Not a platinum want: the other neighbour's entry for the same want never hears of it.
    EXPECT_EQ(other->GetWantsFears().GetEntry(0).GetCount(), 5);

    // A fear refills only its own slot, and its points are taken off.
    link.wantSlots.clear();
    const u16 fearId = wf().GetSlot(5)->GetWantId();
    const f32 beforeFear = person->GetMoodScaled();
    EXPECT_EQ(n->SatisfyWantFear(WantFearEvent{fearId, 0, 1}, 1), 2);
    EXPECT_NEAR(person->GetMoodScaled(), beforeFear + Rise(-kPoints), 0.01f);
    ASSERT_EQ(link.wantSlots.size(), 1u);
    EXPECT_EQ(link.wantSlots[0].slot, 5);
    EXPECT_EQ(link.wantSlots[0].kind, 1);

    // An event nothing matches: 0.
    EXPECT_EQ(n->SatisfyWantFear(WantFearEvent{999, 0, 1}, 1), 0);
}

TEST_F(WantsFearsTest, ACountedWantNeedsAsManyEvents)
{
    for (u16 id = 1; id <= 13; ++id) {
        book.CategoryOf(id).countMode = 2;
        book.Define(id).definitions[0].amount = 3;
    }
    book.Rebuild();
    n->InitWantsFears();
    WantFear* shown = wf().GetSlot(1);
    const u16 id = shown->GetWantId();
    const f32 before = n->GetMoodScaled();
    EXPECT_EQ(shown->GetCount(), 3);
    EXPECT_EQ(n->SatisfyWantFear(WantFearEvent{id, 0, 1}, 0), 1);
    EXPECT_EQ(wf().GetSlot(1), shown);
    EXPECT_EQ(shown->GetCount(), 2);
    EXPECT_EQ(n->SatisfyWantFear(WantFearEvent{id, 0, 1}, 0), 1);
    EXPECT_EQ(shown->GetCount(), 1);
    EXPECT_EQ(n->GetMoodScaled(), before) << "no reward before the last event";
    EXPECT_EQ(n->SatisfyWantFear(WantFearEvent{id, 0, 1}, 0), 2);
    // Without a live person the reward goes to the record's stored aspiration.
    EXPECT_NEAR(n->GetMoodScaled(), before + Rise(kPoints), 0.01f);
}

TEST_F(WantsFearsTest, FulfilmentTakesTheSubjectPassesPlatinumOnAndWaitsOutScenarioB)
{
    // Platinum want 20 (category 20) has an own-target follow-up of category 21; want 22 listens to the
    // platinum category's events.
    book.CategoryOf(20).kind = WantFear::kKindPlatinum;
    book.CategoryOf(21);
    wftest::Want& platinum = book.Define(20, WantFear::kKindPlatinum);
    platinum.definitions[0].flags = 2;
    platinum.definitions[0].followUps = 1;
    wftest::Definition followUp;
    followUp.category = 21;
    followUp.flags = 2;
    platinum.definitions.push_back(followUp);
    platinum.followUpList = {1};
    book.Define(22).definitions[0].category = 20;
    book.Rebuild();
    OnlyWants({20});
    n->InitWantsFears();
    const Neighbor* other = Listener(22);
    // Platinum 20 has a follow-up, so the pool holds its second definition; one is shown. Fulfil it about
    // subject 7.
    WantFear* shown = wf().GetSlot(0);
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->GetWantId(), 20);
    ASSERT_EQ(shown->GetDefinition(), book.Entry(20, 0, 1).GetDefinition());

    gGameFlowFlags.scenarioB = 1;
    EXPECT_EQ(n->SatisfyWantFear(WantFearEvent{21, 7, 1}, 1), 0);
    EXPECT_EQ(wf().GetSlot(0), shown);
    gGameFlowFlags.scenarioB = 0;

    // A visible platinum want is passed on to the other neighbours only when asked to.
    wf().GetEntry(5) = book.Entry(20);
    wf().ShowInSlot(3, 5);
    EXPECT_EQ(n->SatisfyWantFear(WantFearEvent{20, 7, 1}, 0), 2);
    EXPECT_EQ(other->GetWantsFears().GetEntry(0).GetCount(), 5);
    wf().GetEntry(5) = book.Entry(20);
    wf().ShowInSlot(3, 5);
    EXPECT_EQ(n->SatisfyWantFear(WantFearEvent{20, 7, 1}, 1), 2);
    // Passed on once: the other neighbour's want for the same category progressed by one.
    EXPECT_EQ(other->GetWantsFears().GetEntry(0).GetCount(), 4);
    // The follow-up made by the fulfilment carries the event's subject.
    bool followUpAboutSeven = false;
    for (s32 position = 0; position < 13; ++position) {
        const WantFear& entry = wf().GetEntry(position);
        followUpAboutSeven = followUpAboutSeven || (entry.GetWantId() == 20 &&
                                                    entry.GetDefinition() == book.Entry(20, 0, 1).GetDefinition() &&
                                                    entry.GetTarget() == 7);
    }
    EXPECT_TRUE(followUpAboutSeven);
}

TEST_F(WantsFearsTest, PushedWantsArePlacedShownOrRefused)
{
    // Wants 30 and 32 (gold) are never chosen at random: only a push brings them.
    book.Define(30).definitions[0].weight = wftest::Weight::Scoring(0);
    book.Define(32).flags = 1;
    book.Rebuild();
    SelectOnLot();
    n->InitWantsFears();
    EXPECT_EQ(n->PushWantFear(999), 0);              // no such want

    // Already shown: 1, nothing changes.
    const u16 shownId = wf().GetSlot(2)->GetWantId();
    link.wantSlots.clear();
    EXPECT_EQ(n->PushWantFear(shownId), 1);
    EXPECT_TRUE(link.wantSlots.empty());

    // A new ordinary want is placed in the pool, not shown.
    EXPECT_EQ(n->PushWantFear(30), 1);
    s32 at = -1;
    for (s32 position = 0; position < 13; ++position)
        if (wf().GetEntry(position).GetWantId() == 30)
            at = position;
    ASSERT_GE(at, 0);
    EXPECT_EQ(wf().SlotOf(&wf().GetEntry(at)), -1);
    // Pushed again: now it is shown in the lowest-scoring want slot.
    EXPECT_EQ(n->PushWantFear(30), 1);
    EXPECT_GE(wf().SlotOf(&wf().GetEntry(at)), 0);
    EXPECT_EQ(link.wantSlots.back().kind, 2);

    // A gold want takes a want slot at once.
    EXPECT_EQ(n->PushWantFear(32), 1);
    bool goldShown = false;
    for (s32 slot = 0; slot < 4; ++slot)
        goldShown = goldShown || (wf().GetSlot(slot) && wf().GetSlot(slot)->GetWantId() == 32);
    EXPECT_TRUE(goldShown);
}

TEST_F(WantsFearsTest, NoticesGoToTheHudWithTheShaderOfTheirKind)
{
    // Every want and fear has texts, but there is no want/fear object on the lot to hold them; want 40,
    // shown by hand in slot 1, has none.
    for (wftest::Category& category : book.spec.categories)
        category.textList = 1;
    book.Define(40).definitions[0].weight = wftest::Weight::Scoring(0);
    book.CategoryOf(40).textList = 0;
    book.Rebuild();
    n->InitWantsFears();
    wf().GetEntry(12) = book.Entry(40);
    wf().ShowInSlot(1, 12);

    // The first slot's icon is a resident picture; the fear's (slot 4) is not on the disc.
    gShaderSet.Init("shaders");
    ERQuickData* icon = new ERQuickData();
    const u32 iconId = wf().GetSlot(0)->GetIconId();
    ASSERT_NE(iconId, 0u);
    ASSERT_NE(wf().GetSlot(4)->GetIconId(), iconId);
    gShaderSet.AddResource(icon, iconId);
    const s32 held = icon->GetRefCount();

    n->ShowWantFearNotice(0);                         // not a selected person
    EXPECT_TRUE(link.dialogMessages.empty());
    SelectOnLot();
    gWantsDisplaySuppressed = 1;
    n->ShowWantFearNotice(0);
    EXPECT_TRUE(link.dialogMessages.empty());
    gWantsDisplaySuppressed = 0;
    gHUDLink = nullptr;
    n->ShowWantFearNotice(0);                         // no HUD
    gHUDLink = &link;
    EXPECT_TRUE(link.dialogMessages.empty());
    n->ShowWantFearNotice(0);
    n->ShowWantFearNotice(4);
    n->ShowWantFearNotice(1);                         // no text: no message
    n->ShowWantFearNotice(9);
    ASSERT_EQ(link.dialogMessages.size(), 2u);
    const DialogSnapshot& want = link.dialogMessages[0];
    EXPECT_EQ(want.bodyText, u"<No Want Fears Object>") << "the short form: no points";
    EXPECT_TRUE(want.titleText.empty());
    EXPECT_EQ(want.number_of_selections, 0) << "a message without input";
    EXPECT_EQ(want.continueType, 1) << "a box without input closes by itself";
    EXPECT_EQ(want.backgroundId, WantsFears::kShaderOrdinary);
    EXPECT_EQ(want.iconId, iconId);
    EXPECT_EQ(want.icon, icon) << "the icon id turned into its picture";
    EXPECT_EQ(want.iconWidth, 32);
    EXPECT_EQ(want.iconHeight, 32);
    EXPECT_EQ(icon->GetRefCount(), held) << "the picture is given back once the HUD has its copy";
    const DialogSnapshot& fear = link.dialogMessages[1];
    EXPECT_EQ(fear.backgroundId, WantsFears::kShaderFear);
    EXPECT_EQ(fear.iconId, wf().GetSlot(4)->GetIconId());
    EXPECT_EQ(fear.icon, nullptr) << "no picture on the disc: the id alone";
    gShaderSet.RemoveFromTable(icon);
    icon->Destroy();
}

} // namespace nbrtest

} // namespace wantsfears_test
