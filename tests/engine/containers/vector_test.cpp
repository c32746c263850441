/*
 * Checks the growable vector for growth, exact resizing, insertion, copying, failed allocation,
 * alignment and ownership. Most tests on element lifetime use Text, which allocates a numbered
 * buffer, counts its live objects and records each freed id, so a leak, a double free or a shared
 * buffer becomes a plain comparison. These records are static, and SetUp resets them with a new
 * heap before each test. Plain u32 vectors cover the cases where only values, addresses and
 * capacities matter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "containers/e_growvector.h"
#include "heap_test_support.h"

using namespace heaptest;

namespace vector_test {

// A string-like element that owns a MainHeap buffer; every buffer has an id, recorded when it is freed.
struct Text {
    // The text has room for 11 characters and the terminator; Set cuts off anything longer.
    struct Buffer {
        int  id;
        char text[12];
    };

    static int              sNextId;
    static int              sLive;
    static std::vector<int> sFreed;

    // Null stands for the empty string, so a default-constructed Text takes nothing from the heap.
    Buffer* buffer = nullptr;

    Text() { ++sLive; }
    // Delegates to the default constructor, which counts the object once and leaves the buffer
    // null for the Drop inside Set.
    explicit Text(const char* s) : Text() { Set(s); }
    Text(const Text& other) : Text() { *this = other; }
    ~Text() { Drop(); --sLive; }
    // Copies the characters into a new buffer with its own id, so two objects never share one.
    // Without the self check, Set would free the very text it is about to copy.
    Text& operator=(const Text& other)
    {
        if (this != &other) {
            if (other.buffer)
                Set(other.buffer->text);
            else
                Drop();
        }
        return *this;
    }

    // The old buffer goes first, so s must not point into this object's own text. Ids start at 1
    // after each SetUp.
    void Set(const char* s)
    {
        Drop();
        buffer = static_cast<Buffer*>(EMalloc(sizeof(Buffer)));
        buffer->id = ++sNextId;
        std::snprintf(buffer->text, sizeof(buffer->text), "%s", s);
    }
    // The id lies inside the buffer and has to be recorded before the free. Setting the pointer to
    // null makes a second Drop do nothing.
    void Drop()
    {
        if (buffer) {
            sFreed.push_back(buffer->id);
            EFree(buffer);
            buffer = nullptr;
        }
    }
    std::string Str() const { return buffer ? buffer->text : ""; }
};

int              Text::sNextId;
int              Text::sLive;
std::vector<int> Text::sFreed;

// 1 is the right answer for a buffer that is gone; 0 means it was not freed, 2 that it was freed
// twice.
int TimesFreed(int id)
{
    return int(std::count(Text::sFreed.begin(), Text::sFreed.end(), id));
}

class Vector : public ::testing::Test {
protected:
    void SetUp() override
    {
        GiveMainHeap();
        EHeap::InitSmallObjectAllocator();
        Text::sNextId = 0;
        Text::sLive = 0;
        Text::sFreed.clear();
    }
};

// Each item passes through a temporary Text with an id of its own, so the ids in the result do not
// run 1, 2, 3. Tests read them from the elements.
EVector<Text> Texts(std::initializer_list<const char*> items)
{
    EVector<Text> v;
    for (const char* s : items)
        v.PushBack(Text(s));
    return v;
}


TEST_F(Vector, PushingGrowsTheCapacityToPowersOfTwo)
{
    EVector<u32> v;
    EXPECT_EQ(v.Data(), nullptr);
    std::vector<u32> capacities;
    for (u32 i = 0; i < 5; ++i) {
        ASSERT_TRUE(v.PushBack(i * 10));
        capacities.push_back(v.Capacity());
    }
    EXPECT_EQ(capacities, (std::vector<u32>{1, 2, 4, 4, 8}));
    for (u32 i = 0; i < 5; ++i)
        EXPECT_EQ(v[i], i * 10);
}

TEST_F(Vector, ResizeMakesTheCapacityExactAndDestroysWhatFallsOff)
{
    EVector<Text> v;
    // Room for 16 but only 10 elements constructed: spare capacity holds no live objects.
    ASSERT_TRUE(v.Resize(10, 16));
    EXPECT_EQ(Text::sLive, 10);
    for (u32 i = 0; i < 10; ++i)
        v[i].Set(std::to_string(i).c_str());
    ASSERT_TRUE(v.Resize(3, 0));
    EXPECT_EQ(v.Count(), 3u);
    EXPECT_EQ(v.Capacity(), 3u);
    EXPECT_EQ(Text::sLive, 3);
    for (u32 i = 0; i < 3; ++i)
        EXPECT_EQ(v[i].Str(), std::to_string(i));
    // Element i received id i + 1, so ids 4 to 10 belong to the elements 3 to 9 that fell off.
    for (int id = 4; id <= 10; ++id)
        EXPECT_EQ(TimesFreed(id), 1) << id;

    ASSERT_TRUE(v.Resize(0, 0));
    EXPECT_EQ(v.Data(), nullptr);
    EXPECT_EQ(v.Count(), 0u);
    EXPECT_EQ(v.Capacity(), 0u);
    EXPECT_EQ(Text::sLive, 0);
    EXPECT_EQ(int(Text::sFreed.size()), Text::sNextId);   // every buffer freed, none twice
}

TEST_F(Vector, ACapacityBelowTheCountIsRaisedToTheCount)
{
    EVector<u32> v;
    ASSERT_TRUE(v.Resize(6, 2));
    EXPECT_EQ(v.Capacity(), 6u);
}

TEST_F(Vector, InsertingAtTheFrontMovesEveryElementOnePlaceRight)
{
    EVector<Text> v = Texts({"a", "b"});
    Text z("z");
    ASSERT_TRUE(v.Insert(&z, 0, 1));
    ASSERT_EQ(v.Count(), 3u);
    EXPECT_EQ(v[0].Str(), "z");
    EXPECT_EQ(v[1].Str(), "a");
    EXPECT_EQ(v[2].Str(), "b");
    EXPECT_EQ(v.Capacity(), 4u);

    Text pair[2] = {Text("p"), Text("q")};
    // Three elements and two more exceed the capacity of 4, so this insertion into the middle also
    // has to move to larger storage.
    ASSERT_TRUE(v.Insert(pair, 1, 2));
    std::vector<std::string> got;
    for (const Text& t : v)
        got.push_back(t.Str());
    EXPECT_EQ(got, (std::vector<std::string>{"z", "p", "q", "a", "b"}));
}

TEST_F(Vector, CopyAssigningTwoStringsOverFiveReleasesEachSurplusBufferOnce)
{
    EVector<Text> five = Texts({"a", "b", "c", "d", "e"});
    EVector<Text> two = Texts({"x", "y"});
    // Noted before the assignment, which destroys these elements and with them the way to their
    // ids.
    std::vector<int> surplus = {five[2].buffer->id, five[3].buffer->id, five[4].buffer->id};
    // Forgets the temporaries freed while the two vectors were built, so the list covers the
    // assignment alone.
    Text::sFreed.clear();
    five = two;
    ASSERT_EQ(five.Count(), 2u);
    EXPECT_EQ(five.Capacity(), 2u);
    EXPECT_EQ(five[0].Str(), "x");
    EXPECT_EQ(five[1].Str(), "y");
    for (int id : surplus)
        EXPECT_EQ(TimesFreed(id), 1) << id;
    for (int id : Text::sFreed)
        EXPECT_EQ(TimesFreed(id), 1) << id;
    for (u32 i = 0; i < 2; ++i)
        EXPECT_NE(five[i].buffer, two[i].buffer);          // each owns its own buffer
    two.Clear();
    EXPECT_EQ(five[1].Str(), "y");
}

TEST_F(Vector, AFailedGrowthLeavesTheVectorAsItWas)
{
    EVector<u32> v;
    for (u32 i = 0; i < 5; ++i)
        v.PushBack(i);
    u32* data = v.Data();
    EXPECT_FALSE(v.Resize(200000000, 0));                  // 800 MB: more than MainHeap has
    // Five elements and 0x7FFFFFFF more need 0x200000010 bytes, which cut to 32 bits would read as
    // 16. The call must fail before it copies, because the source has just five elements.
    EXPECT_FALSE(v.Insert(data, 0, 0x7FFFFFFF));
    EXPECT_EQ(v.Data(), data);
    EXPECT_EQ(v.Count(), 5u);
    EXPECT_EQ(v.Capacity(), 8u);
    for (u32 i = 0; i < 5; ++i)
        EXPECT_EQ(v[i], i);

    EVector<Text> texts = Texts({"a", "b", "c"});
    // An unchanged count shows that the failed call left no extra elements constructed and
    // destroyed none of the old ones.
    int live = Text::sLive;
    EXPECT_FALSE(texts.Resize(100000000, 0));
    EXPECT_EQ(Text::sLive, live);
    EXPECT_EQ(texts[2].Str(), "c");
}

TEST_F(Vector, InsertingItsOwnElementsWorksAcrossAReallocation)
{
    EVector<u32> v;
    for (u32 i = 1; i <= 4; ++i)
        v.PushBack(i);
    // Four elements fill the capacity of 4, so this push must grow the storage.
    ASSERT_TRUE(v.PushBack(v[0]));                         // the storage moves while v[0] is the source
    EXPECT_EQ(v[4], 1u);
    // Five elements and two more fit into 8. Making room shifts the source pair 2, 3 from places 1
    // and 2 to places 3 and 4, and the values inserted must still be 2 and 3.
    ASSERT_TRUE(v.Insert(&v[1], 0, 2));                    // no reallocation, but the source shifts
    std::vector<u32> got(v.begin(), v.end());
    EXPECT_EQ(got, (std::vector<u32>{2, 3, 1, 2, 3, 4, 1}));
}


// Five words need no more than the alignment of a u32, so 16 bytes can come only from the
// specialisation below.
struct Record20 {
    u32 words[5];
};


} // namespace vector_test

// Must stand outside the test namespace and before the first use of EVector<Record20>; a
// specialisation declared after that use would be ill-formed.
template <>
struct EVectorElement<vector_test::Record20> {
    static constexpr u32 kAlignment = 16;
    // Leaves the words of a new record unset, which is fine for plain data as long as nothing
    // reads them before writing.
    static void Construct(vector_test::Record20*) {}
    static void Destroy(vector_test::Record20*) {}
    static void Assign(vector_test::Record20* to, const vector_test::Record20& from) { *to = from; }
};

namespace vector_test {

TEST_F(Vector, RecordsThatAskForIt16ByteAlignedStorage)
{
    EVector<Record20> v;
    // Several sizes, since a single block could land on a multiple of 16 by chance.
    for (u32 count : {1u, 2u, 3u, 7u, 20u}) {
        ASSERT_TRUE(v.Resize(count, 0));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(v.Data()) % 16, 0u) << count;
    }
}

TEST_F(Vector, VectorsOfVectorsCopyTheirInnerVectors)
{
    EVector<EVector<u32>> outer;
    EVector<u32> inner;
    inner.PushBack(7);
    inner.PushBack(8);
    outer.PushBack(inner);
    outer.PushBack(inner);
    // Changed after both pushes: the stored copies must keep 7, and each must have storage of its
    // own.
    inner[0] = 99;
    ASSERT_EQ(outer.Count(), 2u);
    EXPECT_EQ(outer[1][0], 7u);
    EXPECT_NE(outer[0].Data(), outer[1].Data());
    EVector<EVector<u32>> copy = outer;
    EXPECT_EQ(copy[0][1], 8u);
}


struct Shape {
    static int sDestroyed;
    // Also runs as the base part of destroying a Square, so sDestroyed counts both kinds.
    virtual ~Shape() { ++sDestroyed; }
};
int Shape::sDestroyed;

struct Square : Shape {
    static int sSquaresDestroyed;
    ~Square() override { ++sSquaresDestroyed; }
};
int Square::sSquaresDestroyed;


TEST_F(Vector, AnOwnerVectorDestroysItsObjectsThroughTheirVirtualDestructor)
{
    Shape::sDestroyed = 0;             // the counters outlive the test: count this run's objects only
    Square::sSquaresDestroyed = 0;
    EOwnerVector<Shape> shapes;
    // The vector takes over the raw pointers, and Clear deletes the objects. One Square and one
    // Shape give 2 and 1; a Square destroyed without its own destructor would leave the second
    // counter at 0.
    shapes.PushBack(new Square);
    shapes.PushBack(new Shape);
    shapes.Clear();
    EXPECT_EQ(Shape::sDestroyed, 2);
    EXPECT_EQ(Square::sSquaresDestroyed, 1);
    EXPECT_EQ(shapes.Count(), 0u);
    EXPECT_EQ(shapes.Data(), nullptr);
}

} // namespace vector_test
