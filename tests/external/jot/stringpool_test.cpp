// The string pool: the built-in names and the interning pool with its lock counts.
#include "string/StringPool.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Jot.h"
#include "JotString.h"
#include "jot_test_host.h"

namespace stringpool_test {

using StringPoolTest = jottest::PlayerTest;

// Walks the bucket's chain and compares pointers, not texts, so a new entry with the same text
// does not count as the old one. The value itself is not dereferenced, so asking about one that
// has left the pool is fine.
bool InBucket(JotString* value, u32 bucket)
{
    for (JotString* e = StringPool::BucketHead(bucket); e; e = e->GetLink())
        if (e == value)
            return true;
    return false;
}

TEST_F(StringPoolTest, TheBuiltinNamesAreNonEmptyAndAscendingIgnoringCase)
{
    EXPECT_TRUE(StringPool::CheckBuiltinNames());
    // An order that ignores case by folding to lower case puts the underscore first: it is 0x5F,
    // below 'a' at 0x61, though above 'Z' at 0x5A.
    EXPECT_STREQ(StringPool::Builtin(0).c_str(), "__proto__");
    EXPECT_STREQ(StringPool::Builtin(JotBuiltinIndex("prototype")).c_str(), "prototype");
    // Pins the index that JotBuiltinIndex gives for a name, so inserting or removing an earlier
    // table entry shows up here.
    EXPECT_EQ(JotBuiltinIndex("prototype"), 120u);
    EXPECT_EQ(JotBuiltinIndex("length"), 87u);
    EXPECT_STREQ(StringPool::Builtin(kJotBuiltinNameCount - 1).c_str(), "yMin");
    for (u32 i = 0; i < kJotBuiltinNameCount; ++i)
        EXPECT_STREQ(StringPool::Builtin(i).c_str(), kJotBuiltinNameTexts[i]) << i;
}

TEST_F(StringPoolTest, TheCheckFailsWhileTheNamesAreEmpty)
{
    // Outside Init .. Teardown every name is the empty string, which the check refuses.
    JotShutdown(0);
    EXPECT_TRUE(StringPool::Builtin(5).IsEmpty());
    EXPECT_FALSE(StringPool::CheckBuiltinNames());
}

TEST_F(StringPoolTest, FindBuiltinNameIgnoresCaseAndFindsOnlyTableNames)
{
    struct Case {
        const char* text;
        const char* found;   // null: none
    };
    // "lengths" and "lengt" are one letter too long and too short, so a prefix match would fail. A
    // hit returns the table's own spelling: "xml" finds "XML".
    const Case cases[] = {
        {"LENGTH", "length"}, {"length", "length"}, {"xml", "XML"}, {"__PROTO__", "__proto__"},
        {"lengths", nullptr}, {"lengt", nullptr}, {"registerClass", nullptr}, {"", nullptr},
    };
    for (const Case& c : cases) {
        const JotNativeString* name = StringPool::FindBuiltinName(c.text);
        if (!c.found) {
            EXPECT_EQ(name, nullptr) << c.text;
            continue;
        }
        ASSERT_NE(name, nullptr) << c.text;
        EXPECT_STREQ(name->c_str(), c.found);
    }
}

// Two counts are at work: each request raises the lock count, while the reference count stays at
// the pool's one until the last lock is removed.
TEST_F(StringPoolTest, TheSameTextGivesOneValueAndTwoRemovalsDropIt)
{
    JotString* a = StringPool::GetFromPool("gotoFrame");
    JotString* b = StringPool::GetFromPool("gotoFrame");
    ASSERT_EQ(a, b);
    EXPECT_EQ(a->GetLockCount(), 2u);
    EXPECT_EQ(a->GetRefCount(), 1u);   // the pool's one reference
    // The 9 is the length of "gotoFrame"; a pooled text already carries its name hash.
    EXPECT_EQ(a->Text().CachedHash(), JotNativeString::NameHash("gotoFrame", 9));
    const u32 bucket = StringPool::BucketOf("gotoFrame");
    EXPECT_TRUE(InBucket(a, bucket));

    StringPool::RemoveFromPool(a);
    EXPECT_EQ(a->GetLockCount(), 1u);
    EXPECT_TRUE(InBucket(a, bucket));
    EXPECT_EQ(a->GetRefCount(), 1u);
    // The last lock unlinks the entry and drops the pool's reference. At zero references the value
    // is parked rather than freed at once, which is why it can still be read below.
    StringPool::RemoveFromPool(a);
    EXPECT_FALSE(InBucket(a, bucket));
    EXPECT_EQ(a->GetRefCount(), 0u);
    EXPECT_TRUE(a->IsParked());   // the next flush ends it

    // A value the pool let go is not found again: a new request makes a new entry.
    gJotTempList->Flush();
    // The flush has ended the old value, so a must not be touched from here on; the new entry is
    // judged by its own count.
    JotString* c = StringPool::GetFromPool("gotoFrame");
    EXPECT_EQ(c->GetLockCount(), 1u);
    EXPECT_TRUE(InBucket(c, bucket));
}

TEST_F(StringPoolTest, TextsDifferingInCaseAreTwoValuesInOneBucket)
{
    JotString* lower = StringPool::GetFromPool("onLoad");
    JotString* upper = StringPool::GetFromPool("ONLOAD");
    EXPECT_NE(lower, upper);
    // The bucket is chosen without regard to case, while the match within the chain is exact, so
    // both spellings share a chain as separate entries.
    EXPECT_EQ(StringPool::BucketOf("onLoad"), StringPool::BucketOf("ONLOAD"));
    EXPECT_TRUE(InBucket(lower, StringPool::BucketOf("onLoad")));
    EXPECT_TRUE(InBucket(upper, StringPool::BucketOf("onLoad")));
    EXPECT_STREQ(lower->Text().c_str(), "onLoad");
    EXPECT_STREQ(upper->Text().c_str(), "ONLOAD");
    EXPECT_EQ(lower->GetLockCount(), 1u);
    EXPECT_EQ(upper->GetLockCount(), 1u);

    // Removing one leaves the other where it was.
    StringPool::RemoveFromPool(upper);
    EXPECT_TRUE(InBucket(lower, StringPool::BucketOf("onLoad")));
    EXPECT_FALSE(InBucket(upper, StringPool::BucketOf("onLoad")));
}

TEST_F(StringPoolTest, ASaturatedValueStaysUntilTeardown)
{
    JotString* value = nullptr;
    // 70 requests go past the limit, where the count stops. The 100 removals below outnumber them,
    // so a count that still went down would have reached zero and lost the entry.
    for (int i = 0; i < 70; ++i)
        value = StringPool::GetFromPool("_visible");
    EXPECT_EQ(value->GetLockCount(), kJotPoolLockSaturated);
    for (int i = 0; i < 100; ++i)
        StringPool::RemoveFromPool(value);
    EXPECT_EQ(value->GetLockCount(), kJotPoolLockSaturated);
    EXPECT_TRUE(InBucket(value, StringPool::BucketOf("_visible")));
    EXPECT_EQ(value->GetRefCount(), 1u);
    gJotTempList->Flush();
    EXPECT_EQ(StringPool::GetFromPool("_visible"), value);
    // Teardown (at shutdown) releases it; the fixture checks that every block went back.
}

TEST_F(StringPoolTest, ExactlySixtyThreeRequestsSaturate)
{
    JotString* value = nullptr;
    // 62 requests are still counted exactly, so 62 removals take the entry out. One more request,
    // as with "play" below, reaches the limit and pins the entry however many removals follow.
    for (int i = 0; i < 62; ++i)
        value = StringPool::GetFromPool("stop");
    EXPECT_EQ(value->GetLockCount(), 62u);
    for (int i = 0; i < 62; ++i)
        StringPool::RemoveFromPool(value);
    EXPECT_FALSE(InBucket(value, StringPool::BucketOf("stop")));

    for (int i = 0; i < 63; ++i)
        value = StringPool::GetFromPool("play");
    for (int i = 0; i < 63; ++i)
        StringPool::RemoveFromPool(value);
    EXPECT_TRUE(InBucket(value, StringPool::BucketOf("play")));
}

TEST_F(StringPoolTest, ARemovalOfAValueWithoutRequestsChangesNothing)
{
    JotString* loose = JotString::Create("loose");
    // The test holds this reference itself. Removal must neither drop it nor take the zero lock
    // count below zero, and the Release at the end gives it back.
    loose->AddRef(JOT_HERE);
    StringPool::RemoveFromPool(loose);
    EXPECT_EQ(loose->GetRefCount(), 1u);
    EXPECT_EQ(loose->GetLockCount(), 0u);
    loose->Release(JOT_HERE);
}

TEST_F(StringPoolTest, ABucketChainUnlinksFromItsMiddle)
{
    // With one bucket every text shares the chain, newest first.
    JotShutdown(0);
    // The bucket count is fixed at initialisation, so the player is restarted with a changed copy
    // of the default parameters.
    JotInitParams params = kJotDefaultParams;
    params.word[kJotParamStringPool] = 1;
    JotInit(&params);
    ASSERT_EQ(StringPool::BucketCount(), 1u);
    JotString* a = StringPool::GetFromPool("a");
    JotString* b = StringPool::GetFromPool("b");
    JotString* c = StringPool::GetFromPool("c");
    EXPECT_EQ(StringPool::BucketHead(0), c);
    // The chain is c, b, a. Taking out b has to point c's link at a; taking out c afterwards tests
    // the other case, where the bucket head itself moves to a.
    StringPool::RemoveFromPool(b);
    EXPECT_EQ(StringPool::BucketHead(0), c);
    EXPECT_EQ(c->GetLink(), a);
    EXPECT_EQ(a->GetLink(), nullptr);
    StringPool::RemoveFromPool(c);
    EXPECT_EQ(StringPool::BucketHead(0), a);
}

TEST_F(StringPoolTest, TeardownReleasesEveryEntryAndEmptiesTheNames)
{
    // Both entries keep their lock, since the test does not remove them; teardown has to release
    // entries whatever their lock count.
    StringPool::GetFromPool("one");
    StringPool::GetFromPool("two");
    JotShutdown(0);
    EXPECT_EQ(StringPool::BucketCount(), 0u);
    for (u32 i = 0; i < kJotBuiltinNameCount; ++i)
        EXPECT_TRUE(StringPool::Builtin(i).IsEmpty()) << i;
}

} // namespace stringpool_test
