// Keyed table views: binding a value list by file and id, its key, values and count, failed binds that keep
// the list bound before, lists without values, a view with nothing bound, and reads that stay inside the
// object data when its counts lead outside it.
#include <gtest/gtest.h>

#include <vector>

#include "../../support/objectdata_test_support.h"
#include "../../support/tuning_builders.h"
#include "simulator/people/keyedtableview.h"

using namespace objtest;
using namespace tunetest;

namespace keyedtableview_test {

constexpr u32 kGlobal = 1;    // value lists, among them the suit list 304
constexpr u32 kPlain = 0;     // no value-list directory
constexpr u32 kEmpty = 2;     // an empty directory
constexpr u32 kCorrupt = 3;   // counts that lead outside the image

Kins WithValueLists()
{
    Kins kins;
    Source plain;
    plain.definitions = {{0x11110005, 1, 4}};
    Source global;
    global.extra = [](Area& image, u32 record) {
        AddValueLists(image, record,
                      {{-300, std::vector<s32>{-1}},
                       {3, std::vector<s32>{10, 20, 30}},
                       {304, std::vector<s32>{0x7A3B0001, -2, 0, 0x7FFFFFFF, s32(0x80000000u)}},
                       {305, std::nullopt},
                       {306, std::vector<s32>{}},
                       {0x7FFF, std::vector<s32>{42}}});
    };
    Source empty;
    empty.extra = [](Area& image, u32 record) { AddValueLists(image, record, {}); };
    Source corrupt;
    corrupt.extra = [](Area& image, u32 record) {
        AddValueLists(image, record, {{1, std::vector<s32>{5, 6}}, {2, std::vector<s32>{7}}});
        // List 2 claims more values than the image holds.
        const u32 directory = TargetOf(image, record + kValueListDirectoryWord);
        WriteBE32(image.bytes, TargetOf(image, directory + 8) - 4, 0x40000000u);
    };
    kins.sources = {plain, global, empty, corrupt};
    kins.global = s32(kGlobal);
    return kins;
}

std::vector<s32> ValuesOf(const KeyedTableView& view)
{
    std::vector<s32> out;
    for (s32 i = 0; i < view.GetCount(); ++i)
        out.push_back(view.GetValue(i));
    return out;
}

class KeyedTableViewTest : public ObjectDataFixture {
protected:
    void SetUp() override
    {
        ObjectDataFixture::SetUp();
        Load(WithValueLists());
        view = KeyedTableView::Create();
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override
    {
        KeyedTableView::Destroy(view);
        ObjectDataFixture::TearDown();
    }

    KeyedTableView* view = nullptr;
};

TEST_F(KeyedTableViewTest, ABoundListAnswersItsKeyValuesAndCount)
{
    struct Case {
        u32              file;
        s16              id;
        std::vector<s32> values;
    };
    const Case cases[] = {
        {kGlobal, 304, {0x7A3B0001, -2, 0, 0x7FFFFFFF, s32(0x80000000u)}},
        {kGlobal, 3, {10, 20, 30}},
        {kGlobal, -300, {-1}},
        {kGlobal, 0x7FFF, {42}},
        {kGlobal, 306, {}},
        {kCorrupt, 1, {5, 6}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(view->Bind(c.file, c.id), 0) << c.id;
        EXPECT_TRUE(view->IsBound());
        EXPECT_EQ(view->GetKey(), c.id);
        EXPECT_EQ(ValuesOf(*view), c.values) << c.id;
        const s32 count = s32(c.values.size());
        for (s32 outside : {count, count + 1, -1, -2147483647 - 1, 2147483647})
            EXPECT_EQ(view->GetValue(outside), 0) << c.id << " at " << outside;
        EXPECT_EQ(view->Reserved(), 0);
    }
}

TEST_F(KeyedTableViewTest, AFailedBindAnswersMinusOneAndKeepsTheEarlierList)
{
    ASSERT_EQ(view->Bind(kGlobal, 3), 0);
    struct Case {
        u32 file;
        s16 id;
    };
    const Case cases[] = {
        {kGlobal, 2},            // below, between and above the ids
        {kGlobal, 4},
        {kGlobal, -301},
        {kGlobal, 303},
        {kGlobal, 0},
        {kEmpty, 3},             // an empty directory
        {kPlain, 3},             // no directory
        {kCorrupt, 3},
        {0xFFFFFFFFu, 3},        // no file
        {4, 3},
        {0x80000000u, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(view->Bind(c.file, c.id), -1) << c.file << " " << c.id;
        EXPECT_EQ(view->GetKey(), 3);
        EXPECT_EQ(ValuesOf(*view), (std::vector<s32>{10, 20, 30}));
    }
    ObjectDatabase* database = gObjectDatabase;
    gObjectDatabase = nullptr;
    EXPECT_EQ(view->Bind(kGlobal, 304), -1) << "no object database";
    gObjectDatabase = database;
    EXPECT_EQ(view->GetKey(), 3);

    EXPECT_EQ(view->Bind(kGlobal, 304), 0);
    EXPECT_EQ(view->GetKey(), 304);
    EXPECT_EQ(view->GetValue(0), 0x7A3B0001);
}

TEST_F(KeyedTableViewTest, AListWithoutValuesOrBeyondTheDataReadsAsEmpty)
{
    for (const auto& [file, id] : {std::pair<u32, s16>{kGlobal, 305}, std::pair<u32, s16>{kCorrupt, 2}}) {
        ASSERT_EQ(view->Bind(file, id), 0) << id;
        EXPECT_EQ(view->GetKey(), id);
        EXPECT_EQ(view->GetCount(), 0) << id;
        EXPECT_EQ(view->GetValue(0), 0) << id;
    }
}

TEST(KeyedTableViewUnbound, AViewWithNothingBoundAnswersZero)
{
    KeyedTableView* view = KeyedTableView::Create();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->IsBound());
    EXPECT_EQ(view->GetKey(), 0);
    EXPECT_EQ(view->GetCount(), 0);
    for (s32 i : {0, 1, -1, 304})
        EXPECT_EQ(view->GetValue(i), 0) << i;
    EXPECT_EQ(view->Bind(0, 304), -1) << "no object database";
    EXPECT_FALSE(view->IsBound());
    // Destroyed through the base as the suit primitive does; null is ignored.
    KeyedTableView::Destroy(view);
    KeyedTableView::Destroy(nullptr);
}

} // namespace keyedtableview_test
