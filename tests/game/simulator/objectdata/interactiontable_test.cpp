// Interaction tables read from prepared data: the directory and entries, motive advertisements, flags and
// names, attenuation, the editable records and what a table does with ids and indices it does not have.
#include <gtest/gtest.h>

#include <string>

#include "../../support/interaction_builders.h"
#include "../../support/objectdata_test_support.h"
#include "../../support/prepared_text.h"
#include "simulator/objectdata/interactiontable.h"
#include "simulator/objectdata/objectresourcefactory.h"
#include "simulator/objectdata/tuningtable.h"

using namespace objtest;

namespace interactiontable_test {

// Table 7 of source 1: four entries with ids 10, 20, 30, 40; table 3 with sixteen entries; table 9 empty.
std::vector<InteractionTableSpec> Tables()
{
    // Entry a fills the fields with mostly different numbers, so a getter that reads the neighbour
    // of its own field comes back with a visibly wrong value. The three smaller entries each hold
    // one or two edge cases.
    EntrySpec a;
    a.testTree = 4100;
    a.secondTree = 4101;
    a.attenuation = 0.5f;
    a.code = 0x00070000u;   // the views answer the low half: code 0
    a.flags = 0x1401u;      // bits 0, 10 and 12
    a.id = 10;
    a.autonomy = 100;
    a.followUp = 30;
    a.linked = 2;
    a.name = u"Eat";
    // Read back in two ways below. The low byte 0x12 gives the pair 2 and 1, low nibble first, and
    // the upper 24 bits give four six-bit numbers, from bit 8 upwards: 0x2F, 0x37, 0x3C and 0x2A.
    a.packed = 0xABCDEF12u;
    // Each motive record is first value, low, span, motive number. {7, 10, 20, 3} therefore
    // belongs to motive 3 and reaches from 10 to 30. The motive number comes last, and the records
    // need not cover the other motives.
    a.motives = {{0, 0, 0, 5}, {7, 10, 20, 3}, {0, 0, 4, 15}};
    EntrySpec b;
    b.testTree = 4102;
    b.secondTree = 4103;
    b.code = 3;
    b.flags = 0x40;         // bit 6: out of autonomy
    b.id = 20;
    // One below entry a's 100, so the two entries sit on either side of the high-autonomy limit.
    b.autonomy = 99;
    // A link of 0 is a real link to the first entry, not a mark for "no link".
    b.linked = 0;
    b.name = u"!Debug";
    EntrySpec c;
    c.testTree = 4100;
    c.secondTree = 4103;
    c.code = 7;
    c.flags = 0x80;         // hidden by bit 7, no name
    c.id = 30;
    c.linked = 99;          // names no entry
    EntrySpec d;
    d.testTree = 4100;
    d.secondTree = 4103;    // the same trees as c: c is found first
    d.id = 40;
    d.code = 2;
    d.motives = {{0, 10, 20, 5}};   // a first value of 0 alone does not make the empty advertisement

    // The numbers before the entries are the table id, the second number and the common test tree,
    // read back below as 7, 21 and 4200.
    InteractionTableSpec small{7, 21, 4200, {a, b, c, d}};
    InteractionTableSpec sixteen{3, 0, 0, {}};
    for (s16 i = 0; i < 16; ++i) {
        EntrySpec e;
        // Ids run from 100 to 115 in entry order, so a test can work out the expected index as id
        // - 100.
        e.id = s16(100 + i);
        sixteen.entries.push_back(e);
    }
    InteractionTableSpec empty{9, -2, 0, {}};
    // Table 7 stands second in the list, so a load that simply took the first table would answer
    // id 3 and fail the tests.
    return {sixteen, small, empty};
}

Kins WithTables()
{
    // The position in the source list is the source number in a ResourceKey. The tables hang on
    // the second source, which is why the tests load with {1, 7}, while source 0 stays without
    // tables to give a failing case.
    Kins kins;
    Source global;
    global.definitions = {{0x11110005, 1, 4}};
    Source person;
    person.definitions = {{0x7FD96B54, 128, 2}};
    person.extra = [](Area& image, u32 record) { AddInteractions(image, record, Tables()); };
    kins.sources = {global, person};
    return kins;
}

// Fixture for the tests that need loaded data. The attenuation source is shared state outside the
// fixture object, so it is cleared on both sides of each test and the built-in numbers apply
// unless a test installs its own.
class InteractionTableTest : public ObjectDataFixture {
protected:
    void SetUp() override
    {
        ObjectDataFixture::SetUp();
        SetAttenuationSource(nullptr);
    }
    void TearDown() override
    {
        // The InteractionRecordTest below runs without this fixture yet expects the built-in 0.02
        // for code 3. A tuning function left installed here could change that answer.
        SetAttenuationSource(nullptr);
        ObjectDataFixture::TearDown();
    }

    // A table made through the resource factory, as the object types get theirs.
    InteractionTableView* MakeTable()
    {
        // The factory's result is checked with EXPECT because gtest's ASSERT macros only work in
        // functions returning void. A failed creation therefore still returns, possibly with null.
        // The key passed here does not load anything: the table answers id 0 until Load is called.
        // The caller gives the table back with Release.
        ObjectDataObject* object = nullptr;
        EXPECT_EQ(ObjectResourceFactory::Instance()->CreateFor(0x6BF32230, ResourceKey{1, 7}, &object), 1);
        return static_cast<InteractionTableView*>(object);
    }
};

TEST_F(InteractionTableTest, LoadFindsTheTableByIdAndTheViewsReadEveryField)
{
    Load(WithTables());
    InteractionTableView* table = MakeTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetTableId(), 0) << "nothing loaded";
    EXPECT_EQ(table->CountInteractions(), 0u);
    EXPECT_EQ(table->GetInteraction(0), nullptr);

    EXPECT_EQ(table->Load(ResourceKey{1, 7}), 1);
    EXPECT_EQ(table->GetKey(), (ResourceKey{1, 7}));
    EXPECT_EQ(table->GetTableId(), 7);
    EXPECT_EQ(table->GetSecondNumber(), 21);
    EXPECT_EQ(table->GetCommonTestTree(), 4200);
    EXPECT_EQ(table->CountInteractions(), 4u);

    Interaction* a = table->GetInteraction(0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(table->GetInteraction(0), a) << "a view is made once and kept";
    EXPECT_EQ(a->GetInteractionId(), 10);
    EXPECT_EQ(a->GetTestTree(), 4100);
    EXPECT_EQ(a->GetSecondTree(), 4101);
    // The stored code is 0x00070000. Reading the full 32 bits, or the high half, would miss code
    // 0, and the entry's own value of 0.5 would no longer be used.
    EXPECT_EQ(a->GetAttenuationCode(), 0) << "the low half of the 32-bit code";
    EXPECT_FLOAT_EQ(a->GetAttenuationValue(), 0.5f);
    EXPECT_EQ(a->GetFlags(), 0x1401u);
    EXPECT_EQ(a->GetAutonomy(), 100);
    EXPECT_EQ(a->IsHighAutonomy(), 1u);
    EXPECT_EQ(a->GetFollowUpId(), 30);
    EXPECT_EQ(a->GetLinkedIndex(), 2);
    EXPECT_EQ(Units(a->GetName()), u"Eat");
    // The count is the fixed number of motives, 16, not the three records that entry a has.
    EXPECT_EQ(a->CountMotives(), 16u);
    // The outputs start at 99, a number none of the packed fields holds, so a call that wrote
    // nothing would be noticed.
    u32 p = 99, q = 99, r[4] = {99, 99, 99, 99};
    a->GetPackedPair(&p, &q);
    EXPECT_EQ(p, 0x2u);
    EXPECT_EQ(q, 0x1u);
    a->GetPackedQuad(&r[0], &r[1], &r[2], &r[3]);
    EXPECT_EQ(r[0], 0xEFu & 0x3F);
    EXPECT_EQ(r[1], (0xABCDEF12u >> 14) & 0x3F);
    EXPECT_EQ(r[2], (0xABCDEF12u >> 20) & 0x3F);
    EXPECT_EQ(r[3], 0xABCDEF12u >> 26);
    EXPECT_EQ(table->GetInteraction(1)->IsHighAutonomy(), 0u) << "99 is not above 99";

    // The setters of a view change nothing.
    a->SetTestTree(1);
    a->SetAttenuationValue(0.9f);
    a->SetFlag(Interaction::kFlagHidden, 1);
    a->SetFollowUpId(5);
    EXPECT_EQ(a->GetTestTree(), 4100);
    EXPECT_FLOAT_EQ(a->GetAttenuationValue(), 0.5f);
    EXPECT_EQ(a->IsHidden(), 0u);
    EXPECT_EQ(a->GetFollowUpId(), 30);
    // Motive 3 does have a record in this entry. Null here means that a view offers no way to
    // edit, unlike an InteractionRecord.
    EXPECT_EQ(a->GetEditableMotive(3), nullptr);
    table->Release();
}

TEST_F(InteractionTableTest, AMissingTableOrSourceAnswersZeroAndKeepsThePreviousTable)
{
    Load(WithTables());
    InteractionTableView* table = MakeTable();
    ASSERT_EQ(table->Load(ResourceKey{1, 7}), 1);
    Interaction* kept = table->GetInteraction(0);
    // This reference has to be taken before the successful load further down. That load drops the
    // cached views, and without a reference of its own the test would then use a destroyed object.
    kept->AddRef();
    EXPECT_EQ(table->Load(ResourceKey{1, 8}), 0) << "no table 8";
    EXPECT_EQ(table->Load(ResourceKey{0, 7}), 0) << "source 0 has no directory";
    EXPECT_EQ(table->Load(ResourceKey{5, 7}), 0) << "no source 5";
    EXPECT_EQ(table->Load(ResourceKey{ResourceKey::kNoSource, 7}), 0);
    // The two loaders report in opposite ways: Load answers 1 for success and 0 for failure, while
    // LoadFromSource answers 0 for success and kLoadFailed otherwise.
    EXPECT_EQ(table->LoadFromSource(1, 8), InteractionTableView::kLoadFailed);
    EXPECT_EQ(table->GetTableId(), 7);
    EXPECT_EQ(table->GetInteraction(0), kept) << "the cache of the kept table is untouched";

    // Loading another table releases the cached views: only the reference taken above remains.
    EXPECT_EQ(table->LoadFromSource(1, 9), 0);
    EXPECT_EQ(table->GetTableId(), 9);
    EXPECT_EQ(table->GetSecondNumber(), -2);
    EXPECT_EQ(table->CountInteractions(), 0u);
    EXPECT_EQ(table->GetInteraction(0), nullptr);
    // The count is read through InteractionView, hence the cast. Exactly 1 shows that the table
    // gave up its reference and did not release the view more often than it should.
    EXPECT_EQ(static_cast<InteractionView*>(kept)->GetRefCount(), 1u);
    EXPECT_EQ(kept->GetInteractionId(), 10) << "a released view still reads its entry";
    kept->Release();
    table->Release();
}

TEST_F(InteractionTableTest, IdsTreesAndIndicesThatTheTableDoesNotHaveGiveNull)
{
    Load(WithTables());
    InteractionTableView* table = MakeTable();
    ASSERT_EQ(table->Load(ResourceKey{1, 3}), 1);
    EXPECT_EQ(table->CountInteractions(), 16u);
    EXPECT_NE(table->GetInteraction(15), nullptr);
    EXPECT_EQ(table->GetInteraction(16), nullptr) << "one past the last entry";
    EXPECT_EQ(table->GetInteraction(-1), nullptr);
    for (s32 id = 100; id < 116; ++id) {
        Interaction* found = table->FindInteraction(id);
        ASSERT_NE(found, nullptr) << id;
        EXPECT_EQ(found->GetInteractionId(), id);
        // Searching by id and asking by index lead to the same cached view, so callers may compare
        // the pointers.
        EXPECT_EQ(found, table->GetInteraction(id - 100));
    }
    EXPECT_EQ(table->FindInteraction(99), nullptr);
    EXPECT_EQ(table->FindInteraction(116), nullptr);
    // 0x10000 + 105 keeps only 105 in its low 16 bits, which is the id of entry 5. Ids that differ
    // by a multiple of 0x10000 cannot be told apart here.
    EXPECT_EQ(table->FindInteraction(0x10000 + 105), table->GetInteraction(5)) << "the low 16 bits of the id";

    // The same object now moves from table 3 to table 7, so the answers below must come from the
    // new entries.
    ASSERT_EQ(table->Load(ResourceKey{1, 7}), 1);
    Interaction* c = table->FindInteractionByTrees(4100, 4103);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetInteractionId(), 30) << "the first entry with both trees";
    // Entry a holds 4100 and 4101 in the other order, so this also shows that the two trees are
    // not interchangeable.
    EXPECT_EQ(table->FindInteractionByTrees(4101, 4100), nullptr);
    // The link is an index into the table, whereas the follow-up is an id: entry a has link 2 and
    // follow-up 30, and both happen to name entry c.
    EXPECT_EQ(table->GetLinkedInteraction(0), table->GetInteraction(2)) << "entry 0 links to entry 2";
    EXPECT_EQ(table->GetLinkedInteraction(1), table->GetInteraction(0));
    EXPECT_EQ(table->GetLinkedInteraction(2), nullptr) << "a linked index past the table";
    // Here the asked entry itself does not exist, 4 being one past the last. In the line above,
    // the entry exists and only its link of 99 leads nowhere.
    EXPECT_EQ(table->GetLinkedInteraction(4), nullptr);
    EXPECT_EQ(table->GetLinkedInteraction(-1), nullptr);
    table->Release();
}

TEST_F(InteractionTableTest, FlagsAreAnsweredAsBitsWithBitSixInvertedAndTheHiddenTestReadsTheName)
{
    Load(WithTables());
    InteractionTableView* table = MakeTable();
    ASSERT_EQ(table->Load(ResourceKey{1, 7}), 1);
    Interaction* a = table->GetInteraction(0);   // bits 0, 10, 12
    Interaction* b = table->GetInteraction(1);   // bit 6, name "!Debug"
    Interaction* c = table->GetInteraction(2);   // bit 7, no name
    Interaction* d = table->GetInteraction(3);   // no bits, no name
    EXPECT_EQ(a->GetFlag(Interaction::kFlagAdmitsVisitors), 1u);
    EXPECT_EQ(a->GetFlag(Interaction::kFlagPassesCommonTest), 1u);
    EXPECT_EQ(a->GetFlag(Interaction::kFlagViewOnly), 1u);
    EXPECT_EQ(a->GetFlag(1), 0u);
    // Because the stored bit means the opposite, an entry with no flags at all counts as
    // autonomous.
    EXPECT_EQ(a->GetFlag(Interaction::kFlagAutonomous), 1u) << "bit 6 clear reads 1";
    EXPECT_EQ(b->GetFlag(Interaction::kFlagAutonomous), 0u) << "bit 6 set reads 0";
    EXPECT_EQ(a->GetFlag(13), 0u);
    // Bit 40 lies outside a 32-bit word, and in C++ shifting a 32-bit value that far is undefined,
    // so the defined answer of 0 matters.
    EXPECT_EQ(a->GetFlag(40), 0u);

    EXPECT_EQ(a->IsHidden(), 0u);
    // GetFlag reports the stored bit alone, while IsHidden also looks at the name. Code that
    // decides what to show needs IsHidden, or "!Debug" would slip through.
    EXPECT_EQ(b->GetFlag(Interaction::kFlagHidden), 0u);
    EXPECT_EQ(b->IsHidden(), 1u) << "a name beginning with '!' hides it with bit 7 clear";
    EXPECT_EQ(c->IsHidden(), 1u) << "bit 7";
    EXPECT_TRUE(c->GetName().IsNull());
    // Entry d has no name either, so the look at the first character has to cope with a null name
    // and answer "not hidden".
    EXPECT_EQ(d->IsHidden(), 0u);
    table->Release();
}

TEST_F(InteractionTableTest, MotivesWithoutRecordsOrWithZerosShareTheEmptyAdvertisement)
{
    Load(WithTables());
    InteractionTableView* table = MakeTable();
    ASSERT_EQ(table->Load(ResourceKey{1, 7}), 1);
    Interaction* a = table->GetInteraction(0);
    // Absence is tested by comparing with this one shared object, so GetMotive gives a usable
    // pointer for any motive from 0 to 15 and null only outside that range.
    MotiveAd* empty = MotiveAdView::SharedEmpty();

    EXPECT_EQ(a->GetMotive(5), empty) << "{0, 0, 0, 5} is the empty advertisement";
    EXPECT_EQ(a->GetMotive(0), empty) << "no record for motive 0";
    MotiveAd* three = a->GetMotive(3);
    ASSERT_NE(three, nullptr);
    EXPECT_NE(three, empty);
    EXPECT_EQ(a->GetMotive(3), three) << "cached";
    EXPECT_EQ(three->GetFirst(), 7);
    EXPECT_EQ(three->GetLow(), 10);
    EXPECT_EQ(three->GetSpan(), 20);
    // The high end is not stored but computed as low plus span: 10 + 20 = 30.
    EXPECT_EQ(three->GetHigh(), 30);
    three->SetLow(1);
    three->SetHigh(90);
    EXPECT_EQ(three->GetLow(), 10) << "a view's setters do nothing";
    EXPECT_EQ(three->GetSpan(), 20);
    MotiveAd* fifteen = a->GetMotive(15);
    EXPECT_NE(fifteen, empty) << "a span alone is an advertisement";
    EXPECT_EQ(fifteen->GetHigh(), 4);
    EXPECT_EQ(a->GetMotive(16), nullptr);
    // As an unsigned number, -1 becomes 4294967295, so it falls past the upper end just as 16
    // does.
    EXPECT_EQ(a->GetMotive(u32(-1)), nullptr);
    MotiveAd* lowAndSpan = table->GetInteraction(3)->GetMotive(5);
    ASSERT_NE(lowAndSpan, nullptr);
    EXPECT_NE(lowAndSpan, empty) << "{0, 10, 20, 5} advertises";
    EXPECT_EQ(lowAndSpan->GetFirst(), 0);
    EXPECT_EQ(lowAndSpan->GetLow(), 10);
    EXPECT_EQ(lowAndSpan->GetHigh(), 30);

    EXPECT_EQ(a->GetMotiveLow(3), 10);
    EXPECT_EQ(a->GetMotiveSpan(3), 20);
    EXPECT_EQ(a->GetMotiveFirst(3), 7);
    EXPECT_EQ(a->GetMotiveSpan(0), 0);
    // The shortcuts answer 0 for a motive out of range, where GetMotive answers null. A 0
    // therefore does not tell a bad index from a motive without a record.
    EXPECT_EQ(a->GetMotiveSpan(16), 0);

    // The empty advertisement outlives every view, and no stray release destroys it.
    table->Release();
    empty->Release();
    empty->Release();
    EXPECT_EQ(MotiveAdView::SharedEmpty(), empty);
    EXPECT_EQ(empty->GetFirst(), 0);
    EXPECT_EQ(empty->GetHigh(), 0);
}

TEST_F(InteractionTableTest, AttenuationFollowsTheCodeAndTheFamilyOrVisitorTuning)
{
    Load(WithTables());
    InteractionTableView* table = MakeTable();
    ASSERT_EQ(table->Load(ResourceKey{1, 7}), 1);
    Interaction* own = table->GetInteraction(0);        // code 0, value 0.5
    Interaction* moderate = table->GetInteraction(1);   // code 3
    Interaction* other = table->GetInteraction(2);      // code 7
    Interaction* low = table->GetInteraction(3);        // code 2
    // With no tuning installed, families and visitors get the same numbers, so both passes expect
    // equal results.
    for (u32 visitor = 0; visitor < 2; ++visitor) {
        EXPECT_FLOAT_EQ(own->GetAttenuation(visitor), 0.5f);
        EXPECT_FLOAT_EQ(moderate->GetAttenuation(visitor), 0.02f);
        EXPECT_FLOAT_EQ(other->GetAttenuation(visitor), 0.02f);
        EXPECT_FLOAT_EQ(low->GetAttenuation(visitor), 0.002f);
    }
    const struct {
        u32 code;
        f32 family;
        // The third argument, 0.25, matters only for code 0. Code 1 gives 0, codes 2 to 4 have
        // their own numbers, and the rest, 5 and 0xFFFF included, fall back to 0.02.
        f32 visitor;
    } cases[] = {{0, 0.25f, 0.25f}, {1, 0.0f, 0.0f}, {2, 0.002f, 0.002f}, {3, 0.02f, 0.02f},
                 {4, 0.1f, 0.1f},   {5, 0.02f, 0.02f}, {0xFFFF, 0.02f, 0.02f}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(AttenuationFor(0, c.code, 0.25f), c.family) << c.code;
        EXPECT_FLOAT_EQ(AttenuationFor(1, c.code, 0.25f), c.visitor) << c.code;
    }

    // The autonomy tuning, once installed, answers codes 2 to 4 for families and visitors; the other codes
    // never reach it.
    SetAttenuationSource([](u32 isVisitor, u32 code) -> f32 {
        // Rows are family and visitor, columns are codes 2, 3 and 4. A visitor with code 3 reads
        // kTuned[1][1], which is 0.6.
        static const f32 kTuned[2][3] = {{0.002f, 0.3f, 0.1f}, {0.002f, 0.6f, 0.9f}};
        // The -1 is a tell-tale: if code 7 were passed on to this function, the last check of the
        // test would see -1 instead of 0.02.
        return code >= 2 && code <= 4 ? kTuned[isVisitor ? 1 : 0][code - 2] : -1.0f;
    });
    // The view was made before the tuning was installed and still answers with it, so attenuation
    // is worked out at each call and not kept in the view.
    EXPECT_FLOAT_EQ(moderate->GetAttenuation(0), 0.3f);
    EXPECT_FLOAT_EQ(moderate->GetAttenuation(1), 0.6f);
    EXPECT_FLOAT_EQ(AttenuationFor(1, 4, 0.0f), 0.9f);
    EXPECT_FLOAT_EQ(AttenuationFor(0, 4, 0.0f), 0.1f);
    EXPECT_FLOAT_EQ(low->GetAttenuation(1), 0.002f);
    EXPECT_FLOAT_EQ(other->GetAttenuation(1), 0.02f) << "any other code stays 0.02";
    table->Release();
}

TEST(InteractionRecordTest, StartsWithItsDefaultsAndSettingTheValueSetsTheCodeToZero)
{
    InteractionRecord* record = new InteractionRecord();
    // The record is counted like the views: this reference is paired with the Release at the end,
    // which takes the place of a delete.
    record->AddRef();
    EXPECT_EQ(record->GetAttenuationCode(), 3);
    EXPECT_FLOAT_EQ(record->GetAttenuation(0), 0.02f);
    EXPECT_EQ(record->GetAutonomy(), 50);
    EXPECT_EQ(record->GetFollowUpId(), -1);
    EXPECT_EQ(record->GetFlags(), 0u);
    EXPECT_EQ(record->GetTestTree(), 0);
    EXPECT_EQ(record->GetLinkedIndex(), 0);
    // A view without a name answers a null text, but a fresh record answers an empty one, so
    // IsNull alone does not detect a missing name on both.
    EXPECT_FALSE(record->GetName().IsNull()) << "the shared empty text";
    EXPECT_EQ(record->GetName().length, 0u);

    record->SetAttenuationValue(0.75f);
    // Without this change the code would stay at 3, which answers 0.02, and the value just set
    // would have no effect.
    EXPECT_EQ(record->GetAttenuationCode(), 0);
    EXPECT_FLOAT_EQ(record->GetAttenuation(0), 0.75f);
    EXPECT_FLOAT_EQ(record->GetAttenuation(1), 0.75f);
    record->SetAttenuationCode(1);
    EXPECT_FLOAT_EQ(record->GetAttenuation(1), 0.0f);

    // Flags: each bit reads back as set, bit 6 stored inverted, bit 12 only on views.
    record->SetFlag(Interaction::kFlagAdmitsVisitors, 1);
    record->SetHidden(1);
    // Bit 0 for visitors and bit 7 for hidden make 0x01 + 0x80 = 0x81.
    EXPECT_EQ(record->GetFlags(), 0x81u);
    EXPECT_EQ(record->IsHidden(), 1u);
    EXPECT_EQ(record->GetFlag(Interaction::kFlagAutonomous), 1u);
    record->SetFlag(Interaction::kFlagAutonomous, 0);
    // Switching autonomy off sets bit 6, so the flags grow from 0x81 to 0xC1.
    EXPECT_EQ(record->GetFlags(), 0xC1u);
    EXPECT_EQ(record->GetFlag(Interaction::kFlagAutonomous), 0u);
    record->SetFlag(Interaction::kFlagViewOnly, 1);
    EXPECT_EQ(record->GetFlag(Interaction::kFlagViewOnly), 0u);
    EXPECT_EQ(record->GetFlags(), 0xC1u);
    record->SetFlag(Interaction::kFlagAdmitsVisitors, 0);
    EXPECT_EQ(record->GetFlags(), 0xC0u);

    record->SetAutonomy(100);
    EXPECT_EQ(record->IsHighAutonomy(), 1u);
    u32 a = 7, b = 8;
    record->GetPackedPair(&a, &b);
    EXPECT_EQ(a, 7u) << "a record leaves the outputs alone";
    EXPECT_EQ(b, 8u);

    // Motives: embedded records, edited in place; SetHigh stores the span from the low value.
    MotiveAd* motive = record->GetEditableMotive(4);
    ASSERT_NE(motive, nullptr);
    EXPECT_EQ(record->GetMotive(4), motive);
    // The low value goes first because SetHigh works from the low value it finds: 40 - 10 stores a
    // span of 30.
    motive->SetLow(10);
    motive->SetHigh(40);
    EXPECT_EQ(motive->GetSpan(), 30);
    EXPECT_EQ(record->GetMotiveSpan(4), 30);
    EXPECT_EQ(record->GetMotiveLow(4), 10);
    EXPECT_EQ(record->GetMotive(16), nullptr);
    EXPECT_EQ(record->GetEditableMotive(16), nullptr);
    motive->Release();   // a stray release never destroys an embedded record
    EXPECT_EQ(motive->GetHigh(), 40);
    record->Release();
}

TEST_F(InteractionTableTest, ARecordCopiesAViewButKeepsItsOwnAutonomy)
{
    Load(WithTables());
    InteractionTableView* table = MakeTable();
    ASSERT_EQ(table->Load(ResourceKey{1, 7}), 1);
    Interaction* a = table->GetInteraction(0);
    InteractionRecord* record = new InteractionRecord();
    record->AddRef();
    // A nonzero value is put in beforehand, so the check on motive 0 below can tell overwriting
    // from skipping a motive the view has no record for.
    record->GetEditableMotive(0)->SetFirst(9);
    record->CopyFrom(*a);
    EXPECT_EQ(record->GetTestTree(), 4100);
    EXPECT_EQ(record->GetSecondTree(), 4101);
    EXPECT_EQ(record->GetInteractionId(), 10);
    EXPECT_EQ(record->GetAttenuationCode(), 0);
    EXPECT_FLOAT_EQ(record->GetAttenuationValue(), 0.5f);
    EXPECT_EQ(record->GetFlags(), 0x1401u & 0xFFFFu);
    // Bit 12 was copied into the raw flags, as 0x1401 shows, yet a record still answers 0 for it.
    // Raw flags and GetFlag can therefore disagree on a record.
    EXPECT_EQ(record->GetFlag(Interaction::kFlagViewOnly), 0u);
    EXPECT_EQ(record->GetFollowUpId(), 30);
    // Entry a has 100, so the 50 is the record's default left in place. A caller who wants the
    // view's autonomy must set it separately.
    EXPECT_EQ(record->GetAutonomy(), 50) << "not copied";
    EXPECT_EQ(record->GetMotive(3)->GetFirst(), 7);
    EXPECT_EQ(record->GetMotive(3)->GetHigh(), 30);
    EXPECT_EQ(record->GetMotive(0)->GetFirst(), 0) << "motive 0 copied from the empty advertisement";
    EXPECT_EQ(record->GetMotive(15)->GetSpan(), 4);
    record->Release();
    table->Release();
}

} // namespace interactiontable_test
