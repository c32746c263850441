// The ringtone chooser: its list and rows, the choice stored for the player, previews, scrolling and the
// player's button layer.
#include "pda/ringtones/rgttarget.h"

#include <memory>
#include <string>

#include "../pda_screen_answers.h"
#include "../pda_screen_fixture.h"
#include "memory/e_heap.h"
#include "ui/base/uidb.h"
#include "ui_sound_bench.h"

namespace rgttarget_test {

using registrytest::Strings;

// Follows the ringtone chooser from the movie's variables to what they cause: rows in the UI
// database, a stored sound id and sounds played on a recording device. The table gives the sound
// id expected at each list position, and the same ids are handed to the sound bench so that each
// ringtone can be played. Choosing stores and plays, a preview only plays, and scrolling moves the
// position from which the rows are read. The fixture's screen harness must be running before a
// chooser is opened.
const u32 kIds[RGTTarget::kRingtones] = {0x457536c3, 0x75030529, 0xfb6e0844, 0x901067d2, 0x46985eb1,
                                         0x90e6517e, 0x49a9739e, 0x20fe50a5, 0x1998626d, 0x3749ef70};

class RingtonesTest : public pdatest::PdaScreenTest {
protected:
    void SetUp() override
    {
        Start({Strings("PDAStrings", {{"ringtone_00", u"Classic"},   {"ringtone_01", u"Chirp"},
                                      {"ringtone_02", u"Buzz"},      {"ringtone_03", u"Bells"},
                                      {"ringtone_04", u"Marimba"},   {"ringtone_05", u"Siren"},
                                      {"ringtone_06", u"Disco"},     {"ringtone_07", u"Drums"},
                                      {"ringtone_08", u"Harp"},      {"ringtone_09", u"Whistle"}})},
              "RGT");
        sounds = std::make_unique<uisoundtest::SoundBench>(std::vector<u32>(kIds, kIds + RGTTarget::kRingtones));
        UIDB::SetInt("P1RingtoneSample", 0);
        UIDB::SetInt("P2RingtoneSample", 0);
    }
    // The chooser is destroyed first, while the sound bench and the harness that holds its button
    // layer still exist.
    void TearDown() override
    {
        ringtones.reset();
        sounds.reset();
        Stop();
    }
    RGTTarget& Open(s32 player = 0)
    {
        ringtones = std::make_unique<RGTTarget>(player);
        return *ringtones;
    }
    std::vector<u32> Played() const { return sounds->device.Played(); }
    static std::u16string Row(s32 row, s32 player = 0)
    {
        // The row number always has two digits, as in Item_Count03 or Item_Count11P2, unlike a
        // plain conversion, which would give Item_Count3.
        char name[24];
        std::snprintf(name, sizeof name, "Item_Count%2.2d%s", row, player ? "P2" : "");
        return pdatest::DatabaseText(name);
    }

    std::unique_ptr<uisoundtest::SoundBench> sounds;
    std::unique_ptr<RGTTarget>               ringtones;
};

TEST_F(RingtonesTest, OpeningListsTenRingtonesFromTheDefaultAndHoldsThePlayersButtons)
{
    const u32 epoch = EHeap::GetEpoch();
    // Depths and epochs are compared with their values before opening, so the test does not depend
    // on what the harness has already put there.
    const s32 depth = Depth(0);
    Open();
    EXPECT_EQ(EHeap::GetEpoch(), epoch + 1);
    EXPECT_EQ(PDAApplication::GetCurrent(0), 9);
    EXPECT_EQ(Read("0RGT_exists"), "loaded");
    EXPECT_EQ(Read("0RGT_num_items"), "10");
    EXPECT_EQ(Read("1RGT_num_items"), "<null>") << "player 0's names only";
    EXPECT_EQ(Depth(0), depth + 1);
    EXPECT_EQ(TopLayer(0), "RGTTarget");
    EXPECT_EQ(Row(0), u"Classic");
    EXPECT_EQ(Row(9), u"Whistle");
    // There are twelve rows but only ten ringtones, so rows 10 and 11 have no ringtone of their
    // own.
    EXPECT_EQ(Row(10), u"Classic") << "positions past the list show the default's text";
    EXPECT_EQ(Row(11), u"Classic");
    ringtones.reset();
    EXPECT_EQ(Depth(0), depth);
    EXPECT_EQ(EHeap::GetEpoch(), epoch + 2);
    EXPECT_EQ(Read("0RGT_exists"), "<null>");
}

TEST_F(RingtonesTest, ChoosingPlaysAndStoresTheSoundIdForThePlayerAndAPreviewStoresNothing)
{
    struct Case {
        s32         player;
        const char* name;
        const char* position;
        u32         stored;   // 0: nothing stored, nothing played
        const char* variable;
    } cases[] = {
        {0, "0RGT_item_selected", "4", 0x46985eb1, "P1RingtoneSample"},
        {0, "0RGT_item_selected", "0", 0x457536c3, "P1RingtoneSample"},
        {1, "1RGT_item_selected", "4", 0x46985eb1, "P2RingtoneSample"},
        {0, "0RGT_item_selected", "12", 0, "P1RingtoneSample"},
        {0, "0RGT_item_selected", "-1", 0, "P1RingtoneSample"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.position);
        // Zero is put back for each case, so a 0 afterwards means that this choice stored nothing,
        // not that an earlier case did.
        UIDB::SetInt(c.variable, 0);
        // The calls are cleared before the chooser opens, so a sound played by opening alone would
        // fail the case too.
        sounds->device.calls.clear();
        Open(c.player);
        Write(c.name, c.position);
        EXPECT_EQ(u32(UIDB::GetInt(c.variable)), c.stored);
        EXPECT_EQ(Played(), c.stored ? std::vector<u32>{c.stored} : std::vector<u32>{});
        ringtones.reset();
    }
    Open();
    sounds->device.calls.clear();
    Write("0RGT_item_preview", "7");
    EXPECT_EQ(Played(), std::vector<u32>{0x20fe50a5});
    EXPECT_EQ(UIDB::GetInt("P1RingtoneSample"), 0) << "a preview stores nothing";
    // The list still holds one sound, the preview of position 7, so position 10 added none.
    Write("0RGT_item_preview", "10");
    EXPECT_EQ(Played().size(), 1u) << "position 10 has no ringtone";
}

TEST_F(RingtonesTest, ScrollingWrapsWithinZeroToElevenAndRefreshesTheRows)
{
    UIDB::SetString("Item_Count00", u"kept");
    Open(1);
    // The scroll position runs over the twelve values 0 to 11, not over the ten ringtones, so one
    // step back from 0 is 11.
    Write("1RGT_scroll", "1");
    EXPECT_EQ(ringtones->GetScroll(), 11) << "back from 0";
    EXPECT_EQ(Row(0, 1), u"Classic") << "position 11 has none";
    Write("1RGT_scroll", "0");
    EXPECT_EQ(ringtones->GetScroll(), 0) << "forward from 11";
    // From position 3 row r shows position 3 + r: rows 0 to 6 show ringtones 3 to 9 and the rest
    // fall past the end.
    for (s32 i = 0; i < 3; ++i)
        Write("1RGT_scroll", "0");
    EXPECT_EQ(ringtones->GetScroll(), 3);
    const std::u16string names[] = {u"Bells", u"Marimba", u"Siren", u"Disco", u"Drums", u"Harp", u"Whistle"};
    for (s32 row = 0; row < 7; ++row)
        EXPECT_EQ(Row(row, 1), names[row]) << row;
    // The rows do not wrap as the scroll does: row 10 is position 13, which would read Chirp if it
    // started again from 0.
    for (s32 row = 7; row < 12; ++row)
        EXPECT_EQ(Row(row, 1), u"Classic") << row;
    EXPECT_EQ(Row(0, 0), u"kept") << "player 0's rows are not written";
}

TEST_F(RingtonesTest, ListPositionsMapToTheAvailableRingtonesAndPastTheLastTo99)
{
    Open();
    const struct {
        s32 position;
        // 99 is the answer for a position without a ringtone, below 0 as well as past the last.
        // GetSoundId has its own answer for such an index, 0.
        s32 ringtone;
    } cases[] = {{0, 0}, {1, 1}, {9, 9}, {10, 99}, {-1, 99}, {1000, 99}};
    for (const auto& c : cases)
        EXPECT_EQ(ringtones->RingtoneAt(c.position), c.ringtone) << c.position;
    EXPECT_EQ(RGTTarget::GetSoundId(4), 0x46985eb1u);
    EXPECT_EQ(RGTTarget::GetSoundId(10), 0u);
}

} // namespace rgttarget_test
