// The save-game layer over a recording card: the card inspections and their codes, the room a save needs,
// saving into the cache and onto the card, loading a card back (settings, neighbourhood, the handheld records), the
// foreign-save check, loading a house, and every card fault reported as the card's code.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../support/ngh_test_support.h"
#include "base/e_endian.h"
#include "e_system.h"
#include "pda/pdalists.h"
#include "pda/pdastaterecord.h"
#include "registry/gameregistry.h"
#include "registry/savegame.h"
#include "registry/settingsblock.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/world/family.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/gameflowflags.h"

namespace savegame_test {

using namespace nghtest;

// Both the card calls and the card's files are looked up by this slot number.
constexpr s32 kSlot = 1;
// The settings area takes 8192 bytes from offset 8192, so the marker stands directly behind it:
// 8192 + 8192 = 16384.
constexpr u32 kMarkerOffset = 16384;
constexpr u32 kSettingsOffset = 8192;
// This row ends the save: 1200128 + 4 * 1024 = 1204224, the size GetSaveSize answers.
constexpr u32 kUixxOffset = 1200128;   // the 'Uixx' row: four 1024-byte entries
// Four 1024-byte entries as well, so the row ends at 1196032 + 4096 = 1200128, where the 'Uixx'
// row starts.
constexpr u32 kUidROffset = 1196032;

// Puts a complete game in place for each test: the neighbourhood, the save cache, the settings and
// the object database, with the globals pointing at them. The save layer is called with little
// more than a slot number and finds the rest through those globals, so a new test that swaps one
// must leave it in a state TearDown can handle.
class SaveGameTest : public NghFixture {
protected:
    void SetUp() override
    {
        NghFixture::SetUp();
        // The flags, the load suppression and the handheld state are shared by the whole program
        // and outlive a test, so each test starts by putting them back.
        gGameFlowFlags = GameFlowFlags();
        SetApplicationLoadSuppress(0);
        PDAStateRecord::Init();
        PdaLists::Reset();
        gNghResFile = &file;
        gNeighborhood = &neighborhood;
        SettingsBlock::SetCurrent(&current);
        // Handlers belong to one file object and go in once: 1 means installed, and a second call
        // on the same file answers 0. A test that makes its own NghResFile has to install them
        // there again.
        ASSERT_EQ(SaveGame::InstallUserDataHandlers(file), 1);
        neighborhood.SetName(u"Saved town");
        // What part 0 of every save holds: the type attributes (written by the object database with the
        // neighbourhood) and each house's globals and house record.
        database = ObjectDatabase::Create();
        // The database has to be reachable through the global before a test saves, because the
        // type attributes of part 0 come from it.
        gObjectDatabase = database;
        // Every house has its block in the cache of a game (copied from the disc at its start).
        for (u32 h = 1; h <= 16; ++h) {
            // Add is given no house and works on the current one, so the house is selected first.
            // The house number is also the pattern's seed, which gives each house different bytes.
            file.SetCurrentHouse(h);
            Add(file, {{Tag("SIMI"), 1, Pattern(64, u8(h))}, {Tag("HOUS"), 1, Pattern(32, u8(h))}});
            FillHouse(h, u8(h));
        }
        // The loop ends with house 16 selected; the tests start from house 1.
        file.SetCurrentHouse(1);
    }

    void TearDown() override
    {
        // Done here rather than in the test that creates the lot, so that a failed ASSERT, which
        // leaves the test body early, cannot carry a lot into the next test.
        gTheGameRegistry.DestroyLotLevel();
        gGameRegistry = nullptr;
        // The globals point at members of this fixture and are cleared before those members are
        // destroyed.
        SettingsBlock::SetCurrent(nullptr);
        gNeighborhood = nullptr;
        gNghResFile = nullptr;
        gGameFlowFlags = GameFlowFlags();
        SetApplicationLoadSuppress(0);
        // The global is cleared before the database goes, so it does not point at a destroyed one
        // in between.
        gObjectDatabase = nullptr;
        ObjectDatabase::Destroy(database);
        NghFixture::TearDown();
    }

    // A family of the neighbourhood, saved with it.
    Family* AddFamily(const char16_t* name, s32 money)
    {
        Family* family = neighborhood.CreateFamily();
        family->SetNameString(RefWString(name));
        family->SetMoney(money);
        return family;
    }

    // Marks a house loaded with a chunk of each house type.
    void FillHouse(u32 house, u8 seed)
    {
        // The caller's current house is put back at the end, so filling a house has no effect on
        // which one is selected.
        const u32 current = file.GetCurrentHouse();
        file.SetCurrentHouse(house);
        // The seed tells the houses' contents apart after a load: the last check of the
        // house-loading test expects Pattern(60, 1) in 'ObjM', which is what house 2 was filled
        // with.
        Add(file, {{Tag("Arry"), 11, Pattern(40, seed)}, {Tag("objt"), 0, Pattern(16, seed)},
                   {Tag("ObjM"), 1, Pattern(60, seed)}, {Tag("DUMP"), 1, Pattern(8, seed)}});
        file.SetCurrentHouse(current);
    }

    // Loads the neighbourhood's records from a file object into `reloaded` (opening the cache's parts first
    // when asked), as the game does after a card load.
    void Reload(Neighborhood& reloaded, NghResFile& from, bool open)
    {
        if (open) {
            // Opening by name and slot reads the parts a save has put into the cache. After a card
            // load they are open already, and the caller passes false.
            ASSERT_EQ(from.OpenNamed("Kins 2 Save", kSlot), 1);
        }
        // The global names the neighbourhood being loaded for the length of Load. It is put back
        // before the result is checked, because a failed ASSERT returns from here at once.
        gNeighborhood = &reloaded;
        const s32 loaded = reloaded.Load(from);
        gNeighborhood = &neighborhood;
        // Load answers 0 for success, unlike the SaveGame calls, which answer 1.
        ASSERT_EQ(loaded, 0);
    }

    // The marker is big-endian. Indexing the card's files creates an empty entry for a slot
    // without one, so call this only after a save has been written there.
    u32 MarkerOnCard(s32 slot) { return EBE::Read32(card.files[slot].data() + kMarkerOffset); }

    // Created in SetUp and destroyed in TearDown; the global is a second pointer to the same
    // object.
    ObjectDatabase* database = nullptr;
    NghResFile    file;
    Neighborhood  neighborhood;
    // The block that saving reads and loading fills, through SettingsBlock::SetCurrent.
    SettingsBlock current;
};

// ---- Inspection and maintenance -------------------------------------------------------------------

TEST_F(SaveGameTest, InspectionsPassTheCardCodesThroughAndAnswerThroughTheirOutValue)
{
    struct Case {
        s32 check;
        u32 broken;
        u32 ioError;
    };
    // CheckCard hands the code back as it is, while the two inspections answer 1 for every code
    // here and put the finding in the out value. A missing card or a wrong encoding counts as
    // neither broken nor an I/O error.
    for (const Case& c : {Case{kCardOk, 0, 0}, Case{kCardBroken, 1, 0}, Case{kCardIoError, 0, 1},
                          Case{kCardNoCard, 0, 0}, Case{kCardWrongEncoding, 0, 0}}) {
        card.checkCode = c.check;
        EXPECT_EQ(SaveGame::CheckCard(kSlot), c.check);
        // Neither answer is 9, so an out value that was not written shows up. The same preset is
        // used throughout these tests.
        u32 broken = 9, ioError = 9;
        EXPECT_EQ(SaveGame::IsCardBroken(kSlot, &broken), 1);
        EXPECT_EQ(SaveGame::HasCardIoError(kSlot, &ioError), 1);
        EXPECT_EQ(broken, c.broken) << c.check;
        EXPECT_EQ(ioError, c.ioError) << c.check;
    }

    struct Probe {
        bool present;
        bool wrong;
        u32  inserted;
        u32  wrongOut;
    };
    // A wrong device still counts as inserted: the second row has no card present, yet both out
    // values are 1. With nothing in the slot both are 0.
    for (const Probe& p : {Probe{true, false, 1, 0}, Probe{false, true, 1, 1}, Probe{false, false, 0, 0}}) {
        card.present = p.present;
        card.wrongDevice = p.wrong;
        u32 inserted = 9, wrong = 9;
        EXPECT_EQ(SaveGame::IsCardInserted(kSlot, &inserted), 1);
        EXPECT_EQ(SaveGame::IsWrongDevice(kSlot, &wrong), 1);
        EXPECT_EQ(inserted, p.inserted);
        EXPECT_EQ(wrong, p.wrongOut);
    }

    // The recording is emptied so that just the calls of the next operation are counted.
    card.calls.clear();
    EXPECT_EQ(SaveGame::ProbeBothSlots(), 1);
    ASSERT_EQ(card.calls.size(), 2u);
    EXPECT_EQ(card.calls[0].slot, 0);
    EXPECT_EQ(card.calls[1].slot, 1);
}

TEST_F(SaveGameTest, TheSaveFileIsFoundFormattedAndDeletedThroughTheCard)
{
    u32 exists = 9;
    EXPECT_EQ(SaveGame::SaveFileExists(kSlot, &exists), 1);
    EXPECT_EQ(exists, 0u);
    // The file is as long as a save but holds zeros: finding it does not depend on its contents,
    // which CheckSaveFile judges.
    card.files[kSlot].assign(SaveGame::GetSaveSize(), 0);
    EXPECT_EQ(SaveGame::SaveFileExists(kSlot, &exists), 1);
    EXPECT_EQ(exists, 1u);
    // The file is still in the recording card, but the card's code wins: it becomes the result and
    // the out value goes to 0.
    card.checkCode = kCardNoCard;
    EXPECT_EQ(SaveGame::SaveFileExists(kSlot, &exists), kCardNoCard);
    EXPECT_EQ(exists, 0u);
    card.checkCode = kCardOk;

    // Deleting and formatting return the card's own code, for a refusal as well as for success.
    card.maintenanceCode = kCardWrongDevice;
    EXPECT_EQ(SaveGame::DeleteSaveFile(kSlot), kCardWrongDevice);
    EXPECT_EQ(SaveGame::FormatCard(kSlot), kCardWrongDevice);
    EXPECT_EQ(card.files.count(kSlot), 1u) << "a refused operation changes nothing";
    card.maintenanceCode = kCardOk;
    EXPECT_EQ(SaveGame::DeleteSaveFile(kSlot), kCardOk);
    EXPECT_EQ(card.files.count(kSlot), 0u);
    // Formatting empties the slot whatever it holds, so a 16-byte file that is no save does as
    // well.
    card.files[kSlot].assign(16, 0);
    EXPECT_EQ(SaveGame::FormatCard(kSlot), kCardOk);
    EXPECT_EQ(card.files.count(kSlot), 0u);
}

TEST_F(SaveGameTest, RoomForASaveNeedsAFreeEntryAndTheWholeSaveSize)
{
    // 147 blocks of 8192 bytes: 147 * 8192 = 1204224.
    EXPECT_EQ(SaveGame::GetSaveSize(), 1204224u);
    struct Case {
        u32 entries;
        u32 bytes;
        u32 room;
    };
    // Both limits are inclusive: one entry and exactly 1204224 bytes are enough, while 1204223
    // bytes, one short, are not.
    for (const Case& c : {Case{1, 1204224, 1}, Case{0, 1204224, 0}, Case{1, 1204223, 0}, Case{5, 4000000, 1}}) {
        card.freeEntries = c.entries;
        card.freeBytes = c.bytes;
        card.calls.clear();
        u32 room = 9, second = 9;
        EXPECT_EQ(SaveGame::HasRoomForSave(kSlot, &room, &second), 1);
        EXPECT_EQ(room, c.room) << c.entries << " " << c.bytes;
        EXPECT_EQ(second, 0u);
        // Both questions are put to the card even when the first already rules a save out, as in
        // the row with 0 entries. The recorded length is the amount asked for: one entry, then the
        // whole save.
        ASSERT_EQ(card.calls.size(), 2u);
        EXPECT_EQ(card.calls[0].op, "free entries");
        EXPECT_EQ(card.calls[0].length, 1u);
        EXPECT_EQ(card.calls[1].op, "free bytes");
        EXPECT_EQ(card.calls[1].length, 1204224u);
    }
    // When the query itself fails, its code replaces the 1 and the room reads 0, so a caller that
    // looks at the out value alone does not start a save.
    card.queryCode = kCardNoCard;
    u32 room = 9, second = 9;
    EXPECT_EQ(SaveGame::HasRoomForSave(kSlot, &room, &second), kCardNoCard);
    EXPECT_EQ(room, 0u);
}

TEST_F(SaveGameTest, TheSaveSizeIsLoggedInBytesAndCardBlocks)
{
    heaptest::LogCapture log;
    SaveGame::PrintSaveGameSize();
    // The figures are fixed text here, so a change of the save layout has to be made in this test
    // too: 1204224 / 8192 = 147.
    EXPECT_NE(log.Text().find("\n----> Save Game Size is 1204224 bytes\n"), std::string::npos) << log.Text();
    EXPECT_NE(log.Text().find("      (i.e. 147 NGC blocks)\n\n"), std::string::npos) << log.Text();
}

// ---- Saving --------------------------------------------------------------------------------------------

TEST_F(SaveGameTest, SavingWithoutTheCardWriteLeavesTheCardAndUpdatesTheCache)
{
    const s32 number = AddFamily(u"Cached", 1200)->GetNumber();
    // Any value but the default 10 will do; it shows that the cached settings come from this
    // block.
    current.SetMusicVolume(3);
    // A recognisable old save lies on the card, so a stray write would change its bytes even if no
    // call were recorded.
    card.files[kSlot] = Bytes(SaveGame::GetSaveSize(), 0x5A);
    const Bytes before = card.files[kSlot];
    card.calls.clear();

    // The second argument asks for the card write and the third for the pristine neighbourhood;
    // here neither is wanted.
    EXPECT_EQ(SaveGame::SaveAll(kSlot, 0, 0), 1);
    EXPECT_TRUE(card.calls.empty()) << "no card call at all";
    EXPECT_EQ(card.files[kSlot], before);

    // The cache holds this game: its settings and its neighbourhood parts, under the card's name and slot.
    EXPECT_STREQ(file.GetName(), "Kins 2 Save");
    EXPECT_EQ(file.GetCardSlot(), kSlot);
    // The cached settings are a complete settings file, so they go through LoadFile and its checks
    // before the volume is read.
    Bytes settings(8192);
    ASSERT_EQ(file.GetSettings(settings.data(), 8192, kSlot), 1);
    SettingsBlock read;
    ASSERT_EQ(read.LoadFile(settings.data(), 8192), 1);
    EXPECT_EQ(read.GetMusicVolume(), 3);
    Neighborhood reloaded;
    // A failed ASSERT inside Reload leaves Reload alone; this wrapper stops the test as well,
    // before the half-loaded neighbourhood is used.
    ASSERT_NO_FATAL_FAILURE(Reload(reloaded, file, true));
    EXPECT_EQ(std::u16string(reloaded.GetName().CStr()), u"Saved town");
    ASSERT_NE(reloaded.GetFamilyByNumber(number), nullptr);
    EXPECT_EQ(reloaded.GetFamilyByNumber(number)->GetMoney(), 1200);
}

TEST_F(SaveGameTest, SavingToTheCacheMarksTheLastLotAndNeverTouchesTheCard)
{
    // Starting from 4 shows that the 9 found afterwards was set by the save.
    neighborhood.SetValue(kValueLastLot, 4);
    card.calls.clear();
    EXPECT_EQ(SaveGame::SaveToCache(kSlot), 1);
    EXPECT_TRUE(card.calls.empty());
    EXPECT_EQ(neighborhood.GetValue(kValueLastLot), 9);
    // The mark has to be set before the neighbourhood is written, otherwise the cached copy would
    // still hold 4.
    Neighborhood reloaded;
    ASSERT_NO_FATAL_FAILURE(Reload(reloaded, file, true));
    EXPECT_EQ(reloaded.GetValue(kValueLastLot), 9);
}

TEST_F(SaveGameTest, ASaveMovesTheCurrentFamilyOntoTheLoadedLotUnlessInScenarioMode)
{
    Family* family = AddFamily(u"Movers", 500);
    // The move takes a current family, a registry and a loaded lot. The first two are set up here;
    // the lot is still missing for the first save.
    gGameFlowFlags.currentFamily = family->GetNumber();
    gGameRegistry = &gTheGameRegistry;
    ASSERT_EQ(SaveGame::SaveAll(kSlot, 0, 0), 1);
    EXPECT_EQ(family->GetLot(), 0) << "no lot loaded";
    // A lot is loaded now, but scenario mode goes on before the save, so the family's lot has to
    // stay 0.
    gTheGameRegistry.CreateLotLevel(6);
    gGameFlowFlags.scenarioMode = 1;
    ASSERT_EQ(SaveGame::SaveAll(kSlot, 0, 0), 1);
    EXPECT_EQ(family->GetLot(), 0) << "scenario mode";
    gGameFlowFlags.scenarioMode = 0;
    ASSERT_EQ(SaveGame::SaveAll(kSlot, 0, 0), 1);
    EXPECT_EQ(family->GetLot(), 6);
    // The cache is opened again before the record is read, so that it is the stored family that is
    // checked and not the one in memory.
    ASSERT_EQ(file.OpenNamed("Kins 2 Save", kSlot), 1);
    Family stored;
    stored.Load(file, family->GetNumber());
    EXPECT_EQ(stored.GetLot(), 6) << "the move is in the saved records";
}

TEST_F(SaveGameTest, AResetFirstSaveStoresThePristineNeighborhood)
{
    PutDisc("unused.bin", Bytes{0});   // the reset asks the loader for its quick data
    ASSERT_EQ(neighborhood.SaveNeighbors(file, 97), 0);
    Family* family = nullptr;
    // Families are added until one has a number above 4. The lower numbers would not do for the
    // renaming checked below.
    while (!family || family->GetNumber() <= 4)
        family = AddFamily(u"Renamed", 100);
    family->SetLot(14);
    const s32 number = family->GetNumber();
    ASSERT_GT(number, 4);

    // The third argument alone asks for the reset; the card is left out.
    ASSERT_EQ(SaveGame::SaveAll(kSlot, 0, 1), 1);
    ASSERT_EQ(file.OpenNamed("Kins 2 Save", kSlot), 1);
    Family stored;
    stored.Load(file, number);
    EXPECT_NE(std::u16string(stored.GetNameString().CStr()), u"Renamed") << "a free-play family is renamed";

    // The game flow's pristine-reset flag asks for the same.
    family->SetNameString(RefWString(u"Renamed"));
    // The argument is 0 this time, so a changed name in the stored record can come only from the
    // flag.
    gGameFlowFlags.pristineReset = 1;
    ASSERT_EQ(SaveGame::SaveAll(kSlot, 0, 0), 1);
    ASSERT_EQ(file.OpenNamed("Kins 2 Save", kSlot), 1);
    stored.Load(file, number);
    EXPECT_NE(std::u16string(stored.GetNameString().CStr()), u"Renamed");
}

// ---- The card ------------------------------------------------------------------------------------------

TEST_F(SaveGameTest, ASavedGameLoadsBackWithItsSettingsNeighborhoodAndUiRecords)
{
    const s32 number = AddFamily(u"Roundtrip", 4321)->GetNumber();
    current.SetEffectsVolume(2);
    current.GetName(0).Assign(u"Pat");
    // Player 0's handheld state makes the first entry; the other three carry what was read before.
    PdaLists::SetMessage(0, 0, 0x8003);
    // Index 2 is looked for 8 bytes into the first-use values below, as each takes four bytes: 2 *
    // 4 = 8.
    PdaLists::SetFirstUseSeen(0, 2, 1);
    // Record 0 is left out because the save builds it from player 0's lists. The others are filled
    // with 0x11, 0x12 and 0x13.
    for (u32 i = 1; i < PDAStateRecord::kEntryCount; ++i)
        std::memset(PDAStateRecord::ReadBuffer(i), int(0x10 + i), PDAStateRecord::kRecordSize);

    ASSERT_EQ(SaveGame::SaveAll(kSlot, 1, 0), 1);
    ASSERT_EQ(card.files[kSlot].size(), 1204224u);
    // This value marks a finished save. It is written last, as the test of failed writes shows.
    EXPECT_EQ(MarkerOnCard(kSlot), 0xDEADBEEFu);
    const u8* uix1 = card.files[kSlot].data() + kUixxOffset;
    // The handheld records are little-endian, while the marker is big-endian.
    EXPECT_EQ(ELE::Read32(uix1 + PDAStateRecord::kMessagesOffset), 0x8003u);
    EXPECT_EQ(ELE::Read32(uix1 + PDAStateRecord::kFirstUseOffset + 8), 1u);
    EXPECT_EQ(uix1[1023], 0) << "the record's unused bytes are written as zeros";
    // The last byte of each entry is checked, so a record cut short shows. For i = 1 that is
    // 1200128 + 1024 + 1023 = 1202175, which has to hold 0x11.
    for (u32 i = 1; i < 4; ++i)
        EXPECT_EQ(card.files[kSlot][kUixxOffset + i * 1024 + 1023], u8(0x10 + i));
    for (u32 i = 0; i < 4 * 1024; ++i)
        ASSERT_EQ(card.files[kSlot][kUidROffset + i], 0) << "nothing supplies the 'UidR' row";
    u32 damaged = 9;
    EXPECT_EQ(SaveGame::CheckSaveFile(kSlot, &damaged), 1);
    EXPECT_EQ(damaged, 0u);

    // Another session: everything in memory is different until the card is loaded.
    NghResFile other;
    // The new file object has no handlers yet; without them nothing would take in the handheld
    // records of the card.
    ASSERT_EQ(SaveGame::InstallUserDataHandlers(other), 1);
    gNghResFile = &other;
    // The handheld state is static, so a new file object does not clear it. Without these resets
    // the checks after the load would pass on what the first half left behind.
    PDAStateRecord::Init();
    PdaLists::Reset();
    SettingsBlock otherSettings;
    SettingsBlock::SetCurrent(&otherSettings);

    ASSERT_EQ(SaveGame::LoadAll(kSlot), 1);
    EXPECT_EQ(otherSettings.GetEffectsVolume(), 2);
    EXPECT_EQ(std::u16string(otherSettings.GetName(0).CStr()), u"Pat");
    // Byte 512 lies in the middle of the 1024, well inside what was filled before the save.
    for (u32 i = 1; i < 4; ++i)
        EXPECT_EQ(PDAStateRecord::ReadBuffer(i)[512], u8(0x10 + i));
    EXPECT_EQ(PdaLists::GetMessage(0, 0), 0) << "reading alone changes no player's state";
    // Taking over the records is a separate step, so a load can finish before any player's lists
    // change.
    PDAStateRecord::ApplyLoaded();
    EXPECT_EQ(PdaLists::GetMessage(0, 0), 0x8003);
    EXPECT_EQ(PdaLists::GetMessage(1, 0), 0x8003) << "both players take player 0's record";
    EXPECT_EQ(PdaLists::GetFirstUseSeen(1, 2), 1);
    EXPECT_TRUE(other.IsPartLoaded(0) && other.IsPartLoaded(1));
    EXPECT_FALSE(other.IsFromDisc());
    Neighborhood reloaded;
    // LoadAll has opened both parts, so they are read as they stand, without opening the cache
    // again.
    ASSERT_NO_FATAL_FAILURE(Reload(reloaded, other, false));
    Family* loaded = reloaded.GetFamilyByNumber(number);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetMoney(), 4321);
    EXPECT_EQ(std::u16string(loaded->GetNameString().CStr()), u"Roundtrip");

    // The card now holds this game's save.
    u32 differs = 9;
    EXPECT_EQ(SaveGame::CheckForeignSave(kSlot, &differs), 1);
    EXPECT_EQ(differs, 0u);
}

TEST_F(SaveGameTest, AGameStartedFromTheDiscDiffersFromAnyCardWithoutACardCall)
{
    card.files[kSlot].assign(1204224, 0x5A);   // another game's save
    // A game that came from the disc has no save of its own, so any save on the card is foreign
    // and the card need not be asked.
    file.SetFromDisc(true);
    card.calls.clear();
    u32 differs = 9;
    EXPECT_EQ(SaveGame::CheckForeignSave(kSlot, &differs), 1);
    EXPECT_EQ(differs, 1u);
    EXPECT_TRUE(card.calls.empty());

    // Stored once, it is checked against the card: another game's part 1 differs; a missing file is -7.
    file.SetFromDisc(false);
    // The answer is the same 1 as before, but now it comes from comparing with the card.
    EXPECT_EQ(SaveGame::CheckForeignSave(kSlot, &differs), 1);
    EXPECT_EQ(differs, 1u);
    card.files.erase(kSlot);
    // Set to 0 first, so the 1 checked below must have been written by the failing call. A save
    // that cannot be read counts as different.
    differs = 0;
    EXPECT_EQ(SaveGame::CheckForeignSave(kSlot, &differs), kCardNoFile);
    EXPECT_EQ(differs, 1u);
}

TEST_F(SaveGameTest, AFailedCardWriteIsReportedWithTheCardsCodeAndLeavesTheSaveDamaged)
{
    ASSERT_EQ(SaveGame::SaveAll(kSlot, 1, 0), 1);
    // The number of writes in one complete save; the positions to fail at are derived from it.
    const u32 writes = card.writes;
    ASSERT_GT(writes, 3u);
    // A failed first marker write has written nothing: the save before it stands.
    card.writes = 0;
    card.failWriteAt = 1;
    card.failCode = kCardNoSpace;
    EXPECT_EQ(SaveGame::SaveAll(kSlot, 1, 0), kCardNoSpace);
    u32 intact = 9;
    EXPECT_EQ(SaveGame::CheckSaveFile(kSlot, &intact), 1);
    EXPECT_EQ(intact, 0u);
    // The first entry, an entry in the middle, the settings and the final marker each fail in turn.
    for (const u32 at : {2u, writes / 2, writes - 1, writes}) {
        card.writes = 0;
        card.failWriteAt = at;
        card.failCode = kCardIoError;
        EXPECT_EQ(SaveGame::SaveAll(kSlot, 1, 0), kCardIoError) << at;
        u32 damaged = 0;
        EXPECT_EQ(SaveGame::CheckSaveFile(kSlot, &damaged), 1);
        EXPECT_EQ(damaged, 1u) << "a write stopped at " << at << " reads as damaged";
    }
    // A position of 0 switches the failure off. The next complete save then repairs the file,
    // whatever the stopped ones left in it.
    card.failWriteAt = 0;
    card.writes = 0;
    EXPECT_EQ(SaveGame::SaveAll(kSlot, 1, 0), 1);
    u32 damaged = 9;
    EXPECT_EQ(SaveGame::CheckSaveFile(kSlot, &damaged), 1);
    EXPECT_EQ(damaged, 0u);

    // An unreadable marker is damaged too, and its code comes back.
    card.files.erase(kSlot);
    EXPECT_EQ(SaveGame::CheckSaveFile(kSlot, &damaged), kCardNoFile);
    EXPECT_EQ(damaged, 1u);
}

TEST_F(SaveGameTest, AFailedCardReadLeavesTheGameAsItWasAndAnswersTheCardsCode)
{
    current.SetMusicVolume(7);
    ASSERT_EQ(SaveGame::SaveAll(kSlot, 1, 0), 1);
    // The card keeps volume 7 and the old town name, while memory and cache move on to 1 and
    // "Changed". That makes it visible which of the two a failed load leaves behind.
    current.SetMusicVolume(1);
    neighborhood.SetName(u"Changed");
    ASSERT_EQ(SaveGame::SaveToCache(kSlot), 1);

    // Four reads succeed before this one fails, so part of the card's data has already arrived
    // when the load has to be given up.
    card.failReadAt = 5;
    card.failCode = kCardNoCard;
    card.reads = 0;
    EXPECT_EQ(SaveGame::LoadAll(kSlot), kCardNoCard);
    EXPECT_EQ(current.GetMusicVolume(), 1);
    // The cache still holds the last save to it, not a mixture with the card's.
    Neighborhood reloaded;
    ASSERT_NO_FATAL_FAILURE(Reload(reloaded, file, true));
    EXPECT_EQ(std::u16string(reloaded.GetName().CStr()), u"Changed");

    card.failReadAt = 0;
    card.files.erase(kSlot);
    EXPECT_EQ(SaveGame::LoadAll(kSlot), kCardNoFile);
}

TEST_F(SaveGameTest, RefusedCardSettingsFailTheLoadAndKeepTheCurrentSettings)
{
    current.SetMusicVolume(6);
    ASSERT_EQ(SaveGame::SaveAll(kSlot, 1, 0), 1);
    current.SetMusicVolume(2);
    struct Case {
        const char* what;
        u32         offset;
    };
    // Offsets within the settings file. The checksum covers bytes 8 on, so the changed stamp at 4
    // is refused for itself, while byte 40 lies in the stream and breaks the checksum.
    for (const Case& c : {Case{"checksum", 0}, Case{"stamp", 4}, Case{"stream byte", 40}}) {
        Bytes saved = card.files[kSlot];
        card.files[kSlot][kSettingsOffset + c.offset] ^= 0x01;
        // -4 is the settings block's own refusal and no card code. The neighbourhood has been
        // taken in by then, so this load fails in part and not as a whole.
        EXPECT_EQ(SaveGame::LoadAll(kSlot), -4) << c.what;
        EXPECT_EQ(current.GetMusicVolume(), 2) << c.what;
        EXPECT_TRUE(file.IsPartLoaded(1)) << "the neighbourhood of the image now cached is open";
        // The intact save goes back each time, so a case has just its own flipped bit, and the
        // last load can succeed.
        card.files[kSlot] = saved;
    }
    EXPECT_EQ(SaveGame::LoadAll(kSlot), 1);
    EXPECT_EQ(current.GetMusicVolume(), 6);
}

TEST_F(SaveGameTest, TheSettingsAloneGoIntoTheCacheAndComeBackFromIt)
{
    // 0 means that no settings could be had at all, as opposed to -4 for settings that were
    // refused.
    EXPECT_EQ(SaveGame::LoadSettings(kSlot), 0) << "no settings cached and none on the card";
    current.SetVoiceVolume(4);
    ASSERT_EQ(SaveGame::SaveSettings(kSlot), 1);
    // A third value in memory, neither the default nor the cached 4, shows that the load replaces
    // it.
    current.SetVoiceVolume(9);
    EXPECT_EQ(SaveGame::LoadSettings(kSlot), 1);
    EXPECT_EQ(current.GetVoiceVolume(), 4);
}

// ---- Loading a house -----------------------------------------------------------------------------------

TEST_F(SaveGameTest, LoadingAHouseFreesTheOthersUnlessTheGameFlowKeepsThem)
{
    // LoadHouse is not handed this object, yet its post-load value is what the loop checks.
    ESystem system;
    FillHouse(2, 1);
    FillHouse(5, 2);
    ASSERT_EQ(SaveGame::SaveToCache(kSlot), 1);   // house 2 is packed into the cache and freed
    struct Case {
        u32 progress;
        u32 pristine;
        u32 suppress;
        bool fiveKept;
        bool twoLoaded;
        s32 result;
    };
    // Scenario progress or the pristine reset keeps house 5. A suppressed load answers 0 and
    // leaves house 2 empty, but has freed house 5 all the same, so the freeing does not wait for
    // the load.
    for (const Case& c : {Case{0, 0, 0, false, true, 1}, Case{1, 0, 0, true, true, 1},
                          Case{0, 1, 0, true, true, 1}, Case{0, 0, 1, false, false, 0}}) {
        // The case before may have freed house 5 or loaded house 2, so both are put back: 5
        // filled, 2 empty with its packed copy still in the cache.
        FillHouse(5, 2);
        file.ClearHouseContents(2);
        gGameFlowFlags.scenarioProgress = c.progress;
        gGameFlowFlags.pristineReset = c.pristine;
        SetApplicationLoadSuppress(c.suppress);
        system.SetPostLoad(0);
        EXPECT_EQ(SaveGame::LoadHouse(2), c.result);
        EXPECT_EQ(file.IsHouseLoaded(5), c.fiveKept);
        EXPECT_EQ(file.IsHouseLoaded(2), c.twoLoaded);
        EXPECT_EQ(system.GetPostLoad(), 1u) << "raised even when the load was suppressed";
    }
    file.SetCurrentHouse(2);
    SetApplicationLoadSuppress(0);
    gGameFlowFlags = GameFlowFlags();
    // The last case left the load suppressed, hence the resets before this one. Pattern(60, 1)
    // then proves that the contents come from house 2, as house 5 was filled with seed 2.
    ASSERT_EQ(SaveGame::LoadHouse(2), 1);
    file.SetCurrentHouse(2);
    EXPECT_EQ(ChunksOf(file, Tag("ObjM"))[0].data, Pattern(60, 1));
}

// ---- The handheld records' handler ---------------------------------------------------------------------

TEST_F(SaveGameTest, TheHandheldRecordsTakeAtMostTheirSizeAndOnlyTheirOwnTags)
{
    EXPECT_EQ(SaveGame::InstallUserDataHandlers(file), 0) << "one handler a row";
    const NghUserDataHandler* handler = file.FindUserDataHandler(Tag("Uixx"));
    ASSERT_NE(handler, nullptr);
    // Almost three records long: without a limit of 1024 bytes the copy would run into the records
    // behind it.
    Bytes big(3000, 0xEE);
    NghUserDataInfo info{u32(big.size()), big.data()};
    // The tags count from 1 and the buffers from 0, so 'Uix2' fills ReadBuffer(1).
    handler->load(Tag("Uix2"), info);
    EXPECT_EQ(PDAStateRecord::ReadBuffer(1)[1023], 0xEE);
    EXPECT_EQ(PDAStateRecord::ReadBuffer(2)[0], 0) << "the next record is untouched";
    // A short entry fills just its own length: byte 9 is the last one written and byte 10 keeps
    // its 0.
    Bytes small(10, 0x33);
    info = NghUserDataInfo{10, small.data()};
    handler->load(Tag("Uix1"), info);
    EXPECT_EQ(PDAStateRecord::ReadBuffer(0)[9], 0x33);
    EXPECT_EQ(PDAStateRecord::ReadBuffer(0)[10], 0);
    info = NghUserDataInfo{10, small.data()};
    // No record belongs to this tag. Loading it has to do nothing, and saving it must clear both
    // size and pointer, so that the caller is not left with the old buffer to write.
    handler->load(Tag("Uix9"), info);
    handler->save(Tag("Uix9"), info);
    EXPECT_EQ(info.size, 0u);
    EXPECT_EQ(info.data, nullptr);
}

} // namespace savegame_test
