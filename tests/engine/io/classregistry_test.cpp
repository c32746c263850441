#include <gtest/gtest.h>

#include "io/e_classregistry.h"
#include "text/e_crc.h"

namespace classregistry_test {

// Each test runs in its own process, so the registry starts with whatever the program registers
// statically; the tests only look at what they add.
TEST(ClassRegistry, RegistersFindsAndWalksParents)
{
    static EClassRecord root, child, grandchild;
    u32 before = EClassRecord::GetRegistrationCount();
    EXPECT_EQ(EClassRecord::Register(&root, nullptr, nullptr, nullptr, 0, "TestRoot", &root), &root);
    EClassRecord::Register(&child, nullptr, nullptr, nullptr, 3, "TestChild", &root);
    EClassRecord::Register(&grandchild, nullptr, nullptr, nullptr, 1, "TestGrandchild", &child);

    EXPECT_EQ(EClassRecord::GetRegistrationCount(), before + 3);
    EXPECT_EQ(root.parent, nullptr);
    EXPECT_EQ(child.id, ECrc32::OfString("TestChild"));
    EXPECT_EQ(child.version, 3);
    EXPECT_EQ(child.loadedVersion, -1);
    EXPECT_EQ(EClassRecord::GetFirst(), &grandchild);
    EXPECT_EQ(grandchild.next, &child);

    EXPECT_EQ(EClassRecord::FindById(ECrc32::OfString("TestRoot")), &root);
    EXPECT_EQ(EClassRecord::FindById(ECrc32::OfString("TestGrandchild")), &grandchild);
    EXPECT_EQ(EClassRecord::FindById(ECrc32::OfString("NoSuchClass")), nullptr);

    EXPECT_TRUE(EClassRecord::IsKindOf(&child, &child));
    EXPECT_TRUE(EClassRecord::IsKindOf(&grandchild, &root));
    EXPECT_FALSE(EClassRecord::IsKindOf(&root, &child));
}

TEST(ClassRegistry, ADuplicateNameIsCountedButTheFirstIsFound)
{
    static EClassRecord first, second;
    static EClassRecord many[40];
    static char names[40][24];
    u32 before = EClassRecord::GetRegistrationCount();
    // Enough records that the duplicate has to descend through a tree of some depth.
    for (int i = 0; i < 40; ++i) {
        std::snprintf(names[i], sizeof names[i], "Filler%d", i);
        EClassRecord::Register(&many[i], nullptr, nullptr, nullptr, 0, names[i], nullptr);
    }
    EClassRecord::Register(&first, nullptr, nullptr, nullptr, 1, "Twin", nullptr);
    EClassRecord::Register(&second, nullptr, nullptr, nullptr, 2, "Twin", nullptr);
    EXPECT_EQ(EClassRecord::GetRegistrationCount(), before + 42);
    EXPECT_EQ(EClassRecord::FindById(ECrc32::OfString("Twin")), &first);
    EXPECT_EQ(EClassRecord::GetFirst(), &second);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(EClassRecord::FindById(ECrc32::OfString(names[i])), &many[i]) << names[i];
}

TEST(ClassRegistry, RegisteringARecordAgainUpdatesItInPlace)
{
    static EClassRecord a, b;
    EClassRecord::Register(&a, nullptr, nullptr, nullptr, 1, "AgainA", nullptr);
    EClassRecord::Register(&b, nullptr, nullptr, nullptr, 1, "AgainB", nullptr);
    u32 before = EClassRecord::GetRegistrationCount();
    EClassRecord::Register(&a, nullptr, nullptr, nullptr, 7, "AgainA", nullptr);
    EXPECT_EQ(EClassRecord::GetRegistrationCount(), before + 1);
    EXPECT_EQ(a.version, 7);
    EXPECT_EQ(EClassRecord::FindById(ECrc32::OfString("AgainA")), &a);
    int seen = 0, walked = 0;
    for (EClassRecord* r = EClassRecord::GetFirst(); r != nullptr && walked < 1000; r = r->next, ++walked)
        seen += r == &a;
    EXPECT_EQ(seen, 1);
    EXPECT_LT(walked, 1000);
}

} // namespace classregistry_test
