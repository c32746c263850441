// Level files: the body written and read back, the version layouts, the grouped versions' flattening,
// registration, the replacement of the file content, the "levels" set's reader and requests, and the
// refusal of damaged bodies.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "byte_builders.h"
#include "heap_test_support.h"
#include "io/e_storable.h"
#include "level_builders.h"
#include "math/e_bound.h"
#include "resource/e_resourcesets.h"
#include "scene/e_level.h"

namespace levelfile_test {

using leveltest::LevelGraph;
using leveltest::RefList;
using streamtest::BE;
using streamtest::Bytes;

// The instances and group nodes the graph reader makes are counted while a case runs, so that a case can
// tell what was destroyed.
std::set<EStorable*> gLive;

// Enters gLive when made and leaves it in the virtual destructor, so destruction through a base
// pointer is noticed too. An address alone does not identify an object for long, as a later one
// may be allocated in the same place.
class CountedInstance : public EIGameInstance {
public:
    CountedInstance() { gLive.insert(this); }
    ~CountedInstance() override { gLive.erase(this); }
};

class CountedNode : public EBoundTreeNode {
public:
    CountedNode() { gLive.insert(this); }
    ~CountedNode() override { gLive.erase(this); }
};

// Gives the pointer's one reference back through Release instead of deleting the level, so a level
// with other holders would outlive its LevelPtr.
struct LevelRelease {
    void operator()(ERLevel* level) const { level->Release(); }
};
typedef std::unique_ptr<ERLevel, LevelRelease> LevelPtr;

// Makes the graph reader build counted objects by swapping the create functions in the two class
// records. The records are shared by the whole program, so the swap has to be undone after each
// case.
class LevelFileTest : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        heaptest::WithMainHeap::SetUp();
        // The saving must come before the swap; after it, the counted creators would be saved and
        // TearDown would restore those.
        mInstanceCreate = EIGameInstance::sClassRecord.create;
        mNodeCreate = EBoundTreeNode::sClassRecord.create;
        EIGameInstance::sClassRecord.create = [] { return static_cast<EStorable*>(new CountedInstance()); };
        EBoundTreeNode::sClassRecord.create = [] { return static_cast<EStorable*>(new CountedNode()); };
    }
    // The clean-up loop takes begin() afresh each turn, because destroying an object erases it
    // from gLive and so invalidates the iterator to it. One case also calls this halfway through,
    // followed by SetUp, so the pair must stay repeatable.
    void TearDown() override
    {
        EIGameInstance::sClassRecord.create = mInstanceCreate;
        EBoundTreeNode::sClassRecord.create = mNodeCreate;
        // What a refused body named stays as the graph left it: it goes here.
        while (!gLive.empty())
            (*gLive.begin())->Destroy();
    }

    EStorable* (*mInstanceCreate)() = nullptr;
    EStorable* (*mNodeCreate)() = nullptr;
};

// Uses the overload that is told the file's size. The result is null when the file is refused, so
// callers check it before use.
LevelPtr ReadFromFileStream(const Bytes& bytes)
{
    streamtest::ByteStream stream(bytes);
    return LevelPtr(ERLevel::ReadLevelFile(stream, u32(bytes.size())));
}

// Uses the overload for memory streams, the one that reads the grouped versions 0 and 1 as well.
// The stream is given the address of the caller's bytes, which must stay alive during the read.
LevelPtr ReadFromGraphStream(const Bytes& bytes)
{
    EMemoryReadStream stream(bytes.data(), u32(bytes.size()));
    return LevelPtr(ERLevel::ReadLevelFile(stream));
}

// Lists names in draw order. Reading makes new objects, so the cases compare levels by name and
// not by address.
std::vector<u32> DrawNames(const ERLevel& level)
{
    std::vector<u32> names;
    for (u32 i = 0; i < level.GetInstanceCount(); ++i)
        names.push_back(level.GetDrawArray()[i]->nameId);
    return names;
}

// Shared by the three set helpers below, which differ only in the count and the accessor they
// pass. Order is kept, so comparing the result also checks the order of the set.
std::vector<u32> SetNames(u32 count, const std::function<EInstance*(u32)>& at)
{
    std::vector<u32> names;
    for (u32 i = 0; i < count; ++i)
        names.push_back(at(i)->nameId);
    return names;
}

std::vector<u32> FadeNames(const ERLevel& level)
{
    return SetNames(level.GetFadeCount(), [&](u32 i) { return level.GetFadeSet(i); });
}

std::vector<u32> OverlayNames(const ERLevel& level)
{
    return SetNames(level.GetOverlayCount(), [&](u32 i) { return level.GetOverlaySet(i); });
}

std::vector<u32> SpareNames(const ERLevel& level)
{
    return SetNames(level.GetSpareCount(), [&](u32 i) { return level.GetSpareSet(i); });
}

// Makes a counted instance on the heap. The level that takes it destroys it later; one that no
// level takes is still in gLive and goes in TearDown.
EInstance* Named(u32 nameId, u32 flags = EInstance::kDefaultFlags)
{
    EInstance* instance = new CountedInstance();
    instance->nameId = nameId;
    instance->flags = flags;
    return instance;
}

// EXPECT_TRUE is used since the ASSERT macros return without a value and cannot stand in a
// function that returns Bytes. A failed write is thus reported and the bytes written so far are
// still returned.
Bytes Written(const ERLevel& level)
{
    EMemoryStream memory;
    EXPECT_TRUE(level.WriteLevelFile(memory));
    Bytes bytes;
    for (u32 i = 0; i < memory.GetSize(); ++i)
        bytes.push_back(memory.ByteAt(i));
    return bytes;
}

// Group nodes are in gLive as well; the cast gives null for them, which leaves them out. Names
// that occur twice collapse into one entry, so this tells who is alive and not how many.
std::set<u32> LiveNames()
{
    std::set<u32> names;
    for (EStorable* object : gLive)
        if (EInstance* instance = EStorableCast<EInstance>(object))
            names.insert(instance->nameId);
    return names;
}

// Covers the four instance lists, the update map and the pre-pass total, so a reader that took
// even one part of an unsupported body would be caught.
bool IsEmpty(const ERLevel& level)
{
    return level.GetInstanceCount() == 0 && level.GetFadeCount() == 0 && level.GetOverlayCount() == 0 &&
           level.GetSpareCount() == 0 && level.updateMap.First() == nullptr && level.prePassTotal == 0;
}

TEST_F(LevelFileTest, AnEmptyLevelWritesTheResourceBodyTheHeaderWordsAndEmptyListsInVersionSixOrder)
{
    ERLevel level;
    EMemoryStream memory;
    level.Write(memory);
    BE expected;
    expected.text("N/A").u32v(38).u32v(0).u32v(0).u32v(0);
    // Update map, region A, overlay set, regions B and C, fade set, draw array.
    for (int i = 0; i < 7; ++i)
        expected.u32v(0);
    // The sizes must agree before the loop runs: it counts to the size of the written stream and
    // indexes the expected bytes with the same number.
    ASSERT_EQ(memory.GetSize(), expected.bytes.size());
    for (u32 i = 0; i < memory.GetSize(); ++i)
        EXPECT_EQ(memory.ByteAt(i), expected.bytes[i]) << "byte " << i;
}

TEST_F(LevelFileTest, AWrittenLevelReadsBackWithItsListsRegionsAndUpdateMapButNoSpareSet)
{
    ERLevel level;
    // Name 3 alone carries kUpdated, so the update map must end up with exactly one entry. The
    // others get 0 instead of the default flags to keep them out of it.
    for (u32 name = 1; name <= 5; ++name)
        ASSERT_TRUE(level.AddInstance(Named(name, name == 3 ? EInstance::kUpdated : 0)));
    // The body stores the three regions but no total, so the 4 checked after reading has to come
    // from 1 + 1 + 2. It also fits the five drawn instances; regions that reach past the draw
    // array are refused.
    level.SetPrePassCounts(1, 1, 2, 4);
    ASSERT_TRUE(level.AddToFadeSet(Named(6)));
    ASSERT_TRUE(level.AddToOverlaySet(Named(7)));
    ASSERT_TRUE(level.AddToOverlaySet(Named(8)));
    ASSERT_TRUE(level.AddToSpareSet(Named(9)));
    const Bytes bytes = Written(level);

    // The same bytes go through both readers, which must give the same level. Each level read is
    // released at the end of its turn, while the source level stays alive for the address
    // comparison.
    for (bool fileStream : {true, false}) {
        SCOPED_TRACE(fileStream ? "file stream" : "graph stream");
        LevelPtr read = fileStream ? ReadFromFileStream(bytes) : ReadFromGraphStream(bytes);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(DrawNames(*read), (std::vector<u32>{1, 2, 3, 4, 5}));
        EXPECT_EQ(read->prePassCounts[0], 1);
        EXPECT_EQ(read->prePassCounts[1], 1);
        EXPECT_EQ(read->prePassCounts[2], 2);
        EXPECT_EQ(read->prePassTotal, 4);
        EXPECT_EQ(FadeNames(*read), (std::vector<u32>{6}));
        EXPECT_EQ(OverlayNames(*read), (std::vector<u32>{7, 8}));
        EXPECT_EQ(read->GetSpareCount(), 0u) << "the spare set is not written";
        ASSERT_NE(read->updateMap.First(), nullptr);
        EXPECT_EQ(read->updateMap.First()->Next(), nullptr);
        // No priority was set on the instance, so 50 is the one it had from the start. The map is
        // ordered by UpdateKey of the priority and not by the bare number.
        EXPECT_EQ(read->updateMap.First()->key, ERLevel::UpdateKey(50));
        EXPECT_EQ(reinterpret_cast<EInstance*>(read->updateMap.First()->value)->nameId, 3u);
        // The objects read are new ones.
        EXPECT_NE(read->GetDrawArray()[0], level.GetDrawArray()[0]);
    }
}

TEST_F(LevelFileTest, OfTwoUpdatePairsAtOnePriorityOnlyTheSecondStaysAndRemovingItTakesItsEntry)
{
    LevelGraph g;
    g.instances = {{1, 0}, {2, 0}};
    BE body;
    // Two pairs with the same priority give the same key, so the second takes over the entry the
    // first one made.
    body.u32v(2).u32v(50).u32v(g.InstanceRef(0)).u32v(50).u32v(g.InstanceRef(1));
    body.u32v(0).u32v(0).u32v(0).u32v(0).u32v(0);    // region A, overlay, B, C, fade
    RefList(body, {g.InstanceRef(0), g.InstanceRef(1)});
    g.body = body.bytes;
    LevelPtr level = ReadFromFileStream(leveltest::LevelFileBytes(g));
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->GetInstanceCount(), 2u);
    EInstance* first = level->GetDrawArray()[0];
    EInstance* second = level->GetDrawArray()[1];
    // Kept so that the check after OnLoaded can tell the same entry from a new one with equal
    // contents.
    EMapNode* entry = level->updateMap.First();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Next(), nullptr);
    EXPECT_EQ(entry->value, uintptr_t(second));
    EXPECT_EQ(entry->key, ERLevel::UpdateKey(50));
    // The displaced instance must not point at an entry that now belongs to the second; otherwise
    // removing the first would take the second's updates away.
    EXPECT_EQ(first->updateNode, nullptr);

    level->OnLoaded();
    EXPECT_EQ(level->updateMap.First(), entry) << "registering adds no second entry";
    EXPECT_EQ(level->updateMap.First()->Next(), nullptr);
    // Removal hands the instance back to the caller: it has no level afterwards, so this case
    // destroys it itself.
    level->RemoveInstance(second);
    EXPECT_EQ(level->updateMap.First(), nullptr);
    EXPECT_EQ(second->GetLevel(), nullptr);
    second->Destroy();
}

TEST_F(LevelFileTest, OnLoadedRegistersAndMarksEveryReadInstance)
{
    ERLevel source;
    const u32 names[] = {0x11, 0x22, 0x33};
    for (u32 name : names)
        ASSERT_TRUE(source.AddInstance(Named(name, 0)));
    // The instances were written with flags 0, so the mark found below cannot have come from the
    // file's flags.
    LevelPtr level = ReadFromFileStream(Written(source));
    ASSERT_NE(level, nullptr);
    level->OnLoaded();
    ASSERT_EQ(level->GetInstanceCount(), 3u);
    for (u32 i = 0; i < 3; ++i) {
        EInstance* instance = level->GetDrawArray()[i];
        EXPECT_TRUE(instance->flags & EInstance::kFromLevelFile) << i;
        EXPECT_EQ(instance->GetLevel(), level.get());
        EXPECT_EQ(level->FindById(names[i]), instance);
    }
}

// Versions 2 to 5 and one the reader does not know, each with its own layout.
TEST_F(LevelFileTest, EachVersionReadsItsOwnLayoutAndAnUnknownOneOnlyTheHeader)
{
    // Gives the names expected in each list for a version. Versions 3, 4 and 5 each add one list
    // to the layout before them, and 7 stands for a number the reader does not know.
    struct Case {
        u16 version;
        std::vector<u32> draw, fade, overlay, spare;
    } cases[] = {
        {2, {1, 2}, {}, {}, {}},
        {3, {1}, {2}, {}, {}},
        {4, {1}, {2}, {3}, {}},
        {5, {1}, {2}, {3}, {4}},
        {7, {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const std::set<EStorable*> before = gLive;   // instances the levels read before it did not take
        LevelGraph g;
        // The graph holds four instances whatever the version. Version 2 names only two of them in
        // its body, which is why some remain alive after their level and the snapshot above is
        // needed.
        g.levelVersion = c.version;
        g.instances = {{1, 0}, {2, 0}, {3, 0}, {4, 0}};
        auto refs = [&g](const std::vector<u32>& names) {
            // Names count from 1 and the graph's instances from 0, so name 4 is instance 3.
            std::vector<u32> out;
            for (u32 name : names)
                out.push_back(g.InstanceRef(name - 1));
            return out;
        };
        BE body;
        body.u32v(0);    // the update map
        // The unknown version gets a full version-5 body with one instance in each list. A reader
        // that guessed a layout would find something to take, and the empty lists expected would
        // fail.
        const u16 layout = c.version == 7 ? 5 : c.version;
        // The lists stand with the newest first: spare, overlay, fade, then draw. For version 3
        // the body is thus the empty update map, the fade list {2} and the draw list {1}.
        if (layout >= 5)
            RefList(body, refs(c.version == 7 ? std::vector<u32>{4} : c.spare));
        if (layout >= 4)
            RefList(body, refs(c.version == 7 ? std::vector<u32>{3} : c.overlay));
        if (layout >= 3)
            RefList(body, refs(c.version == 7 ? std::vector<u32>{2} : c.fade));
        RefList(body, refs(c.version == 7 ? std::vector<u32>{1} : c.draw));
        g.body = body.bytes;
        LevelPtr level = ReadFromFileStream(leveltest::LevelFileBytes(g));
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(DrawNames(*level), c.draw);
        EXPECT_EQ(FadeNames(*level), c.fade);
        EXPECT_EQ(OverlayNames(*level), c.overlay);
        EXPECT_EQ(SpareNames(*level), c.spare);
        if (c.version == 7) {
            EXPECT_EQ(gLive, before) << "the instances of a level that took none of them go with its file";
        }
    }
}

// A grouped level: root node (node 1 (instance 1, instance 2), instance 3), list A (instance 4), list B
// (instance 5). The tree's leaves carry flag 0x80, so does the list A instance.
LevelGraph GroupedLevel(u16 version)
{
    LevelGraph g;
    g.levelVersion = version;
    // All five instances start with the grouped flag, so the reading case can see that only the
    // tree's three leaves lose it while those from lists A and B keep it.
    for (u32 name = 1; name <= 5; ++name)
        g.instances.push_back({name, 0x80u | 0x1u});
    // Node 0 holds node 1 and the instance named 3; node 1 holds those named 1 and 2. Going down
    // the first child before the second gives 1, 2, 3.
    g.nodes = {{g.NodeRef(1), g.InstanceRef(2)}, {g.InstanceRef(0), g.InstanceRef(1)}};
    BE body;
    body.u32v(g.NodeRef(0));
    RefList(body, {g.InstanceRef(3)});
    RefList(body, {g.InstanceRef(4)});
    // One pair: priority 7 and the instance named 5, which comes from list B, so the map can name
    // instances outside the tree.
    body.u32v(1).u32v(7).u32v(g.InstanceRef(4));    // update map
    body.u32v(0);                                    // the reference read and ignored
    g.body = body.bytes;
    return g;
}

TEST_F(LevelFileTest, GroupedVersionsFlattenTheTreeFirstChildFirstThenAppendListsAAndB)
{
    // Versions 0 and 1 share this layout and must give the same result.
    for (u16 version : {0, 1}) {
        SCOPED_TRACE(version);
        LevelPtr level = ReadFromGraphStream(leveltest::LevelFileBytes(GroupedLevel(version)));
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(DrawNames(*level), (std::vector<u32>{1, 2, 3, 4, 5}));
        for (u32 i = 0; i < level->GetInstanceCount(); ++i) {
            const EInstance* instance = level->GetDrawArray()[i];
            EXPECT_EQ(instance->flags & EInstance::kGrouped, i < 3 ? 0u : EInstance::kGrouped) << i;
            // The nodes are destroyed after the flattening, so a group pointer left in an instance
            // would dangle.
            EXPECT_EQ(instance->group, nullptr);
        }
        ASSERT_NE(level->updateMap.First(), nullptr);
        EXPECT_EQ(level->updateMap.First()->key, ERLevel::UpdateKey(7));
        EXPECT_EQ(reinterpret_cast<EInstance*>(level->updateMap.First()->value)->nameId, 5u);
        u32 nodes = 0;
        for (EStorable* object : gLive)
            nodes += EBoundTreeNode::IsNode(object);
        EXPECT_EQ(nodes, 0u) << "the group nodes are destroyed";
        // Five, and not ten on the second turn, because the first turn's level was released with
        // its instances when its pointer left scope.
        EXPECT_EQ(gLive.size(), 5u);
    }
}

TEST_F(LevelFileTest, AFileStreamReadsNoGroupedVersion)
{
    LevelPtr level = ReadFromFileStream(leveltest::LevelFileBytes(GroupedLevel(1)));
    ASSERT_NE(level, nullptr);
    // An unsupported grouped version gives an empty level and not null, unlike a refused body. The
    // refusal case relies on this difference when it picks its streams.
    EXPECT_TRUE(IsEmpty(*level));
    EXPECT_TRUE(gLive.empty()) << "nothing of the graph is left behind";
}

TEST_F(LevelFileTest, AGraphWhoseRootIsNotALevelReadsAsNoneAndLosesItsRoot)
{
    // A plain instance on the stack is not counted, so only the copy that the reader makes can
    // show up in gLive.
    EIGameInstance instance;
    instance.nameId = 5;
    EMemoryStream memory;
    memory.WriteBE32(0);
    memory.WriteObjectRef(&instance);
    memory.WriteBE32(0);
    Bytes bytes;
    for (u32 i = 0; i < memory.GetSize(); ++i)
        bytes.push_back(memory.ByteAt(i));
    EXPECT_EQ(ReadFromFileStream(bytes), nullptr);
    EXPECT_TRUE(gLive.empty()) << "the root read is destroyed";
    // Three bytes are one short of the 32-bit word that a file starts with.
    EXPECT_EQ(ReadFromFileStream(Bytes{0, 0, 0}), nullptr) << "no format word";
}

// A version-6 body over `count` plain instances; references are given as stored (instance i is i + 2).
struct V6 {
    // Pairs of priority and stored reference, kept in the order given, so a case can repeat an
    // instance or a priority on purpose.
    std::vector<std::pair<u32, u32>> map;
    u32 regions[3] = {0, 0, 0};
    std::vector<u32> overlay, fade, draw;

    // The setters return the object itself, so a case names just the parts it needs; the rest stay
    // empty or zero. The references are not checked here, as many cases need wrong ones.
    V6& Map(std::vector<std::pair<u32, u32>> pairs) { map = std::move(pairs); return *this; }
    V6& Regions(u32 a, u32 b, u32 c) { regions[0] = a; regions[1] = b; regions[2] = c; return *this; }
    V6& Overlay(std::vector<u32> refs) { overlay = std::move(refs); return *this; }
    V6& Fade(std::vector<u32> refs) { fade = std::move(refs); return *this; }
    V6& Draw(std::vector<u32> refs) { draw = std::move(refs); return *this; }

    // Writes the body in version-6 order: update map, region A, overlay, regions B and C, fade,
    // draw. Reference 1 is the level, so instance 0 has reference 2 and name 1.
    LevelGraph Graph(u32 count, u32 flags = 0) const
    {
        LevelGraph g;
        for (u32 i = 0; i < count; ++i)
            g.instances.push_back({i + 1, flags});
        BE body;
        body.u32v(u32(map.size()));
        for (auto [priority, ref] : map)
            body.u32v(priority).u32v(ref);
        body.u32v(regions[0]);
        RefList(body, overlay);
        body.u32v(regions[1]).u32v(regions[2]);
        RefList(body, fade);
        RefList(body, draw);
        g.body = body.bytes;
        return g;
    }
};

// Turns a run of instance indexes into stored references: Refs(100, 50) gives 102 to 151, the
// instances 100 to 149.
std::vector<u32> Refs(u32 first, u32 count)
{
    std::vector<u32> refs;
    for (u32 i = 0; i < count; ++i)
        refs.push_back(first + i + 2);
    return refs;
}

// A grouped (version 1) body: the tree's root reference, lists A and B, no update map.
LevelGraph Grouped(u32 instances, std::vector<leveltest::NodeSpec> nodes, u32 root, std::vector<u32> listA = {})
{
    LevelGraph g;
    g.levelVersion = 1;
    for (u32 i = 0; i < instances; ++i)
        g.instances.push_back({i + 1, 0});
    g.nodes = std::move(nodes);
    BE body;
    body.u32v(root);
    RefList(body, listA);
    RefList(body, {});
    // The two zeros are the update map's count and the reference that the reader ignores.
    body.u32v(0).u32v(0);
    g.body = body.bytes;
    return g;
}

// A chain of `depth` nodes, each node's first child the next, the last one's the instance.
LevelGraph Chain(u32 depth)
{
    std::vector<leveltest::NodeSpec> nodes;
    // With one instance the references are 1 for the level, 2 for the instance and 3 onward for
    // the nodes. For depth 3 the first children are 4, 5 and then 2. The second child is 0,
    // meaning none, so the flattened chain yields just one instance.
    for (u32 i = 0; i < depth; ++i)
        nodes.push_back({i + 1 < depth ? 3 + i + 1 : 2, 0});
    return Grouped(1, nodes, 3);
}

TEST_F(LevelFileTest, ABodyThatDoesNotHoldTogetherIsRefusedAndLeavesNoObjectOfItsGraph)
{
    // The level is 1 and the two instances are 2 and 3, which makes the first node 4 and the
    // second 5. The looping tree, for example, is node 4 with itself as first child.
    const u32 node0 = 2 + 2;    // in the grouped graphs of two instances
    const u32 node1 = node0 + 1;
    // Each entry breaks one rule in a body that can still be read to its end. The capacity cases
    // go one past the limits of 2048, 50 and 100, and the region case claims 1 + 1 + 0 = 2 places
    // in a draw array of one.
    struct Case {
        const char* what;
        LevelGraph graph;
    } cases[] = {
        {"a reference beyond the graph", V6().Draw({2, 9}).Graph(2)},
        {"a reference to the level", V6().Draw({1}).Graph(1)},
        {"a null reference", V6().Draw({0}).Graph(1)},
        {"a draw array above its capacity", V6().Draw(Refs(0, 2049)).Graph(2049)},
        {"a fade set above its capacity", V6().Fade(Refs(0, 51)).Graph(51)},
        {"an overlay set above its capacity", V6().Overlay(Refs(0, 101)).Graph(101)},
        {"an instance twice in the draw array", V6().Draw({2, 3, 2}).Graph(2)},
        {"an instance drawn and in the fade set", V6().Fade({2}).Draw({2, 3}).Graph(2)},
        {"an update entry of an instance the level does not hold", V6().Map({{50, 3}}).Draw({2}).Graph(2)},
        {"one instance at two priorities", V6().Map({{10, 2}, {20, 2}}).Draw({2}).Graph(1)},
        {"a null update entry", V6().Map({{50, 0}}).Draw({2}).Graph(1)},
        {"regions beyond the draw array", V6().Regions(1, 1, 0).Draw({2}).Graph(1)},
        {"a shadow caster in the draw array", V6().Draw({2}).Graph(1, EInstance::kShadowCaster)},
        {"a room instance in the draw array", V6().Draw({2}).Graph(1, EInstance::kRoomInstance)},
        {"a group tree that loops", Grouped(2, {{node0, 2}}, node0)},
        {"a node under two parents", Grouped(2, {{node1, node1}, {2, 3}}, node0)},
        {"a group leaf that is the level", Grouped(2, {{1, 2}}, node0)},
        {"a group root that is the level", Grouped(2, {}, 1)},
        {"list A naming a node", Grouped(2, {{2, 3}}, node0, {node0})},
        {"a tree leaf also in list A", Grouped(2, {{2, 3}}, node0, {2})},
        {"a tree deeper than the bound", Chain(ERLevel::kMaxGroupDepth + 1)},
    };
    // Each body is read to its end (the graph's later bodies stay in step) and then refused: the file
    // reads as no level, and every instance and group node the graph made is gone with it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new capture for each case, so the message found below belongs to this body and not to
        // an earlier one.
        heaptest::LogCapture log;
        EXPECT_EQ(ReadFromGraphStream(leveltest::LevelFileBytes(c.graph)), nullptr);
        EXPECT_TRUE(gLive.empty()) << gLive.size() << " objects of the graph left";
        EXPECT_TRUE(log.Contains("the file is refused")) << log.Text();
        // Grouped bodies are left out: a file stream reads those versions as an empty level, so
        // the null expected here would not hold.
        if (c.graph.levelVersion >= 2) {
            EXPECT_EQ(ReadFromFileStream(leveltest::LevelFileBytes(c.graph)), nullptr);
            EXPECT_TRUE(gLive.empty());
        }
        // TearDown has to come first, as it puts the real create functions back for SetUp to save
        // again.
        TearDown();   // a case that left objects does not spill into the next
        SetUp();
    }
    // A count beyond the bytes left cannot be read past: the graph's later bytes are out of step, and the
    // file reads as no level, leaving nothing behind.
    LevelGraph cut = V6().Graph(1);
    // The last four bytes are the count of the empty draw array. They are replaced by a count of
    // 1000 followed by a single reference, far fewer bytes than the count calls for.
    cut.body.resize(cut.body.size() - 4);
    BE tail;
    tail.u32v(1000).u32v(2);
    cut.body.insert(cut.body.end(), tail.bytes.begin(), tail.bytes.end());
    EXPECT_EQ(ReadFromFileStream(leveltest::LevelFileBytes(cut)), nullptr);
    EXPECT_TRUE(gLive.empty());
}

// The bounds themselves are taken: each refusal above is of one more.
TEST_F(LevelFileTest, ListsAtTheirCapacitiesAndATreeAtTheDepthBoundAreTaken)
{
    // The three lists need 100 + 50 + 2048 = 2198 instances. Their ranges start at 0, 100 and 150
    // and do not overlap, since an instance named by two lists would have the file refused.
    LevelPtr full = ReadFromFileStream(
        leveltest::LevelFileBytes(V6().Overlay(Refs(0, 100)).Fade(Refs(100, 50)).Draw(Refs(150, 2048)).Graph(2198)));
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->GetInstanceCount(), 2048u);
    EXPECT_EQ(full->GetFadeCount(), 50u);
    EXPECT_EQ(full->GetOverlayCount(), 100u);
    LevelPtr deep = ReadFromGraphStream(leveltest::LevelFileBytes(Chain(ERLevel::kMaxGroupDepth)));
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(DrawNames(*deep), (std::vector<u32>{1}));
}

TEST_F(LevelFileTest, ReplacingTheContentKeepsMarkedAndRunTimeInstancesAndPutsTheNewOnesInFront)
{
    // The first file: a kept instance, a plain one and a fade set entry.
    LevelPtr level = ReadFromFileStream(
        leveltest::LevelFileBytes(V6().Fade({4}).Draw({2, 3}).Graph(3)));
    ASSERT_NE(level, nullptr);
    // Marks the three instances as coming from a file. The replacement goes by that mark, so the
    // call must precede it.
    level->OnLoaded();
    EInstance* kept = level->GetDrawArray()[0];
    // Names are noted here and not pointers, because these two instances are destroyed by the
    // replacement.
    const u32 dropped = level->GetDrawArray()[1]->nameId;
    const u32 faded = level->GetFadeSet(0)->nameId;
    kept->flags |= EInstance::kKeepOnReplace;
    // Added after OnLoaded, so it lacks the file mark and must survive the replacement without a
    // keep flag.
    EInstance* runTime = Named(0x77, 0);
    ASSERT_TRUE(level->AddInstance(runTime));

    // The second file: two drawn instances (the second updated), a fade and an overlay entry.
    LevelGraph second = V6().Map({{60, 3}}).Overlay({5}).Fade({4}).Draw({2, 3}).Graph(4);
    // New names keep the second file's instances apart from names 1 to 3 of the first. References
    // 2 to 5 become 0x100 to 0x103, so the draw array brings 0x100 and 0x101, the fade set 0x102
    // and the overlay set 0x103.
    for (u32 i = 0; i < 4; ++i)
        second.instances[i].nameId = 0x100 + i;
    const Bytes bytes = leveltest::LevelFileBytes(second);

    // A second file that is refused changes nothing and says so.
    const std::vector<u32> before = DrawNames(*level);
    // The count is taken with the run-time instance included and compared after the refusal. It
    // would rise if objects of the refused graph stayed and fall if the old content had already
    // been dropped.
    const size_t live = gLive.size();
    streamtest::ByteStream refused(leveltest::LevelFileBytes(V6().Draw({2, 2}).Graph(1)));
    EXPECT_FALSE(level->ReplaceLoadedContent(&refused));
    EXPECT_EQ(DrawNames(*level), before);
    EXPECT_EQ(FadeNames(*level), (std::vector<u32>{faded}));
    EXPECT_EQ(gLive.size(), live) << "nothing destroyed, nothing left of the refused file";

    streamtest::ByteStream stream(bytes);
    EXPECT_TRUE(level->ReplaceLoadedContent(&stream));

    // The new instances come first in file order; the survivors follow in the order they had
    // before.
    EXPECT_EQ(DrawNames(*level), (std::vector<u32>{0x100, 0x101, 1, 0x77}));
    // Checked by name: a new instance may stand where a destroyed one stood.
    EXPECT_FALSE(LiveNames().count(dropped)) << "a file instance without the keep flag is destroyed";
    EXPECT_FALSE(LiveNames().count(faded)) << "the owned sets are destroyed";
    EXPECT_EQ(FadeNames(*level), (std::vector<u32>{0x102}));
    EXPECT_EQ(OverlayNames(*level), (std::vector<u32>{0x103}));
    for (u32 i = 0; i < 2; ++i) {
        EInstance* fresh = level->GetDrawArray()[i];
        EXPECT_TRUE(fresh->flags & EInstance::kFromLevelFile);
        EXPECT_EQ(fresh->GetLevel(), level.get());
        EXPECT_EQ(level->FindById(fresh->nameId), fresh);
    }
    EXPECT_EQ(runTime->flags & EInstance::kFromLevelFile, 0u);
    EXPECT_EQ(level->GetFadeSet(0)->GetLevel(), level.get());
    // The second level went without its instances: all six live ones are this level's.
    EXPECT_EQ(gLive.size(), 6u);
    // This was the level's only reference, so the level goes, and with it the run-time instance
    // that it took over in AddInstance.
    level.reset();
    EXPECT_TRUE(gLive.empty()) << "the level destroys what it holds";
}

TEST_F(LevelFileTest, TheLevelsSetCreatesLevelsFromPayloadsAndItsHelpersForwardRequests)
{
    // Must precede Create below, which depends on the installed reader to turn the payload into a
    // level.
    ERLevel::InstallReader();
    ERLevel source;
    ASSERT_TRUE(source.AddInstance(Named(0x42, 0)));
    // The payload stands between other bytes of an archive: the reader stays inside it.
    Bytes archive = {0xAA, 0xBB};
    const Bytes payload = Written(source);
    archive.insert(archive.end(), payload.begin(), payload.end());
    archive.insert(archive.end(), {0xCC, 0xDD});
    streamtest::ByteStream stream(archive);
    // Skips the two leading bytes, so the payload starts at an offset other than 0. A reader that
    // counted from the start of the stream would read the wrong bytes.
    stream.Seek(2, 0);
    const u32 id = EResourceNameToId("TESTLEVEL");
    EResource* created = gLevelSet.Create(&stream, u32(payload.size()), id);
    ERLevel* level = EStorableCast<ERLevel>(created);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(stream.Tell(), 2 + payload.size()) << "the stream stands after the payload";
    EXPECT_EQ(level->GetId(), id);
    EXPECT_EQ(DrawNames(*level), (std::vector<u32>{0x42}));

    // The set is not initialised in this case, so room in its table is made by hand before the
    // level enters it.
    gLevelSet.GetTable().Reserve(4);
    gLevelSet.AddResource(level, id);
    EXPECT_TRUE(level->GetDrawArray()[0]->flags & EInstance::kFromLevelFile) << "entering the set registers";
    EXPECT_EQ(ERLevel::RequestById(id), level);
    // The id was made from the name in capitals, so this also shows that the lookup ignores case.
    EXPECT_EQ(ERLevel::RequestByName("testlevel"), level);
    // Two of the three references come from the two successful requests, the third was there
    // before them. Each request therefore has to be matched by a release in ordinary use.
    EXPECT_EQ(level->GetRefCount(), 3u);
    EXPECT_EQ(ERLevel::RequestByName("undefined"), nullptr);
    // The set was never initialised: it lets go of nothing itself.
    gLevelSet.GetTable().Clear();
    // Destroys the level outright, as a single release would leave two of its three references.
    // The table is emptied before this so that it does not keep a pointer to a destroyed level.
    level->Destroy();
    EXPECT_EQ(gLive.size(), 1u) << "the level destroyed its instance";
    // The one left is the source level's own instance, which shows that the level read from the
    // payload held a separate copy.
    EXPECT_TRUE(gLive.count(source.GetDrawArray()[0]));
}

} // namespace levelfile_test
