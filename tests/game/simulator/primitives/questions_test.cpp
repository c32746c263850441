// Money, type and motive questions through the generic object's dispatcher: paying and receiving with the
// funds cap and the pending amount, testing only, the amount's sources; a type by its own id or its
// definition record's; the five lowest motives of a person and who that person is.
#include <gtest/gtest.h>

#include <algorithm>

#include "../objects/operand_fixture.h"
#include "simulator/objectdata/objectdefinition.h"

namespace questions_test {

using namespace optest;
using Scope = WorldObjectImpl::OperandScope;

constexpr s16 kBudget = 25;
constexpr s16 kTestObjectType = 32;
constexpr s16 kFind5WorstMotives = 33;

constexpr u16 kTestOnly = 0x01;
constexpr u16 kIncome = 0x02;

// Turns an error number into the value RunPrimitive is expected to return, so Error(57) is -1057.
// The offset keeps errors clear of the ordinary answers 0 and 1.
constexpr s32 Error(s32 code) { return -1000 - code; }
// Packs two byte operands into one word: Word(3, 0) is 0x0300. A high byte of 128 or more makes
// the result negative, but the bits stay as given.
constexpr s16 Word(u8 high, u8 low) { return s16(u16((high << 8) | low)); }

class QuestionsTest : public OperandFixture {
protected:
    void SetUp() override
    {
        OperandFixture::SetUp();
        me = Place(1);
        other = Place(2, kSharedArrayType);
        person = PlacePerson(3);
        // The frame has object 3, the person, as its stack object, arguments 250 and -7, and two
        // locals. Argument index 2 is therefore the first that does not exist, which the amount
        // tests rely on.
        PushFrame(me, 3, {250, -7}, 2, source);
        gWorldGlobals = &globals;
    }

    s32 Run(s16 opcode, s16 a = 0, s16 b = 0, s16 c = 0, s16 d = 0)
    {
        const s16 operands[4] = {a, b, c, d};
        return RunPrimitive(me, opcode, operands);
    }
    // kBudget with a literal amount in the category.
    s32 Budget(s16 amount, u16 flags, u8 category = 0) { return Run(kBudget, Word(0, 0), amount, s16(flags), Word(category, 0)); }
    // Books are read from a record filled in afresh on each call, so call this after the primitive
    // whose effect is being checked. Payments show as positive amounts and income as negative
    // ones.
    s32 Ledger(u32 category)
    {
        LedgerRecord record;
        globals.GetCurrentDayRecord(&record);
        return record.amounts[category];
    }
    // The 32-bit type id travels as two words, high half first: 0x7EE50041 becomes 0x7EE5 and
    // 0x0041. The object id is passed as a literal, its scope in the high byte of word 3.
    s32 TestType(u32 typeId, s16 objectId)
    {
        return Run(kTestObjectType, s16(typeId >> 16), s16(typeId), objectId, Word(Scope::kScopeLiteral, 0));
    }

    WorldGlobals globals;
    Scripted*    me = nullptr;
    Scripted*    other = nullptr;
    Person*      person = nullptr;
};

// ---- kBudget ---------------------------------------------------------------------------------------------

TEST_F(QuestionsTest, BudgetPaysWhatTheFundsCoverIncludingWhatIsPending)
{
    globals.StoreFunds(60);
    globals.SetFunds(100);   // 40 of it pending until the next tick
    ASSERT_EQ(globals.GetPendingFunds(), 40);
    // One more than the 60 stored plus the 40 pending, so it must fail, while the 100 paid next
    // succeeds only if the pending part counts.
    EXPECT_EQ(Budget(101, 0, 3), 0);
    EXPECT_EQ(globals.GetTotalFunds(), 100) << "a refusal changes nothing";
    EXPECT_EQ(Ledger(3), 0);
    EXPECT_EQ(Budget(100, 0, 3), 1);
    EXPECT_EQ(globals.GetTotalFunds(), 0);
    EXPECT_EQ(Ledger(3), 100);
    EXPECT_EQ(Budget(0, 0, 3), 1) << "nothing costs nothing, even with nothing left";
    EXPECT_EQ(Budget(1, 0, 3), 0);
}

TEST_F(QuestionsTest, BudgetIncomeIsAlwaysTakenAndTheFundsStopAtTheCap)
{
    globals.StoreFunds(999800);
    EXPECT_EQ(Budget(500, kIncome, 5), 1);
    EXPECT_EQ(globals.GetTotalFunds(), 999999);
    // 999800 + 500 would be 1000300, so only 199 reaches the funds, yet the ledger books the full
    // 500.
    EXPECT_EQ(Ledger(5), -500) << "income books as a negative amount";
    // A negative amount is income too, and income with a negative amount is a payment.
    EXPECT_EQ(Budget(-20, 0, 5), 1);
    EXPECT_EQ(globals.GetTotalFunds(), 999999);
    globals.StoreFunds(10);
    // The flag and the minus sign cancel out, leaving a payment of 20 that the stored 10 cannot
    // cover. The next call pays exactly 10 and empties the funds.
    EXPECT_EQ(Budget(-20, kIncome, 5), 0) << "pays 20 out of 10";
    EXPECT_EQ(Budget(-10, kIncome, 5), 1);
    EXPECT_EQ(globals.GetTotalFunds(), 0);
}

TEST_F(QuestionsTest, BudgetTestOnlyAnswersButChangesNothing)
{
    globals.StoreFunds(100);
    struct Case {
        s16 amount;
        u16 flags;
        s32 result;
    } cases[] = {{100, kTestOnly, 1}, {101, kTestOnly, 0}, {500, kTestOnly | kIncome, 1}, {-3, kTestOnly, 1}};
    // The funds are set once for all rows, so each row also depends on the ones before it having
    // left the 100 untouched.
    for (const Case& c : cases) {
        EXPECT_EQ(Budget(c.amount, c.flags, 1), c.result) << c.amount;
        EXPECT_EQ(globals.GetTotalFunds(), 100) << c.amount;
        EXPECT_EQ(Ledger(1), 0) << c.amount;
    }
}

TEST_F(QuestionsTest, BudgetTakesItsAmountFromTheSourceTheHighByteNames)
{
    globals.StoreFunds(1000);
    // Argument 0, local 1, temp 4 and the literal hold 250, 40, 30 and 10, so the sum paid tells
    // which source was read.
    me->SetDefaultArgument(4, 30);
    me->GetTopFrame()->GetLocals()[1] = 40;
    struct Case {
        const char* what;
        // The high byte of word0 picks the source, and word1 is the literal itself or the index
        // within that source. Only the rows with high byte 3 or 255 take the scope from the low
        // byte.
        s16         word0, word1;
        s32         paid;
    } cases[] = {
        {"literal", Word(0, Scope::kScopeTemp), 10, 10},          // the low byte is not used
        {"argument 0", Word(1, 0), 0, 250},
        {"local 1", Word(2, 0), 1, 40},
        {"temp 4 by scope", Word(3, Scope::kScopeTemp), 4, 30},
        {"temp 4 by scope, high byte 255", Word(255, Scope::kScopeTemp), 4, 30},
    };
    for (const Case& c : cases) {
        // Funds are not refilled between rows, so each payment is measured as a difference. The
        // five rows take 360 of the 1000 in all, so none can fail for lack of money.
        const s32 before = globals.GetTotalFunds();
        EXPECT_EQ(Run(kBudget, c.word0, c.word1, 0, Word(8, 0)), 1) << c.what;
        EXPECT_EQ(before - globals.GetTotalFunds(), c.paid) << c.what;
    }
    for (u32 category = 0; category < LedgerRecord::kCategoryCount; ++category)
        EXPECT_EQ(Ledger(category), 0) << "category 8 pays without an entry in the eight ledger columns";
    EXPECT_EQ(Run(kBudget, Word(1, 0), 2, 0, 0), Error(8)) << "the operand's own error";
}

TEST_F(QuestionsTest, BudgetRefusesLedgerCategoriesFromNine)
{
    globals.StoreFunds(100);
    for (u8 category : {9, 10, 255}) {
        EXPECT_EQ(Budget(5, 0, category), Error(57)) << int(category);
        EXPECT_EQ(globals.GetTotalFunds(), 100);
    }
    // Argument 9 does not exist and would give Error(8) if the amount were fetched first, so
    // Error(57) proves the category is checked earlier.
    EXPECT_EQ(Run(kBudget, Word(1, 0), 9, 0, Word(9, 0)), Error(57)) << "before the amount is read";
}

// ---- kTestObjectType -------------------------------------------------------------------------------------

TEST_F(QuestionsTest, TestObjectTypeComparesTheTypesIdAndItsDefinitionRecordsId)
{
    // An object whose type pointer is null, to show that the question answers false for it instead
    // of failing. The rows below refer to it by id 5, hence the assertion on the id it gets.
    Scripted* untyped = new Scripted(nullptr, &module);
    untyped->InitAfterCreate();
    ASSERT_EQ(module.AddObject(untyped, 5, 1), 5);

    // The kind tag of a definition record ('OBJD') is no type id: it matches no object.
    const u32 recordKind = person->GetObjectType()->GetDefinition().GetTypeId();
    struct Case {
        const char* what;
        u32         typeId;
        s16         object;
        s32         result;
    } cases[] = {
        {"my own type", kPlainType, 1, 1},
        {"another object's type", kSharedArrayType, 2, 1},
        {"a type it is not", kPlainType, 2, 0},
        {"the person's type", kPersonType, 3, 1},
        {"the definition record's kind tag", recordKind, 2, 0},
        {"only one half of the id", kPlainType & 0xFFFF, 1, 0},
        {"an object without a type", kPlainType, 5, 0},
        {"an object without a type, the record's kind tag", recordKind, 5, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TestType(c.typeId, c.object), c.result) << c.what;
    // If the two ids were equal, the rows that use the record's kind would merely repeat the
    // kPlainType rows for objects 2 and 5 and prove nothing.
    ASSERT_NE(kPlainType, recordKind);
}

TEST_F(QuestionsTest, TestObjectTypeNeedsTheObject)
{
    EXPECT_EQ(TestType(kPlainType, 42), Error(23));
    EXPECT_EQ(TestType(kPlainType, 0), Error(23));
    me->SetDefaultArgument(2, 3);
    // Word 2 is now an index: temp 2 holds 3, which is the person's id. With temp 9 below, reading
    // the operand already fails, so its Error(2) comes back and not the Error(23) of a missing
    // object.
    EXPECT_EQ(Run(kTestObjectType, s16(kPersonType >> 16), s16(kPersonType), 2, Word(Scope::kScopeTemp, 0)), 1)
        << "the id through an operand";
    EXPECT_EQ(Run(kTestObjectType, 0, 0, 9, Word(Scope::kScopeTemp, 0)), Error(2));
}

// ---- kFind5WorstMotives ----------------------------------------------------------------------------------

TEST_F(QuestionsTest, FindWorstMotivesListsTheFiveLowestCandidatesLowestFirst)
{
    struct Case {
        const char*                   what;
        std::vector<std::pair<u32, f32>> values;   // the rest of the sixteen stay at 50
        // Expected motive numbers, lowest value first. In the first row 7 and 5 lead with -50 and
        // -40, and the other places go to 6, 8 and 9, which tie at 50.
        s16                           worst[5];
    } cases[] = {
        {"hunger and energy", {{7, -50.0f}, {5, -40.0f}}, {7, 5, 6, 8, 9}},
        {"from the end of the list", {{15, -90.0f}, {14, -80.0f}, {13, -70.0f}, {9, -60.0f}, {8, -50.0f}},
         {15, 14, 13, 9, 8}},
        {"only the candidates count", {{0, -100.0f}, {3, -100.0f}, {11, -100.0f}, {6, 49.0f}}, {6, 5, 7, 8, 9}},
        {"two hundredths apart are apart", {{9, 10.0f}, {8, 10.02f}, {7, 10.04f}}, {9, 8, 7, 5, 6}},
    };
    for (const Case& c : cases) {
        // The same person serves every row, so all sixteen motives are reset or the low values of
        // one row would leak into the next.
        for (u32 m = 0; m < 16; ++m)
            person->SetMotive(m, 50.0f);
        for (const auto& [motive, value] : c.values)
            person->SetMotive(motive, value);
        // A marker just past the five results, to catch a write that runs on into temp 5.
        me->SetDefaultArgument(5, -3);
        EXPECT_EQ(Run(kFind5WorstMotives, 0, 0, 1, 0), 1) << c.what;
        for (s32 i = 0; i < 5; ++i)
            EXPECT_EQ(me->GetDefaultArgument(i), c.worst[i]) << c.what << ", temp " << i;
        EXPECT_EQ(me->GetDefaultArgument(5), -3) << "temps from 5 stay";
    }
}

TEST_F(QuestionsTest, FindWorstMotivesTreatsValuesWithinAHundredthAsEqual)
{
    for (u32 m = 0; m < 16; ++m)
        person->SetMotive(m, 50.0f);
    person->SetMotive(15, -10.0f);
    // Neighbouring values here differ by 0.004, but the extremes, -0.004 and 0.008, are 0.012
    // apart. Near-equality therefore does not carry from one pair to the next, and no single order
    // of the four is implied.
    person->SetMotive(6, 0.004f);
    person->SetMotive(14, 0.0f);
    person->SetMotive(8, -0.004f);
    person->SetMotive(5, 0.008f);
    EXPECT_EQ(Run(kFind5WorstMotives, 0, 0, 1, 0), 1);
    EXPECT_EQ(me->GetDefaultArgument(0), 15);
    std::vector<s16> tied;
    for (s32 i = 1; i < 5; ++i)
        tied.push_back(me->GetDefaultArgument(i));
    // Sorting removes the order among the tied motives, so only which four were listed is checked.
    std::sort(tied.begin(), tied.end());
    EXPECT_EQ(tied, (std::vector<s16>{5, 6, 8, 14})) << "the four near-equal ones follow, in any order";
}

TEST_F(QuestionsTest, FindWorstMotivesReadsThePersonWordTwoNames)
{
    for (u32 m = 0; m < 16; ++m)
        person->SetMotive(m, 50.0f);
    // Motive 13 is the person's only low one, so finding 13 in temp 0 shows that this person's
    // motives were read.
    person->SetMotive(13, -5.0f);
    struct Case {
        const char* what;
        WorldObjectImpl* runner;
        s16         stackObject;
        // Word 2 chooses whose motives are read: 1 the stack object, 0 or a value above 2 the
        // runner, and 2 nobody, which is an error even when both are people. Word 3 passes with 0
        // and 2 and is refused from 3 up.
        s16         word2, word3;
        s32         result;
    } cases[] = {
        {"the stack object", me, 3, 1, 0, 1},
        {"myself, as a person", person, 1, 0, 2, 1},
        {"word 2 above 2 is myself", person, 1, 7, 0, 1},
        {"nobody", person, 3, 2, 0, Error(10)},
        {"a plain stack object", person, 2, 1, 0, Error(10)},
        {"no stack object", me, 42, 1, 0, Error(10)},
        {"a plain object itself", me, 3, 0, 0, Error(10)},
        {"word 3 of 3", me, 3, 1, 3, Error(30)},
        {"word 3 large", me, 3, 1, 32767, Error(30)},
    };
    for (const Case& c : cases) {
        PushFrame(c.runner, c.stackObject, {}, 0, source);
        // No motive has the number -1, so if it is still there after an error, temp 0 was not
        // written.
        c.runner->SetDefaultArgument(0, -1);
        const s16 operands[4] = {0, 0, c.word2, c.word3};
        EXPECT_EQ(RunPrimitive(c.runner, kFind5WorstMotives, operands), c.result) << c.what;
        EXPECT_EQ(c.runner->GetDefaultArgument(0), c.result == 1 ? 13 : -1) << c.what;
        // Takes off the row's own frame, so that frames do not pile up on a runner used by several
        // rows.
        c.runner->GetStack().Pop();
    }
}

} // namespace questions_test
