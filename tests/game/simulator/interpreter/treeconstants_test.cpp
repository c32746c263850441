// Behaviour constants by id: the file of the id's scope, its resource cache, and the caller's reference.
#include <gtest/gtest.h>

#include "../../support/tree_source_fixture.h"
#include "simulator/interpreter/treelookup.h"
#include "simulator/objectdata/behaviorconstants.h"
#include "simulator/objectdata/typemapset.h"

using namespace treetest;

namespace treeconstants_test {

// Each file holds constants under ids of every scope; the first value names the file and the id.
void AddConstants(objtest::Kins& kins)
{
    for (s32 file : {kPrivateFile, kSemiGlobalFile, kGlobalFile})
        for (u32 id : {100u, 300u, 4100u, 8200u})
            kins.sources[size_t(file)].constants.push_back({id, {s16(file * 10000 + s32(id)), 1}});
}

class TreeConstantsTest : public TreeSourceFixture {};

TEST_F(TreeConstantsTest, ConstantsComeFromTheFileOfTheIdsScope)
{
    TreeSource* source = LoadTrees({}, AddConstants);
    ASSERT_NE(source, nullptr);
    struct Case {
        s32 id;
        s32 file;   // -1: none
    } cases[] = {{300, kGlobalFile},        {4100, kPrivateFile}, {8200, kSemiGlobalFile}, {100, -1},
                 {4097, -1} /* no such list in the private file */, {9001, -1},          {-1, -1}};
    for (const Case& c : cases) {
        QdBcon* constants = reinterpret_cast<QdBcon*>(0x1);
        const bool found = TreeLookup::FindConstants(source, c.id, &constants);
        EXPECT_EQ(found, c.file >= 0) << c.id;
        if (!found) {
            EXPECT_EQ(constants, nullptr) << c.id;
            continue;
        }
        ASSERT_NE(constants, nullptr) << c.id;
        EXPECT_EQ(constants->GetValue(0), c.file * 10000 + c.id) << c.id;
        EXPECT_EQ(constants->GetKey(), (ResourceKey{u32(c.file), u16(c.id)})) << c.id;
        constants->Release();
    }
    EXPECT_FALSE(TreeLookup::FindConstants(nullptr, 300, nullptr));
    QdBcon* none = nullptr;
    EXPECT_FALSE(TreeLookup::FindConstants(nullptr, 300, &none)) << "no source";
}

TEST_F(TreeConstantsTest, TheCallerHoldsTheCachesObject)
{
    TreeSource* source = LoadTrees({}, AddConstants);
    ASSERT_NE(source, nullptr);
    QdBcon* first = nullptr;
    ASSERT_TRUE(TreeLookup::FindConstants(source, 4100, &first));
    QdBcon* again = nullptr;
    ASSERT_TRUE(TreeLookup::FindConstants(source, 4100, &again));
    EXPECT_EQ(again, first) << "the second lookup is a hit in the private file's cache";
    EXPECT_EQ(gObjectDatabase->GetResFileCache(kPrivateFile)->GetConstants(4100), first);
    EXPECT_EQ(gObjectDatabase->GetResFileCache(kPrivateFile)->CountEntries(TypeMapSet::kConstants), 1u);
    EXPECT_EQ(gObjectDatabase->GetResFileCache(kGlobalFile)->CountEntries(TypeMapSet::kConstants), 0u);

    // The cache's reference and the caller's two: the object outlives the cache while the caller holds it.
    EXPECT_EQ(static_cast<TableBcon*>(first)->GetRefCount(), 3u);
    first->Release();
    gObjectDatabase->ClearResFileCaches();
    EXPECT_EQ(static_cast<TableBcon*>(again)->GetRefCount(), 1u);
    EXPECT_EQ(again->GetValue(0), 4100);
    again->Release();
}

} // namespace treeconstants_test
