#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "io/e_classregistry.h"
#include "text/e_crc.h"

namespace classregistry_test {

// The registry starts with whatever the program registers statically and keeps what every case, and every
// repeated run of one, added: the cases only look at what they add, and a run registers records and names
// of its own (a record registered again is only updated in place, a name registered again is a duplicate).
const char* FreshName(const char* base)
{
    static std::deque<std::string> names;
    static int serial = 0;
    names.push_back(std::string(base) + "#" + std::to_string(++serial));
    return names.back().c_str();
}

// A zeroed record no earlier run registered; the registry holds it for the rest of the process.
EClassRecord* FreshRecord() { return new EClassRecord(); }

TEST(ClassRegistry, RegistersFindsAndWalksParents)
{
    EClassRecord* root = FreshRecord();
    EClassRecord* child = FreshRecord();
    EClassRecord* grandchild = FreshRecord();
    const char* rootName = FreshName("TestRoot");
    const char* childName = FreshName("TestChild");
    const char* grandchildName = FreshName("TestGrandchild");
    u32 before = EClassRecord::GetRegistrationCount();
    EXPECT_EQ(EClassRecord::Register(root, nullptr, nullptr, nullptr, 0, rootName, root), root);
    EClassRecord::Register(child, nullptr, nullptr, nullptr, 3, childName, root);
    EClassRecord::Register(grandchild, nullptr, nullptr, nullptr, 1, grandchildName, child);

    EXPECT_EQ(EClassRecord::GetRegistrationCount(), before + 3);
    EXPECT_EQ(root->parent, nullptr);
    EXPECT_EQ(child->id, ECrc32::OfString(childName));
    EXPECT_EQ(child->version, 3);
    EXPECT_EQ(child->loadedVersion, -1);
    EXPECT_EQ(EClassRecord::GetFirst(), grandchild);
    EXPECT_EQ(grandchild->next, child);

    EXPECT_EQ(EClassRecord::FindById(ECrc32::OfString(rootName)), root);
    EXPECT_EQ(EClassRecord::FindById(ECrc32::OfString(grandchildName)), grandchild);
    EXPECT_EQ(EClassRecord::FindById(ECrc32::OfString("NoSuchClass")), nullptr);

    EXPECT_TRUE(EClassRecord::IsKindOf(child, child));
    EXPECT_TRUE(EClassRecord::IsKindOf(grandchild, root));
    EXPECT_FALSE(EClassRecord::IsKindOf(root, child));
}

TEST(ClassRegistry, ADuplicateNameIsCountedButTheFirstIsFound)
{
    EClassRecord* first = FreshRecord();
    EClassRecord* second = FreshRecord();
    EClassRecord* many[40];
    const char* names[40];
    u32 before = EClassRecord::GetRegistrationCount();
    // Enough records that the duplicate has to descend through a tree of some depth.
    for (int i = 0; i < 40; ++i) {
        many[i] = FreshRecord();
        names[i] = FreshName("Filler");
        EClassRecord::Register(many[i], nullptr, nullptr, nullptr, 0, names[i], nullptr);
    }
    const char* twin = FreshName("Twin");
    EClassRecord::Register(first, nullptr, nullptr, nullptr, 1, twin, nullptr);
    EClassRecord::Register(second, nullptr, nullptr, nullptr, 2, twin, nullptr);
    EXPECT_EQ(EClassRecord::GetRegistrationCount(), before + 42);
    EXPECT_EQ(EClassRecord::FindById(ECrc32::OfString(twin)), first);
    EXPECT_EQ(EClassRecord::GetFirst(), second);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(EClassRecord::FindById(ECrc32::OfString(names[i])), many[i]) << names[i];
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
