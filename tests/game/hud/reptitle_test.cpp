// A player's reputation title texts: the record for the reputation of the selected person's neighbour record,
// the choice between the plain title and titles A and C by the neighbour's counts, and the fall-backs without
// a selection (reputation 0's title) and without a table (the "ok" text).
#include "hud/reptitle.h"

#include "../registry/registry_fixture.h"
#include "../simulator/world/neighbor_fixture.h"
#include "simulator/people/person.h"

namespace reptitle_test {

using namespace registrytest;

// Three records at reputations 0, 100 and 500, each naming its four texts after its threshold.
Element Titles()
{
    Element element{"RepTitleTable", 28, {}};
    for (u32 threshold : {0u, 100u, 500u}) {
        const std::u16string n(1, char16_t(u'0' + threshold / 100));
        element.records.push_back({"", {Word(0, threshold), TextAt(4, u"level " + n), TextAt(8, u"title " + n),
                                        Word(12, 0), TextAt(16, u"title A " + n), Word(20, 0),
                                        TextAt(24, u"title C " + n)}});
    }
    return element;
}

class RepTitleTest : public nbrtest::NeighborTest {
protected:
    void SetUp() override
    {
        NeighborTest::SetUp();
        heaptest::GiveHeap(EHeap::GetVMHeap(), 1u << 20);
    }
    void TearDown() override
    {
        gTheGameRegistry.SetPlayerSelection(0, nullptr);
        if (registry)
            registry->Shutdown();
        registry.reset();
        gGameRegistry = nullptr;
        // The next case's disc holds other tables under the same name.
        gQuickDataSet.PurgeAll();
        gQuickDataSet.Shutdown();
        NeighborTest::TearDown();
    }
    void WithTables(const std::vector<Element>& elements)
    {
        disctest::Archive archive;
        archive.Add(EResourceNameToId(GameRegistry::kUITextName), Resource(elements));
        disc.Put("DATA/INDEX.IND", disctest::IndexFile({{"quickdatas", archive.Table()}}));
        disc.Put("DATA/QUICKDAT.ARC", archive.bytes);
        ERQuickData::InstallReader();
        ASSERT_TRUE(gResourceLoader->Start());
        gQuickDataSet.Init("quickdatas");
        registry = std::make_unique<GameRegistry>();
        registry->Init();
        gGameRegistry = registry.get();
    }
    // Player 0 selects the person of a neighbour whose reputation is 10 × its daily relationship to one other
    // person of a family.
    void SelectWithReputationOf(s32 daily)
    {
        Neighbor* self = AddNeighbor(0x10);
        Neighbor* other = AddNeighbor(0x11);
        AddFamily(2, {self->GetPersonId()});
        AddFamily(3, {other->GetPersonId()});
        self->SetDailyRelationship(other->GetId(), daily);
        self->MarkStale();
        RecordingPerson* person = PlacePerson(1, 0x10);
        ASSERT_NE(person, nullptr);
        person->SetPersonData(Person::kFieldNeighbor, self->GetId());
        registry->SetPlayerSelection(0, person);
    }

    std::unique_ptr<GameRegistry> registry;
    streamtest::ScratchDisc disc;
};

TEST(RepTitleChoice, TitlesAAndCByTheCountsAndTheirThresholds)
{
    const struct {
        s32 a, c;
        u32 thresholdA, thresholdC;
        s32 field;
    } cases[] = {
        {15, 25, 10, 20, RepTitle::kTitleC},   // both pass by 5: a tie gives C
        {16, 25, 10, 20, RepTitle::kTitleA},   // A by 6, C by 5
        {16, 5, 10, 20, RepTitle::kTitleA},
        {5, 25, 10, 20, RepTitle::kTitleC},
        {5, 5, 10, 20, RepTitle::kTitle},
        {50, 50, 0, 0, RepTitle::kTitle},      // a threshold of 0 never passes
        {10, 0, 10, 0, RepTitle::kTitleA},     // reaching the threshold passes it
    };
    for (const auto& c : cases)
        EXPECT_EQ(RepTitle::ChooseTitle(c.a, c.c, c.thresholdA, c.thresholdC), c.field)
            << c.a << " " << c.c << " " << c.thresholdA << " " << c.thresholdC;
}

TEST_F(RepTitleTest, TheSelectedPersonsReputationPicksTheRecordAndItsTexts)
{
    WithTables({Titles(), Strings("NewUIStrings", {{"ok", u"OK"}})});
    SelectWithReputationOf(30);   // reputation 300
    EXPECT_EQ(RepTitle::GetThreshold(0), 100u);
    EXPECT_EQ(Str(RepTitle::GetTitleText(0)), u"title 1");
    EXPECT_EQ(Str(RepTitle::GetTitleTextA(0)), u"title A 1");
    EXPECT_EQ(Str(RepTitle::GetTitleTextC(0)), u"title C 1");
    EXPECT_EQ(Str(RepTitle::GetLevelText(0)), u"level 1");
    EXPECT_EQ(Str(RepTitle::GetTitleTextForPerson(0)), u"title 1") << "no nonzero threshold A or C";
    EXPECT_EQ(Str(RepTitle::GetTitleText(7)), u"title 1") << "a player above 1 is player 0";
}

TEST_F(RepTitleTest, WithoutASelectionEveryTextIsReputationZerosTitleAndWithoutATableOk)
{
    WithTables({Titles(), Strings("NewUIStrings", {{"ok", u"OK"}})});
    EXPECT_EQ(Str(RepTitle::GetLevelText(0)), u"title 0");
    EXPECT_EQ(Str(RepTitle::GetTitleTextA(1)), u"title 0");
    EXPECT_EQ(Str(RepTitle::GetTitleTextForPerson(0)), u"title 0");
    EXPECT_EQ(RepTitle::GetThreshold(1), 0u);
}

TEST_F(RepTitleTest, AnEmptyTableGivesTheOkTextAndThresholdZero)
{
    WithTables({Element{"RepTitleTable", 28, {}}, Strings("NewUIStrings", {{"ok", u"OK"}})});
    SelectWithReputationOf(30);
    EXPECT_EQ(Str(RepTitle::GetTitleText(0)), u"OK");
    EXPECT_EQ(Str(RepTitle::GetTitleTextForPerson(0)), u"OK");
    EXPECT_EQ(RepTitle::GetThreshold(0), 0u);
}

} // namespace reptitle_test
