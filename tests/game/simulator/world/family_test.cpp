// Families: money, members, the 'FAMI' record with its marked names and damaged member counts, chunk ids
// and display names.
#include "neighborhood_fixture.h"

#include "foundation/fixedstring.h"
#include "simulator/world/cakprogress.h"

namespace family_test {

using namespace ngbhtest;

// Exercises a family both as a live object and as a chunk in a resource file. Tests of the stored
// form either save a filled Family and read the bytes back, or build the bytes by hand and load
// them, which reaches states the setters refuse. A family needs a number before it can be saved,
// since the number selects its chunk. The later tests on worth and respawning go through the
// fixture's neighborhood and module instead, because they need a family that belongs to a
// neighborhood.
class FamilyTest : public NeighborhoodTest {};

// Copies the name into a std::u16string, so that EXPECT_EQ compares the text and not two pointers.
std::u16string NameOf(const Family& family)
{
    return std::u16string(family.GetNameString().CStr());
}

TEST_F(FamilyTest, MoneyIsCappedWhenSetAndWhenSavedButLoadedAsStored)
{
    Family family;
    // One more than the cap, so 999999 is kept. Only the upper side is limited: the -5 set next
    // comes back unchanged.
    family.SetMoney(1000000);
    EXPECT_EQ(family.GetMoney(), 999999);
    family.SetMoney(-5);
    EXPECT_EQ(family.GetMoney(), -5);

    NghResFile file;
    // The record is built by hand because SetMoney would already have cut the amount to 999999.
    Put(file, kFamilyTypeId, 7, Blob(kFamilyTypeId, 18, FamilyRecord{.money = 2000000, .members = {}}.Record()));
    Family loaded;
    ASSERT_EQ(loaded.Load(file, 7), 1);
    EXPECT_EQ(loaded.GetMoney(), 2000000);
    EXPECT_EQ(loaded.GetNumber(), 7);

    // Saving applies the cap that loading left out: 2000000 in memory becomes 999999 in the chunk.
    ASSERT_EQ(loaded.Save(file), 1);
    const Bytes saved = ChunkBytes(file, kFamilyTypeId, 7);
    // The 12-byte header and three 4-byte fields must be there before money is read at offset 12 +
    // 8 = 20.
    ASSERT_GE(saved.size(), 12u + 12u);
    EXPECT_EQ(recontest::ReadLE32At(saved, 12 + 8), 999999u);   // lot, order, then money
}

TEST_F(FamilyTest, TheRecordIsAlwaysWrittenWithItsOwnVersion)
{
    NghResFile file;
    Family family;
    family.SetNumber(3);
    family.SetLot(5);
    family.SetCreationOrder(9);
    family.SetPropertyValue(4000);
    family.SetFriendCount(2);
    family.SetFlagBit(1, 1);
    family.AddMember(0x111);
    family.AddMember(0x222);
    family.SetNameString(RefWString(u"Pleasant"));
    family.SetMoney(1234);
    ASSERT_EQ(family.Save(file), 1);
    const Bytes saved = ChunkBytes(file, kFamilyTypeId, 3);
    ASSERT_GE(saved.size(), 12u);
    EXPECT_EQ(recontest::ReadLE32At(saved, 4), kFamilyRecordVersion);
    EXPECT_EQ(recontest::ReadLE32At(saved, 8), kFamilyTypeId);
    const Bytes expected = FamilyRecord{.lot = 5, .order = 9, .money = 1234, .property = 4000, .friends = 2,
                                        .flags = 2, .members = {0x111, 0x222}, .name = u"Pleasant"}.Record();
    // The 12 header bytes are skipped and the whole body is compared, so an extra, missing or
    // reordered field fails here. Flag bit 1 set above appears as the value 2.
    EXPECT_EQ(Bytes(saved.begin() + 12, saved.end()), expected);

    Family copy;
    ASSERT_EQ(copy.Load(file, 3), 1);
    EXPECT_EQ(copy.GetLot(), 5);
    EXPECT_EQ(copy.GetCreationOrder(), 9);
    EXPECT_EQ(copy.GetPropertyValue(), 4000);
    EXPECT_EQ(copy.GetFriendCount(), 2);
    EXPECT_EQ(copy.GetFlagBit(1), 1u);
    ASSERT_EQ(copy.GetMemberCount(), 2);
    EXPECT_EQ(*copy.GetMemberAt(1), 0x222u);
    EXPECT_EQ(NameOf(copy), u"Pleasant");

    Family unnumbered;
    EXPECT_EQ(unnumbered.Save(file), 0);   // a record never loaded is not written
    // The object still holds number 3 and the name Pleasant from the good load. After the two
    // failed loads it has number -1 and no name, so a failure does not leave the earlier family in
    // place.
    EXPECT_EQ(copy.Load(file, 4), 0);      // no such chunk
    EXPECT_EQ(copy.Load(file, -1), 0);
    EXPECT_EQ(copy.GetNumber(), -1);
    EXPECT_TRUE(copy.GetNameString().IsEmpty());
}

TEST_F(FamilyTest, ProgressFamiliesUseTheirOwnChunkIds)
{
    Family plain;
    CakProgress progress;
    EXPECT_EQ(plain.GetChunkId(12), 12);
    EXPECT_EQ(progress.GetChunkId(12), 12 | 0x4000);

    NghResFile file;
    progress.SetNumber(12);
    // Save files the record under GetChunkId, not under the bare number. A plain family 12 and a
    // progress family 12 can therefore share one file: 12 | 0x4000 is 16396.
    ASSERT_EQ(progress.Save(file), 1);
    EXPECT_NE(file.FindResource(kFamilyTypeId, 12 | 0x4000, nullptr), nullptr);
    EXPECT_EQ(file.FindResource(kFamilyTypeId, 12, nullptr), nullptr);
}

TEST_F(FamilyTest, TheDisplayNameIsTheNameAnUnderscoreAndTheNumber)
{
    Family family;
    family.SetNameString(RefWString(u"Goth"));
    family.SetNumber(21);
    char16_t buffer[64];
    FixedWString out(buffer, 64);
    family.GetDisplayName(out);
    EXPECT_EQ(std::u16string(out.CStr()), u"Goth_21");
    // The same buffer is reused: GetName replaces the earlier "Goth_21" and does not append to it.
    family.GetName(out);
    EXPECT_EQ(std::u16string(out.CStr()), u"Goth");
    out.Assign(u"Other");
    family.SetName(out);
    EXPECT_EQ(NameOf(family), u"Other");
}

// Plays the text registry. It receives the name with its '#' still on and changes it in place; for
// a key it does not know, it only drops the mark.
void ResolveForTest(RefWString& text)
{
    if (text == RefWString(u"#Goth"))
        text = u"The Goths";
    else
        text = text.Substr(1);
}

TEST_F(FamilyTest, AMarkedNameTakesItsHouseDataTextExceptOnTheLastFourLots)
{
    struct Case {
        const char16_t* stored;
        s32             lot;
        bool            hooked;
        const char16_t* loaded;
    };
    // The hook's answer "The Goths" differs from the bare key "Goth", so each result shows whether
    // the registry was asked. Lot 12 still takes the text, while lots 14 and 16 get the key even
    // with the hook installed.
    const Case cases[] = {
        {u"#Goth", 3, true, u"The Goths"},
        {u"#Goth", 14, true, u"Goth"},
        {u"#Goth", 16, true, u"Goth"},
        {u"#Goth", 12, true, u"The Goths"},
        {u"#Nobody", 0, true, u"Nobody"},   // the registry keeps a key it lacks
        {u"#Goth", 3, false, u"Goth"},      // no registry: the key
        {u"#", 14, true, u""},
        {u"Plain", 3, true, u"Plain"},
        {u"#0123456789012345678901234567890123456789012345678901234567890123456789", 15, true,
         u"012345678901234567890123456789012345678901234567890123456789012"},   // 63 units kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored, c.stored + std::char_traits<char16_t>::length(c.stored)) + " lot " +
                     std::to_string(c.lot));
        // A fresh, empty set of hooks for each case. Without it the unhooked case would still find
        // the resolver installed by the cases before it. The hooks must be set before Load, where
        // the name is resolved.
        NeighborhoodHooks hooks{};
        if (c.hooked)
            hooks.resolveHouseDataText = &ResolveForTest;
        Neighborhood::SetHooks(hooks);
        NghResFile file;
        Put(file, kFamilyTypeId, 2, Blob(kFamilyTypeId, 18, FamilyRecord{.lot = c.lot, .members = {}, .name = c.stored}.Record()));
        Family family;
        ASSERT_EQ(family.Load(file, 2), 1);
        EXPECT_EQ(NameOf(family), c.loaded);
    }
}

TEST_F(FamilyTest, MembersAreFoundWithinTheListOnly)
{
    Family family;
    EXPECT_TRUE(family.AddMember(5));
    EXPECT_TRUE(family.AddMember(6));
    // A duplicate is refused and the count stays at 2.
    EXPECT_FALSE(family.AddMember(5));
    EXPECT_EQ(family.GetMemberCount(), 2);
    EXPECT_EQ(family.GetMemberAt(-1), nullptr);
    EXPECT_EQ(family.GetMemberAt(2), nullptr);
    ASSERT_NE(family.GetMemberAt(1), nullptr);
    EXPECT_EQ(*family.GetMemberAt(1), 6u);
    // The result points into the member list itself, so both calls give the same address.
    EXPECT_EQ(family.FindMember(6), family.GetMemberAt(1));
    EXPECT_EQ(family.FindMember(7), nullptr);
    // Removing the first entry must leave the second one findable.
    family.RemoveMember(5);
    EXPECT_EQ(family.HasMember(5), 0);
    EXPECT_EQ(family.HasMember(6), 1);
    EXPECT_EQ(family.GetMemberCount(), 1);
}

TEST_F(FamilyTest, FlagBitsZeroToThreeHaveSettersAndGetters)
{
    Family family;
    for (u32 bit = 0; bit < 4; ++bit) {
        // Any non-zero value sets the bit to 1; the 7 must not spill into the neighbouring bits.
        family.SetFlagBit(bit, 7);
        EXPECT_EQ(family.GetFlagBit(bit), 1u);
    }
    EXPECT_EQ(family.GetFlags(), 0xFu);
    // 0xF without bit 2, which is worth 4, gives the 0xB expected below.
    family.SetFlagBit(2, 0);
    EXPECT_EQ(family.GetFlagBit(2), 0u);
    family.SetFlagBit(5, 1);   // outside the four bits
    EXPECT_EQ(family.GetFlags(), 0xBu);
    EXPECT_EQ(family.GetFlagBit(5), 0u);
}

TEST_F(FamilyTest, AMemberCountBeyondTheBytesLeftFailsTheLoad)
{
    // The record has room for two members. 3 is just one too many; the other two would pass a
    // careless 32-bit size check, as 0x40000000 * 4 wraps to 0.
    const u32 counts[] = {3, 0x40000000u, 0xFFFFFFFFu};
    for (u32 count : counts) {
        SCOPED_TRACE(count);
        LE record;
        // Six fields, the count under test, then two member ids, which leaves 8 bytes after the
        // count.
        record.u32v(0).u32v(1).u32v(100).u32v(0).u32v(0).u32v(0).u32v(count).u32v(0x111).u32v(0x222);
        NghResFile file;
        Put(file, kFamilyTypeId, 2, Blob(kFamilyTypeId, 18, record.bytes));
        Family family;
        // Present before the load, so the zero count below shows that a failed load also empties
        // the old list.
        family.AddMember(0x999);
        EXPECT_EQ(family.Load(file, 2), 0);
        EXPECT_EQ(family.GetMemberCount(), 0);
    }
}

TEST_F(FamilyTest, WorthAndFriendCountComeFromTheNeighborhood)
{
    Family* family = neighborhood.CreateFamily();
    family->SetMoney(1000);
    family->SetPropertyValue(50000);
    // Money and property value are added: 1000 + 50000.
    EXPECT_EQ(family->GetWorth(), 51000);
    // A count set directly is not stale, so the query answers 4 although this family has no
    // members.
    family->SetFriendCount(4);
    EXPECT_FALSE(family->IsFriendCountStale());
    EXPECT_EQ(family->GetFamilyFriendCountOf(), 4);
    family->ResetValues();
    EXPECT_EQ(family->GetMoney(), 0);
    EXPECT_EQ(family->GetPropertyValue(), 0);
    EXPECT_EQ(family->GetFriendCount(), 0);
}

TEST_F(FamilyTest, RespawningKillsTheMembersOnTheLotAndMakesThemAgain)
{
    Neighbor* resident = AddPerson(0x501);
    AddPerson(0x502);
    Family* family = neighborhood.CreateFamily();
    ASSERT_EQ(neighborhood.AddFamilyMember(resident, family), 0);
    RecordingPerson* person = PlacePerson(3, 0x501);
    ASSERT_NE(person, nullptr);
    EXPECT_EQ(module.FindPersonByTypeId(0x501), person);

    // Takes the objects off the lot but keeps the membership, which RespawnMembers needs to know
    // whom to make again. The person pointer must not be used after this, so the object is looked
    // up anew by type id.
    family->RemoveMemberObjects();
    EXPECT_EQ(module.FindPersonByTypeId(0x501), nullptr);
    family->RespawnMembers();
    WorldObjectImpl* again = module.FindPersonByTypeId(0x501);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(module.FindPersonByTypeId(0x502), nullptr);   // not a member
}

} // namespace family_test
