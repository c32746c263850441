// A want's notice end to end: the selected person's neighbour record shows one of its wants or fears as a
// notice, which goes through the world's link to the real HUD and its 2D HUD host into the host's message
// dialog, as a message that closes itself with the entry's text, icon picture and its kind's frame shader; a
// second notice waits behind the first, and with the HUD gone a notice goes nowhere.
#include "hud_fixture.h"

#include "../simulator/world/neighbor_fixture.h"
#include "data/e_quickdata.h"
#include "resource/e_resourcesets.h"
#include "simulator/world/wantsfears.h"
#include "../support/registry_selection_double.h"
#include "ui/base/uidialogdata.h"

namespace hudwantnotice_test {

class WantNoticeThroughTheHud : public hud_fixture::HudWorldOn<nbrtest::NeighborTest> {
protected:
    void SetUp() override
    {
        HudWorldOn::SetUp();
        for (u16 id = 1; id <= 4; ++id)
            Define(id).definitions[0].points = 50;
        for (u16 id = 101; id <= 103; ++id)
            Define(id, WantFear::kKindFear).definitions[0].points = -50;
        // Every want and fear has texts, but no want/fear object on the lot holds them: the short form says so.
        for (wftest::Category& category : book.spec.categories)
            category.textList = 1;
        book.Rebuild();
        n = AddNeighbor(0x10);
        n->InitWantsFears();
        gShaderSet.Init("shaders");
    }
    void TearDown() override
    {
        RegistrySelection::SetPlayerSelection(0, nullptr);   // the person goes with the case
        gShaderSet.Shutdown();
        HudWorldOn::TearDown();
    }

    // The neighbour's person on the lot, selected by player 0.
    void SelectOnLot()
    {
        RecordingPerson* person = PlacePerson(1, 0x10);
        n->SetLivePerson(person);
        RegistrySelection::SetPlayerSelection(0, person);
    }

    Neighbor* n = nullptr;
};

TEST_F(WantNoticeThroughTheHud, ASelectedPersonsWantReachesTheHostsMessageDialogAndAFearWaitsBehindIt)
{
    MakeHud();
    ASSERT_EQ(gHUDLink, static_cast<HUDLink*>(mHud.get()));
    auto* dialog = dynamic_cast<MessageBoxDouble*>(mHud->GetHost()->GetMessageDialog());
    ASSERT_NE(dialog, nullptr);
    WantsFears& wf = n->GetWantsFears();
    ASSERT_NE(wf.GetSlot(0), nullptr);
    ASSERT_NE(wf.GetSlot(4), nullptr);
    ASSERT_TRUE(wf.GetSlot(4)->IsFear());

    // The want's icon is a resident picture; the fear's is not on the disc.
    ERQuickData* icon = new ERQuickData();
    const u32 iconId = wf.GetSlot(0)->GetIconId();
    ASSERT_NE(iconId, 0u);
    ASSERT_NE(wf.GetSlot(4)->GetIconId(), iconId);
    gShaderSet.AddResource(icon, iconId);

    n->ShowWantFearNotice(0);   // nobody has selected the person: no notice
    EXPECT_FALSE(dialog->IsOpen());
    EXPECT_EQ(dialog->queued, 0u);

    SelectOnLot();
    n->ShowWantFearNotice(0);
    n->ShowWantFearNotice(4);
    ASSERT_TRUE(gHUDLink->IsMessageOpen());
    EXPECT_EQ(dialog->queued, 2u);
    const DialogSnapshot want = dialog->Shown();
    EXPECT_EQ(want.bodyText, u"<No Want Fears Object>");
    EXPECT_EQ(want.number_of_selections, 0) << "a message without input";
    EXPECT_EQ(want.continueType, 1) << "it closes by itself";
    EXPECT_EQ(want.autoCloseEnabled, 1);
    EXPECT_EQ(want.autoCloseMs, UIDialogData::kDefaultCloseMs);
    EXPECT_EQ(want.backgroundId, WantsFears::kShaderOrdinary);
    EXPECT_EQ(want.iconId, iconId);
    EXPECT_EQ(want.icon, icon);
    EXPECT_EQ(want.iconWidth, WantsFears::kNoticeIconSize);
    EXPECT_EQ(want.iconHeight, WantsFears::kNoticeIconSize);

    // The fear waits until the want's message has had its time.
    ASSERT_TRUE(dialog->HasPending());
    dialog->Expire();
    ASSERT_TRUE(gHUDLink->IsMessageOpen());
    EXPECT_EQ(dialog->Shown().backgroundId, WantsFears::kShaderFear);
    EXPECT_EQ(dialog->Shown().iconId, wf.GetSlot(4)->GetIconId());
    EXPECT_EQ(dialog->Shown().icon, nullptr) << "no picture on the disc: the id alone";
    gHUDLink->CloseMessage();
    EXPECT_FALSE(gHUDLink->IsMessageOpen()) << "a close drops every message";

    // With the HUD gone the link is cleared and a notice goes nowhere.
    mHud.reset();
    EXPECT_EQ(gHUDLink, nullptr);
    n->ShowWantFearNotice(0);
    gShaderSet.RemoveFromTable(icon);
    icon->Destroy();
}

} // namespace hudwantnotice_test
