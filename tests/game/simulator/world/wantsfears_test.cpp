// Neighbour wants and fears: candidate scores, refilling slots, fulfilment by events, pushed wants, HUD
// notifications and notices, and the bounds that make every operation end.
#include "neighbor_fixture.h"
#include "simulator/world/wantsfears.h"
#include "stubs/wm_gameflow_stub.h"

namespace nbrtest {
namespace {

class WantsFearsTest : public NeighborTest {
protected:
    void SetUp() override
    {
        NeighborTest::SetUp();
        for (u16 id = 1; id <= 13; ++id) {
            Define(id);
            service.wantCandidates.push_back(id);
        }
        for (u16 id = 101; id <= 107; ++id) {
            Define(id, WantFearDefinition::kFear);
            service.fearCandidates.push_back(id);
        }
        n = AddNeighbor(0x10);
        gH2DTarget = &hud;
        gGameFlowFlags = GameFlowFlags{};
    }

    void TearDown() override
    {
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

    // Another neighbour whose only active entry is a hidden want for the definition that needs five more
    // matching events: whatever is passed to it shows in the events its entry was asked about and in the
    // count, and nothing of it is refilled or expanded.
    Neighbor* Listener(u16 definitionId)
    {
        Neighbor* other = AddNeighbor(0x11);
        other->GetWantsFears().GetEntry(0).Set(definitionId, 0, service.FindDefinition(definitionId), 5);
        return other;
    }

    // The events the entries of a neighbour's pool were matched against, in order.
    std::vector<WantFearEvent> EventsSeenBy(const Neighbor* neighbor) const
    {
        std::vector<WantFearEvent> seen;
        const WantsFears& pool = neighbor->GetWantsFears();
        for (const WantsAndFearsService::MatchQuery& query : service.matchQueries)
            if (pool.PositionOf(query.entry) >= 0)
                seen.push_back(WantFearEvent{query.kind, query.subject, query.value});
        return seen;
    }

    Neighbor*  n = nullptr;
    H2DTarget  hud;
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
    ASSERT_EQ(hud.wantSlots.size(), 7u);
    for (s32 slot = 0; slot < 7; ++slot) {
        const WantSlotUpdate& update = hud.wantSlots[size_t(slot)];
        EXPECT_EQ(update.player, 0);
        EXPECT_EQ(update.slot, slot);
        EXPECT_EQ(update.kind, 3);
        EXPECT_EQ(update.fixedId, 0x9F93FF74u);
        EXPECT_EQ(update.iconId, wf().GetSlot(slot)->GetIconId());
        EXPECT_EQ(update.neighbor, n);
    }

    // Not a selected person, or no HUD: nothing is told.
    RegistrySelection::SetPlayerSelection(0, nullptr);
    n->RefillAndNotify(-1);
    EXPECT_EQ(hud.wantSlots.size(), 7u);
}

TEST_F(WantsFearsTest, WithNothingToPickOrReplaceASlotStaysEmpty)
{
    // Every want position holds a finished entry scoring 128: not eligible, not replaceable.
    WantFearDefinition& done = Define(50);
    done.finished = true;
    Descriptor{.resultLow = 127, .resultHigh = 127}.WriteTo(done.descriptor);
    for (s32 position = 0; position < 13; ++position)
        wf().GetEntry(position).Set(50, 0, &done, 0);
    EXPECT_EQ(wf().EntryScore(wf().GetEntry(0)), 128u);
    const u32 calls = service.candidateCalls;
    n->RefillSlot(0);
    EXPECT_EQ(wf().GetSlot(0), nullptr);
    EXPECT_EQ(service.candidateCalls, calls);

    // A score below 128 makes the lowest one replaceable: it is cleared and a new want generated there.
    WantFearDefinition& low = Define(51);
    low.finished = true;
    Descriptor{.resultLow = 5, .resultHigh = 5}.WriteTo(low.descriptor);
    wf().GetEntry(7).Set(51, 0, &low, 0);
    n->RefillSlot(0);
    ASSERT_NE(wf().GetSlot(0), nullptr);
    EXPECT_EQ(wf().PositionOf(wf().GetSlot(0)), 7);
}

TEST_F(WantsFearsTest, RefillingEndsWhenTheServiceAcceptsNothing)
{
    service.rejectAll = true;
    n->InitWantsFears();
    for (s32 slot = 0; slot < 7; ++slot)
        EXPECT_EQ(wf().GetSlot(slot), nullptr) << slot;
    EXPECT_LE(service.candidateCalls, u32(WantsFears::kExpansionBudget));

    // Follow-ups that lead back to each other still end.
    service.rejectAll = false;
    Define(1).children = {2};
    Define(2).children = {1};
    service.wantCandidates = {1};
    service.candidateCalls = 0;
    n->InitWantsFears();
    EXPECT_LE(service.candidateCalls, u32(WantsFears::kExpansionBudget));
}

TEST_F(WantsFearsTest, FulfillingAVisibleWantRefillsItsSlotAndOneFearSlot)
{
    SelectOnLot();
    n->InitWantsFears();
    hud.wantSlots.clear();
    WantFear* shown = wf().GetSlot(0);
    const u16 id = shown->GetDefinitionId();
    const Neighbor* other = Listener(id);
    EXPECT_EQ(n->SatisfyWantFear(WantFearEvent{id, 0, 1}, 1), 2);

    ASSERT_EQ(service.fulfilled.size(), 1u);
    EXPECT_EQ(service.fulfilled[0].first, id);
    EXPECT_EQ(service.fulfilled[0].second, n);
    ASSERT_NE(wf().GetSlot(0), nullptr);
    EXPECT_NE(wf().GetSlot(0)->GetDefinitionId(), id);
    ASSERT_EQ(hud.wantSlots.size(), 2u);
    EXPECT_EQ(hud.wantSlots[0].slot, 0);
    EXPECT_EQ(hud.wantSlots[0].kind, 1);
    EXPECT_GE(hud.wantSlots[1].slot, 4);
    EXPECT_LE(hud.wantSlots[1].slot, 6);
    EXPECT_EQ(hud.wantSlots[1].kind, 2);
    // Not a platinum want: the other neighbour's entry for the same definition never hears of it.
    EXPECT_TRUE(EventsSeenBy(other).empty());
    EXPECT_EQ(other->GetWantsFears().GetEntry(0).GetRemaining(), 5);

    // A fear refills only its own slot.
    hud.wantSlots.clear();
    const u16 fearId = wf().GetSlot(5)->GetDefinitionId();
    EXPECT_EQ(n->SatisfyWantFear(WantFearEvent{fearId, 0, 1}, 1), 2);
    ASSERT_EQ(hud.wantSlots.size(), 1u);
    EXPECT_EQ(hud.wantSlots[0].slot, 5);
    EXPECT_EQ(hud.wantSlots[0].kind, 1);

    // An event nothing matches: 0.
    EXPECT_EQ(n->SatisfyWantFear(WantFearEvent{999, 0, 1}, 1), 0);
}

TEST_F(WantsFearsTest, ACountedWantNeedsAsManyEvents)
{
    for (u16 id = 1; id <= 13; ++id) {
        service.Define(id).countsOccurrences = true;
        service.Define(id).count = 3;
    }
    n->InitWantsFears();
    WantFear* shown = wf().GetSlot(1);
    const u16 id = shown->GetDefinitionId();
    EXPECT_EQ(shown->GetRemaining(), 3);
    EXPECT_EQ(n->SatisfyWantFear(WantFearEvent{id, 0, 1}, 0), 1);
    EXPECT_EQ(wf().GetSlot(1), shown);
    EXPECT_EQ(shown->GetRemaining(), 2);
    EXPECT_EQ(n->SatisfyWantFear(WantFearEvent{id, 0, 1}, 0), 1);
    EXPECT_EQ(shown->GetRemaining(), 1);
    EXPECT_TRUE(service.fulfilled.empty());
    EXPECT_EQ(n->SatisfyWantFear(WantFearEvent{id, 0, 1}, 0), 2);
    EXPECT_EQ(service.fulfilled.size(), 1u);
}

TEST_F(WantsFearsTest, FulfilmentTakesTheSubjectPassesPlatinumOnAndWaitsOutScenarioB)
{
    WantFearDefinition& platinum = Define(20, WantFearDefinition::kPlatinum);
    platinum.targeted = true;
    platinum.children = {21};
    WantFearDefinition& followUp = Define(21);
    followUp.targeted = true;
    Define(22).eventKind = 20;
    service.wantCandidates = {20};
    n->InitWantsFears();
    const Neighbor* other = Listener(22);
    // Platinum 20 has a follow-up, so the pool holds 21s; show one and fulfil it about subject 7.
    WantFear* shown = wf().GetSlot(0);
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->GetDefinitionId(), 21);

    gGameFlowFlags.scenarioB = 1;
    EXPECT_EQ(n->SatisfyWantFear(WantFearEvent{21, 7, 1}, 1), 0);
    EXPECT_EQ(wf().GetSlot(0), shown);
    gGameFlowFlags.scenarioB = 0;

    // A visible platinum want is passed on to the other neighbours only when asked to.
    wf().GetEntry(5).Set(20, 0, &platinum, 0);
    wf().ShowInSlot(3, 5);
    EXPECT_EQ(n->SatisfyWantFear(WantFearEvent{20, 7, 1}, 0), 2);
    EXPECT_TRUE(EventsSeenBy(other).empty());
    EXPECT_EQ(other->GetWantsFears().GetEntry(0).GetRemaining(), 5);
    wf().GetEntry(5).Set(20, 0, &platinum, 0);
    wf().ShowInSlot(3, 5);
    EXPECT_EQ(n->SatisfyWantFear(WantFearEvent{20, 7, 1}, 1), 2);
    // Passed on once: the other neighbour's want for the same event progressed by one.
    const std::vector<WantFearEvent> seen = EventsSeenBy(other);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, 20);
    EXPECT_EQ(seen[0].subject, 7);
    EXPECT_EQ(other->GetWantsFears().GetEntry(0).GetRemaining(), 4);
    // The follow-up made by the fulfilment carries the event's subject.
    bool followUpAboutSeven = false;
    for (s32 position = 0; position < 13; ++position) {
        const WantFear& entry = wf().GetEntry(position);
        followUpAboutSeven = followUpAboutSeven || (entry.GetDefinitionId() == 21 && entry.GetSubject() == 7);
    }
    EXPECT_TRUE(followUpAboutSeven);
}

TEST_F(WantsFearsTest, PushedWantsArePlacedShownOrRefused)
{
    SelectOnLot();
    n->InitWantsFears();
    EXPECT_EQ(n->PushWantFear(999), 0);              // no such definition

    // Already shown: 1, nothing changes.
    const u16 shownId = wf().GetSlot(2)->GetDefinitionId();
    hud.wantSlots.clear();
    EXPECT_EQ(n->PushWantFear(shownId), 1);
    EXPECT_TRUE(hud.wantSlots.empty());

    // A new ordinary want is placed in the pool, not shown.
    Define(30);
    EXPECT_EQ(n->PushWantFear(30), 1);
    s32 at = -1;
    for (s32 position = 0; position < 13; ++position)
        if (wf().GetEntry(position).GetDefinitionId() == 30)
            at = position;
    ASSERT_GE(at, 0);
    EXPECT_EQ(wf().SlotOf(&wf().GetEntry(at)), -1);
    // Pushed again: now it is shown in the lowest-scoring want slot.
    EXPECT_EQ(n->PushWantFear(30), 1);
    EXPECT_GE(wf().SlotOf(&wf().GetEntry(at)), 0);
    EXPECT_EQ(hud.wantSlots.back().kind, 2);

    // A rejected definition: 0.
    Define(31);
    service.rejected.insert(31);
    EXPECT_EQ(n->PushWantFear(31), 0);

    // A gold want takes a want slot at once.
    WantFearDefinition& gold = Define(32);
    gold.gold = true;
    EXPECT_EQ(n->PushWantFear(32), 1);
    bool goldShown = false;
    for (s32 slot = 0; slot < 4; ++slot)
        goldShown = goldShown || (wf().GetSlot(slot) && wf().GetSlot(slot)->GetDefinitionId() == 32);
    EXPECT_TRUE(goldShown);
}

TEST_F(WantsFearsTest, NoticesGoToTheHudWithTheShaderOfTheirKind)
{
    n->InitWantsFears();
    service.Define(wf().GetSlot(0)->GetDefinitionId()).text = u"Wants to cook";
    service.Define(wf().GetSlot(4)->GetDefinitionId()).text = u"Fears fire";

    n->ShowWantFearNotice(0);                         // not a selected person
    EXPECT_TRUE(hud.messages.empty());
    SelectOnLot();
    gWantsDisplaySuppressed = 1;
    n->ShowWantFearNotice(0);
    EXPECT_TRUE(hud.messages.empty());
    gWantsDisplaySuppressed = 0;
    n->ShowWantFearNotice(0);
    n->ShowWantFearNotice(4);
    n->ShowWantFearNotice(1);                         // no text: no message
    n->ShowWantFearNotice(9);
    ASSERT_EQ(hud.messages.size(), 2u);
    EXPECT_EQ(hud.messages[0].text, u"Wants to cook");
    EXPECT_EQ(hud.messages[0].shaderId, WantsFears::kShaderOrdinary);
    EXPECT_EQ(hud.messages[0].iconId, wf().GetSlot(0)->GetIconId());
    EXPECT_EQ(hud.messages[0].width, 32);
    EXPECT_EQ(hud.messages[0].height, 32);
    EXPECT_EQ(hud.messages[1].shaderId, WantsFears::kShaderFear);
}

} // namespace
} // namespace nbrtest
